#include "reports/xls_reader.h"

#include "reports/isolated_read.h"

#include <freexl.h>

#include <algorithm>
#include <memory>

namespace velmora::reports {

namespace {

// Closes the FreeXL handle on every way out (FreeXL wants a close even after a failed open).
struct Handle {
    const void* raw = nullptr;
    ~Handle() {
        if (raw)
            freexl_close(raw);
    }
};

QString cellText(const FreeXL_CellValue& value) {
    switch (value.type) {
    case FREEXL_CELL_INT:
        return QString::number(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return value.value.text_value ? QString::fromUtf8(value.value.text_value) : QString();
    default:
        return {};
    }
}

QString damagedMessage(const QString& shownName) {
    return QStringLiteral("تعذر قراءة ملف الأكسل %1: الملف تالف أو ليس ملف أكسل").arg(shownName);
}

SheetRead readHere(const std::filesystem::path& path, const QString& shownName, int maxColumn) {
    const auto damaged = [&] { return SheetRead{std::nullopt, damagedMessage(shownName)}; };
    Handle handle;
    if (freexl_open(path.c_str(), &handle.raw) != FREEXL_OK)
        return damaged();
    unsigned int info = 0;
    if (freexl_get_info(handle.raw, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info != FREEXL_BIFF_PLAIN)
        return {std::nullopt, QStringLiteral("ملف الأكسل %1 محمي بكلمة مرور").arg(shownName)};
    unsigned int sheets = 0;
    if (freexl_get_info(handle.raw, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return {std::nullopt, QStringLiteral("ملف الأكسل %1 لا يحوي ورقة عمل").arg(shownName)};
    if (freexl_select_active_worksheet(handle.raw, 0) != FREEXL_OK)
        return damaged();
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle.raw, &rows, &columns) != FREEXL_OK)
        return damaged();

    Worksheet sheet;
    const unsigned short kept = static_cast<unsigned short>(std::clamp<int>(maxColumn, 0, columns));
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < kept; ++column) {
            FreeXL_CellValue value{};
            if (freexl_get_cell_value(handle.raw, row, column, &value) != FREEXL_OK)
                return damaged();
            sheet.set(static_cast<int>(row) + 1, column + 1, cellText(value));
        }
    }
    return {std::move(sheet), {}};
}

} // namespace

// FreeXL has been seen reading past its own stack buffers on a damaged file: it runs in a
// child process.
SheetRead readXls(const std::filesystem::path& path, const QString& shownName, int maxColumn) {
    return readIsolated([&] { return readHere(path, shownName, maxColumn); },
                        damagedMessage(shownName));
}

} // namespace velmora::reports
