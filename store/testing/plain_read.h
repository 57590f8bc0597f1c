#pragma once
// The baseline of the benchmarks: a file's bytes read into a buffer kept between calls,
// as the store's own visits keep theirs, so ratios compare reading with reading.

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace velmora::store::testing {

// Reads the whole file into buffer (grown only when needed); returns the bytes read.
inline std::size_t readFileInto(const std::filesystem::path& path, std::vector<std::uint8_t>& buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t done = 0;
    for (;;) {
        if (buffer.size() < done + (1 << 20))
            buffer.resize(done + (1 << 20));
        const ssize_t n = ::pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(done));
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done;
}

} // namespace velmora::store::testing
