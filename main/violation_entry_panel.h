#pragma once
// Frq, the violation entry panel of the main window: a violation-type number with its name,
// the recording and excusing buttons, and the buttons that open the violation-types list
// and the violations register.

#include "main/violation_entry_logic.h"

#include <QFrame>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::main {

// The main window's pupil choice as the panel reads it.
struct ChosenPupil {
    QString gradeText;
    QString sectionText;
    int pupilPosition = -1; // position in the pupil list: the record number
};

class ViolationEntryPanel final : public QFrame {
    Q_OBJECT
public:
    // chosenPupil reads the main window's lists; reloadPupils reloads its pupil list after a
    // recording, leaving no pupil chosen.
    ViolationEntryPanel(store::DataStore& store, platform::Services& services,
                        std::function<ChosenPupil()> chosenPupil,
                        std::function<void()> reloadPupils, QWidget* parent = nullptr);

    // Shows the panel with the input focus in the number box.
    void open();

    QLineEdit* ttmm = nullptr;  // violation-type number
    QLabel* llaz = nullptr;     // its name; property "accepted" holds the accepted number
    QPushButton* ggg2222 = nullptr;   // record
    QPushButton* ggg111 = nullptr;    // excuse: clear and close
    QPushButton* Command13 = nullptr; // the violation-types list
    QPushButton* Command14 = nullptr; // the violations register

private:
    void buildWidgets();
    void lookUp();
    void recordViolation();
    void excuse();
    void openTypes();
    void openRegister();

    ViolationEntryLogic logic_;
    store::DataStore& store_;
    platform::Services& services_;
    std::function<ChosenPupil()> chosenPupil_;
    std::function<void()> reloadPupils_;
};

} // namespace velmora::main
