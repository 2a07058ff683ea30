// Small services: allocation that never returns empty, the line reader, text operations,
// the text-to-integer rule, percentages in fixed point and the random source of the opening book.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>

// Allocates size bytes; an allocation failure is fatal.
void *my_malloc(size_t size);
// Returns a block of my_malloc (or nullptr) to the allocator.
void my_release(void *block);
// Asks the system to back [start, start + bytes) with large pages where it offers them on request
// (Linux transparent huge pages); elsewhere, or when refused, the small pages stay.
void my_advise_large_pages(void *start, size_t bytes);

// Reads one line of at most size - 1 characters and removes its line feed, and a carriage return
// right before it. Returns false at the end of the file; a read error is fatal. A longer line comes
// back in pieces (a carriage return stays when the piece ends between it and its line feed).
bool my_file_read_line(FILE *file, char *buffer, int size);

bool text_equal(const char *a, const char *b);
bool text_starts_with(const char *text, const char *prefix);
// Removes the blanks and tabs that end text.
void text_trim_end(char *text);
// Equality with the letters A to Z lowered to a to z.
bool text_equal_nocase(const char *a, const char *b);
// Releases the text owned at *place, if any, and stores a fresh copy of source there.
void text_assign(char **place, const char *source);

// The standard text-to-integer rule: leading white space skipped, an optional sign, then digits up
// to the first non-digit; 0 without digits. Values beyond the int64_t range saturate at its limits.
int64_t text_to_int64(const char *text);
// The same rule, saturating at the limits of int.
int text_to_int(const char *text);

// A percentage in fixed point, one meaning 100 %: (percent * one + 50) / 100, truncating toward zero,
// computed exactly (|percent * one| < 2^62) and saturated at the limits of Result.
template <typename Result = int64_t> constexpr Result percent_fixed(int32_t percent, int32_t one) {
    const int64_t fixed = (int64_t{percent} * one + 50) / 100;
    if (fixed > std::numeric_limits<Result>::max()) return std::numeric_limits<Result>::max();
    if (fixed < std::numeric_limits<Result>::min()) return std::numeric_limits<Result>::min();
    return static_cast<Result>(fixed);
}

// floor(r * 2^-15 * n) for a fresh 15-bit pseudo-random r; 0 .. n - 1 for n >= 1, 0 for n <= 0.
int random_below(int n);
