// Opens every window of the program offscreen and checks what a screen reader and a small
// screen need: every input box, list and scroll bar has a name, no window is larger than a
// 1024 x 768 screen with its title bar, and no button's caption is cut.

#include "walk_school.h"

#include "authoring/answers_log_window.h"
#include "authoring/code_list_window.h"
#include "authoring/question_editor_window.h"
#include "authoring/question_list_window.h"
#include "authoring/skills_editor_window.h"
#include "main/admin_menu.h"
#include "main/main_window.h"
#include "platform/testing/widget_testing.h"
#include "quiz/permissions_window.h"
#include "quiz/quiz_window.h"
#include "reports/import_window.h"
#include "reports/violations_register_window.h"
#include "reports/weak_pupils_window.h"
#include "results/level_view_window.h"
#include "results/results_window.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>

#include <functional>

using namespace velmora;

namespace {

// A 1024 x 768 screen less the title bar and the window frame.
constexpr int kMaxWidth = 1024 - 8;
constexpr int kMaxHeight = 768 - 38;

// Widgets that belong to another control (a spin box's text, a list's own scroll bars):
// the reader reads them through that control.
bool partOfAnotherControl(const QWidget& widget) {
    const QWidget* parent = widget.parentWidget();
    if (!parent)
        return false;
    if (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent))
        return true;
    const QString name = parent->objectName();
    return name == QLatin1String("qt_scrollarea_vcontainer") ||
           name == QLatin1String("qt_scrollarea_hcontainer");
}

bool needsName(const QWidget& widget) {
    return qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
           qobject_cast<const QAbstractSpinBox*>(&widget) || qobject_cast<const QCheckBox*>(&widget) ||
           qobject_cast<const QRadioButton*>(&widget) || qobject_cast<const QToolButton*>(&widget) ||
           qobject_cast<const QAbstractItemView*>(&widget) || qobject_cast<const QScrollBar*>(&widget) ||
           qobject_cast<const QTextEdit*>(&widget) || qobject_cast<const QPlainTextEdit*>(&widget);
}

// What the reader has for the control: its name, or the label tied to it. A drop-down
// list's name is its current item, so a list needs a label or a name of its own.
bool hasReadableName(QWidget& widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&widget);
    if (!face)
        return false;
    if (!face->relations(QAccessible::Label).isEmpty())
        return true;
    if (qobject_cast<QComboBox*>(&widget))
        return !widget.accessibleName().trimmed().isEmpty();
    return !face->text(QAccessible::Name).trimmed().isEmpty();
}

QStringList unnamedControls(QWidget& window) {
    QStringList unnamed;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || !needsName(*widget) || partOfAnotherControl(*widget))
            continue;
        if (!hasReadableName(*widget))
            unnamed << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                           widget->objectName();
    }
    return unnamed;
}

// Buttons whose caption is cut: narrower than the caption needs.
QStringList cutButtons(QWidget& window) {
    QStringList cut;
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->isVisibleTo(&window) && button->width() < button->sizeHint().width())
            cut << button->objectName();
    return cut;
}

// Widgets that stand partly outside the window: cut off at its edge.
QStringList outsideWidgets(QWidget& window) {
    QStringList outside;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || widget->isWindow() || widget->objectName().isEmpty())
            continue;
        const QRect place(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        if (!window.rect().contains(place))
            outside << widget->objectName();
    }
    return outside;
}

// Widgets cut by their own container (a frame, a panel): only a scroll area may show part of
// what it holds.
QStringList clippedWidgets(QWidget& window) {
    QStringList clipped;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || widget->isWindow() || widget->objectName().isEmpty())
            continue;
        QRect place(QPoint(0, 0), widget->size());
        for (QWidget* inner = widget; inner != &window; inner = inner->parentWidget()) {
            QWidget* outer = inner->parentWidget();
            if (qobject_cast<QAbstractScrollArea*>(outer) || !outer ||
                (outer->parentWidget() && qobject_cast<QAbstractScrollArea*>(outer->parentWidget())))
                break;
            place.translate(inner->pos());
            if (!QRect(QPoint(0, 0), outer->size()).contains(place)) {
                clipped << widget->objectName();
                break;
            }
        }
    }
    return clipped;
}

