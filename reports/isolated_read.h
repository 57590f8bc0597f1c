#pragma once
// Runs a worksheet reader in a child process and hands its result back. A third-party
// parser that misbehaves on a damaged file (reads past its buffers, crashes, hangs) then
// costs only that import, never the program's memory or its data.

#include "reports/workbook.h"

#include <chrono>
#include <functional>

namespace velmora::reports {

// The sheet or message `read` returns in the child; `failure` when the child dies, cannot
// be started, sends something unreadable or is still running after `timeout` (then it is
// killed).
SheetRead readIsolated(const std::function<SheetRead()>& read, const QString& failure,
                       std::chrono::milliseconds timeout = std::chrono::seconds(60));

} // namespace velmora::reports
