#pragma once
// Modern (.xlsx, zipped XML) workbooks, read with libzip and QXmlStreamReader: shared
// strings, inline strings, numbers and the other stored values as text.

#include "reports/workbook.h"

namespace velmora::reports {

// Reads columns 1..maxColumn of the first worksheet; shownName names the file in messages.
SheetRead readXlsx(const std::filesystem::path& path, const QString& shownName, int maxColumn);

} // namespace velmora::reports
