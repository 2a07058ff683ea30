// The engine record: everything the engine keeps from one command to the next (the option values,
// the command side's state during a search, the game position, the book, the last strength-limited
// choice), the transposition table and the search pool. The program makes one and hands it to
// every command; it is never destroyed, so that parked search threads never block the process's
// exit.
#pragma once

#include <cstdint>
#include <type_traits>

#include "board/board.h"
#include "board/movegen.h"
#include "search/pool.h"
#include "search/tt.h"
#include "uci/book.h"
#include "uci/input.h"
#include "uci/option.h"

// A command line holds at most COMMAND_LINE_SIZE - 1 characters; longer lines come in pieces.
constexpr int COMMAND_LINE_SIZE = 65536;

// The command loop's line, and the line the input poll serves during a search (read while the go
// of the loop's line runs).
struct command_lines {
    char read[COMMAND_LINE_SIZE];
    char polled[COMMAND_LINE_SIZE];
};

// State of the command side, touched only by the command thread.
struct command_state_record {
    bool init_done = false;        // engine_init_once has run
    bool search_running = false;   // a search started by go is running on the command thread
    bool hold_bestmove = false;    // the final bestmove waits for stop or ponderhit
    bool bestmove_pending = false; // the search is over but its bestmove has not been sent
};

// The move played at a limited strength, and whether a message announced it (then its line was
// sent with the message).
struct strength_choice {
    bool played = false;
    bool announced = false;
    best_line line{};
    uint64_t fresh_state = 0; // the salts' sequence without a seed (0: not begun)
};

struct engine {
    option_values options; // every option's value, and the typed records made from them
    command_state_record command;
    command_lines lines;
    ::board position{};   // the current game position: set by position, searched by go
    book_state book{};    // the opening book in use
    move_list only_moves; // the legal moves a go's searchmoves named
    strength_choice strength;
    tt_table table; // the transposition table the searches share
    search_pool pool;
    const input_source *input = &INPUT_STANDARD; // where its command lines come from
};
static_assert(std::is_trivially_destructible_v<engine>,
              "an engine is never destroyed: nothing to undo at exit");
