// Fuzzes the FEN reader: any text either builds a consistent board, whose written FEN reads back
// to the same position and whose every legal move plays and takes back cleanly, or ends with the
// reader's own fatal message at an index inside the text; read both with the usual rules and with
// chess960's.
#include <cstdio>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/setup.h"
#include "fuzz_support.h"

namespace {

void fuzz_one(const std::string &text, bool chess960) {
    static board b, again;
    try {
        board_from_fen(&b, text.c_str(), chess960);
    } catch (const fuzz_exit &end) {
        fuzz_require(end.status == 1, "fatal status");
        int pos = -1;
        if (std::sscanf(end.message.c_str(), "board_from_fen(): bad FEN (pos=%d)", &pos) == 1) {
            fuzz_require(end.message == "board_from_fen(): bad FEN (pos=" + std::to_string(pos) + ")\n",
                         "bad FEN message");
            fuzz_require(pos >= 0 && pos <= static_cast<int>(text.size()), "bad FEN index inside the text");
        } else {
            fuzz_require(end.message == "board_init_list(): illegal position\n", "FEN fatal message");
        }
        return;
    }
    fuzz_check_board(&b);
    char written[FEN_BUFFER_MIN];
    fuzz_require(board_write_fen(&b, written, sizeof written), "FEN written");
    fuzz_require(std::strlen(written) < sizeof written, "FEN fits");
    try {
        board_from_fen(&again, written, chess960);
    } catch (const fuzz_exit &) { fuzz_fail("a written FEN reads back"); }
    fuzz_require(fuzz_same_board(&b, &again), "written FEN gives the same board");
    fuzz_check_moves(&b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_engine_start();
    // Exactly the bytes given, so that a read past the end of the text hits the sanitizer.
    std::string text(reinterpret_cast<const char *>(data), size);
    text = text.c_str();
    fuzz_one(text, false);
    fuzz_one(text, true);
    return 0;
}
