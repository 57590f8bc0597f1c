#pragma once
// Why a file operation failed, in words a teacher can act on (UTF-8 Arabic).

#include <string>

namespace velmora::store {

// The reason for a system error number: a full disk, a read-only folder, a missing
// permission, ...; unknown numbers give the system's own text.
std::string systemReason(int error);

} // namespace velmora::store
