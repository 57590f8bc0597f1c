// kill -9 at random moments: a child process writes through the store (appends, in-place
// rewrites, list compactions) and reports each write before it starts and once it returns;
// the parent kills it, then checks that every file holds whole records, that every write the
// child saw return is on disk, and that the one cut short is wholly there or not at all (a
// compaction's list wholly old or wholly new). The only cut allowed is the system's own: a
// write spanning pages stopped at a page boundary. VELMORA_CRASH_TRIALS sets the number of
// kills, VELMORA_CRASH_SEED repeats a run.

#include "store/data_store.h"
#include "store_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora::store;
using namespace velmora::store::testing;

namespace {

constexpr int kClassFile = 11; // sf11.mdb
constexpr std::int32_t kClassRecords = 3;

enum class Op : std::int32_t { Append, Rewrite, AddSubject, DeleteSubject, Failed };

// One pipe message: a write about to start (done = 0) or returned (done = 1). Far below
// PIPE_BUF, so a kill never leaves half a message.
struct Message {
    std::int32_t done = 0;
    Op op = Op::Append;
    std::int32_t record = 0; // class record rewritten, or list record deleted
    std::int32_t stamp = 0;  // the value written
};

// What the files hold, as far as the parent knows.
struct State {
    std::vector<std::int32_t> answers;                   // stamp of answer record i + 1
    std::array<std::int32_t, kClassRecords> classStamps{}; // stamp of class record i + 1
    std::vector<std::string> subjects;                   // names of the subjects list
    std::int32_t nextStamp = 1;

