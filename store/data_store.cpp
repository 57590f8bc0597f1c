#include "store/data_store.h"

#include "store/errors.h"
#include "store/helpers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace velmora::store {

namespace {
std::string withReason(std::string_view what, std::string_view fileName, int error) {
    return std::string(what) + std::string(fileName) + "\nالسبب: " + systemReason(error) +
           "\nسيتوقف البرنامج دون كتابة أي شيء آخر.";
}
} // namespace

std::string cannotOpenMessage(std::string_view fileName, int error) {
    return withReason("تعذر فتح ملف البيانات أو إنشاؤه: ", fileName, error);
}
std::string cannotReadMessage(std::string_view fileName, int error) {
    return withReason("تعذرت القراءة من ملف البيانات: ", fileName, error);
}
std::string cannotWriteMessage(std::string_view fileName, int error) {
    return withReason("تعذرت الكتابة في ملف البيانات: ", fileName, error);
}
std::string notOpenMessage(int file) {
    const FileSpec* fileSpec = findFile(file);
    std::string message = "ملف البيانات غير مفتوح: ";
    if (fileSpec)
        message += fileSpec->name;
    else
        message.append("#").append(std::to_string(file));
    return message + "\nسيتوقف البرنامج دون كتابة أي شيء آخر.";
}
std::string deletedFileMessage(std::string_view fileName) {
    return "حذف ملف البيانات " + std::string(fileName) +
           " من مجلد البيانات أثناء عمل البرنامج، فلا يمكن حفظ التغيير فيه."
           "\nسيتوقف البرنامج دون كتابة أي شيء آخر. أعد الملف من نسخة احتياطية قبل التشغيل.";
}

