#include "reports/import_logic.h"

#include "platform/hijri.h"
#include "reports/workbook.h"
#include "store/helpers.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <system_error>

namespace velmora::reports {

using store::ClassRecord;
using store::DataStore;
using store::StoreError;

namespace {

constexpr int kNameColumn = 4;
constexpr int kGradeColumn = 2;
constexpr int kSectionColumn = 3;
constexpr int kLastColumn = 7;

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

QString trimSpaces(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}

// A whole number 1..6 read from the start of a slot's text, or 0.
int gradeOrSection(const store::Text<40>& slot) {
    const double value = store::numericValue(slot.value());
    if (value != std::floor(value) || value < 1 || value > 6)
        return 0;
    return static_cast<int>(value);
}

QString fieldText(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double)
        return numberText(value.toDouble());
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

// Reads rows of the table "tlab" into pupil records; an Arabic message when it cannot.
std::optional<QString> readDatabase(const std::filesystem::path& path,
                                    std::vector<ClassRecord>& records, int& ignored) {
    const QString shown = QString::fromStdString(path.filename().string());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return QStringLiteral("لم توجد قاعدة البيانات %1").arg(shown);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return QStringLiteral(
            "لا يمكن قراءة قواعد البيانات على هذا الجهاز (برنامج تشغيل SQLite غير مثبت)");

    const QString connection = QStringLiteral("velmora-import");
    std::optional<QString> error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QString::fromStdString(path.string()));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            error = QStringLiteral("تعذر فتح قاعدة البيانات %1").arg(shown);
        } else {
            // Listing the tables is the first read: a file that is no database fails here.
            QSqlQuery tables(db);
            QString table;
            if (!tables.exec(QStringLiteral(
                    "SELECT name FROM sqlite_master WHERE type IN ('table', 'view')"))) {
                error = QStringLiteral("الملف %1 ليس قاعدة بيانات يمكن قراءتها").arg(shown);
            } else {
                while (tables.next())
                    if (tables.value(0).toString().compare(u"tlab", Qt::CaseInsensitive) == 0)
                        table = tables.value(0).toString();
                tables.finish();
                if (table.isEmpty())
                    error = QStringLiteral("لا يوجد الجدول tlab في قاعدة البيانات %1").arg(shown);
                else if (db.record(table).count() < 3)
                    error = QStringLiteral("الجدول tlab في قاعدة البيانات %1 فيه أقل من ثلاثة حقول "
                                           "(الاسم والصف والفصل)")
                                .arg(shown);
            }
            if (!error) {
                QSqlQuery rows(db);
                rows.setForwardOnly(true);
                QString quoted = table;
                quoted.replace(u'"', QStringLiteral("\"\""));
                if (!rows.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(quoted))) {
                    error =
                        QStringLiteral("تعذر قراءة الجدول tlab من قاعدة البيانات %1").arg(shown);
                } else {
                    int n = 0;
                    while (rows.next()) {
                        if (n == ImportLogic::kMaxDatabaseRows) {
                            ++ignored;
                            continue;
                        }
                        ++n;
                        std::array<QString, 3> values;
                        for (int field = 0; field < 3; ++field)
                            values[static_cast<std::size_t>(field)] =
                                cleanText(trimSpaces(cleanText(fieldText(rows.value(field)), -1)),
                                          ImportLogic::kNameLength);
                        records.push_back(
                            ImportLogic::pupilRecord(n, values[0], values[1], values[2]));
                    }
                    if (rows.lastError().isValid())
                        error = QStringLiteral("تعذر قراءة الجدول tlab من قاعدة البيانات %1")
                                    .arg(shown);
                    else if (records.empty())
                        error = QStringLiteral("الجدول tlab في قاعدة البيانات %1 فارغ").arg(shown);
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return error;
}

} // namespace

QString cleanText(const QString& text, int length) {
    QString out;
    int characters = 0;
    for (const char32_t codePoint : text.toUcs4()) {
        if (codePoint == 0)
            continue;
        if (characters == length)
            break;
        out += QString::fromUcs4(&codePoint, 1);
        ++characters;
    }
    return out;
}

ImportLogic::ImportLogic(DataStore& store, platform::Services& services)
    : store_(store), services_(services) {}

void ImportLogic::opened() {
    store_.today = platform::hijriDateText(services_.clock.now().date()).toStdString();
}

QStringList ImportLogic::classNames(int grade, int section) const {
    QStringList names;
    const auto file = store::classFileNumber(grade, section);
    if (!file)
        return names;
    store_.forEachRecord(*file, 1, store_.wholeRecordCount(*file),
                         [&](std::int32_t, std::span<const std::uint8_t> bytes) {
                             names << fromUtf8(
                                 store::pupilDisplayName(store::decode<ClassRecord>(bytes)));
                         });
    return names;
}

ClassRecord ImportLogic::pupilRecord(int number, const QString& name, const QString& grade,
                                     const QString& section) {
    ClassRecord record;
    record.recNo = number;
    record.info.find(0)->assign(cleanText(name, kNameLength).toStdString());
    record.info.find(ClassRecord::kGradeSlot)->assign(cleanText(grade, kNameLength).toStdString());
    record.info.find(ClassRecord::kSectionSlot)
        ->assign(cleanText(section, kNameLength).toStdString());
    record.password().assign(kPassword);
    return record;
}

int ImportLogic::classFileOf(const ClassRecord& record) {
    const int grade = gradeOrSection(*record.info.find(ClassRecord::kGradeSlot));
    const int section = gradeOrSection(*record.info.find(ClassRecord::kSectionSlot));
    return store::classFileNumber(grade, section).value_or(0);
}

void ImportLogic::tell(const QString& text, const QString& title) {
    if (title.isEmpty())
        services_.dialogs.message(text);
    else
        services_.dialogs.titledMessage(text, title);
}

ImportReport ImportLogic::importRegister() {
    constexpr auto kRegister = store::files::kStudents;
    Source source;
    try {
        if (store_.fileLength(kRegister) % static_cast<std::int64_t>(store::StudentRecord::kSize) !=
            0) {
            tell(QStringLiteral(
                "ملف سجل الطلاب tlab.mdb تالف: طوله ليس عددا كاملا من السجلات. لم ينقل أي طالب"));
            return {};
        }
        const std::int32_t count = store_.recordCount(kRegister);
        store_.setCount(kRegister, count);
        if (count == 0) {
            tell(QStringLiteral("سجل الطلاب tlab.mdb فارغ في مجلد البيانات: لم ينقل أي طالب"));
            return {};
        }
        source.records.reserve(static_cast<std::size_t>(count));
        for (std::int32_t r = 1; r <= count; ++r) {
            const auto pupil = store_.read<store::StudentRecord>(kRegister, r);
            source.records.push_back(pupilRecord(r, fromUtf8(pupil.fullName.value()),
                                                 QString::number(*pupil.numbers.find(0)),
                                                 QString::number(*pupil.numbers.find(1))));
        }
    } catch (const StoreError& e) {
        tell(QString::fromUtf8(e.what()));
        return {};
    }
    return stageAndDistribute(source, QStringLiteral("تم جلب الاسماء"), {}, {});
}

ImportReport ImportLogic::excelToAccess() {
    const SheetRead read = readWorkbook(store_.folder(), kLastColumn);
    if (!read.sheet) {
        tell(read.error, QStringLiteral("إدخال من الأكسل"));
        return {};
    }
    const Worksheet& sheet = *read.sheet;
    Source source;
    int n = 0;
    for (int row = kFirstRow; row <= kLastRow; ++row) {
        QString name;
        if (!sheet.cell(row, kNameColumn).isEmpty()) {
            QStringList parts;
            for (int column = kNameColumn; column <= kLastColumn; ++column)
                parts << sheet.cell(row, column);
            name = parts.join(u' ');
        }
        ++n;
        source.records.push_back(
            pupilRecord(n, name, sheet.cell(row, kGradeColumn), sheet.cell(row, kSectionColumn)));
    }
    for (int row = kLastRow + 1; row <= sheet.lastRow(); ++row)
        if (!sheet.cell(row, kNameColumn).isEmpty())
            ++source.ignored;
    return stageAndDistribute(source, QStringLiteral("تمت عملية بنجاح"),
                              QStringLiteral("عدد الأسماء المهملة بعد الصف %1: %2").arg(kLastRow),
                              QStringLiteral("إدخال من الأكسل"));
}

ImportReport ImportLogic::importDatabase() {
    const auto path = services_.dialogs.openFile(
        QStringLiteral("اختر قاعدة البيانات التي فيها الجدول tlab"),
        QStringLiteral("قواعد البيانات (*.db *.sqlite *.sqlite3 *.mdb);;كل الملفات (*)"));
    if (!path)
        return {};
    Source source;
    if (const auto error = readDatabase(*path, source.records, source.ignored)) {
        tell(*error);
        return {};
    }
    return stageAndDistribute(
        source, QStringLiteral("تم جلب الاسماء"),
        QStringLiteral("عدد الصفوف المهملة بعد الصف %1 من الجدول: %2").arg(kMaxDatabaseRows), {});
}

ImportReport ImportLogic::stageAndDistribute(const Source& source, const QString& doneText,
                                             const QString& ignoredText, const QString& title) {
    ImportReport report;
    report.ignored = source.ignored;
    std::vector<int> targets;
    for (const ClassRecord& record : source.records)
        if (const int file = classFileOf(record); file != 0)
            targets.push_back(file);
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());