void expectWalkable(QWidget& window) {
    SCOPED_TRACE(window.objectName().toStdString());
    // A window that sets no size of its own opens as large as it asks, at most two thirds
    // of the screen, as Qt opens it on a 1024 x 768 screen.
    if (!window.testAttribute(Qt::WA_Resized))
        window.resize(window.sizeHint().boundedTo(QSize(1024 * 2 / 3, 768 * 2 / 3)));
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(cutButtons(window).join(QStringLiteral(", ")).toStdString(), "");
    EXPECT_EQ(outsideWidgets(window).join(QStringLiteral(", ")).toStdString(), "");
    EXPECT_EQ(clippedWidgets(window).join(QStringLiteral(", ")).toStdString(), "");
    EXPECT_EQ(unnamedControls(window).join(QStringLiteral(", ")).toStdString(), "");
    const QSize need = window.size().expandedTo(window.minimumSizeHint());
    EXPECT_LE(need.width(), kMaxWidth);
    EXPECT_LE(need.height(), kMaxHeight);
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
    window.hide();
}

class WindowWalk : public walk::WalkSchool {};

TEST_F(WindowWalk, MainWindowWithBothPanelsAndTheMenu) {
    main::MainWindow window(*store, services);
    ASSERT_TRUE(window.startUp());
    using platform::testing::choose;
    choose(window.c, 4);
    choose(window.c1, 2);
    choose(window.Co, 1);
    window.f1->show();
    expectWalkable(window);
    window.f1->hide();
    window.Frq->show();
    expectWalkable(window);

    main::AdminMenu menu(*store, services);
    expectWalkable(menu);
}

TEST_F(WindowWalk, QuizWithAQuestionOnDisplayAndTheLevelView) {
    quiz::QuizWindow quizWindow(*store, services, context());
    platform::testing::choose(quizWindow.Co, 0);
    ASSERT_TRUE(quizWindow.o[1]->isVisibleTo(&quizWindow));
    // Each marker reads as its choice.
    EXPECT_EQ(quizWindow.o[1]->accessibleName(), quizWindow.sf[1]->text());
    expectWalkable(quizWindow);

    results::LevelViewWindow level(*store);
    level.handOver(QStringLiteral("الرياضيات"), math, 4, pupil, 2);
    expectWalkable(level);
}

TEST_F(WindowWalk, PermissionsWithAClassShown) {
    quiz::PermissionsWindow window(*store, services);
    platform::testing::choose(window.a, 4);
    platform::testing::choose(window.a1, 1);
    platform::testing::choose(window.Cox, 0);
    platform::testing::choose(window.co, 0);
    window.pages->show(); // shown for classes of more than 30 pupils
    expectWalkable(window);
}

TEST_F(WindowWalk, AuthoringAndReportWindows) {
    const std::vector<std::function<std::unique_ptr<QWidget>()>> windows = {
        [&] { return std::make_unique<authoring::CodeListWindow>(*store, services, authoring::CodeList::Subjects); },
        [&] { return std::make_unique<authoring::CodeListWindow>(*store, services, authoring::CodeList::ViolationTypes); },
        [&] { return std::make_unique<authoring::SkillsEditorWindow>(*store, services, 1); },
        [&] { return std::make_unique<authoring::SkillsEditorWindow>(*store, services, 2); },
        [&] { return std::make_unique<authoring::SkillsEditorWindow>(*store, services, 6); },
        [&] { return std::make_unique<authoring::QuestionEditorWindow>(*store, services); },
        [&] { return std::make_unique<authoring::QuestionListWindow>(*store, services); },
        [&] { return std::make_unique<authoring::AnswersLogWindow>(*store, services); },
        [&] { return std::make_unique<reports::ImportWindow>(*store, services); },
        [&] { return std::make_unique<reports::ViolationsRegisterWindow>(*store, services); },
        [&] { return std::make_unique<reports::WeakPupilsWindow>(*store, services); },
        [&] { return std::make_unique<results::ResultsWindow>(*store, services); },
    };
    for (const auto& open : windows) {
        const auto window = open();
        expectWalkable(*window);
    }
}

// The walk itself finds what it must: a box without a label fails it.
TEST_F(WindowWalk, AnUnlabelledBoxIsFound) {
    QWidget window;
    auto* box = new QLineEdit(&window);
    box->setObjectName(QStringLiteral("loose"));
    EXPECT_EQ(unnamedControls(window), QStringList{QStringLiteral("QLineEdit loose")});
    auto* caption = new QLabel(QStringLiteral("الاسم"), &window);
    caption->setBuddy(box);
    EXPECT_TRUE(unnamedControls(window).isEmpty());
    auto* list = new QComboBox(&window);
    list->addItem(QStringLiteral("1")); // an item is not a name
    EXPECT_EQ(unnamedControls(window).size(), 1);
}

} // namespace
