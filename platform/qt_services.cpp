#include "platform/qt_services.h"

#include "platform/fonts.h"
#include "platform/printouts.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <cstdio>
#include <cstdlib>

namespace velmora::platform {

QString programTitle() { return QStringLiteral("Velmora"); }

void QtDialogs::message(const QString& text) { titledMessage(text, programTitle()); }

void QtDialogs::titledMessage(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setLayoutDirection(Qt::RightToLeft);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("موافق"));
    box.exec();
}

void QtDialogs::verdict(const QString& text, bool right) {
    QMessageBox box(QMessageBox::NoIcon, programTitle(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setLayoutDirection(Qt::RightToLeft);
    box.setTextFormat(Qt::PlainText);
    box.setIconPixmap(QIcon(right ? QStringLiteral(":/velmora/question_tick.svg")
                                  : QStringLiteral(":/velmora/question_cross.svg"))
                          .pixmap(64, 64));
    if (auto* picture = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        picture->setAccessibleName(right ? QStringLiteral("صح") : QStringLiteral("خطأ"));
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont big = label->font();
        big.setPointSize(24);
        big.setBold(true);
        label->setFont(big);
        label->setStyleSheet(right ? QStringLiteral("color: #1b7a2e;")
                                   : QStringLiteral("color: #b3261e;"));
    }
    box.button(QMessageBox::Ok)->setText(QStringLiteral("موافق"));
    box.exec();
}

std::optional<std::filesystem::path> QtDialogs::openFile(const QString& title, const QString& filter) {
    QFileDialog dialog(QApplication::activeWindow(), title, QString(), filter);
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString());
}

std::optional<std::filesystem::path> QtDialogs::saveFile(const QString& title, const QString& filter,
                                                         const QString& suggestedName) {
    QFileDialog dialog(QApplication::activeWindow(), title, suggestedName, filter);
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave); // asks before replacing a file
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString());
}

bool QtDialogs::confirm(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setLayoutDirection(Qt::RightToLeft);
    box.setDefaultButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("نعم"));
    box.button(QMessageBox::No)->setText(QStringLiteral("لا"));
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::inputText(const QString& prompt, const QString& title,
                                            const QString& initial) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    dialog.setOkButtonText(QStringLiteral("موافق"));
    dialog.setCancelButtonText(QStringLiteral("إلغاء"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

void QtModalOpener::openModal(QDialog& window) { window.exec(); }

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

TimeSeededRandom::TimeSeededRandom()
    : engine_(static_cast<std::uint64_t>(QTime::currentTime().msecsSinceStartOfDay()) ^
              static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch())) {}

double TimeSeededRandom::next() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
}

