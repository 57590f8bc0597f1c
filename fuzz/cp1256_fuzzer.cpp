// The CP1256 text codec on any bytes, read both as stored CP1256 text and as typed UTF-8.

#include "store/cp1256.h"
#include "store/text.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

using namespace velmora::store;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string_view asText(reinterpret_cast<const char*>(data), size);

    // Stored bytes: every byte is one character, and encoding gives the bytes back.
    const std::string utf8 = decodeCp1256(bytes);
    if (utf8Length(utf8) != size || !representableInCp1256(utf8))
        std::abort();
    if (encodeCp1256(utf8) != asText)
        std::abort();

    // Typed text (maybe malformed UTF-8): at most one byte per input byte; text the code
    // page holds comes back unchanged.
    const std::string encoded = encodeCp1256(asText);
    if (encoded.size() > size || encoded.size() != utf8Length(asText))
        std::abort();
    if (representableInCp1256(asText) &&
        decodeCp1256(std::span(reinterpret_cast<const std::uint8_t*>(encoded.data()), encoded.size())) != asText)
        std::abort();

    // A field: cut at its width, padded with spaces, never holding more than it can.
    Text<20> field(asText);
    if (field.holdsNul() != (encoded.substr(0, 20).find('\0') != std::string::npos))
        std::abort();
    (void)field.trimmed();
    (void)decodeField(bytes);
    return 0;
}
