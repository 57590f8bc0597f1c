// Decodes any bytes as one record of VELMORA_FUZZ_RECORD (input cut or padded with zeros to
// the record length), renders it as the dump tool does, and checks that encoding gives the
// same bytes back.

#include "store/records_codec.h"
#include "tools/record_json.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using velmora::store::VELMORA_FUZZ_RECORD;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using R = VELMORA_FUZZ_RECORD;
    velmora::store::RecordBytes<R> bytes{};
    std::memcpy(bytes.data(), data, std::min(size, bytes.size()));

    const R record = velmora::store::decode<R>(bytes);
    if (velmora::store::encode(record) != bytes)
        std::abort(); // a field lost or moved bytes
    if (!(velmora::store::decode<R>(velmora::store::encode(record)) == record))
        std::abort();

    const std::string json = velmora::tools::recordJson(1, record);
    // Control characters must reach the output escaped.
    if (std::any_of(json.begin(), json.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        std::abort();
    return 0;
}
