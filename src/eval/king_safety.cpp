// King safety: shelter and storm lookups on the pawn rank masks, castling
// prospects, and the king-zone attack count through precomputed offset lists.
#include "eval/king_safety.h"

#include <cassert>

#include "board/lines.h"
#include "eval/material.h"
#include "eval/pawn.h"

constexpr std::array<int8_t, DELTA_SIZE> king_distance_table =
    board_table_from<int8_t, DELTA_SIZE>([](int i) {
        // The difference 16 * rows + files with files in -8..7; files -8 is no difference of two squares.
        const int files = ((i - DELTA_OFFSET + 8) & 15) - 8, rows = (i - DELTA_OFFSET - files) / 16;
        if (files == -8) return 0;
        const int r = rows < 0 ? -rows : rows, f = files < 0 ? -files : files;
        return r > f ? r : f;
    });

namespace {

constexpr int ZONE_KNIGHT = 0, ZONE_BISHOP = 1, ZONE_ROOK = 2, ZONE_QUEEN = 3;
constexpr int DIFFERENCES = DELTA_SIZE; // -DELTA_OFFSET..DELTA_OFFSET

// Shelter by the relative row of the lowest own pawn at or above the king's
// rank; row 11 (rank 8) stands for "no such pawn", row 4 is never a pawn.
constexpr int32_t SHELTER_KING_FILE[16] = {0, 0, 0, 0, 0, 0, 22, 40, 54, 64, 70, 72};
constexpr int32_t SHELTER_TOWARD_CENTRE[16] = {0, 0, 0, 0, 0, 0, 14, 18, 26, 32, 35, 36};
constexpr int32_t SHELTER_TOWARD_EDGE[16] = {0, 0, 0, 0, 0, 0, 9, 19, 27, 32, 35, 36};

// Storm by the own relative row of the nearest enemy pawn on a file.
constexpr int32_t STORM[16] = {0, 0, 0, 0, 0, 0, 40, 20, 10, 0, 0, 0};

// The lowest set bit's row (4 + bit), 11 for the empty mask: as first_bit, for the tables below.
constexpr int lowest_row(int mask) {
    for (int k = 0; k < 8; k++)
        if (mask & (1 << k)) return 4 + k;
    return 11;
}

constexpr int reversed(int mask) {
    int r = 0;
    for (int k = 0; k < 8; k++)
        if (mask & (1 << k)) r |= 1 << (7 - k);
    return r;
}

// The shelter and storm values read straight from a rank mask, one read instead of three.
// shelter[0] is the king's file; [1] and [2] a neighbouring file toward the centre and
// toward the edge; [3] the missing file beyond the a- or h-file, worth nothing.
struct mask_tables {
    int32_t shelter[4][256];
    int32_t storm[256]; // by the enemy's mask in its own relative form
};

constexpr mask_tables MASK = [] {
    mask_tables t{};
    for (int m = 0; m < 256; m++) {
        t.shelter[0][m] = SHELTER_KING_FILE[lowest_row(m)];
        t.shelter[1][m] = SHELTER_TOWARD_CENTRE[lowest_row(m)];
        t.shelter[2][m] = SHELTER_TOWARD_EDGE[lowest_row(m)];
        t.storm[m] = STORM[lowest_row(reversed(m))];
    }
    return t;
}();

// Which shelter table the file left and right of a king's column reads, by column (4..11).
constexpr int SHELTER_LEFT[16] = {3, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 3, 3, 3, 3};
constexpr int SHELTER_RIGHT[16] = {3, 3, 3, 3, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3};

constexpr int32_t KING_ATTACK_WEIGHT[4] = {1, 1, 2, 4};
constexpr int32_t ATTACK_SCALE[11] = {0, 0, 128, 192, 224, 240, 248, 252, 254, 255, 256};

constexpr int zone_kind_index(int piece) {
    switch (piece & ~(FLAG_WHITE | FLAG_BLACK)) {
    case FLAG_KNIGHT:
        return ZONE_KNIGHT;
    case FLAG_DIAGONAL:
        return ZONE_BISHOP;
    case FLAG_STRAIGHT:
        return ZONE_ROOK;
    case FLAG_SLIDER:
        return ZONE_QUEEN;
    default:
        return -1;
    }
}

constexpr int32_t KNIGHT_JUMPS[8] = {-33, -31, -18, -14, 14, 18, 31, 33};
constexpr int32_t BISHOP_DIRS[4] = {-17, -15, 15, 17};
constexpr int32_t ROOK_DIRS[4] = {-16, -1, 1, 16};
constexpr int32_t QUEEN_DIRS[8] = {-17, -16, -15, -1, 1, 15, 16, 17};

// Per kind and difference: up to two offsets (0 = unused) and the unit step of
// each offset (the jump itself for a knight); for a slider also the first square along the step
// at king distance 2 or less, where the walk into the zone would first stop.
struct zone_tables {
    int32_t offset[4][DIFFERENCES][2];
    int32_t step[4][DIFFERENCES][2];
    int32_t entry[4][DIFFERENCES][2];

