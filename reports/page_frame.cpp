#include "reports/page_frame.h"

#include <utility>

namespace velmora::reports {

QString classLine(const QString& grade, const QString& section) {
    return grade.trimmed() + QStringLiteral(" / ") + section.trimmed();
}

PageFrame::PageFrame(ReportLayout layout) : layout_(std::move(layout)) {
    document_.title = layout_.title;
}

void PageFrame::start() {
    document_.text(500, 100, QStringLiteral("المملكه العربيه السعوديه"));
    document_.text(4000, 100, layout_.title);
    document_.text(10000, 100, layout_.classLine);
    document_.text(500, 300, QStringLiteral("ادارة تعليم Ablorn"));
    document_.text(500, 500, layout_.school);
    for (const platform::TextOp& text : layout_.extraLetterhead)
        document_.text(text.x, text.y, text.text);
}

void PageFrame::pageHeader() {
    const int top = page_ == 1 ? 1100 : 500;
    document_.text(8000, top - 500, QStringLiteral("رقم الصفحه : "));
    document_.text(9500, top - 500, QString::number(page_));
    document_.line(0, top - 250, kTableWidth, top - 250);
    for (const Cell& heading : layout_.headings)
        document_.text(heading.x, top, heading.text);
}

void PageFrame::row(const std::vector<Cell>& cells) {
    if (onPage_ == 0) {
        if (breakDue_) {
            document_.newPage();
            breakDue_ = false;
        }
        ++page_;
        pageHeader();
    }
    const int offset = limit_ == kFirstPageRows ? 600 : 0;
    ++onPage_;
    ++serial_;
    const int y = 400 * onPage_ + 500 + offset;
    const int top = offset + 300;
    const int bottom = y + 300;
    document_.text(500, y, QString::number(serial_));
    for (const Cell& cell : cells)
        document_.text(cell.x, y, cell.text);
    for (int x : layout_.gridLines)
        document_.line(x, top, x, bottom);
    document_.line(0, top + 500, kTableWidth, top + 500);
    document_.line(0, bottom, kTableWidth, bottom);
    if (onPage_ == limit_) {
        limit_ = kLaterPageRows;
        onPage_ = 0;
        breakDue_ = true; // taken when another row follows
    }
}

platform::PrintDocument PageFrame::finish() { return std::move(document_); }

} // namespace velmora::reports
