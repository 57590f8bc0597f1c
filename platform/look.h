#pragma once
// The program's one look: a calm style sheet and palette over the window font, larger type
// for the pupil's windows, and keys that every window shares (Enter presses a focused
// button). Also the small helpers that give controls the names a screen reader reads.

#include <QString>

#include <functional>

class QApplication;
class QLabel;
class QScrollBar;
class QWidget;

namespace velmora::platform {

// Point size of questions, choices and the sign-in lists in the pupil's windows.
inline constexpr int kPupilPointSize = 14;

// The style sheet applied to the whole program.
QString styleSheet();

// Applies the style sheet and palette and installs the shared keys; once, at start.
void applyLook(QApplication& app);

// Enter or Return on a focused push button presses it (Space already does). Installed by
// applyLook; tests install it on their own.
void installButtonKeys(QApplication& app);

// Sets the widget's font to the pupil's size (bold when asked).
void pupilType(QWidget& widget, bool bold = false);

// Ties a visible caption to its control: the reader reads the caption as the control's name.
void labelFor(QLabel& caption, QWidget& control);

// A scroll bar that takes focus and keys, named for the reader.
void keyboardScrollBar(QScrollBar& bar, const QString& name);

// A label used as a clickable cell: it takes focus, Space or Enter act as its click, and an
// arrow key moves the focus to the cell neighbour(key) names (none: the focus stays).
void keyboardCell(QLabel& cell, std::function<void()> click,
                  std::function<QWidget*(int key)> neighbour = {});

} // namespace velmora::platform
