// Setting up a board record from its squares: the empty board, then, once the cells hold the men,
// the derived fields (piece and pawn lists, counters, line occupancy, piece-square sums, history
// and the three keys) and the checks that the position is one the board can hold.
#include "board/setup.h"

#include <cstdio>
#include <cstring>

#include "base/output.h"
#include "board/attack.h"
#include "board/key.h"
#include "board/lines.h"
#include "board/piece_square.h"

void board_reset(board *b) {
    for (int sq = 0; sq < 256; sq++) b->cell[sq] = EDGE;
    for (int i = 0; i < 64; i++) b->cell[square_from_64[i]] = EMPTY;
    board_lines_rebuild(b);
    b->side_to_move = -1;
    b->castling = 0;
    b->en_passant = 0;
    b->halfmove_clock = 0;
}

[[noreturn]] static void illegal_position() {
    fatal_error("board_init_list(): illegal position\n");
}

namespace {

// The steps of board_init_list for colour c, each checking what it reads.

// The pieces other than pawns, in square order; returns their number.
int list_pieces(board *b, int c) {
    const int flag = c + 1;
    int32_t *pieces = b->piece_list[c];
    int n = 0;
    for (int i = 0; i < 64; i++) {
        int sq = square_from_64[i];
        int code = b->cell[sq];
        if (code == EMPTY) continue;
        if (!piece_valid(code)) illegal_position();
        if ((code & flag) && !piece_is_pawn(code)) {
            if (n >= 16) illegal_position();
            pieces[n] = sq;
            b->list_slot[sq] = n++;
            b->men_count++;
            b->kind_count[piece_to_kind12[code]]++;
        }
    }
    if (b->kind_count[10 + c] != 1) illegal_position();
    if (b->kind_count[4] >= 10) std::fputs("illegal position!\n", stdout);
    b->piece_count[c] = n;
    pieces[n] = 0;
    return n;
}

// Stable insertion sort by piece order, highest first: the king ends at index 0.
void sort_pieces(board *b, int c) {
    int32_t *pieces = b->piece_list[c];
    for (int i = 1; i < b->piece_count[c]; i++) {
        int sq = pieces[i];
        int order = piece_order[b->cell[sq]];
        int j = i;
        while (j > 0 && piece_order[b->cell[pieces[j - 1]]] < order) {
            pieces[j] = pieces[j - 1];
            b->list_slot[pieces[j]] = j;
            j--;
        }
        pieces[j] = sq;
        b->list_slot[sq] = j;
    }
}

// The pawns in square order and their rank masks; returns their number.
int list_pawns(board *b, int c) {
    for (int col = 0; col < 16; col++) b->pawn_rank_bits[c][col] = 0;
    int32_t *pawns = b->pawn_list[c];
    int p = 0;
    for (int i = 0; i < 64; i++) {
        int sq = square_from_64[i];
        if (b->cell[sq] != pawn_code[c]) continue;
        if (p >= 8 || back_rank[sq]) illegal_position();
        pawns[p] = sq;
        b->list_slot[sq] = p++;
        b->men_count++;
        b->kind_count[c]++;
        b->pawn_rank_bits[c][sq & 15] |= rank_bit[square_relative_row(sq, c)];
    }
    b->pawn_count[c] = p;
    if (p < 16) pawns[p] = 0;
    return p;
}

// The history gets one empty slot per reversible ply the clock claims, at most the whole
// ring (see make_move.cpp): from 100 plies on the draw test no longer reads the history, and
// below that the slots it may read are always ones written here or by later moves.
void reset_history(board *b) {
    int slots = b->halfmove_clock < HISTORY_SIZE ? b->halfmove_clock : HISTORY_SIZE;
    if (slots < 0) slots = 0;
    for (int i = 0; i < slots; i++) b->key_history[i] = 0;
    b->history_len = slots;
}

} // namespace

void board_init_list(board *b) {
    board_lines_rebuild(b);
    for (int sq = 0; sq < 256; sq++) b->list_slot[sq] = -1;
    b->men_count = 0;
    for (int k = 0; k < 12; k++) b->kind_count[k] = 0;
    // Clearing the lists past their terminators keeps rebuilt boards identical byte for byte.
    std::memset(b->piece_list, 0, sizeof b->piece_list);
    std::memset(b->pawn_list, 0, sizeof b->pawn_list);

    for (int c = WHITE; c <= BLACK; c++) {
        const int n = list_pieces(b, c);
        sort_pieces(b, c);
        const int p = list_pawns(b, c);
        if (n + p > 16) illegal_position();
    }

    b->psq_opening = board_psq_opening_sum(b);
    b->psq_endgame = board_psq_endgame_sum(b);
    reset_history(b);
    b->position_key = key_compute(b);
    b->pawn_key = pawn_key_compute(b);
    b->material_key = material_key_compute(b);

    // A side to move other than White or Black would index the king lists out of range.
    if (b->side_to_move != WHITE && b->side_to_move != BLACK) illegal_position();
    int other = b->side_to_move ^ 1;
    if (square_attacked_by(b, b->piece_list[other][0], b->side_to_move)) illegal_position();
}

static int32_t psq_sum(const board *b, int phase) {
    int32_t sum = 0;
    for (int c = WHITE; c <= BLACK; c++) {
        for (int i = 0; i < b->piece_count[c]; i++) {
            int sq = b->piece_list[c][i];
            sum += piece_square_table[piece_to_kind12[b->cell[sq]]][square_to_64[sq]][phase];
        }
        for (int i = 0; i < b->pawn_count[c]; i++) {
            int sq = b->pawn_list[c][i];
            sum += piece_square_table[piece_to_kind12[b->cell[sq]]][square_to_64[sq]][phase];
        }
    }
    return sum;
}

int32_t board_psq_opening_sum(const board *b) {
    return psq_sum(b, 0);
}
int32_t board_psq_endgame_sum(const board *b) {
    return psq_sum(b, 1);
}