void ImmediateExiter::exitNow(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

namespace {

double twipsToPixels(int twips, int dpi) { return twips * dpi / 1440.0; }

// A PDF that can be written with a document's drawing; false when it cannot.
bool writePdf(const QString& path, const QString& title, bool landscape,
              const std::function<void(QPainter&, QPagedPaintDevice&)>& draw) {
    QPdfWriter writer(path);
    writer.setTitle(title);
    writer.setCreator(programTitle());
    writer.setResolution(600);
    if (landscape)
        writer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    draw(painter, writer);
    return painter.end() && QFileInfo(path).size() > 0;
}

// A name in printouts/ that no earlier printout holds.
QString freshPrintoutPath(const std::filesystem::path& dataFolder, const QString& title) {
    const QString folder = QFile::decodeName(QByteArray::fromStdString(printoutsFolder(dataFolder).string()));
    const QString name = printoutName(title, QDateTime::currentDateTime(), QStringLiteral("pdf"));
    QString path = folder + QLatin1Char('/') + name;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder + QLatin1Char('/') + name.chopped(4) + QStringLiteral(" (") +
               QString::number(n) + QStringLiteral(").pdf");
    return path;
}

} // namespace

void renderDocument(const PrintDocument& document, QPainter& painter, QPagedPaintDevice& device) {
    const QFont font = printFont();
    painter.setFont(font);
    painter.setLayoutDirection(Qt::RightToLeft);
    painter.setPen(QPen(Qt::black, 0));
    const int dpiX = device.logicalDpiX();
    const int dpiY = device.logicalDpiY();
    const QRect area(0, 0, device.width(), device.height());
    const QFontMetrics metrics(font, &device);
    bool pendingPage = false;
    for (const auto& op : document.ops) {
        if (std::holds_alternative<NewPageOp>(op)) {
            pendingPage = true; // broken only when something is drawn after it
            continue;
        }
        if (pendingPage) {
            device.newPage();
            pendingPage = false;
        }
        if (const auto* text = std::get_if<TextOp>(&op)) {
            const double right = area.right() - twipsToPixels(text->x, dpiX);
            const double top = area.top() + twipsToPixels(text->y, dpiY);
            const QRectF box(area.left(), top, right - area.left(), metrics.height());
            // Absolute: under right to left a plain AlignRight would be mirrored to the left.
            QTextOption option(Qt::AlignRight | Qt::AlignTop | Qt::AlignAbsolute);
            option.setTextDirection(Qt::RightToLeft);
            option.setWrapMode(QTextOption::NoWrap);
            painter.drawText(box, text->text, option);
        } else if (const auto* line = std::get_if<LineOp>(&op)) {
            painter.drawLine(QPointF(area.right() - twipsToPixels(line->x1, dpiX),
                                     area.top() + twipsToPixels(line->y1, dpiY)),
                             QPointF(area.right() - twipsToPixels(line->x2, dpiX),
                                     area.top() + twipsToPixels(line->y2, dpiY)));
        }
    }
}

std::optional<QString> CupsSpooler::defaultPrinter() {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return std::nullopt;
    const QString name = QString::fromUtf8(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

std::optional<QString> CupsSpooler::submit(const QString& printer, const QString& pdfPath,
                                           const QString& title) {
    const int job = cupsPrintFile(printer.toUtf8().constData(), QFile::encodeName(pdfPath).constData(),
                                  title.toUtf8().constData(), 0, nullptr);
    if (job > 0)
        return std::nullopt;
    return QString::fromUtf8(cupsLastErrorString());
}

SystemPrinter::SystemPrinter(Dialogs& dialogs, std::filesystem::path dataFolder)
    : dialogs_(dialogs), dataFolder_(std::move(dataFolder)), spooler_(cups_) {}

SystemPrinter::SystemPrinter(Dialogs& dialogs, std::filesystem::path dataFolder, PrintSpooler& spooler)
    : dialogs_(dialogs), dataFolder_(std::move(dataFolder)), spooler_(spooler) {}

bool SystemPrinter::deliver(const QString& title, bool landscape, const Draw& draw,
                            const QString& savedAs) {
    QString refused; // why the printer did not take the job
    if (const auto printer = spooler_.defaultPrinter()) {
        QTemporaryDir spool;
        const QString job = spool.filePath(QStringLiteral("job.pdf"));
        std::optional<QString> reason = QStringLiteral("تعذر تجهيز ملف الطباعة");
        if (spool.isValid() && writePdf(job, title, landscape, draw))
            reason = spooler_.submit(*printer, job, title);
        if (!reason)
            return true;
        refused = QStringLiteral("تعذر بدء الطباعة على الطابعة \"") + *printer +
                  QStringLiteral("\": ") + *reason;
    }
    const QString folder = QFile::decodeName(QByteArray::fromStdString(printoutsFolder(dataFolder_).string()));
    const QString path = freshPrintoutPath(dataFolder_, title);
    if (!QDir().mkpath(folder) || !writePdf(path, title, landscape, draw)) {
        QFile::remove(path);
        const QString what = refused.isEmpty() ? QStringLiteral("تعذرت الطباعة: لا توجد طابعة معرفة") : refused;
        dialogs_.message(what + QStringLiteral("\nولم يمكن حفظ الملف:\n") + path);
        return false;
    }
    const QString what = refused.isEmpty() ? QStringLiteral("لا توجد طابعة معرفة") : refused;
    dialogs_.message(what + QStringLiteral("، ف") + savedAs + QStringLiteral(" في الملف:\n") + path);
    return true;
}

bool SystemPrinter::print(const PrintDocument& document) {
    return deliver(document.title, false,
                   [&document](QPainter& painter, QPagedPaintDevice& device) {
                       renderDocument(document, painter, device);
                   },
                   QStringLiteral("حُفظ التقرير"));
}

bool SystemPrinter::printImage(const QImage& image) {
    return deliver(QStringLiteral("صورة الشاشة"), image.width() > image.height(),
                   [&image](QPainter& painter, QPagedPaintDevice& device) {
                       const QRect area(0, 0, device.width(), device.height());
                       const QSize size = image.size().scaled(area.size(), Qt::KeepAspectRatio);
                       painter.drawImage(QRect(area.topLeft(), size), image);
                   },
                   QStringLiteral("حُفظت الصورة"));
}

} // namespace velmora::platform
