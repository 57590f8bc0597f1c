#pragma once
// The violation entry panel of the main window without widgets: the look-up of a violation
// type by its number, stepping the number with the arrow keys, and recording a violation
// into the first free entry of the chosen pupil's class record.

#include "platform/services.h"
#include "store/data_store.h"

#include <QString>

#include <optional>

namespace velmora::main {

class ViolationEntryLogic {
public:
    ViolationEntryLogic(store::DataStore& store, platform::Services& services);

    // Runs on every change of the number box: the type's trimmed name when the number
    // names a record of the violation-types list, else empty. The number is kept as the
    // accepted one only in the first case.
    QString lookUp(const QString& numberText);
    [[nodiscard]] std::optional<int> accepted() const { return accepted_; }

    // Down and Up arrows: the box's new text, or nothing when the number stays as it is.
    [[nodiscard]] std::optional<QString> stepDown(const QString& numberText) const;
    [[nodiscard]] std::optional<QString> stepUp(const QString& numberText) const;

    enum class Outcome {
        NoType,   // no accepted number: told so
        Nothing,  // no pupil or class chosen
        Full,     // every entry of the pupil is in use: told so, nothing written
        Recorded, // written; the window reloads its pupil list
    };
    // Records the accepted type for the pupil at that position of the pupil list, in the
    // class named by the texts of the grade and section lists, with today's date and the
    // time of day (kept as the last recorded time).
    Outcome record(const QString& gradeText, const QString& sectionText, int pupilPosition);

    static const QString& noTypeMessage();
    static const QString& fullMessage();

private:
    store::DataStore& store_;
    platform::Services& services_;
    std::optional<int> accepted_;
};

} // namespace velmora::main