    bool operator==(const State& other) const {
        return answers == other.answers && classStamps == other.classStamps && subjects == other.subjects;
    }
    void apply(const Message& m) {
        switch (m.op) {
        case Op::Append: answers.push_back(m.stamp); break;
        case Op::Rewrite: classStamps[static_cast<std::size_t>(m.record - 1)] = m.stamp; break;
        case Op::AddSubject: subjects.push_back(subjectName(m.stamp)); break;
        case Op::DeleteSubject: subjects.erase(subjects.begin() + (m.record - 1)); break;
        case Op::Failed: break;
        }
    }
    static std::string subjectName(std::int32_t stamp) { return "مادة " + std::to_string(stamp); }
};

std::string describe(const State& s) {
    std::string text = "answers " + std::to_string(s.answers.size()) + ", class";
    for (auto stamp : s.classStamps)
        text += " " + std::to_string(stamp);
    text += ", subjects " + std::to_string(s.subjects.size()) + ":";
    for (const auto& name : s.subjects)
        text += " [" + name + "]";
    return text;
}

// A record whose every part carries the stamp, so a record written only in part shows.
AnswerRecord answerOf(std::int32_t stamp) {
    AnswerRecord answer;
    answer.question.text.assign("سؤال " + std::to_string(stamp));
    answer.question.choice.elements()[QuestionRecord::kMaxChoice].assign(std::to_string(stamp));
    answer.time.assign(std::to_string(stamp));
    answer.pupilName.assign(std::to_string(stamp));
    return answer;
}

ClassRecord classOf(std::int32_t record, std::int32_t stamp) {
    ClassRecord pupil;
    pupil.recNo = record;
    pupil.info.elements()[0].assign(std::to_string(stamp));
    const auto cell = static_cast<std::int16_t>(stamp % 30000);
    pupil.score.elements().front() = cell;
    pupil.score.elements().back() = cell;
    pupil.lastYear.elements().back() = cell;
    pupil.violationTime.elements().back().assign(std::to_string(stamp));
    return pupil;
}

// The stamp a whole answer record carries, or nothing when its parts disagree.
std::optional<std::int32_t> stampOf(const AnswerRecord& answer) {
    const std::string stamp = answer.time.trimmed();
    if (stamp.empty() || answer.pupilName.trimmed() != stamp ||
        answer.question.text.trimmed() != "سؤال " + stamp ||
        answer.question.choice.elements()[QuestionRecord::kMaxChoice].trimmed() != stamp)
        return std::nullopt;
    return std::stoi(stamp);
}

std::optional<std::int32_t> stampOf(const ClassRecord& pupil, std::int32_t record) {
    const std::string stamp = pupil.info.elements()[0].trimmed();
    if (pupil.recNo != record || stamp.empty() || pupil.violationTime.elements().back().trimmed() != stamp)
        return std::nullopt;
    const auto value = std::stoi(stamp);
    const auto cell = static_cast<std::int16_t>(value % 30000);
    if (pupil.score.elements().front() != cell || pupil.score.elements().back() != cell ||
        pupil.lastYear.elements().back() != cell)
        return std::nullopt;
    return value;
}

void send(int fd, const Message& m) {
    while (::write(fd, &m, sizeof m) < 0 && errno == EINTR) {
    }
}

// The child: writes until killed, starting from the state the parent last saw on disk.
[[noreturn]] void writeUntilKilled(const fs::path& folder, State state, unsigned seed, int out) {
    try {
        std::mt19937 random(seed);
        DataStore store(folder);
        store.openDataFiles();
        for (;;) {
            Message m;
            m.stamp = state.nextStamp++;
            const auto pick = random() % 10;
            const auto subjects = static_cast<std::int32_t>(state.subjects.size());
            if (pick < 4) {
                m.op = Op::Append;
            } else if (pick < 8) {
                m.op = Op::Rewrite;
                m.record = static_cast<std::int32_t>(random() % kClassRecords) + 1;
            } else if (subjects < 2 || (subjects < 8 && pick == 8)) {
                m.op = Op::AddSubject;
            } else {
                m.op = Op::DeleteSubject;
                m.record = static_cast<std::int32_t>(random() % static_cast<unsigned>(subjects)) + 1;
            }
            send(out, m);
            switch (m.op) {
            case Op::Append: store.append(files::kAnswers, answerOf(m.stamp)); break;
            case Op::Rewrite: store.write(kClassFile, m.record, classOf(m.record, m.stamp)); break;
            case Op::AddSubject: {
                CodeRecord code;
                code.name.assign(State::subjectName(m.stamp));
                store.append(files::kSubjects, code);
                break;
            }
            case Op::DeleteSubject:
                if (store.compactListFile(files::kSubjects, m.record) != CompactResult::Deleted)
                    throw StoreError("compaction found no record " + std::to_string(m.record));
                break;
            case Op::Failed: break;
            }
            state.apply(m);
            m.done = 1;
            send(out, m);
        }
    } catch (const std::exception& error) {
        Message failed;
        failed.op = Op::Failed;
        send(out, failed);
        const std::string text = error.what();
        while (::write(out, text.data(), text.size()) < 0 && errno == EINTR) {
        }
    }
    ::_exit(3);
}

unsigned envNumber(const char* name, unsigned fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : fallback;
}

// Whether every page of a record image on disk is the page of the old image or of the new.
// The system copies a write page by page and stops between pages when the writer is killed,
// so a record spanning pages can be cut at a page boundary however the store writes it.
bool pagesOldOrNew(std::span<const std::uint8_t> got, std::span<const std::uint8_t> before,
                   std::span<const std::uint8_t> after, std::int64_t fileOffset) {
    const auto page = static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
    std::size_t at = 0;
    while (at < got.size()) {
        const auto pageEnd = ((fileOffset + static_cast<std::int64_t>(at)) / page + 1) * page;
        const auto end = std::min(got.size(), static_cast<std::size_t>(pageEnd - fileOffset));
        const auto slice = [&](std::span<const std::uint8_t> bytes) { return bytes.subspan(at, end - at); };
        if (!std::ranges::equal(slice(got), slice(before)) && !std::ranges::equal(slice(got), slice(after)))
            return false;
        at = end;
    }
    return true;
}

class CrashTest : public ::testing::Test {
protected:
    // Reads the folder as a restart does. A record that is not whole fails the test, unless
    // it is the one cut short and is cut at a page boundary: that one is counted, and put
    // right (tail cut, record rewritten) so the next trial starts from whole records.
    State readBack(const State& confirmed, const std::optional<Message>& pending, std::int32_t& nextStamp) {
        const bool appending = pending && pending->op == Op::Append;
        const auto page = static_cast<std::uintmax_t>(::sysconf(_SC_PAGESIZE));
        for (const auto& fileSpec : dataFiles()) {
            const auto path = folder / fileSpec.name;
            const auto length = fs::file_size(path);
            const auto leftOver = length % static_cast<std::uintmax_t>(fileSpec.recordLength);
            if (leftOver != 0 && appending && fileSpec.number == files::kAnswers && length % page == 0 &&
                length / static_cast<std::uintmax_t>(fileSpec.recordLength) == confirmed.answers.size()) {
                ++cutAtPage;
                fs::resize_file(path, length - leftOver);
                continue;
            }
            EXPECT_EQ(leftOver, 0u) << fileSpec.name << " ends in part of a record (" << length << " bytes)";
        }
        State s;
        DataStore store(folder.path());
        store.openDataFiles();
        EXPECT_EQ(store.count(files::kAnswers), store.wholeRecordCount(files::kAnswers));
        for (std::int32_t i = 1; i <= store.wholeRecordCount(files::kAnswers); ++i) {
            const auto answer = store.read<AnswerRecord>(files::kAnswers, i);
            const auto stamp = stampOf(answer);
            EXPECT_TRUE(stamp.has_value()) << "answer record " << i << " is torn";
            EXPECT_EQ(answer.recNo, i);
            s.answers.push_back(stamp.value_or(-1));
        }
        EXPECT_EQ(store.wholeRecordCount(kClassFile), kClassRecords);
        for (std::int32_t r = 1; r <= kClassRecords; ++r) {
            RecordBytes<ClassRecord> bytes;
            store.readRecord(kClassFile, r, bytes);
            auto stamp = stampOf(decode<ClassRecord>(bytes), r);
            const auto old = confirmed.classStamps[static_cast<std::size_t>(r - 1)];
            if (!stamp && pending && pending->op == Op::Rewrite && pending->record == r &&
                pagesOldOrNew(bytes, encode(classOf(r, old)), encode(classOf(r, pending->stamp)),
                              static_cast<std::int64_t>(r - 1) * ClassRecord::kSize)) {
                ++cutAtPage;
                stamp = nextStamp++;
                store.write(kClassFile, r, classOf(r, *stamp));
                // Stands for the old record when the trial's outcome is compared.
                s.classStamps[static_cast<std::size_t>(r - 1)] = old;
                repairedClass = {r, *stamp};
                continue;
            }
            EXPECT_TRUE(stamp.has_value()) << "class record " << r << " is torn";
            s.classStamps[static_cast<std::size_t>(r - 1)] = stamp.value_or(-1);
        }
        EXPECT_EQ(store.count(files::kSubjects), store.wholeRecordCount(files::kSubjects));
        for (std::int32_t i = 1; i <= store.wholeRecordCount(files::kSubjects); ++i) {
            const auto code = store.read<CodeRecord>(files::kSubjects, i);
            EXPECT_EQ(code.recNo, i) << "subject " << i << " is not numbered in order";
            s.subjects.push_back(code.name.trimmed());
        }
        return s;
    }

