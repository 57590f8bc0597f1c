// The workbook readers on files written by third-party writers, and the choice of reader.

#include "reports/tests/import_fixture.h"
#include "reports/isolated_read.h"
#include "reports/workbook.h"
#include "reports/xls_reader.h"
#include "reports/xlsx_reader.h"

#include <chrono>
#include <random>
#include <stdexcept>

#include <unistd.h>

using namespace velmora::reports;
using namespace velmora::reports::testing;

namespace {

// The same sheet saved by the two writers reads the same.
class BothFormats : public ::testing::TestWithParam<const char*> {
protected:
    SheetRead read() const {
        const fs::path file = dataFile(GetParam());
        return fs::path(GetParam()).extension() == ".xls" ? readXls(file, QStringLiteral("f"), 7)
                                                          : readXlsx(file, QStringLiteral("f"), 7);
    }
};

TEST_P(BothFormats, ReadsTheFirstSheetsCellsAsText) {
    const SheetRead result = read();
    ASSERT_TRUE(result.sheet) << result.error.toStdString();
    const Worksheet& sheet = *result.sheet;
    EXPECT_EQ(sheet.cell(8, 4), QStringLiteral("سالم")); // the first sheet's D8, not the second's
    EXPECT_EQ(sheet.cell(8, 7), QStringLiteral("الحربي"));
    EXPECT_EQ(sheet.cell(8, 2), QStringLiteral("4"));
    EXPECT_EQ(sheet.cell(10, 2), QStringLiteral("4")); // a fractional-typed 4.0
    EXPECT_EQ(sheet.cell(17, 2), QStringLiteral("5")); // typed as text
    EXPECT_EQ(sheet.cell(14, 2), QStringLiteral("x"));
    EXPECT_EQ(sheet.cell(12, 4), QString());
    EXPECT_EQ(sheet.cell(15, 4), QString());
    EXPECT_EQ(sheet.cell(15, 5), QStringLiteral("يوسف"));
    EXPECT_EQ(sheet.cell(7, 4), QStringLiteral("الاسم"));
    EXPECT_EQ(sheet.cell(600, 4), QStringLiteral("بعيد"));
    EXPECT_EQ(sheet.lastRow(), 600);
}

INSTANTIATE_TEST_SUITE_P(Writers, BothFormats, ::testing::Values("pupils.xls", "pupils.xlsx"),
                         [](const auto& p) {
                             return fs::path(p.param).extension() == ".xls" ? std::string("Legacy")
                                                                            : std::string("Modern");
                         });

TEST(Xlsx, InlineStringsRichRunsFormulaTextAndCellsWithoutReference) {
    const SheetRead result = readXlsx(dataFile("inline.xlsx"), QStringLiteral("f"), 7);
    ASSERT_TRUE(result.sheet) << result.error.toStdString();
    const Worksheet& sheet = *result.sheet;
    EXPECT_EQ(sheet.cell(8, 2), QStringLiteral("2"));
    EXPECT_EQ(sheet.cell(8, 3), QStringLiteral("1"));
    EXPECT_EQ(sheet.cell(8, 4), QStringLiteral("عبير")); // runs joined, phonetic run left out
    EXPECT_EQ(sheet.cell(8, 5), QStringLiteral("سعد"));
    EXPECT_EQ(sheet.cell(9, 1), QString());
    EXPECT_EQ(sheet.cell(9, 2), QStringLiteral("3")); // "3.0" stored
    EXPECT_EQ(sheet.cell(9, 3), QStringLiteral("4"));
    EXPECT_EQ(sheet.cell(9, 4), QStringLiteral("ليلى"));
}

TEST(Xlsx, ColumnsPastTheLastKeptAreDropped) {
    const SheetRead result = readXlsx(dataFile("pupils.xlsx"), QStringLiteral("f"), 4);
    ASSERT_TRUE(result.sheet);
    EXPECT_EQ(result.sheet->cell(8, 4), QStringLiteral("سالم"));
    EXPECT_EQ(result.sheet->cell(8, 5), QString());
}

struct NumberRow {
    double value;
    const char* text;
};

class NumberTexts : public ::testing::TestWithParam<NumberRow> {};

TEST_P(NumberTexts, WholeNumbersHaveNoFraction) {
    EXPECT_EQ(numberText(GetParam().value), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Cells, NumberTexts,
                         ::testing::Values(NumberRow{4.0, "4"}, NumberRow{-3.0, "-3"},
                                           NumberRow{0.0, "0"}, NumberRow{-0.0, "0"},
                                           NumberRow{4.5, "4.5"}, NumberRow{123456.0, "123456"},
                                           NumberRow{1e20, "1e+20"}));

// The workbook in the data folder: which file is read, and files that are refused.
class WorkbookChoice : public ImportFixture {};

TEST_F(WorkbookChoice, AModernWorkbookUnderTheLegacyNameIsRead) {
    useWorkbook("pupils.xlsx", "excelFile.xls");
    const SheetRead result = readWorkbook(folder, 7);
    ASSERT_TRUE(result.sheet) << result.error.toStdString();
    EXPECT_EQ(result.sheet->cell(8, 4), QStringLiteral("سالم"));
}

TEST_F(WorkbookChoice, TheModernNameIsReadOnlyWhenNoLegacyFileExists) {
    useWorkbook("inline.xlsx", "excelFile.xlsx");
    SheetRead result = readWorkbook(folder, 7);
    ASSERT_TRUE(result.sheet);
    EXPECT_EQ(result.sheet->cell(8, 4), QStringLiteral("عبير"));
    useWorkbook("pupils.xls", "excelFile.xls");
    result = readWorkbook(folder, 7);
    ASSERT_TRUE(result.sheet);
    EXPECT_EQ(result.sheet->cell(8, 4), QStringLiteral("سالم"));
}

TEST_F(WorkbookChoice, AMissingWorkbookIsNamed) {
    const SheetRead result = readWorkbook(folder, 7);
    EXPECT_FALSE(result.sheet);
    EXPECT_TRUE(result.error.contains(QStringLiteral("excelFile.xls")))
        << result.error.toStdString();
}

// Files that are no workbook, or damaged ones behind a workbook's first bytes.
class NotAWorkbook : public ImportFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(NotAWorkbook, IsRefusedWithItsName) {
    std::mt19937 random(7);
    std::vector<char> bytes(4096);
    for (char& b : bytes)
        b = static_cast<char>(random());
    const std::string head = GetParam();
    std::copy(head.begin(), head.end(), bytes.begin());
    writeBytes(path("excelFile.xls"), bytes);
    const SheetRead result = readWorkbook(folder, 7);
    EXPECT_FALSE(result.sheet);
    EXPECT_TRUE(result.error.contains(QStringLiteral("excelFile.xls")))
        << result.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Heads, NotAWorkbook,
                         ::testing::Values("", "PK\x03\x04", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"),
                         [](const auto& p) {
                             switch (p.index) {
                             case 0:
                                 return std::string("RandomBytes");
                             case 1:
                                 return std::string("DamagedZip");
                             default:
                                 return std::string("DamagedCompoundDocument");
                             }
                         });

// A damaged legacy workbook on which FreeXL reads past its own stack buffer: the reading
// happens in a child process, so this process comes out whole (the sanitizer build fails here
// otherwise), with a sheet or a reason.
TEST(Xls, AWorkbookThatMisleadsTheParserCostsOnlyTheImport) {
    const SheetRead result = readXls(dataFile("overread.xls"), QStringLiteral("f"), 7);
    EXPECT_NE(result.sheet.has_value(), !result.error.isEmpty());
}

// What the child reads comes back whole; a child that dies, throws or hangs is a failure.
TEST(Isolated, TheChildsSheetOrReasonComesBackAndItsFailuresAreReported) {
    const QString failure = QStringLiteral("تعذر");
    const SheetRead sheet = readIsolated(
        [] {
            Worksheet w;
            w.set(8, 4, QStringLiteral("سالم"));
            w.set(8, 7, QString(20000, QChar(u'ب')));
            w.set(600, 1, QStringLiteral("4"));
            w.set(2000000, 3, QStringLiteral("x\n\0y"));
            return SheetRead{std::move(w), {}};
        },
        failure);
    ASSERT_TRUE(sheet.sheet) << sheet.error.toStdString();
    EXPECT_EQ(sheet.sheet->cell(8, 4), QStringLiteral("سالم"));
    EXPECT_EQ(sheet.sheet->cell(8, 7), QString(20000, QChar(u'ب')));
    EXPECT_EQ(sheet.sheet->cell(600, 1), QStringLiteral("4"));
    EXPECT_EQ(sheet.sheet->cell(2000000, 3), QStringLiteral("x\n\0y"));
    EXPECT_EQ(sheet.sheet->lastRow(), 2000000);

    const SheetRead reason = readIsolated(
        [] { return SheetRead{std::nullopt, QStringLiteral("محمي بكلمة مرور")}; }, failure);
    EXPECT_FALSE(reason.sheet);
    EXPECT_EQ(reason.error, QStringLiteral("محمي بكلمة مرور"));

    const auto failed = [&](const SheetRead& r) { return !r.sheet && r.error == failure; };
    EXPECT_TRUE(failed(readIsolated([]() -> SheetRead { ::_exit(1); }, failure)));
    EXPECT_TRUE(failed(readIsolated([]() -> SheetRead { throw std::runtime_error("x"); }, failure)));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(failed(readIsolated(
        []() -> SheetRead {
            ::sleep(30);
            return {};
        },
        failure, std::chrono::milliseconds(200))));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(WorkbookChoice, ATruncatedModernWorkbookIsRefused) {
    std::vector<char> bytes = bytesOf(dataFile("pupils.xlsx"));
    bytes.resize(bytes.size() / 2);
    writeBytes(path("excelFile.xls"), bytes);
    EXPECT_FALSE(readWorkbook(folder, 7).sheet);
}

} // namespace