    try {
        if (!targets.empty())
            report.backup = backUp(targets);
        {
            DataStore::Batch batch(store_);
            for (const ClassRecord& record : source.records)
                store_.write(store::files::kStaging, ++report.staged, record);
            batch.commit();
        }
        frz(report.staged, report);
    } catch (const StoreError& e) {
        QString text = QString::fromUtf8(e.what());
        if (!report.backup.empty())
            text += QStringLiteral("\nنسخة ملفات الفصول قبل النقل في: %1")
                        .arg(QString::fromStdString(report.backup.string()));
        tell(text, title);
        report.done = false;
        return report;
    }
    report.done = true;

    QStringList lines{doneText};
    lines << QStringLiteral("عدد الطلاب المنقولين إلى ملفات الفصول: %1").arg(report.distributed);
    lines
        << QStringLiteral("عدد المتروكين لأن الصف أو الفصل ليس من 1 إلى 6: %1").arg(report.skipped);
    if (report.ignored > 0)
        lines << ignoredText.arg(report.ignored);
    if (report.backup.empty())
        lines << QStringLiteral("لم يكتب أي ملف فصل");
    else
        lines << QStringLiteral("نسخة ملفات الفصول قبل النقل في: %1")
                     .arg(QString::fromStdString(report.backup.string()));
    tell(lines.join(u'\n'), title);
    return report;
}

