// Fuzzes the checks of endgame table files: the first byte picks the table's name and kind, the
// rest is the file. Whatever the bytes, the check reads only inside them (the sanitizers watch),
// and what it accepts walks to exactly the file's end, so the only accepted sizes are 64 n + 16.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "search/tablebase_file.h"

namespace {

// Tables of each encoding: pieces only, pieces with two single men, pawns of one side, of both.
constexpr const char *NAMES[] = {"KQvK", "KRRvK", "KBvKB", "KQvKR", "KPvK", "KPPvK", "KPvKP", "KRPvKP"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const unsigned pick = data[0];
    tablebase_material material{};
    fuzz_require(tablebase_name_parse(NAMES[(pick >> 1) % (sizeof NAMES / sizeof NAMES[0])], &material),
                 "table name");
    const char *fault = tablebase_file_fault(data + 1, size - 1, material, pick & 1);
    if (fault == nullptr) fuzz_require((size - 1) % 64 == 16, "accepted size");
    return 0;
}
