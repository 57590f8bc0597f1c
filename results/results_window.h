#pragma once
// Form8 "نتائج رابع", the results matrix: 14 pupils by 8 skills of a class and subject, each
// cell a mark picture with the right and wrong counts, scroll bars for rows and skills, a
// detail panel for hand marks, and the button to the weak pupils.

#include "results/results_logic.h"

#include <QDialog>

#include <array>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace velmora::results {

class ResultsWindow final : public QDialog {
    Q_OBJECT
public:
    ResultsWindow(store::DataStore& store, platform::Services& services, QWidget* parent = nullptr);

    static constexpr int kRows = ResultsLogic::kRows;
    static constexpr int kColumns = ResultsLogic::kColumns;
    template <class W> using Column = std::array<W*, kRows>;

    QComboBox* Cox = nullptr; // subject
    QComboBox* a = nullptr;   // grade
    QComboBox* a1 = nullptr;  // section
    QLabel* Label1 = nullptr;
    std::array<QLabel*, 4> Label2{};
    QPushButton* Command2 = nullptr; // the weak pupils
    QPushButton* exportButton = nullptr;
    std::array<QLabel*, kColumns> m{};  // column titles
    Column<QLabel> l1{};                // row names
    std::array<Column<QToolButton>, kColumns> d{};  // cell pictures: d, d1 .. d7
    std::array<Column<QLabel>, kColumns> aa{};      // right counts: aa1 .. aa8
    std::array<Column<QLabel>, kColumns> ab{};      // wrong counts: ab1 .. ab8
    QScrollBar* v = nullptr;  // first row
    QScrollBar* vl = nullptr; // first skill
    QFrame* f = nullptr;      // detail panel
    QLabel* ll1 = nullptr;
    QLabel* mm = nullptr;
    QLabel* aas = nullptr;
    QLabel* aak = nullptr;
    QLabel* dpi = nullptr;
    QToolButton* ss1 = nullptr; // add a right answer
    QToolButton* kk1 = nullptr; // add a wrong answer
    QPushButton* Command1 = nullptr; // cancel
    QLabel* vm = nullptr; // panel skill (hidden)
    QLabel* vi = nullptr; // panel row (hidden)

    // The record number a row header stands for (its tag); 0 = no pupil.
    [[nodiscard]] int tagOf(int row) const { return tags_[static_cast<std::size_t>(row)]; }
    [[nodiscard]] ResultsLogic& logic() { return logic_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildWidgets();
    void buildPanel();
    void load();
    void refreshHeaders();
    void refreshGrid();
    void cellClicked(int row, int column);
    void handMark(bool right);
    void placePanel();

    store::DataStore& store_;
    platform::Services& services_;
    ResultsLogic logic_;
    std::array<int, kRows> tags_{};
    QWidget* gridArea_ = nullptr;
};

} // namespace velmora::results
