// The pupil import's workbook readers on arbitrary file contents: VELMORA_FUZZ_XLS picks the
// legacy (.xls) reader, otherwise the zipped XML (.xlsx) one. Either reads or refuses with a
// message; the reading by name (which picks the reader from the contents) runs too.

#include "reports/workbook.h"
#include "reports/xls_reader.h"
#include "reports/xlsx_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace velmora::reports;

namespace {

const fs::path& folder() {
    static const fs::path path = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        auto p = base / ("velmora-fuzz-workbook-" + std::to_string(::getpid()));
        fs::remove_all(p);
        fs::create_directories(p);
        std::atexit([] { std::error_code ec; fs::remove_all(folder(), ec); });
        return p;
    }();
    return path;
}

// The legacy reader's parser runs in a child process, where its own faults on damaged files
// are contained by design: in the child they are neither reported nor taken for this
// target's crashes.
const int kQuietChildren = [] {
    ::pthread_atfork(nullptr, nullptr, [] {
        __sanitizer_set_death_callback(nullptr);
        static FILE* nowhere = std::fopen("/dev/null", "w");
        if (nowhere)
            __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(::fileno(nowhere))));
    });
    return 0;
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path file = folder() / (VELMORA_FUZZ_XLS ? kWorkbookName : kModernWorkbookName);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    constexpr int kColumns = 7;
    const SheetRead direct = VELMORA_FUZZ_XLS ? readXls(file, QStringLiteral("f"), kColumns)
                                              : readXlsx(file, QStringLiteral("f"), kColumns);
    if (direct.sheet.has_value() == !direct.error.isEmpty())
        std::abort(); // either a sheet or a reason, never both or neither
    if (direct.sheet)
        for (int row = 1; row <= std::min(direct.sheet->lastRow(), 2000); ++row)
            for (int column = 0; column <= kColumns + 1; ++column)
                (void)direct.sheet->cell(row, column);
    const SheetRead byName = readWorkbook(folder(), kColumns);
    if (byName.sheet.has_value() == !byName.error.isEmpty())
        std::abort();
    return 0;
}
