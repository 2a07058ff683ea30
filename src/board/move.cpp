// Move and square text in coordinate notation (e2e4, e7e8q, e1g1; in chess960 castling is the king
// taking its own rook, e1h1, which is also how such a move is encoded).
#include "board/move.h"

static bool is_file_letter(char c) {
    return c >= 'a' && c <= 'h';
}
static bool is_rank_digit(char c) {
    return c >= '1' && c <= '8';
}
static int square_from_chars(char file, char rank) {
    return (rank - 45) * 16 + (file - 93);
}

bool square_write_text(int square, char *buffer, int size) {
    if (size < 3) return false;
    buffer[0] = static_cast<char>((square & 15) + 93);
    buffer[1] = static_cast<char>((square >> 4) + 45);
    buffer[2] = '\0';
    return true;
}

bool move_write_text(move m, char *buffer, int size) {
    if (size < 6) return false;
    if (m == MOVE_NULL) {
        buffer[0] = 'n', buffer[1] = 'u', buffer[2] = 'l', buffer[3] = 'l', buffer[4] = '\0';
        return true;
    }
    square_write_text(move_from(m), buffer, 3);
    square_write_text(move_to(m), buffer + 2, 3);
    if (move_kind(m) == MOVE_PROMOTION) {
        static constexpr char letters[4] = {'n', 'b', 'r', 'q'};
        buffer[4] = letters[(m >> 12) & 3];
        buffer[5] = '\0';
    }
    return true;
}

move move_read_text(const char *text, const board *b) {
    // Each test stops at the NUL, so a short text never reads past its end.
    if (!is_file_letter(text[0]) || !is_rank_digit(text[1])) return MOVE_NONE;
    if (!is_file_letter(text[2]) || !is_rank_digit(text[3])) return MOVE_NONE;
    int from = square_from_chars(text[0], text[1]);
    int to = square_from_chars(text[2], text[3]);
    move m = move_make(from, to);
    switch (text[4]) {
    case '\0':
        break;
    case 'n':
        m |= MOVE_PROMOTION | MOVE_PROMOTE_KNIGHT;
        break;
    case 'b':
        m |= MOVE_PROMOTION | MOVE_PROMOTE_BISHOP;
        break;
    case 'r':
        m |= MOVE_PROMOTION | MOVE_PROMOTE_ROOK;
        break;
    case 'q':
        m |= MOVE_PROMOTION | MOVE_PROMOTE_QUEEN;
        break;
    default:
        return MOVE_NONE;
    }
    int code = b->cell[from];
    if (piece_is_pawn(code) && to == b->en_passant) m |= MOVE_EN_PASSANT;
    if (b->chess960) {
        // The king taking its own rook on its rank.
        if ((code & FLAG_KING) && (from >> 4) == (to >> 4) &&
            b->cell[to] == (code ^ (FLAG_KING | FLAG_STRAIGHT)))
            m |= MOVE_CASTLE;
    } else if ((code & FLAG_KING) && (from >> 4) == (to >> 4) && (from - to == 2 || to - from == 2)) {
        m |= MOVE_CASTLE;
    }
    return m;
}
