#include "reports/xlsx_reader.h"

#include <QDir>
#include <QXmlStreamReader>

#include <zip.h>

#include <vector>

namespace velmora::reports {

namespace {

// A part larger than this is refused rather than inflated into memory.
constexpr zip_uint64_t kMaxPartSize = 256u * 1024u * 1024u;

struct Archive {
    zip_t* raw = nullptr;
    ~Archive() {
        if (raw)
            zip_discard(raw);
    }
};

enum class PartState { Read, Missing, Failed };

PartState readPart(zip_t* archive, const QString& name, QByteArray& out) {
    const QByteArray entry = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(archive, entry.constData(), 0, &st) != 0)
        return PartState::Missing;
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartSize)
        return PartState::Failed;
    zip_file_t* file = zip_fopen(archive, entry.constData(), 0);
    if (!file)
        return PartState::Failed;
    out.resize(static_cast<qsizetype>(st.size));
    zip_int64_t done = 0;
    while (done < static_cast<zip_int64_t>(st.size)) {
        const zip_int64_t n =
            zip_fread(file, out.data() + done, st.size - static_cast<zip_uint64_t>(done));
        if (n <= 0)
            break;
        done += n;
    }
    zip_fclose(file);
    return done == static_cast<zip_int64_t>(st.size) ? PartState::Read : PartState::Failed;
}

// The text of a string item (<si> or <is>): its <t> runs joined, phonetic runs left out.
// The reader stands on the item's start element and ends on its end element.
QString stringItem(QXmlStreamReader& xml) {
    QString text;
    int phonetic = 0;
    const auto itemName = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == itemName)
                break;
        }
    }
    return text;
}

bool readSharedStrings(const QByteArray& data, std::vector<QString>& strings) {
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si")
            strings.push_back(stringItem(xml));
    }
    return !xml.hasError();
}

// The relationship id of the workbook's first sheet.
QString firstSheetId(const QByteArray& workbook) {
    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"sheet") {
            for (const auto& attribute : xml.attributes())
                if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                    return attribute.value().toString();
            return {};
        }
    }
    return {};
}

struct Relationship {
    QString id;
    QString type;
    QString target; // resolved to a part name inside the archive
};

std::vector<Relationship> relationships(const QByteArray& rels) {
    std::vector<Relationship> all;
    QXmlStreamReader xml(rels);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"Relationship")
            continue;
        const auto attributes = xml.attributes();
        QString target = attributes.value(QLatin1StringView("Target")).toString();
        target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        all.push_back({attributes.value(QLatin1StringView("Id")).toString(),
                       attributes.value(QLatin1StringView("Type")).toString(),
                       QDir::cleanPath(target)});
    }
    return all;
}

// Row and column (from 1) of a reference such as "D8"; 0 where a part is missing.
std::pair<int, int> parseReference(QStringView reference) {
    int column = 0;
    qsizetype k = 0;
    for (; k < reference.size() && reference[k].isLetter() && column <= 16384; ++k)
        column = column * 26 + (reference[k].toUpper().unicode() - u'A' + 1);
    bool ok = false;
    const int row = reference.mid(k).toInt(&ok);
    return {ok ? row : 0, column};
}

} // namespace

SheetRead readXlsx(const std::filesystem::path& path, const QString& shownName, int maxColumn) {
    const auto damaged = [&] {
        return SheetRead{
            std::nullopt,
            QStringLiteral("تعذر قراءة ملف الأكسل %1: الملف تالف أو ليس ملف أكسل").arg(shownName)};
    };
    Archive archive;
    int error = 0;
    archive.raw = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive.raw)
        return damaged();

    QByteArray workbook;
    QByteArray rels;
    if (readPart(archive.raw, QStringLiteral("xl/workbook.xml"), workbook) != PartState::Read ||
        readPart(archive.raw, QStringLiteral("xl/_rels/workbook.xml.rels"), rels) !=
            PartState::Read)
        return damaged();
    const QString sheetId = firstSheetId(workbook);
    QString sheetPart;
    QString stringsPart;
    for (const Relationship& r : relationships(rels)) {
        if (r.id == sheetId)
            sheetPart = r.target;
        if (r.type.endsWith(u"/sharedStrings"))
            stringsPart = r.target;
    }
    if (sheetId.isEmpty() || sheetPart.isEmpty())
        return {std::nullopt, QStringLiteral("ملف الأكسل %1 لا يحوي ورقة عمل").arg(shownName)};

    std::vector<QString> strings;
    if (!stringsPart.isEmpty()) {
        QByteArray data;
        const PartState state = readPart(archive.raw, stringsPart, data);
        if (state == PartState::Failed ||
            (state == PartState::Read && !readSharedStrings(data, strings)))
            return damaged();
    }

    QByteArray data;
    if (readPart(archive.raw, sheetPart, data) != PartState::Read)
        return damaged();

    Worksheet sheet;
    QXmlStreamReader xml(data);
    int row = 0;
    int column = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"row") {
            const auto r = xml.attributes().value(QLatin1StringView("r"));
            row = r.isEmpty() ? row + 1 : r.toInt();
            column = 0;
            continue;
        }
        if (xml.name() != u"c")
            continue;
        const auto attributes = xml.attributes();
        const auto reference = attributes.value(QLatin1StringView("r"));
        if (reference.isEmpty()) {
            ++column;
        } else {
            const auto [r, c] = parseReference(reference);
            if (r > 0)
                row = r;
            column = c;
        }
        const QString type = attributes.value(QLatin1StringView("t")).toString();
        QString raw;
        QString inlineText;
        bool hasInline = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"v") {
                raw = xml.readElementText();
            } else if (xml.isStartElement() && xml.name() == u"is") {
                inlineText = stringItem(xml);
                hasInline = true;
            } else if (xml.isStartElement()) {
                xml.skipCurrentElement(); // formulas and extensions
            } else if (xml.isEndElement() && xml.name() == u"c") {
                break;
            }
        }
        if (row < 1 || column < 1)
            return damaged();
        if (column > maxColumn)
            continue;
        QString value;
        if (type == u"s") {
            bool ok = false;
            const qsizetype index = raw.trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= static_cast<qsizetype>(strings.size()))
                return damaged();
            value = strings[static_cast<std::size_t>(index)];
        } else if (type == u"inlineStr") {
            value = hasInline ? inlineText : raw;
        } else if (type.isEmpty() || type == u"n") {
            bool ok = false;
            const double number = raw.trimmed().toDouble(&ok);
            value = ok ? numberText(number) : raw;
        } else {
            value = raw; // str (formula text), b, e, d: the stored text
        }
        sheet.set(row, column, value);
    }
    if (xml.hasError())
        return damaged();
    return {std::move(sheet), {}};
}

} // namespace velmora::reports