    constexpr void append(int kind, int difference, int offset_, int step_) {
        int32_t *list = offset[kind][difference + DELTA_OFFSET];
        for (int i = 0; i < 2; ++i) {
            if (list[i] == offset_) return;
            if (list[i] == 0) {
                list[i] = offset_;
                step[kind][difference + DELTA_OFFSET][i] = step_;
                return;
            }
        }
    }
};

// The first n >= 1 for which p + n * dir is at king distance 1 from p + difference, or 0. The
// walk from p along dir reaches that square exactly when it lies on the board (a line that
// leaves the board does not come back), so the answer serves every p.
constexpr int zone_touch(int dir, int difference) {
    for (int n = 1; n <= 7; n++) {
        const int apart = n * dir - difference;
        if (apart < -DELTA_OFFSET || apart > DELTA_OFFSET) return 0; // off the board wherever p stands
        if (king_distance_table[apart + DELTA_OFFSET] == 1) return n;
    }
    return 0;
}

// The offsets a kind may add for one difference, in the order of its jumps or directions, each
// added when the square it leads to is on the board.
struct zone_candidates {
    int count;
    int32_t offset[8], step[8];
};

constexpr zone_candidates zone_candidates_of(int kind, int difference) {
    zone_candidates c{};
    if (kind == ZONE_KNIGHT) {
        for (int jump : KNIGHT_JUMPS) {
            const int apart = jump - difference;
            if (apart >= -DELTA_OFFSET && apart <= DELTA_OFFSET &&
                king_distance_table[apart + DELTA_OFFSET] == 1)
                c.offset[c.count] = jump, c.step[c.count++] = jump;
        }
        return c;
    }
    const int32_t *dirs = kind == ZONE_BISHOP ? BISHOP_DIRS : kind == ZONE_ROOK ? ROOK_DIRS : QUEEN_DIRS;
    const int dir_count = kind == ZONE_QUEEN ? 8 : 4;
    for (int i = 0; i < dir_count; i++) {
        const int n = zone_touch(dirs[i], difference);
        if (n) c.offset[c.count] = n * dirs[i], c.step[c.count++] = dirs[i];
    }
    return c;
}

// The first n * dir (n >= 1) at king distance 2 or less from `difference`, or 0.
constexpr int zone_entry(int dir, int difference) {
    for (int n = 1; n <= 7; n++) {
        const int apart = n * dir - difference;
        if (apart >= -DELTA_OFFSET && apart <= DELTA_OFFSET && king_distance_table[apart + DELTA_OFFSET] <= 2)
            return n * dir;
    }
    return 0;
}

// For each king square k and piece square p in turn, each kind adds the offsets of the squares
// next to k that it reaches first: a knight's jumps, and for a slider the first such square along
// each direction on the empty board (passing over k).
constexpr zone_tables zone_build() {
    zone_candidates candidates[4][DIFFERENCES] = {};
    for (int kind = 0; kind < 4; ++kind)
        for (int d = -DELTA_OFFSET; d <= DELTA_OFFSET; ++d)
            candidates[kind][d + DELTA_OFFSET] = zone_candidates_of(kind, d);
    zone_tables t{};
    for (int ki = 0; ki < 64; ++ki) {
        const int k = square_at(ki & 7, ki >> 3);
        for (int pi = 0; pi < 64; ++pi) {
            const int p = square_at(pi & 7, pi >> 3);
            for (int kind = 0; kind < 4; ++kind) {
                const zone_candidates &c = candidates[kind][k - p + DELTA_OFFSET];
                for (int i = 0; i < c.count; ++i)
                    if (square_is_playing(p + c.offset[i])) t.append(kind, k - p, c.offset[i], c.step[i]);
            }
        }
    }
    for (int kind = ZONE_KNIGHT + 1; kind < 4; ++kind)
        for (int d = 0; d < DIFFERENCES; ++d)
            for (int i = 0; i < 2 && t.offset[kind][d][i] != 0; ++i)
                t.entry[kind][d][i] = zone_entry(t.step[kind][d][i], d - DELTA_OFFSET);
    return t;
}

constexpr zone_tables ZONE = zone_build();
constexpr auto &zone_offset = ZONE.offset;
constexpr auto &zone_step = ZONE.step;
constexpr auto &zone_entry_offset = ZONE.entry;

// Does a piece of zone kind `kind` (0..3) on piece_square reach the zone of the king on
// king_square (any two squares of the board)?
inline bool zone_reached(const board *b, int kind, int piece_square, int king_square) {
    const int difference = king_square - piece_square;
    const int32_t *offsets = zone_offset[kind][difference + DELTA_OFFSET];
    if (kind == ZONE_KNIGHT) {
        for (int i = 0; i < 2 && offsets[i] != 0; ++i)
            if (square_is_playing(piece_square + offsets[i])) return true;
        return false;
    }
    // A slider reaches the zone when nothing stands before the first zone square of a step and
    // that square is on the board.
    const int32_t *steps = zone_step[kind][difference + DELTA_OFFSET];
    const int32_t *entries = zone_entry_offset[kind][difference + DELTA_OFFSET];
    for (int i = 0; i < 2 && offsets[i] != 0; ++i) {
        const int entry = piece_square + entries[i];
        if (square_is_playing(entry) && board_line_open(b, piece_square, entry, steps[i])) return true;
    }
    return false;
}

// Storm of the files around the king's column, for colour c. The files beyond the a- and h-files
// hold no pawns, and an empty mask storms nothing.
int32_t storm_around(const board *b, int column, int c) {
    const int32_t *enemy = b->pawn_rank_bits[c ^ 1];
    return MASK.storm[enemy[column - 1]] + MASK.storm[enemy[column]] + MASK.storm[enemy[column + 1]];
}

// The pawn shelter alone: king_shelter_at without the storm.
int32_t shelter_at(const board *b, int square, int colour) {
    const int column = square & 15;
    const int mask = ranks_at_or_above[square_relative_row(square, colour)];
    const int32_t *own = b->pawn_rank_bits[colour];
    const int32_t shelter = MASK.shelter[0][own[column] & mask] +
                            MASK.shelter[SHELTER_LEFT[column]][own[column - 1] & mask] +
                            MASK.shelter[SHELTER_RIGHT[column]][own[column + 1] & mask];
    return shelter == 0 ? 11 : shelter;
}

// Whether a kind has any offset for a difference: most pieces stand too far off, and this small
// table turns them away with one read.
constexpr std::array<std::array<uint8_t, DIFFERENCES>, 4> ZONE_NEAR = [] {
    std::array<std::array<uint8_t, DIFFERENCES>, 4> t{};
    for (int kind = 0; kind < 4; ++kind)
        for (int d = 0; d < DIFFERENCES; ++d) t[kind][d] = zone_offset[kind][d][0] != 0;
    return t;
}();

// zone_kind_index by piece code, read once per piece.
constexpr std::array<int8_t, 256> ZONE_KIND = board_table_from<int8_t, 256>(zone_kind_index);

int32_t side_penalty(const board *b, int c) {
    const int king = b->piece_list[c][0];
    const int32_t storm = storm_around(b, king & 15, c);
    const int32_t now = shelter_at(b, king, c) + storm;
    int32_t best = now;
    const int king_side = c == WHITE ? CASTLE_WHITE_KING : CASTLE_BLACK_KING;
    const int queen_side = c == WHITE ? CASTLE_WHITE_QUEEN : CASTLE_BLACK_QUEEN;
    if (b->castling & king_side) {
        int32_t v = king_shelter_at(b, c == WHITE ? SQ_G1 : SQ_G8, c);
        if (v < best) best = v;
    }
    if (b->castling & queen_side) {
        int32_t v = king_shelter_at(b, c == WHITE ? SQ_B1 : SQ_B8, c);
        if (v < best) best = v;
    }
    int32_t penalty = storm + (now + best) / 2;

    const int enemy = c ^ 1;
    int n = 0;
    int32_t w = 0;
    for (int i = 1; i < b->piece_count[enemy]; ++i) {
        const int sq = b->piece_list[enemy][i];
        const int kind = ZONE_KIND[b->cell[sq]];
        if (ZONE_NEAR[kind][king - sq + DELTA_OFFSET] && zone_reached(b, kind, sq, king)) {
            ++n;
            w += KING_ATTACK_WEIGHT[kind];
        }
    }
    penalty += w * 20 * ATTACK_SCALE[n < 10 ? n : 10] / 256;
    return penalty;
}

} // namespace

