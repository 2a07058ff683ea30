// Fuzzes the book tool's algebraic-move reader. The input is a FEN line (used when the FEN
// pre-check accepts it, else the start position), then the move text up to a NUL or line feed.
// Whatever the text, the reader answers from the position's legal moves: a move it returns is one
// of them and its written form reads back to it, the quick pseudo-legal reading out of check gives
// the same answer, and the board is left untouched.
#include <cstring>
#include <string>

#include "board/attack.h"
#include "board/fen.h"
#include "board/rules.h"
#include "board/movegen.h"
#include "book/san.h"
#include "fuzz_support.h"
#include "tool_args.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_engine_start();
    std::string input(reinterpret_cast<const char *>(data), size);
    size_t cut = input.find('\n');
    std::string fen = cut == std::string::npos ? "" : input.substr(0, cut);
    std::string text = cut == std::string::npos ? input : input.substr(cut + 1);
    fen = fen.c_str();
    text = fuzz_line(reinterpret_cast<const uint8_t *>(text.data()), text.size(), 64);

    static board b, before;
    try {
        board_from_fen(&b, tool_fen_check(fen.c_str()) ? fen.c_str() : START_FEN);
    } catch (const fuzz_exit &) { fuzz_fail("a FEN the pre-check accepts reads"); }
    board_copy(&before, &b);
    move_list legal;
    collect_legal_moves(&legal, &b);
    move m = MOVE_NONE;
    san_status status = san_read_move(text.c_str(), &b, &legal, &m);
    fuzz_require(status >= SAN_OK && status <= SAN_AMBIGUOUS, "a reading status");
    fuzz_require(std::memcmp(&b, &before, sizeof b) == 0, "reading leaves the board alone");
    if (status == SAN_OK) {
        fuzz_require(move_list_contains(&legal, m), "the move read is legal");
        char written[SAN_TEXT_SIZE];
        san_write_move(m, &b, &legal, written);
        fuzz_require(fuzz_same_board(&b, &before), "writing restores the board");
        move again = MOVE_NONE;
        fuzz_require(san_read_move(written, &b, &legal, &again) == SAN_OK && again == m,
                     "the written move reads back");
    }
    if (!side_in_check(&b)) {
        move_list pseudo;
        collect_moves(&pseudo, &b);
        move quick = MOVE_NONE;
        san_status quick_status = san_read_move(text.c_str(), &b, &pseudo, &quick, true);
        fuzz_require(quick_status == status, "the quick reading gives the same answer");
        fuzz_require(status != SAN_OK || quick == m, "the quick reading gives the same move");
    }
    return 0;
}
