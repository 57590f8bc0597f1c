#pragma once
// The first worksheet of the import's workbook, read straight from the file: every cell a
// text as the import sees it (numbers as their whole-number text, empty cells empty).

#include <QString>

#include <filesystem>
#include <map>
#include <optional>
#include <utility>

namespace velmora::reports {

class Worksheet {
public:
    // The value of the cell at (row, column), both counted from 1; empty when absent.
    [[nodiscard]] QString cell(int row, int column) const;
    void set(int row, int column, QString value);
    // The highest row holding a cell, 0 for an empty sheet.
    [[nodiscard]] int lastRow() const;
    // Calls fn(row, column, text) for every non-empty cell, row by row.
    template <class F> void forEachCell(F&& fn) const {
        for (const auto& [place, text] : cells_)
            fn(place.first, place.second, text);
    }

private:
    std::map<std::pair<int, int>, QString> cells_;
};

// A worksheet, or the Arabic message saying why the file could not be read.
struct SheetRead {
    std::optional<Worksheet> sheet;
    QString error;
};

// Text of a numeric cell: whole numbers without a fraction ("4", not "4.0"), others as
// they print with up to 15 significant digits.
QString numberText(double value);

// The workbook's own file names in the data folder.
inline constexpr char kWorkbookName[] = "excelFile.xls";
inline constexpr char kModernWorkbookName[] = "excelFile.xlsx";

// Reads the first worksheet of "excelFile.xls" in the folder, or of "excelFile.xlsx" when
// there is no .xls. A legacy workbook is read with FreeXL, a modern one (whatever its name)
// with the zip reader; any other file is refused. Only columns 1..maxColumn are kept.
SheetRead readWorkbook(const std::filesystem::path& folder, int maxColumn);

} // namespace velmora::reports
