#pragma once
// The data a benchmark program times: built once, in a fresh folder under the temporary
// directory, inside one batch so that building it takes seconds, not minutes.

#include "store/data_store.h"
#include "store/testing/school_builder.h"

#include <filesystem>
#include <memory>

namespace velmora::store::testing {

struct BenchSchool {
    std::filesystem::path folder;
    std::unique_ptr<DataStore> store;
};

// fill(DataStore&, SchoolBuilder&) writes the school the first time; later calls return it.
template <class Fill> BenchSchool& benchSchool(const char* name, Fill fill) {
    static BenchSchool* school = [&] {
        auto* made = new BenchSchool;
        made->folder = freshFolder(std::filesystem::temp_directory_path(), name);
        made->store = std::make_unique<DataStore>(made->folder);
        SchoolBuilder builder(*made->store);
        DataStore::Batch batch(*made->store);
        fill(*made->store, builder);
        batch.commit();
        return made;
    }();
    return *school;
}

} // namespace velmora::store::testing
