#include "reports/workbook.h"

#include "reports/xls_reader.h"
#include "reports/xlsx_reader.h"

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

namespace velmora::reports {

QString Worksheet::cell(int row, int column) const {
    const auto found = cells_.find({row, column});
    return found == cells_.end() ? QString() : found->second;
}

void Worksheet::set(int row, int column, QString value) {
    if (value.isEmpty())
        cells_.erase({row, column});
    else
        cells_[{row, column}] = std::move(value);
}

int Worksheet::lastRow() const {
    return cells_.empty() ? 0 : cells_.rbegin()->first.first;
}

QString numberText(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

namespace {

enum class Format { Legacy, Modern, Other, Unreadable };

// Tells the two workbook formats apart by their first bytes: a compound document
// (legacy) or a zip archive (modern).
Format formatOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Format::Unreadable;
    std::array<char, 8> head{};
    in.read(head.data(), head.size());
    if (in.gcount() == 8 && std::memcmp(head.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0)
        return Format::Legacy;
    if (in.gcount() >= 4 && std::memcmp(head.data(), "PK\x03\x04", 4) == 0)
        return Format::Modern;
    return Format::Other;
}

} // namespace

SheetRead readWorkbook(const std::filesystem::path& folder, int maxColumn) {
    std::error_code ec;
    std::filesystem::path path = folder / kWorkbookName;
    QString shownName = QString::fromLatin1(kWorkbookName);
    if (!std::filesystem::exists(path, ec)) {
        const auto modern = folder / kModernWorkbookName;
        if (!std::filesystem::exists(modern, ec))
            return {std::nullopt, QStringLiteral("لم يوجد ملف الأكسل %1 في مجلد البيانات\n%2")
                                      .arg(shownName, QString::fromStdString(folder.string()))};
        path = modern;
        shownName = QString::fromLatin1(kModernWorkbookName);
    }
    if (!std::filesystem::is_regular_file(path, ec))
        return {std::nullopt, QStringLiteral("%1 ليس ملفا يمكن قراءته").arg(shownName)};
    switch (formatOf(path)) {
    case Format::Legacy:
        return readXls(path, shownName, maxColumn);
    case Format::Modern:
        return readXlsx(path, shownName, maxColumn);
    case Format::Unreadable:
        return {std::nullopt, QStringLiteral("تعذر فتح ملف الأكسل %1").arg(shownName)};
    case Format::Other:
        break;
    }
    return {std::nullopt, QStringLiteral("الملف %1 ليس ملف أكسل").arg(shownName)};
}

} // namespace velmora::reports
