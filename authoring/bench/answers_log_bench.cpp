// The answers log browser on a year of answers: one search over 100 000 logged answers,
// with every criterion at "all" and with a narrow search (grade, subject, skill, verdict and
// day), beside one plain read of the log's bytes.

#include "authoring/answers_log_logic.h"
#include "platform/testing/fake_services.h"
#include "store/testing/plain_read.h"
#include "store/testing/school_builder.h"

#include "store/testing/bench_school.h"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace velmora;
namespace fs = std::filesystem;

namespace {

constexpr int kAnswers = 100000;
constexpr int kQuestions = 400;

using School = store::testing::BenchSchool;

School& school() {
    return store::testing::benchSchool(
        "velmora-bench-answers",
        [](store::DataStore& data, store::testing::SchoolBuilder& builder) {
            builder.subject("الرياضيات");
            builder.subject("العلوم");
            for (int i = 0; i < kQuestions; ++i) {
                const int skill = (i / 12) % 30;
                builder.question(1 + i % 6, i % 2, skill, "مهارة رقم " + std::to_string(skill),
                                 "سؤال رقم " + std::to_string(i), {"1", "2", "3", "4"}, i % 4);
            }
            for (int i = 0; i < kAnswers; ++i) {
                store::AnswerRecord a;
                a.question = data.read<store::QuestionRecord>(store::files::kQuestions,
                                                              1 + (i * 7) % kQuestions);
                a.chosen = static_cast<std::int16_t>((i / 3) % 4);
                a.result = a.chosen == a.question.answer ? store::AnswerRecord::kRight
                                                         : store::AnswerRecord::kWrong;
                a.day = static_cast<std::int16_t>(1 + i % 30);
                a.month = static_cast<std::int16_t>(1 + (i / 30) % 12);
                a.year = 1447;
                a.grade = a.question.grade;
                a.section = static_cast<std::int16_t>(1 + i % 6);
                a.pupil = static_cast<std::int16_t>(1 + i % 35);
                a.time.assign("09:15:30 ص");
                a.pupilName.assign("تلميذ رقم " + std::to_string(i % 35));
                data.append(store::files::kAnswers, a);
            }
        });
}

authoring::AnswersChoices everything() {
    authoring::AnswersChoices c;
    c.position = {0, 0, -1, 0, 0, -1, 0};
    return c;
}

void PlainReadOfLog(benchmark::State& state) {
    School& s = school();
    const fs::path path = s.folder / fs::path(u8"اجابات.mdb");
    std::vector<std::uint8_t> buffer;
    for (auto _ : state)
        benchmark::DoNotOptimize(store::testing::readFileInto(path, buffer));
}
BENCHMARK(PlainReadOfLog)->Unit(benchmark::kMillisecond);

void SearchEverything(benchmark::State& state) {
    School& s = school();
    platform::testing::FakeServices fakes;
    auto services = fakes.services();
    authoring::AnswersLogLogic logic(*s.store, services);
    for (auto _ : state) {
        if (logic.search(everything()) != kAnswers)
            state.SkipWithError("every answer should match");
    }
}
BENCHMARK(SearchEverything)->Unit(benchmark::kMillisecond);

void SearchOneSkillOnOneDay(benchmark::State& state) {
    School& s = school();
    platform::testing::FakeServices fakes;
    auto services = fakes.services();
    authoring::AnswersLogLogic logic(*s.store, services);
    authoring::AnswersChoices c = everything();
    c.position[authoring::kGradeList] = 1;
    c.position[authoring::kSubjectList] = 1;
    c.position[authoring::kSkillList] = 1;
    c.text[authoring::kSkillList] = QStringLiteral("مهارة رقم 0");
    c.position[authoring::kVerdictList] = 1;
    c.day = QStringLiteral("1");
    for (auto _ : state) {
        const int found = logic.search(c);
        if (found == 0)
            state.SkipWithError("the narrow search should find answers");
        state.counters["matches"] = found;
    }
}
BENCHMARK(SearchOneSkillOnOneDay)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
