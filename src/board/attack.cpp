// Attack tables and the attack queries on a board.
#include "board/attack.h"

#include <cassert>
#include <initializer_list>

#include "board/lines.h"

namespace {

// Builds compile-time tables that tell, for the difference from a man's square to a target, which
// kinds of men could attack along it and by which step, and answers attack, path, blocker and
// check queries with them. The attack and check queries first meet a man's code with the mask at
// target - man + DELTA_OFFSET, which drops men that cannot reach, and only then ask the line
// functions about squares between. Pawns are found separately, by looking back from the target.
// The queries leave the board unchanged.
constexpr int KNIGHT_JUMPS[8] = {-33, -31, -18, -14, 14, 18, 31, 33};
constexpr int DIAGONAL_STEPS[4] = {-17, -15, 15, 17};
constexpr int STRAIGHT_STEPS[4] = {-16, -1, 1, 16};

// The slider step s of flag's kind (FLAG_DIAGONAL or FLAG_STRAIGHT) with diff = n * s for some n
// in 1..7, else 0. No difference lies on two lines.
constexpr int line_step_of(int diff, int flag) {
    // With the diagonal flag, 45 = 3 * 15 gives 15 and -34 gives -17; a difference of 0 gives 0,
    // since n starts at 1.
    for (int s : flag == FLAG_DIAGONAL ? DIAGONAL_STEPS : STRAIGHT_STEPS)
        for (int n = 1; n <= 7; n++)
            if (n * s == diff) return s;
    return 0;
}

constexpr int line_step_of(int diff) {
    const int diagonal = line_step_of(diff, FLAG_DIAGONAL);
    return diagonal ? diagonal : line_step_of(diff, FLAG_STRAIGHT);
}

// A king step: a slider step itself.
constexpr bool is_unit_step(int diff) {
    // Without the test for 0, line_step_of(0) == 0 would make standing still a king step.
    return diff != 0 && line_step_of(diff) == diff;
}

constexpr bool is_knight_jump(int diff) {
    for (int jump : KNIGHT_JUMPS)
        if (jump == diff) return true;
    return false;
}

constexpr int32_t delta_mask_entry(int diff) {
    // A difference of 17 gives 4 + 32 + 128 = 164: white pawn, diagonal slider and king, but no
    // black pawn, which attacks toward lower squares.
    int32_t mask = 0;
    if (diff == 15 || diff == 17) mask |= FLAG_WHITE_PAWN;
    if (diff == -15 || diff == -17) mask |= FLAG_BLACK_PAWN;
    if (is_knight_jump(diff)) mask |= FLAG_KNIGHT;
    if (line_step_of(diff, FLAG_DIAGONAL)) mask |= FLAG_DIAGONAL;
    if (line_step_of(diff, FLAG_STRAIGHT)) mask |= FLAG_STRAIGHT;
    if (is_unit_step(diff)) mask |= FLAG_KING;
    return mask;
}

} // namespace

constexpr std::array<int32_t, DELTA_SIZE> delta_mask =
    board_table_from<int32_t, DELTA_SIZE>([](int i) { return delta_mask_entry(i - DELTA_OFFSET); });
constexpr std::array<int32_t, DELTA_SIZE> delta_step = board_table_from<int32_t, DELTA_SIZE>([](int i) {
    // A knight's whole jump is its step, so its path reaches the target at once with no square
    // between.
    return is_knight_jump(i - DELTA_OFFSET) ? i - DELTA_OFFSET : line_step_of(i - DELTA_OFFSET);
});
constexpr std::array<int32_t, DELTA_SIZE> delta_line_step =
    board_table_from<int32_t, DELTA_SIZE>([](int i) { return line_step_of(i - DELTA_OFFSET); });
constexpr std::array<int32_t, STEP_SIZE> step_mask = board_table_from<int32_t, STEP_SIZE>([](int i) {
    const int step = i - STEP_OFFSET;
    if (!is_unit_step(step)) return 0;
    return line_step_of(step, FLAG_DIAGONAL) ? FLAG_DIAGONAL : FLAG_STRAIGHT;
});