const int32_t *king_zone_offsets(int kind_index, int difference) {
    if (kind_index < 0 || kind_index > 3 || difference < -DELTA_OFFSET || difference > DELTA_OFFSET)
        return nullptr;
    return zone_offset[kind_index][difference + DELTA_OFFSET];
}

bool piece_attacks_king_zone(const board *b, int piece, int piece_square, int king_square) {
    const int kind = zone_kind_index(piece);
    const int difference = king_square - piece_square;
    if (kind < 0 || difference < -DELTA_OFFSET || difference > DELTA_OFFSET) return false;
    return zone_reached(b, kind, piece_square, king_square);
}

int32_t king_shelter_at(const board *b, int square, int colour) {
    assert(square_is_playing(square) && (colour == WHITE || colour == BLACK));
    return shelter_at(b, square, colour) + storm_around(b, square & 15, colour);
}

void eval_king_safety(const board *b, const material_entry *me, const eval_weights &weights,
                      int32_t *opening) {
    int32_t value[2] = {0, 0};
    for (int c = WHITE; c <= BLACK; ++c)
        if (me->side_flags[c] & SIDE_KING_SHELTER) value[c] = -side_penalty(b, c);
    *opening += eval_apply_weight(int64_t{value[WHITE]} - value[BLACK], weights.king_safety);
}
