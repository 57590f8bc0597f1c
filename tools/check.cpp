#include "tools/check.h"

#include "store/errors.h"
#include "store/file_table.h"
#include "tools/data_folder.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace velmora::tools {
namespace {

void requireFolder(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw ToolError(folder.string() + " is not a folder");
}

// yyyymmdd-hhmmss of now, local time, for backup names.
std::string stamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Holds the program's own lock on the folder while repairing, so the two never meet.
class FolderLock {
public:
    explicit FolderLock(const fs::path& folder) {
        const fs::path path = folder / "velmora.lock";
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0)
            throw ToolError("cannot take the lock " + path.string() + ": " + store::systemReason(errno));
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd_);
            throw ToolError("the program is running on " + folder.string() + "; close it first");
        }
    }
    ~FolderLock() { ::close(fd_); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace

bool checkFolder(const fs::path& folder, std::ostream& out) {
    requireFolder(folder);
    bool whole = true;
    for (const auto& dataFile : store::dataFiles()) {
        const fs::path path = dataFilePath(folder, dataFile);
        std::error_code ec;
        const auto length = fs::file_size(path, ec);
        out << dataFile.name << ": ";
        if (ec) {
            out << "missing\n";
            whole = false;
            continue;
        }
        const auto records = length / static_cast<std::uintmax_t>(dataFile.recordLength);
        const auto leftOver = length % static_cast<std::uintmax_t>(dataFile.recordLength);
        out << records << " records of " << dataFile.recordLength << " bytes";
        if (leftOver != 0) {
            out << ", torn: " << leftOver << " bytes past the last whole record";
            whole = false;
        }
        out << '\n';
    }
    out << (whole ? "every data file is whole\n"
                  : "some data files are missing or torn; velmora-data repair cuts torn tails\n");
    return whole;
}

int repairFolder(const fs::path& folder, std::ostream& out) {
    requireFolder(folder);
    FolderLock lock(folder);
    int repaired = 0;
    const std::string when = stamp();
    for (const auto& dataFile : store::dataFiles()) {
        const fs::path path = dataFilePath(folder, dataFile);
        std::error_code ec;
        const auto length = fs::file_size(path, ec);
        if (ec)
            continue;
        const auto leftOver = length % static_cast<std::uintmax_t>(dataFile.recordLength);
        if (leftOver == 0)
            continue;
        const fs::path backups = folder / "backups";
        fs::create_directories(backups, ec);
        const fs::path copy = backups / (path.filename().string() + "." + when);
        if (ec || !fs::copy_file(path, copy, fs::copy_options::overwrite_existing, ec) || ec)
            throw ToolError("cannot copy " + std::string(dataFile.name) + " into " + backups.string() +
                            ": " + ec.message() + "; nothing was cut");
        fs::resize_file(path, length - leftOver, ec);
        if (ec)
            throw ToolError("cannot cut " + std::string(dataFile.name) + ": " + ec.message() +
                            "; the copy is " + copy.string());
        out << dataFile.name << ": cut " << leftOver << " bytes; the whole file was copied to "
            << copy.string() << '\n';
        ++repaired;
    }
    if (repaired == 0)
        out << "nothing to repair: every data file is whole\n";
    return repaired;
}

} // namespace velmora::tools
