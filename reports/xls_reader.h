#pragma once
// Legacy (.xls, BIFF) workbooks, read with FreeXL.

#include "reports/workbook.h"

namespace velmora::reports {

// Reads columns 1..maxColumn of the first worksheet; shownName names the file in messages.
SheetRead readXls(const std::filesystem::path& path, const QString& shownName, int maxColumn);

} // namespace velmora::reports
