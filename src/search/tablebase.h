// Endgame tablebases: loading the Syzygy tables through the fathom library, and the adapter that
// hands the library a Vexa board (the bitboards it wants, built from the mailbox) for its probes at
// the root and in the search. Every program is built with the library (src/search/tablebase.cpp)
// when its source is at hand; without it, with the stub (src/search/tablebase_stub.cpp), which
// finds no tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/movegen.h"

#ifdef VEXA_TABLEBASES
constexpr bool TABLEBASE_BUILT = true;
#else
constexpr bool TABLEBASE_BUILT = false;
#endif

// A file named like a table that a load refused, and why.
struct tablebase_refusal {
    std::string file;
    std::string reason;
};

// What a load found: tables of each kind, the men of the largest table (0: no tables), and the
// files it refused.
struct tablebase_census {
    int wdl_tables = 0;
    int dtz_tables = 0;
    int largest = 0;
    std::vector<tablebase_refusal> refused;
};

// Replaces the tables loaded before by those of path: directories separated by ':' (';' on
// Windows); empty for none. A directory that does not exist holds no tables. Only regular files
// whose header is sound and matches their size are loaded (the first such file of each name in
// path order); the files are checked at every call, and the same path whose files are unchanged
// keeps its tables. Every table is set up before the call returns, so that the probes of several
// threads only read. Only while no search runs.
tablebase_census tablebase_load(const char *path);
// Men of the largest table loaded; 0 when none is.
int tablebase_largest();

// Results from the side to move's view.
constexpr int TABLEBASE_LOSS = -2;
constexpr int TABLEBASE_BLESSED_LOSS = -1; // lost, but drawn by the 50-move rule
constexpr int TABLEBASE_DRAW = 0;
constexpr int TABLEBASE_CURSED_WIN = 1; // won, but drawn by the 50-move rule
constexpr int TABLEBASE_WIN = 2;

// The position as the library takes it: one bit per square, a1 = bit 0, h1 = bit 7, h8 = bit 63.
struct tablebase_bitboards {
    uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
    unsigned en_passant; // the square a pawn may capture on (0..63), 0 for none
};
tablebase_bitboards tablebase_bitboards_of(const board *b);

// The WDL table's result for the position into *wdl: false when it cannot be probed (half-move
// clock not 0, castling rights, no table of its material). Safe from several search threads at
// once.
bool tablebase_probe_wdl(const board *b, int *wdl);

// The root: keeps in *list the moves whose table result is the best one among them (by the DTZ
// tables, which judge a win by the moves the half-move clock leaves when rule50 is set; by the WDL
// tables when a DTZ table is missing), and of those, by the DTZ tables, a win's nearest to the next
// capture, pawn move or mate and a loss's farthest from it; writes each kept move's result
// (TABLEBASE_*) and that distance in plies (0 when the WDL tables judged). False, the list
// unchanged, when the root cannot be probed. Only while no search runs.
struct tablebase_root_verdict {
    int size;
    ::move move[MOVE_LIST_CAPACITY];
    int8_t wdl[MOVE_LIST_CAPACITY];
    int16_t dtz[MOVE_LIST_CAPACITY];
};
bool tablebase_restrict_root(const board *b, bool rule50, move_list *list, tablebase_root_verdict *verdict);
