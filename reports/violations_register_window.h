#pragma once
// Form14, the violations register: filters by class, pupil, violation type, date range,
// time of day and repetition; 21 grid rows beside a scroll bar; a click on a name deletes
// that entry; the filtered list is printed or exported.

#include "reports/violations_register_logic.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace velmora::reports {

class ViolationsRegisterWindow final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = ViolationsRegisterLogic::kRows;

    ViolationsRegisterWindow(store::DataStore& store, platform::Services& services,
                             QWidget* parent = nullptr);

    QComboBox* c = nullptr;  // grade
    QComboBox* c1 = nullptr; // section
    QComboBox* Co = nullptr; // pupil
    QComboBox* c2 = nullptr; // violation type
    QComboBox* c3 = nullptr; // time of day
    QComboBox* c4 = nullptr; // repetition
    std::array<QLineEdit*, 2> td{}; // day of the from (0) and to (1) dates
    std::array<QLineEdit*, 2> tm{}; // month
    std::array<QLineEdit*, 2> ty{}; // year
    QPushButton* Command1 = nullptr; // search
    QPushButton* Command2 = nullptr; // print
    QPushButton* Command3 = nullptr; // delete: an entry is deleted by clicking its name
    QPushButton* exportButton = nullptr;
    std::array<QLabel*, kRows> l1{}; // name; property "tag" holds the record number
    std::array<QLabel*, kRows> l2{}; // grade
    std::array<QLabel*, kRows> l3{}; // section
    std::array<QLabel*, kRows> l4{}; // violation
    std::array<QLabel*, kRows> l5{}; // date
    std::array<QLabel*, kRows> l6{}; // time
    QScrollBar* v = nullptr;
    QLabel* mg = nullptr; // entries in the current list
    QLabel* l = nullptr;  // time of day at opening

private:
    void buildWidgets();
    // Opening and the reset after a deletion (which leaves the pupil list as it is).
    void reset();
    void showCount();
    void redraw();
    void pickSection();
    void search();
    void removeRow(int row);

    ViolationsRegisterLogic logic_;
};

} // namespace velmora::reports
