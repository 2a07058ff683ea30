// Counting book moves, and the sorted, scaled entries made from the counts.
#include "book/book_table.h"

#include <algorithm>
#include <string>

namespace {

// The mask must be a power of two minus one, which holds because capacities start at 1024 and
// double. The shifts fold high bits into the low ones, the only ones the mask keeps.
size_t slot_of(uint64_t key, uint16_t raw_move, size_t mask) {
    uint64_t h = key ^ (static_cast<uint64_t>(raw_move) * 0x9E3779B97F4A7C15ull);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return static_cast<size_t>(h) & mask;
}

// Every pair is placed anew, since its slot depends on the mask. Pairs in the old table are
// distinct, so the probe only looks for an empty slot, and `used` stays as it was.
void table_grow(book_table *t) {
    size_t capacity = t->slots.empty() ? 1024 : t->slots.size() * 2;
    std::vector<book_count> old(capacity);
    old.swap(t->slots);
    size_t mask = capacity - 1;
    for (const book_count &c : old) {
        if (c.raw_move == 0) continue;
        size_t i = slot_of(c.key, c.raw_move, mask);
        while (t->slots[i].raw_move != 0) i = (i + 1) & mask;
        t->slots[i] = c;
    }
}

} // namespace

uint16_t book_raw_move(move m, bool castle_as_rook) {
    uint16_t squares = static_cast<uint16_t>(m & 0xFFF);
    if (move_kind(m) == MOVE_CASTLE && castle_as_rook) {
        int to = m & 63;
        // On the g file the rook stands one square further, on the c file two squares back: e1g1
        // has to = 6 and gives 7 (h1), e1c1 has to = 2 and gives 0 (a1).
        int rook = (to & 7) == 6 ? to + 1 : to - 2;
        return static_cast<uint16_t>((squares & 0xFC0) | rook);
    }
    if (move_kind(m) == MOVE_PROMOTION && (m & MOVE_PROMOTE_QUEEN) != MOVE_PROMOTE_QUEEN)
        return BOOK_NO_ENTRY;
    return squares;
}

std::string book_raw_move_text(uint16_t raw, const board *b) {
    // Six bits a square, file in the low three: 796 is 12 * 64 + 28, which reads e2e4.
    int from = (raw >> 6) & 63, to = raw & 63;
    std::string text;
    text += static_cast<char>('a' + (from & 7));
    text += static_cast<char>('1' + (from >> 3));
    text += static_cast<char>('a' + (to & 7));
    text += static_cast<char>('1' + (to >> 3));
    int piece = (raw >> 12) & 7;
    if (piece >= 1 && piece <= 4) {
        text += "nbrq"[piece - 1];
    } else if (piece == 0 && (b->cell[square_from_64[from]] & (FLAG_WHITE_PAWN | FLAG_BLACK_PAWN)) &&
               ((to >> 3) == 0 || (to >> 3) == 7)) {
        text += 'q';
    }
    return text;
}

// `raw_move` must not be 0, the mark of an empty slot.
void book_table_add(book_table *t, uint64_t key, uint16_t raw_move, uint32_t weight) {
    // Growing before the probe keeps half the slots empty, so the loop below ends. With 1024
    // slots, a call that finds 512 used grows the table, even if its pair is already there.
    if ((t->used + 1) * 2 > t->slots.size()) table_grow(t);
    size_t mask = t->slots.size() - 1;
    size_t i = slot_of(key, raw_move, mask);
    while (t->slots[i].raw_move != 0 && (t->slots[i].key != key || t->slots[i].raw_move != raw_move))
        i = (i + 1) & mask;
    book_count &c = t->slots[i];
    if (c.raw_move == 0) {
        c.key = key;
        c.raw_move = raw_move;
        t->used++;
    }
    c.weight += weight; // 64 bits: 2 per game never comes near the limit
    if (c.times != UINT32_MAX) c.times++;
}

std::vector<book_out_entry> book_table_entries(const book_table *t, uint32_t min_games,
                                               book_write_report *report) {
    *report = book_write_report{};
    uint64_t max_weight = 0;
    // Only pairs that will be kept set the maximum, so a heavy but rare move does not shrink the
    // others.
    for (const book_count &c : t->slots)
        if (c.raw_move != 0 && c.times >= min_games) max_weight = std::max(max_weight, c.weight);
    report->max_weight = max_weight;
    report->scaled = max_weight > BOOK_WEIGHT_MAX;

    std::vector<book_out_entry> entries;
    for (const book_count &c : t->slots) {
        if (c.raw_move == 0) continue;
        if (c.times < min_games) {
            report->dropped++;
            continue;
        }
        uint64_t weight = c.weight;
        if (report->scaled) {
            // All weights by the same factor; weight * 65535 stays below 2^64 for any real count.
            weight = weight * BOOK_WEIGHT_MAX / max_weight;
            // With a maximum of 131070, a weight of 1 gives 65535 / 131070 = 0 and is raised to 1,
            // while 3 gives 1 by rounding down.
            if (weight == 0 && c.weight != 0) weight = 1;
        }
        entries.push_back({c.key, c.raw_move, static_cast<uint16_t>(weight)});
    }
    // No two entries share both key and move, so the order does not depend on where the slots lay.
    std::sort(entries.begin(), entries.end(), [](const book_out_entry &a, const book_out_entry &b) {
        return a.key != b.key ? a.key < b.key : a.raw_move < b.raw_move;
    });
    report->entries = entries.size();
    return entries;
}
