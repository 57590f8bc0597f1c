#pragma once
// One running copy per data folder, through an advisory lock on a file in the folder itself,
// so the refusal holds for every user of the machine and for copies on other machines that
// share the folder. The system drops the lock when a process dies, so a crash never blocks
// the next start.

#include "platform/services.h"

namespace velmora::platform {

class FileLockInstanceGuard final : public InstanceGuard {
public:
    FileLockInstanceGuard() = default;
    ~FileLockInstanceGuard() override;
    FileLockInstanceGuard(const FileLockInstanceGuard&) = delete;
    FileLockInstanceGuard& operator=(const FileLockInstanceGuard&) = delete;

    InstanceCheck acquire(const std::filesystem::path& dataFolder) override;

    // The lock file of a data folder.
    static std::filesystem::path lockPathFor(const std::filesystem::path& dataFolder);

private:
    int fd_ = -1;
};

} // namespace velmora::platform
