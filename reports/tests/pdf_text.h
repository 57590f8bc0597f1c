#pragma once
// Reading printed PDFs back in tests with poppler's tools: the text and the page count.

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora::reports::testing {

inline bool haveTool(const char* name) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// Output of a tool run on a file, nothing when it fails.
inline std::optional<QString> runTool(const char* name, const QStringList& arguments) {
    QProcess process;
    process.start(QString::fromLatin1(name), arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The PDF's text, pages separated by form feeds. The tool gives Arabic as shaped
// presentation forms wrapped in direction marks: both are brought back to plain letters.
inline std::optional<QString> pdfText(const QString& path) {
    auto text = runTool("pdftotext", {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                      QStringLiteral("-")});
    if (!text)
        return text;
    QString plain = text->normalized(QString::NormalizationForm_KC);
    plain.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
               (u >= 0x2066 && u <= 0x2069);
    });
    return plain;
}

// The right edge of a word's first appearance as a share of the page width (0 left, 1 right),
// or a negative value when the word is not there.
inline double wordRightEdge(const QString& path, const QString& word) {
    const auto html = runTool("pdftotext", {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!html)
        return -1;
    const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\""));
    const auto pageMatch = page.match(*html);
    const QRegularExpression box(QStringLiteral("xMax=\"([0-9.]+)\"[^>]*>") +
                                 QRegularExpression::escape(word) + QStringLiteral("</word>"));
    const auto boxMatch = box.match(*html);
    if (!pageMatch.hasMatch() || !boxMatch.hasMatch())
        return -1;
    return boxMatch.captured(1).toDouble() / pageMatch.captured(1).toDouble();
}

inline int pdfPages(const QString& path) {
    const auto info = runTool("pdfinfo", {path});
    if (!info)
        return -1;
    for (const QString& line : info->split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace velmora::reports::testing
