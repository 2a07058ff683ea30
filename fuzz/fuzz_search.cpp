// Fuzzes a short search of any position the FEN reader accepts: the input's first byte gives a
// depth of 1 to 3, the rest is the FEN text. The search runs through the go command on one thread
// with the book off; it must end without a fault and choose a legal move, or the empty move when
// there is none.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board/movegen.h"
#include "board/setup.h"
#include "fuzz_support.h"
#include "search/pool.h"
#include "search/thread.h"
#include "uci/command.h"
#include "uci/go.h"
#include "uci/option.h"
#include "uci/setoption.h"
#include "uci/position.h"

namespace {

void fuzz_search_start() {
    static bool started = false;
    if (started) return;
    started = true;
    fuzz_engine_start();
    // Standard input becomes a pipe that stays open and empty, so the search's input poll finds
    // nothing to read.
    int ends[2];
    if (pipe(ends) != 0 || dup2(ends[0], STDIN_FILENO) < 0) fuzz_fail("empty standard input");
    option_set(fuzz_engine(), "OwnBook", "false");
    option_set(fuzz_engine(), "Hash", "4");
    // The chances on every line: the model meets any material a position can have.
    option_set(fuzz_engine(), "UCI_ShowWDL", "true");
    engine_init_once(fuzz_engine());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    fuzz_search_start();
    std::string text = "position fen " + fuzz_line(data + 1, size - 1, 200);
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    try {
        handle_position(fuzz_engine(), line.data());
    } catch (const fuzz_exit &end) {
        fuzz_require(end.status == 1 &&
                         fuzz_message_is_one_of(end.message, {"board_from_fen(): bad FEN (pos=",
                                                              "board_init_list(): illegal position\n"}),
                     "position fatal message");
        return 0;
    }
    std::string go = "go depth " + std::to_string(1 + data[0] % 3);
    std::vector<char> go_line(go.begin(), go.end());
    go_line.push_back('\0');
    try {
        parse_go(fuzz_engine(), go_line.data());
    } catch (const fuzz_exit &end) { fuzz_fail(("the search ended the program: " + end.message).c_str()); }
    fuzz_require(!fuzz_engine().command.search_running && !fuzz_engine().command.bestmove_pending,
                 "the search is over and reported");
    static move_list legal;
    collect_legal_moves(&legal, &fuzz_engine().position);
    const move chosen = search_best_line(fuzz_engine().pool).move;
    if (legal.size == 0)
        fuzz_require(chosen == MOVE_NONE, "no move without legal moves");
    else
        fuzz_require(move_list_contains(&legal, chosen), "the chosen move is legal");
    fuzz_check_board(&fuzz_engine().position);
    return 0;
}
