// The opening book: a file of 16-byte big-endian entries sorted by position
// key, read one entry at a time from the open file, and the weighted choice
// of a legal book move for a position.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/board.h"
#include "board/move.h"

struct book_entry {
    uint64_t key;
    uint16_t raw_move;
    uint16_t weight;
    uint16_t aux1;
    uint16_t aux2;
};

struct book_state {
    FILE *file = nullptr; // none (null) when no book is in use
    int entry_count = 0;  // whole 16-byte entries in the file
};

// Offsets are 32-bit signed, so a book holds at most this many entries.
constexpr int BOOK_MAX_ENTRIES = (1 << 27) - 1;

// Opens the book file (closing any book open before); false, and no book, when the file cannot be
// opened.
bool book_open(book_state &book, const char *file_name);
void book_close(book_state &book);
// Closes the book and opens file_name when a book is wanted; false when it is wanted but its file
// cannot be opened.
bool book_reload(book_state &book, bool wanted, const char *file_name);
// A legal book move for the position, or MOVE_NONE.
move book_pick_move(const book_state &book, const board *b);
int book_find_first(const book_state &book, uint64_t key);
void read_entry(const book_state &book, book_entry *entry, int index);
uint64_t read_integer(FILE *file, int n);
