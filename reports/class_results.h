#pragma once
// What the results windows read of a class: every pupil's name and one subject's right and
// wrong counts, taken straight from the record images (a whole record is 13564 bytes, most
// of them fields these windows never look at), and the skill titles of a grade and subject.

#include "store/data_store.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace velmora::reports {

// Skill positions a class record holds counts for: 0..40.
inline constexpr int kSkillSlots = store::kMaxSkill + 1;

struct PupilResults {
    std::int32_t record = 0; // record number in the class file
    // The name parts as stored; decoded only for the rows shown or printed.
    std::array<std::uint8_t, store::ClassRecord::kNamePartCount * store::Text<40>::kWidth> nameBytes{};
    [[nodiscard]] QString name() const;
    std::array<std::int16_t, kSkillSlots> right{};
    std::array<std::int16_t, kSkillSlots> wrong{};
};

// The whole records of the class file of (grade, section), in record order, with the counts
// of a subject position. Empty for a class outside 1..6; all counts 0 for a subject outside
// 0..20.
std::vector<PupilResults> classResults(const store::DataStore& store, int grade, int section,
                                       int subject);

// Trimmed skillName slots of the subject in records 1..records of the grade's skills file
// (a record past the end gives an empty title). The position in the list is the skill
// position. Empty for a grade outside 1..6; empty titles for a subject outside 0..20.
QStringList skillTitles(const store::DataStore& store, int grade, int subject, int records);

// Trimmed names of the subjects list, in record order (position = subject position).
QStringList subjectNames(const store::DataStore& store);

} // namespace velmora::reports
