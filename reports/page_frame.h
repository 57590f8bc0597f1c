#pragma once
// The tabular page frame shared by the printed reports.

namespace velmora::reports {
} // namespace velmora::reports
