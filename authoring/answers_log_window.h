#pragma once
// Form27, the answers log browser: nine criteria, the number of matching answers, and one
// matching answer at a time on a quiz-like screen with the pupil's and the right choice
// marked in colour; prints that screen and exports the matches as CSV.

#include "authoring/answers_log_logic.h"

#include <QDialog>

#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QVBoxLayout;

namespace velmora::authoring {

class AnswersLogWindow final : public QDialog {
    Q_OBJECT
public:
    AnswersLogWindow(store::DataStore& store, platform::Services& services, QWidget* parent = nullptr);

    // Search area.
    std::array<QComboBox*, kAnswersListCount> co{};
    std::array<QLabel*, 10> sx{}; // captions
    QLineEdit* td = nullptr;      // day
    QLineEdit* tm = nullptr;      // month
    QPushButton* Command1 = nullptr; // search
    QLabel* ad = nullptr;            // number of results
    QScrollBar* v = nullptr;         // steps through the results
    QLabel* lg = nullptr;            // ordinal of the result shown
    QPushButton* Command2 = nullptr; // print
    QPushButton* Command10 = nullptr; // exit
    QPushButton* exportButton = nullptr;

    // Answer display.
    QLabel* l = nullptr;  // pupil name
    QLabel* aa = nullptr; // grade
    QLabel* bb = nullptr; // section
    QLabel* ll = nullptr; // subject
    QLabel* lm = nullptr; // skill
    QLabel* lt = nullptr; // date
    QLabel* tt = nullptr; // time
    QLabel* ln = nullptr; // verdict
    QLabel* mh = nullptr; // question
    QFrame* Frame1 = nullptr;
    std::array<QLabel*, 6> sf{}; // choices
    std::array<QFrame*, 6> ss{}; // green bars
    std::array<QFrame*, 6> kk{}; // red bars

    [[nodiscard]] const AnswersLogLogic& logic() const { return logic_; }

private:
    void buildWidgets();
    void buildSearchArea(QVBoxLayout& root);
    void buildDisplay(QVBoxLayout& root);
    [[nodiscard]] AnswersChoices choices() const;
    void listChosen(int list);
    void search();
    void clearDisplay();
    void showResult(int position);
    void printScreen();

    AnswersLogLogic logic_;
};

} // namespace velmora::authoring
