#pragma once
// Writes the sample school into a data folder through the store.

#include <filesystem>
#include <optional>

namespace velmora::tools {

struct SampleSummary {
    int subjects = 0;
    int violationTypes = 0;
    int skills = 0;
    int questions = 0;
    int classes = 0;
    int pupils = 0;
    int permissions = 0;
    int violations = 0;
    int answers = 0;
};

// How much a large school holds, for timing windows on big files.
struct LargeSize {
    int questions = 20000;
    int permissions = 10000;
    int pupilsPerClass = 50; // in all 36 classes
    int violationsPerPupil = 101;
    int answers = 100000;
};

// Creates the folder if missing, opens (creates) the data files and writes the sample,
// syncing once at the end. Throws ToolError, before writing anything, when a data file of
// the folder already holds bytes or the path is not a folder.
// With `large`, the sample is grown to that size: every class filled, questions, permissions,
// violations and logged answers added (built from the sample's own skills and pupils).
SampleSummary writeSampleSchool(const std::filesystem::path& folder,
                                const std::optional<LargeSize>& large = std::nullopt);

} // namespace velmora::tools