    TempFolder folder;
    int cutAtPage = 0;
    std::optional<std::pair<std::int32_t, std::int32_t>> repairedClass; // record, stamp
};

TEST_F(CrashTest, KilledWriterLeavesWholeRecordsAndEveryConfirmedWrite) {
    const unsigned trials = envNumber("VELMORA_CRASH_TRIALS", 20);
    const unsigned seed = envNumber("VELMORA_CRASH_SEED", static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    SCOPED_TRACE("VELMORA_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);

    State state;
    {
        DataStore store(folder.path());
        store.openDataFiles();
        for (std::int32_t r = 1; r <= kClassRecords; ++r)
            store.write(kClassFile, r, classOf(r, 0));
        for (const char* name : {"رياضيات", "علوم", "لغتي"}) {
            CodeRecord code;
            code.name.assign(name);
            store.append(files::kSubjects, code);
            state.subjects.emplace_back(name);
        }
    }

    int cutShort = 0;
    for (unsigned trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial) + " from " + describe(state));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            writeUntilKilled(folder.path(), state, seed + trial, fds[1]);
        }
        ::close(fds[1]);

        // Kill after a random number of confirmed writes and a random pause, so that kills
        // land in the opening, in every kind of write and between writes.
        const unsigned confirmations = static_cast<unsigned>(random() % 12);
        const auto pause = std::chrono::microseconds(random() % 3000);
        State confirmed = state;
        std::optional<Message> pending;
        std::int32_t nextStamp = state.nextStamp;
        std::string failure;
        unsigned seen = 0;
        const auto handle = [&](const Message& m) {
            if (m.op == Op::Failed)
                return false;
            nextStamp = std::max(nextStamp, m.stamp + 1);
            if (m.done == 0) {
                pending = m;
            } else {
                confirmed.apply(m);
                pending.reset();
                ++seen;
            }
            return true;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool childFailed = false;
        while (seen < confirmations && !childFailed && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            Message m;
            if (::read(fds[0], &m, sizeof m) != static_cast<ssize_t>(sizeof m))
                break;
            childFailed = !handle(m);
        }
        std::this_thread::sleep_for(pause);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Whatever the child sent before it died.
        Message m;
        while (!childFailed && ::read(fds[0], &m, sizeof m) == static_cast<ssize_t>(sizeof m))
            childFailed = !handle(m);
        if (childFailed) {
            char text[512];
            ssize_t n;
            while ((n = ::read(fds[0], text, sizeof text)) > 0)
                failure.append(text, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        ASSERT_FALSE(childFailed) << "the writer failed: " << failure;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended with status " << status;

        // A stamp once sent is never written again, even when its write was cut short.
        repairedClass.reset();
        State onDisk = readBack(confirmed, pending, nextStamp);
        onDisk.nextStamp = nextStamp;
        State withPending = confirmed;
        if (pending)
            withPending.apply(*pending);
        if (onDisk == confirmed) {
            if (pending)
                ++cutShort;
        } else {
            ASSERT_TRUE(pending && onDisk == withPending)
                << "on disk: " << describe(onDisk) << "\nconfirmed: " << describe(confirmed)
                << (pending ? "\nor with the cut-short write: " + describe(withPending) : std::string());
        }
        state = onDisk;
        if (repairedClass)
            state.classStamps[static_cast<std::size_t>(repairedClass->first - 1)] = repairedClass->second;
        if (HasFatalFailure() || HasNonfatalFailure())
            return;
    }
    // Not assertions (kills are random): how often a write was cut short, and how often the
    // system cut one at a page boundary.
    RecordProperty("cutShortWrites", cutShort);
    RecordProperty("cutAtPageBoundary", cutAtPage);
}

} // namespace