void ImportLogic::frz(std::int32_t count, ImportReport& report) {
    std::array<std::int32_t, 67> written{}; // per class file number
    DataStore::Batch batch(store_);
    for (std::int32_t r = 1; r <= count; ++r) {
        const auto record = store_.read<ClassRecord>(store::files::kStaging, r);
        const int file = classFileOf(record);
        if (file == 0) {
            ++report.skipped;
            continue;
        }
        store_.write(file, ++written[static_cast<std::size_t>(file)], record);
        ++report.distributed;
    }
    batch.commit();
}

std::filesystem::path ImportLogic::backUp(const std::vector<int>& classFiles) const {
    const auto root = store_.folder() / "backups";
    const std::string stamp =
        services_.clock.now().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")).toStdString();
    std::error_code ec;
    auto folder = root / stamp;
    for (int k = 2; std::filesystem::exists(folder, ec); ++k)
        folder = root / (stamp + "_" + std::to_string(k));
    if (!std::filesystem::create_directories(folder, ec))
        throw StoreError("تعذر إنشاء مجلد النسخ الاحتياطية " + folder.string() +
                         "، لم ينقل أي طالب");
    for (const int file : classFiles) {
        const std::string name(store::findFile(file)->name);
        const auto from = store_.folder() / name;
        if (!std::filesystem::exists(from, ec))
            continue;
        if (!std::filesystem::copy_file(from, folder / name, ec) || ec)
            throw StoreError("تعذر نسخ ملف الفصل " + name + " إلى " + folder.string() +
                             "، لم ينقل أي طالب");
    }
    return folder;
}

} // namespace velmora::reports
