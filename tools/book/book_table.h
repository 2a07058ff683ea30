// The counts behind a book: for every (position key, book move) pair seen in the games, how
// often it was played and the weight it earned, and the sorted, scaled entries made from them
// (book_file.h writes them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/move.h"

struct book_count {
    uint64_t key;
    uint64_t weight;   // summed game weights, before scaling
    uint32_t times;    // how often the move was played from the position (saturating)
    uint16_t raw_move; // the move as the book stores it; 0 marks an empty slot
};

// Open addressing with linear probing; grows when half full.
struct book_table {
    std::vector<book_count> slots;
    size_t used = 0;
};

// Weight a move earns from the game's result, seen from the side that played it.
constexpr uint32_t BOOK_WEIGHT_WIN = 2;
constexpr uint32_t BOOK_WEIGHT_DRAW = 1;
constexpr uint32_t BOOK_WEIGHT_LOSS = 0;
constexpr uint32_t BOOK_WEIGHT_MAX = 65535;

// The book form of legal move `m` of `b`:
// - castling as the king's two-square move (e1g1), the form the engine plays, or with
//   `castle_as_rook` as the king moving onto its rook (e1h1), which the engine never plays;
// - a queen promotion as the plain from and to squares: the engine plays the first legal move
//   with those squares, and the generator lists the queen first among a pawn's promotions;
// - an under-promotion has no form the engine can play: the plain squares would be played as the
//   queen, and an entry with a promotion piece in bits 12-14 is never played; worse, when the
//   weighted choice lands on such an entry the engine searches, although the position has
//   playable entries. Under-promotions are therefore left out: BOOK_NO_ENTRY.
constexpr uint16_t BOOK_NO_ENTRY = 0;
uint16_t book_raw_move(move m, bool castle_as_rook);
// UCI text of a book move in position `b`: its squares, and the promotion letter: from bits 12-14
// (knight 1, bishop 2, rook 3, queen 4) in books made elsewhere, and "q" for a plain pawn move to
// the last rank (the move the engine would play).
std::string book_raw_move_text(uint16_t raw, const board *b);

void book_table_add(book_table *t, uint64_t key, uint16_t raw_move, uint32_t weight);

struct book_write_report {
    size_t entries = 0;      // written
    size_t dropped = 0;      // played fewer than min_games times
    uint64_t max_weight = 0; // largest summed weight before scaling
    bool scaled = false;
};

// The book entries: pairs played at least `min_games` times, weights scaled down together when the
// largest exceeds 65535 (a non-zero weight stays at least 1), sorted by key and then by move.
struct book_out_entry {
    uint64_t key;
    uint16_t raw_move;
    uint16_t weight;
};
std::vector<book_out_entry> book_table_entries(const book_table *t, uint32_t min_games,
                                               book_write_report *report);
