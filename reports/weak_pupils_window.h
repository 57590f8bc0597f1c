#pragma once
// Form30 "طباعة اشعار": the weak pupils of a class in a range of skills, 14 rows at a time
// with tick boxes, and the buttons that print their list, a plain name list or the letters
// to their guardians.

#include "reports/weak_pupils_logic.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace velmora::reports {

class WeakPupilsWindow final : public QDialog {
    Q_OBJECT
public:
    WeakPupilsWindow(store::DataStore& store, platform::Services& services, QWidget* parent = nullptr);

    [[nodiscard]] WeakPupilsLogic& logic() { return logic_; }

    QComboBox* a = nullptr;   // grade
    QComboBox* a1 = nullptr;  // section
    QComboBox* Cox = nullptr; // subject
    QComboBox* b1 = nullptr;  // first skill of the range
    QComboBox* b2 = nullptr;  // last skill of the range
    QLabel* la1 = nullptr;
    QLabel* la2 = nullptr;
    QLabel* mg = nullptr; // weak pupils found
    std::array<QLabel*, WeakPupilsLogic::kVisibleRows> l1{};
    std::array<QLabel*, WeakPupilsLogic::kVisibleRows> l2{};
    std::array<QCheckBox*, WeakPupilsLogic::kVisibleRows> cc{};
    QScrollBar* v = nullptr;
    QPushButton* Command1 = nullptr; // weak list
    QPushButton* Command2 = nullptr; // select all
    QPushButton* Command3 = nullptr; // clear all
    QPushButton* Command4 = nullptr; // letters
    QPushButton* Command5 = nullptr; // plain list
    QPushButton* exportButton = nullptr;

private:
    void buildWidgets();
    // The skill lists of the chosen grade and subject, keeping the chosen places that still
    // exist; the range handlers then run as a choice would.
    void refillSkills();
    void recompute();
    void rangeChosen();
    void showFromTop();
    void redraw();

    WeakPupilsLogic logic_;
    std::array<int, WeakPupilsLogic::kVisibleRows> tags_{}; // the row each visible line shows
};

} // namespace velmora::reports