constexpr std::array<int32_t, DELTA_SIZE> delta_near_mask = board_table_from<int32_t, DELTA_SIZE>([](int i) {
    int32_t mask = 0;
    // A rook on a1 (68) and the square b2 (85) differ by 17; the offset -1 makes 16, a straight
    // line, so the rook is kept because it may attack a2.
    for (int e : {-17, -16, -15, -2, -1, 1, 2, 15, 16, 17}) {
        const int d = i - DELTA_OFFSET + e;
        if (d >= -DELTA_OFFSET && d <= DELTA_OFFSET) mask |= delta_mask_entry(d);
    }
    return mask;
});

void near_attackers(int32_t men[CHECKERS_CAPACITY + 1], const board *b, int s, int c) {
    assert(square_is_playing(s) && (c == WHITE || c == BLACK));
    int n = 0;
    // Blockers are ignored here, so a listed man may attack nothing near; square_attacked_by_near
    // settles that for each square.
    for (const int32_t *p = b->piece_list[c]; *p; p++)
        if (b->cell[*p] & delta_near_mask[s - *p + DELTA_OFFSET]) men[n++] = *p;
    men[n] = 0;
}

bool square_attacked_by(const board *b, int s, int c) {
    assert(square_is_playing(s) && (c == WHITE || c == BLACK));
    // A white pawn attacking e4 (120) stands on d3 or f3, 104 - 1 or 104 + 1. The border of the
    // mailbox keeps these reads inside cell even from the outer ranks.
    int pawn_from = s - pawn_step[c];
    if (b->cell[pawn_from + 1] == pawn_code[c] || b->cell[pawn_from - 1] == pawn_code[c]) return true;
    for (const int32_t *p = b->piece_list[c]; *p; p++) {
        int f = *p;
        if (!(b->cell[f] & delta_mask[s - f + DELTA_OFFSET])) continue;
        if (board_line_open(b, f, s, delta_step[s - f + DELTA_OFFSET])) return true;
    }
    return false;
}

bool path_is_clear(const board *b, int from, int to) {
    assert(square_is_playing(from) && square_is_playing(to));
    return board_line_open(b, from, to, delta_step[to - from + DELTA_OFFSET]);
}

bool blocks_king_line(const board *b, int s, int c) {
    assert(square_is_playing(s) && (c == WHITE || c == BLACK));
    int k = b->piece_list[c][0];
    // t leads from s toward the king of c. The king must be the first man that way, and the first
    // man the other way must be an enemy slider that moves along this line.
    int t = delta_line_step[k - s + DELTA_OFFSET];
    if (t == 0) return false;
    if (board_line_stop(b, s, t) != k) return false;
    int x = b->cell[board_line_stop(b, s, -t)];
    // (c ^ 1) + 1 is the enemy's colour bit: 2 for White's king, 1 for Black's. EDGE (16) carries
    // neither bit and fails here.
    if (!(x & ((c ^ 1) + 1))) return false;
    return (x & step_mask[t + STEP_OFFSET]) != 0;
}

void find_king_checkers(checkers *r, const board *b) {
    int c = b->side_to_move, o = c ^ 1;
    int k = b->piece_list[c][0];
    int n = 0;
    int pawn_from = k - pawn_step[o];
    if (b->cell[pawn_from + 1] == pawn_code[o]) r->square[n] = pawn_from + 1, r->step[n++] = 0;
    if (b->cell[pawn_from - 1] == pawn_code[o]) r->square[n] = pawn_from - 1, r->step[n++] = 0;
    // The list's first entry is the enemy king, which is skipped.
    for (const int32_t *p = b->piece_list[o] + 1; *p; p++) {
        int f = *p, x = b->cell[f];
        if (!(x & delta_mask[k - f + DELTA_OFFSET])) continue;
        if (!(x & FLAG_SLIDER)) {
            r->square[n] = f, r->step[n++] = 0;
            continue;
        }
        int step = delta_line_step[k - f + DELTA_OFFSET];
        // The step is stored reversed, from king to slider: a rook on e8 checking a king on e1
        // moves by -16, and 16 is kept.
        if (board_line_stop(b, f, step) == k) r->square[n] = f, r->step[n++] = -step;
    }
    r->count = n;
    r->square[n] = 0;
    r->step[n] = 0;
}
