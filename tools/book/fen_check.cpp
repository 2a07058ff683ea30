// A FEN check that answers instead of ending the process.
#include "book/fen_check.h"

#include "board/attack.h"
#include "board/board.h"
#include "board/fen.h"

bool fen_check(const char *text) {
    board b;
    board_reset(&b);
    int p = 0;
    for (int rank = 7; rank >= 0; rank--) {
        int file = 0;
        while (file < 8) {
            char ch = text[p];
            if (ch >= '1' && ch <= '8') {
                file += ch - '0';
                // A digit may not run past the h file: "p8" reaches 9 and fails, while "44" ends
                // at exactly 8.
                if (file > 8) return false;
            } else {
                int code = piece_from_letter(ch);
                if (code == 0) return false;
                b.cell[square_at(file++, rank)] = code;
            }
            p++;
        }
        if (rank > 0) {
            if (text[p] != '/') return false;
            p++;
        }
    }
    // From here on each character is read only after the one before it matched something other
    // than NUL, so a text that ends early fails without a read past its end.
    if (text[p] != ' ') return false;
    if (text[p + 1] == 'w')
        b.side_to_move = WHITE;
    else if (text[p + 1] == 'b')
        b.side_to_move = BLACK;
    else
        return false;
    if (text[p + 2] != ' ') return false;
    int q = p + 3;
    if (text[q] == '-') {
        q++;
    } else {
        // Each letter may be missing, but the order is fixed: in "kK" the K is left unread and
        // fails the test for a space.
        for (const char *right = "KQkq"; *right; right++)
            if (text[q] == *right) q++;
    }
    if (text[q] != ' ') return false;
    int s = q + 1;
    if (text[s] != '-') {
        if (text[s] < 'a' || text[s] > 'h') return false;
        // The square lies behind a pawn the other side has just moved two steps, so rank 6 with
        // White to move. Nothing after this rank is looked at.
        if (text[s + 1] != (b.side_to_move == WHITE ? '6' : '3')) return false;
    }

    // The men: counts per side, then the check on the king of the side not to move. The attack
    // query reads the attacking side's piece list, so that list is built here, king first.
    for (int c = WHITE; c <= BLACK; c++) {
        int pieces = 0, kings = 0, pawns = 0;
        for (int i = 0; i < 64; i++) {
            int sq = square_from_64[i];
            int code = b.cell[sq];
            if (code == EMPTY || !(code & (c + 1))) continue;
            if (code == pawn_code[c]) {
                if (back_rank[sq]) return false;
                pawns++;
            } else {
                if (code & FLAG_KING) kings++;
                pieces++;
            }
        }
        // `pieces` includes the king. This test comes before the list is filled, so the list gets
        // at most 16 squares and the closing 0.
        if (kings != 1 || pieces > 16 || pawns > 8 || pieces + pawns > 16) return false;
        int n = 0;
        for (int i = 0; i < 64; i++) {
            int sq = square_from_64[i];
            int code = b.cell[sq];
            if (code != EMPTY && (code & (c + 1)) && code != pawn_code[c]) {
                if (code & FLAG_KING) {
                    // The piece in front moves to the end and the king takes its place: with a1
                    // listed, a king on e1 makes the list e1, a1. For an empty list the copy is
                    // overwritten at once.
                    b.piece_list[c][n++] = b.piece_list[c][0];
                    b.piece_list[c][0] = sq;
                } else {
                    b.piece_list[c][n++] = sq;
                }
            }
        }
        b.piece_list[c][n] = 0;
    }
    int mover = b.side_to_move;
    // Entry 0 is the king's square because exactly one king was counted for each side.
    return !square_attacked_by(&b, b.piece_list[mover ^ 1][0], mover);
}
