// Opens a data folder in which one file holds arbitrary bytes: the first input byte picks
// the file (among the 50 and the compaction's scratch file), the rest is its content. Every
// record of every file is read and decoded, the start-up report built, and the data tool's
// check and dump run over the folder.

#include "store/data_store.h"
#include "tools/check.h"
#include "tools/dump.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace velmora::store;

namespace {

fs::path pathIn(const fs::path& folder, const FileSpec& fileSpec) {
    return folder / fs::path(std::u8string(fileSpec.name.begin(), fileSpec.name.end()));
}

// A folder of its own, on tmpfs when there is one (the store syncs what it creates).
const fs::path& folder() {
    static const fs::path path = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        auto p = base / ("velmora-fuzz-folder-" + std::to_string(::getpid()));
        fs::remove_all(p);
        fs::create_directories(p);
        std::atexit([] { std::error_code ec; fs::remove_all(folder(), ec); });
        return p;
    }();
    return path;
}

template <class R> void readAll(const DataStore& store, int file, std::int32_t last) {
    store.forEachRecord(file, 1, last, [](std::int32_t, std::span<const std::uint8_t> bytes) {
        if (!std::ranges::equal(encode(decode<R>(bytes)), bytes))
            std::abort();
    });
    // The record after the whole ones: the torn tail's bytes, then zeros.
    RecordBytes<R> past;
    store.readRecord(file, last + 1, past);
    const auto tail = static_cast<std::size_t>(store.fileLength(file) % static_cast<std::int64_t>(R::kSize));
    if (std::any_of(past.begin() + static_cast<std::ptrdiff_t>(tail), past.end(), [](std::uint8_t b) { return b != 0; }))
        std::abort();
    (void)decode<R>(past);
}

void readFile(const DataStore& store, const FileSpec& fileSpec) {
    const std::int32_t whole = store.wholeRecordCount(fileSpec.number);
    if (static_cast<std::int64_t>(whole) * fileSpec.recordLength > store.fileLength(fileSpec.number))
        std::abort();
    switch (fileSpec.type) {
    case RecordType::Student: readAll<StudentRecord>(store, fileSpec.number, whole); break;
    case RecordType::Class: readAll<ClassRecord>(store, fileSpec.number, whole); break;
    case RecordType::Skill: readAll<SkillRecord>(store, fileSpec.number, whole); break;
    case RecordType::Code: readAll<CodeRecord>(store, fileSpec.number, whole); break;
    case RecordType::Question: readAll<QuestionRecord>(store, fileSpec.number, whole); break;
    case RecordType::Answer: readAll<AnswerRecord>(store, fileSpec.number, whole); break;
    case RecordType::Permission: readAll<PermissionRecord>(store, fileSpec.number, whole); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const auto& table = dataFiles();
    const std::size_t pick = data[0] % (table.size() + 1);
    const FileSpec& fileSpec = pick < table.size() ? table[pick] : *findFile(files::kScratch);

    // Every file empty but the one picked.
    for (const auto& entry : fs::directory_iterator(folder()))
        fs::remove_all(entry.path());
    {
        std::ofstream out(pathIn(folder(), fileSpec), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }

    {
        DataStore store(folder());
        store.openDataFiles();
        if (fs::exists(pathIn(folder(), *findFile(files::kScratch))))
            std::abort(); // a leftover scratch file is removed at start-up
        for (const auto& file : table)
            readFile(store, file);
        (void)store.startReport().message();
    }
    {
        // The same file opened read-only, as the data tool does.
        DataStore reader(folder());
        if (pick < table.size()) {
            reader.openForReading(fileSpec.number);
            readFile(reader, fileSpec);
        }
    }
    std::ostringstream out;
    std::ostringstream note;
    (void)velmora::tools::checkFolder(folder(), out);
    if (pick < table.size()) {
        try {
            velmora::tools::dumpRecords(folder(), fileSpec.name, std::nullopt, out, note);
        } catch (const std::exception&) {
            // A refusal is an answer; only crashes and sanitizer reports count.
        }
    }
    return 0;
}