namespace {

std::string compactFailedMessage(std::string_view fileName, int error) {
    return "تعذر حذف السجل من القائمة: " + std::string(fileName) + "\nالسبب: " +
           systemReason(error) + "\nبقيت القائمة كما كانت، وسيتوقف البرنامج دون كتابة أي شيء آخر.";
}

// Past the rename the new list is in place, but the system may not have it on disk yet.
std::string compactUnsyncedMessage(std::string_view fileName) {
    return "حذف السجل من القائمة " + std::string(fileName) +
           " ولكن تعذر تثبيت الحذف على القرص، فقد يعود السجل بعد انقطاع الكهرباء."
           "\nسيتوقف البرنامج دون كتابة أي شيء آخر.";
}

std::string folderUnsyncedMessage(const std::filesystem::path& folder) {
    return "تعذرت الكتابة في مجلد البيانات: " + folder.string() +
           "\nسيتوقف البرنامج دون كتابة أي شيء آخر.";
}

std::string badRecordNumberMessage(std::string_view fileName, std::int32_t record) {
    return "رقم سجل غير صالح (" + std::to_string(record) + ") في ملف البيانات: " +
           std::string(fileName);
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// Reads up to size bytes at offset; returns the number read (short at end of file), or -1.
ssize_t readUpTo(int fd, std::uint8_t* data, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

constexpr std::size_t kRunBytes = 1 << 20; // bytes read at once when visiting records

} // namespace

DataStore::DataStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

DataStore::~DataStore() {
    for (auto& [number, f] : files_)
        if (f.fd >= 0)
            ::close(f.fd);
}

std::filesystem::path DataStore::pathOf(const FileSpec& fileSpec) const {
    return folder_ / std::filesystem::path(std::u8string(fileSpec.name.begin(), fileSpec.name.end()));
}

int DataStore::openPath(const FileSpec& fileSpec, bool truncate) const {
    int flags = O_RDWR | O_CREAT | O_CLOEXEC;
    if (truncate)
        flags |= O_TRUNC;
    int fd;
    do {
        fd = ::open(pathOf(fileSpec).c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void DataStore::openDataFiles() {
    // A compaction cut short leaves its scratch file; the list itself is whole.
    std::error_code ignored;
    std::filesystem::remove(pathOf(*findFile(files::kScratch)), ignored);

    std::vector<std::string> created;
    bool anyExisted = false;
    for (const auto& fileSpec : dataFiles()) {
        if (files_.contains(fileSpec.number))
            continue;
        std::error_code ec;
        const bool existed = std::filesystem::exists(pathOf(fileSpec), ec);
        const int fd = openPath(fileSpec, false);
        if (fd < 0)
            throw StoreError(cannotOpenMessage(fileSpec.name, errno));
        if (existed)
            anyExisted = true;
        else
            created.emplace_back(fileSpec.name);
        files_[fileSpec.number] = OpenFile{fd, &fileSpec, 0};
        files_[fileSpec.number].count = recordCount(fileSpec.number);
        const std::int64_t leftOver = fileLength(fileSpec.number) % fileSpec.recordLength;
        if (leftOver != 0)
            startReport_.torn.push_back({std::string(fileSpec.name), leftOver});
    }
    // In a folder that held data, a file made empty now had been lost.
    if (anyExisted)
        startReport_.createdEmpty = created;
    if (!created.empty() && !syncFolder())
        throw StoreError(folderUnsyncedMessage(folder_));
}

void DataStore::openForReading(int file) {
    if (files_.contains(file))
        return;
    const FileSpec* fileSpec = findFile(file);
    if (fileSpec == nullptr)
        throw StoreError(notOpenMessage(file));
    int fd;
    do {
        fd = ::open(pathOf(*fileSpec).c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw StoreError(cannotOpenMessage(fileSpec->name, errno));
    files_[file] = OpenFile{fd, fileSpec, 0};
    files_[file].count = recordCount(file);
}

std::string StartReport::message() const {
    std::string text;
    if (!createdEmpty.empty()) {
        text += "لم توجد ملفات البيانات التالية في مجلد البيانات فأنشئت فارغة:";
        for (const auto& name : createdEmpty)
            text += "\n- " + name;
        text += "\nإن كانت فيها بيانات فأعدها من نسخة احتياطية.";
    }
    if (!torn.empty()) {
        if (!text.empty())
            text += "\n\n";
        text += "في نهاية ملفات البيانات التالية جزء من سجل غير مكتمل:";
        for (const auto& [name, bytes] : torn)
            text += "\n- " + name + ": " + std::to_string(bytes) + " بايت زائدة";
        text += "\nيعمل البرنامج بها كما هي؛ لإصلاحها استعمل الأمر velmora-data repair.";
    }
    return text;
}

const DataStore::OpenFile& DataStore::openFile(int file) const {
    const auto it = files_.find(file);
    if (it == files_.end()) {
        throw StoreError(notOpenMessage(file));
    }
    return it->second;
}

DataStore::OpenFile& DataStore::openFile(int file) {
    return const_cast<OpenFile&>(std::as_const(*this).openFile(file));
}

std::int32_t DataStore::count(int file) const { return openFile(file).count; }

void DataStore::setCount(int file, std::int32_t value) { openFile(file).count = value; }

std::int64_t DataStore::fileLength(int file) const {
    const OpenFile& f = openFile(file);
    struct stat st {};
    if (::fstat(f.fd, &st) != 0)
        throw StoreError(cannotReadMessage(f.fileSpec->name, errno));
    return st.st_size;
}

std::int32_t DataStore::recordCount(int file) const {
    const OpenFile& f = openFile(file);
    return static_cast<std::int32_t>(divideHalfEven(fileLength(file), f.fileSpec->recordLength));
}

std::int32_t DataStore::wholeRecordCount(int file) const {
    const OpenFile& f = openFile(file);
    return static_cast<std::int32_t>(fileLength(file) / f.fileSpec->recordLength);
}

std::int32_t DataStore::refreshCount(int file) {
    const std::int32_t n = recordCount(file);
    setCount(file, n);
    return n;
}

void DataStore::readRecord(int file, std::int32_t record, std::span<std::uint8_t> out) const {
    const OpenFile& f = openFile(file);
    if (out.size() != static_cast<std::size_t>(f.fileSpec->recordLength))
        throw std::invalid_argument("record buffer does not match the file's record length");
    if (record < 1)
        throw StoreError(badRecordNumberMessage(f.fileSpec->name, record));
    const off_t offset = static_cast<off_t>(record - 1) * f.fileSpec->recordLength;
    const ssize_t n = readUpTo(f.fd, out.data(), out.size(), offset);
    if (n < 0)
        throw StoreError(cannotReadMessage(f.fileSpec->name, errno));
    std::fill(out.begin() + n, out.end(), std::uint8_t{0});
}

void DataStore::writeRecord(int file, std::int32_t record, std::span<const std::uint8_t> in) {
    const OpenFile& f = openFile(file);
    if (in.size() != static_cast<std::size_t>(f.fileSpec->recordLength))
        throw std::invalid_argument("record buffer does not match the file's record length");
    if (record < 1)
        throw StoreError(badRecordNumberMessage(f.fileSpec->name, record));
    const off_t offset = static_cast<off_t>(record - 1) * f.fileSpec->recordLength;
    struct stat before {};
    if (::fstat(f.fd, &before) != 0)
        throw StoreError(cannotWriteMessage(f.fileSpec->name, errno));
    // A file removed from the folder would swallow the write and vanish at exit.
    if (before.st_nlink == 0)
        throw StoreError(deletedFileMessage(f.fileSpec->name));
    if (!writeAll(f.fd, in.data(), in.size(), offset)) {
        const int error = errno;
        // A part-written record would come back torn: the file returns to its old length.
        if (offset + static_cast<off_t>(in.size()) > before.st_size)
            while (::ftruncate(f.fd, before.st_size) != 0 && errno == EINTR) {
            }
        throw StoreError(cannotWriteMessage(f.fileSpec->name, error));
    }
    if (batchDepth_ > 0) {
        if (std::find(batchDirty_.begin(), batchDirty_.end(), file) == batchDirty_.end())
            batchDirty_.push_back(file);
    } else {
        syncFile(f);
    }
}

void DataStore::syncFile(const OpenFile& f) const {
    if (::fdatasync(f.fd) != 0)
        throw StoreError(cannotWriteMessage(f.fileSpec->name, errno));
}

bool DataStore::syncFolder() const {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const int result = folderSyncHook ? folderSyncHook(fd) : ::fsync(fd);
    ::close(fd);
    return result == 0;
}

void DataStore::visitRun(int file, std::int32_t first, std::int32_t last,
                         const std::function<bool(std::int32_t, std::span<const std::uint8_t>)>& fn) const {
    const OpenFile& f = openFile(file);
    if (first < 1)
        throw StoreError(badRecordNumberMessage(f.fileSpec->name, first));
    if (last < first)
        return;
    const auto length = static_cast<std::size_t>(f.fileSpec->recordLength);
    const std::size_t perRun = std::max<std::size_t>(1, kRunBytes / length);
    // One buffer serves every visit; a visit started inside another's callback gets its own.
    std::vector<std::uint8_t> own;
    const bool nested = runBufferBusy_;
    std::vector<std::uint8_t>& buffer = nested ? own : runBuffer_;
    if (buffer.size() < perRun * length)
        buffer.resize(perRun * length);
    runBufferBusy_ = true;
    struct Release {
        bool& busy;
        bool keep;
        ~Release() { busy = keep; }
    } release{runBufferBusy_, nested};
    for (std::int64_t start = first; start <= last;) {
        const auto records = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(perRun), last - start + 1));
        const std::size_t bytes = records * length;
        const ssize_t n = readUpTo(f.fd, buffer.data(), bytes, static_cast<off_t>(start - 1) * f.fileSpec->recordLength);
        if (n < 0)
            throw StoreError(cannotReadMessage(f.fileSpec->name, errno));
        std::fill(buffer.begin() + n, buffer.begin() + static_cast<std::ptrdiff_t>(bytes), std::uint8_t{0});
        for (std::size_t i = 0; i < records; ++i) {
            const auto number = static_cast<std::int32_t>(start + static_cast<std::int64_t>(i));
            if (!fn(number, std::span<const std::uint8_t>(buffer.data() + i * length, length)))
                return;
        }
        start += static_cast<std::int64_t>(records);
    }
}

CompactResult DataStore::compactListFile(int file, std::int32_t record) {
    OpenFile& list = openFile(file);
    const std::int32_t n = list.count;
    if (record < 1 || record > n)
        return CompactResult::BeyondEnd;

    const FileSpec& scratchSpec = *findFile(files::kScratch);
    const auto scratchPath = pathOf(scratchSpec);
    const auto listPath = pathOf(*list.fileSpec);
    const auto failed = [&list] { return StoreError(compactFailedMessage(list.fileSpec->name, errno)); };

    int scratch = openPath(scratchSpec, true);
    if (scratch < 0)
        throw failed();
    bool renamed = false;
    try {
        // Copy every other record, renumbered, into the scratch file.
        std::int32_t k = 0;
        for (std::int32_t i = 1; i <= n; ++i) {
            if (i == record)
                continue;
            auto code = read<CodeRecord>(file, i);
            code.recNo = ++k;
            const auto bytes = encode(code);
            if (!writeAll(scratch, bytes.data(), bytes.size(),
                          static_cast<off_t>(k - 1) * scratchSpec.recordLength))
                throw failed();
        }
        if (compactStepHook)
            compactStepHook(CompactStep::ScratchWritten);
        if (::fdatasync(scratch) != 0)
            throw failed();
        if (compactStepHook)
            compactStepHook(CompactStep::ScratchSynced);
        // The rename replaces the list in one step: a crash leaves the old list or the new.
        if (::rename(scratchPath.c_str(), listPath.c_str()) != 0)
            throw failed();
        renamed = true;
        if (!syncFolder())
            throw StoreError(compactUnsyncedMessage(list.fileSpec->name));
        if (compactStepHook)
            compactStepHook(CompactStep::Renamed);
    } catch (...) {
        if (!renamed) {
            ::close(scratch);
            std::error_code ec;
            std::filesystem::remove(scratchPath, ec);
            throw;
        }
        // Past the rename the new list is in place: go on using it.
        ::close(list.fd);
        list.fd = scratch;
        list.count = recordCount(file);
        throw;
    }
    ::close(list.fd);
    list.fd = scratch; // the scratch descriptor now names the list file
    list.count = recordCount(file);
    return CompactResult::Deleted;
}

DataStore::Batch::Batch(DataStore& store) : store_(store) { ++store_.batchDepth_; }

DataStore::Batch::~Batch() {
    if (!done_) {
        try {
            commit();
        } catch (...) {
            // A destructor must not throw; the writes stay handed to the system.
        }
    }
}

void DataStore::Batch::commit() {
    if (done_)
        return;
    done_ = true;
    if (--store_.batchDepth_ > 0)
        return;
    auto dirty = std::move(store_.batchDirty_);
    store_.batchDirty_.clear();
    for (int file : dirty)
        store_.syncFile(store_.openFile(file));
}

} // namespace velmora::store
