// FEN reader (strict about layout, lenient about unusable castling and en-passant fields) and writer.
#include "board/fen.h"

#include <cstdio>

#include "board/make_move.h"
#include "board/move.h"
#include "base/output.h"
#include "board/setup.h"

int piece_from_letter(char letter) {
    // A loop rather than strchr, which would also find the terminating NUL.
    for (int i = 0; i < 12; i++)
        if (PIECE_LETTERS[i] == letter) return kind12_to_piece[i];
    return 0;
}

char piece_to_letter(int code) {
    return PIECE_LETTERS[piece_to_kind12[code]];
}

[[noreturn]] static void bad_fen(int pos) {
    fatal_error("board_from_fen(): bad FEN (pos=%d)\n", pos);
}

namespace {

// The steps of board_from_fen, field by field; each reads its field at text + p
// and returns where the next one starts. A bad field stops with its position.

// The piece placement, rank 8 first.
int read_placement(board *b, const char *text) {
    int p = 0;
    for (int rank = 7; rank >= 0; rank--) {
        int file = 0;
        while (file < 8) {
            char ch = text[p];
            if (ch >= '1' && ch <= '8') {
                for (int n = ch - '0'; n > 0; n--) {
                    if (file >= 8) bad_fen(p);
                    b->cell[square_at(file++, rank)] = EMPTY;
                }
            } else {
                int code = piece_from_letter(ch);
                if (code == 0) bad_fen(p);
                b->cell[square_at(file++, rank)] = code;
            }
            p++;
        }
        if (rank > 0) {
            if (text[p] != '/') bad_fen(p);
            p++;
        }
    }
    return p;
}

// The side to move, between its two spaces.
int read_side(board *b, const char *text, int p) {
    if (text[p] != ' ') bad_fen(p);
    if (text[p + 1] == 'w')
        b->side_to_move = WHITE;
    else if (text[p + 1] == 'b')
        b->side_to_move = BLACK;
    else
        bad_fen(p + 1);
    if (text[p + 2] != ' ') bad_fen(p + 2);
    return p + 3;
}

// The usual castling squares: the e-file kings and the corner rooks, with the fixed table of kept
// rights.
void castle_setup_standard(board *b) {
    b->castle_king_from[WHITE] = SQ_E1, b->castle_king_from[BLACK] = SQ_E8;
    b->castle_rook_from[castle_index(WHITE, false)] = SQ_H1;
    b->castle_rook_from[castle_index(WHITE, true)] = SQ_A1;
    b->castle_rook_from[castle_index(BLACK, false)] = SQ_H8;
    b->castle_rook_from[castle_index(BLACK, true)] = SQ_A8;
    for (int sq = 0; sq < 256; sq++) b->castle_keep[sq] = castle_mask[sq];
}

// The castling rights and the space after them; a right whose king or rook is
// not at home is dropped.
int read_castling(board *b, const char *text, int q) {
    b->castling = 0;
    if (text[q] == '-') {
        q++;
    } else {
        const int *cell = b->cell;
        bool white_king_home = cell[SQ_E1] == WHITE_KING, black_king_home = cell[SQ_E8] == BLACK_KING;
        if (text[q] == 'K') {
            if (white_king_home && cell[SQ_H1] == WHITE_ROOK) b->castling |= CASTLE_WHITE_KING;
            q++;
        }
        if (text[q] == 'Q') {
            if (white_king_home && cell[SQ_A1] == WHITE_ROOK) b->castling |= CASTLE_WHITE_QUEEN;
            q++;
        }
        if (text[q] == 'k') {
            if (black_king_home && cell[SQ_H8] == BLACK_ROOK) b->castling |= CASTLE_BLACK_KING;
            q++;
        }
        if (text[q] == 'q') {
            if (black_king_home && cell[SQ_A8] == BLACK_ROOK) b->castling |= CASTLE_BLACK_QUEEN;
            q++;
        }
    }
    if (text[q] != ' ') bad_fen(q);
    castle_setup_standard(b);
    return q + 1;
}

// The chess960 castling rights and the space after them; a bad field stops with its position.
int read_castling_960(board *b, const char *text, int q) {
    int end = fen_read_castling_960(b, text, q);
    if (end < 0) bad_fen(-end - 1);
    return end;
}

// The en-passant square, kept only when a pawn of the side to move can capture there.
int read_en_passant(board *b, const char *text, int s) {
    b->en_passant = 0;
    if (text[s] == '-') return s + 1;
    if (text[s] < 'a' || text[s] > 'h') bad_fen(s);
    if (text[s + 1] != (b->side_to_move == WHITE ? '6' : '3')) bad_fen(s + 1);
    int sq = (text[s + 1] - 45) * 16 + (text[s] - 93);
    int them = b->side_to_move ^ 1;
    int passed = sq ^ 0x10;
    int ours = pawn_code[b->side_to_move];
    if (b->cell[sq] == EMPTY && b->cell[passed] == pawn_code[them] &&
        (b->cell[passed - 1] == ours || b->cell[passed + 1] == ours))
        b->en_passant = sq;
    return s + 2;
}

// The halfmove clock, optional; the move number after it is not read.
void read_halfmove_clock(board *b, const char *text, int next) {
    b->halfmove_clock = 0;
    if (text[next] == ' ' && text[next + 1] >= '0' && text[next + 1] <= '9') {
        int clock = 0;
        for (const char *d = text + next + 1; *d >= '0' && *d <= '9'; d++) {
            clock = clock * 10 + (*d - '0');
            if (clock > HALFMOVE_CLOCK_MAX) clock = HALFMOVE_CLOCK_MAX; // saturate, keep reading digits
        }
        b->halfmove_clock = clock;
    }
}

} // namespace

int fen_read_castling_960(board *b, const char *text, int q) {
    b->castling = 0;
    for (int i = 0; i < 4; i++) b->castle_rook_from[i] = 0;
    for (int c = WHITE; c <= BLACK; c++) b->castle_king_from[c] = 0;
    for (int sq = 0; sq < 256; sq++) b->castle_keep[sq] = CASTLE_ALL;
    if (text[q] == '-') return text[q + 1] == ' ' ? q + 2 : -(q + 1) - 1;
    for (; text[q] != ' '; q++) {
        const char ch = text[q];
        const bool white = (ch >= 'A' && ch <= 'H') || ch == 'K' || ch == 'Q';
        const bool black = (ch >= 'a' && ch <= 'h') || ch == 'k' || ch == 'q';
        if (!white && !black) return -q - 1;
        const int c = white ? WHITE : BLACK;
        const int row = c == WHITE ? 0 : 7, king_code = c == WHITE ? WHITE_KING : BLACK_KING;
        const int rook_code = c == WHITE ? WHITE_ROOK : BLACK_ROOK;
        int king_file = -1;
        for (int f = 0; f < 8; f++)
            if (b->cell[square_at(f, row)] == king_code) king_file = f;
        if (king_file < 0) return -q - 1;
        int rook_file = -1;
        const char lower = static_cast<char>(white ? ch - 'A' + 'a' : ch);
        if (lower == 'k') {
            for (int f = 7; f > king_file && rook_file < 0; f--)
                if (b->cell[square_at(f, row)] == rook_code) rook_file = f;
        } else if (lower == 'q') {
            for (int f = 0; f < king_file && rook_file < 0; f++)
                if (b->cell[square_at(f, row)] == rook_code) rook_file = f;
        } else if (b->cell[square_at(lower - 'a', row)] == rook_code) {
            rook_file = lower - 'a';
        }
        if (rook_file < 0) return -q - 1;
        const int index = castle_index(c, rook_file < king_file);
        if (b->castling & (1 << index)) return -q - 1; // two rooks for one right
        b->castling |= 1 << index;
        const int king_sq = square_at(king_file, row), rook_sq = square_at(rook_file, row);
        b->castle_king_from[c] = king_sq;
        b->castle_rook_from[index] = rook_sq;
        b->castle_keep[king_sq] &= ~(3 << (2 * c));
        b->castle_keep[rook_sq] &= ~(1 << index);
    }
    return q + 1;
}

void board_from_fen(board *b, const char *text, bool chess960) {
    board_reset(b);
    b->chess960 = chess960;
    int p = read_placement(b, text);
    p = read_side(b, text, p);
    p = chess960 ? read_castling_960(b, text, p) : read_castling(b, text, p);
    p = read_en_passant(b, text, p);
    read_halfmove_clock(b, text, p);
    board_init_list(b);
}

// The chess960 rights: K or Q (k, q) for the outermost rook of its side, else the rook's file.
static char *write_castling_960(const board *b, char *out) {
    for (int index = 0; index < 4; index++) {
        if (!(b->castling & (1 << index))) continue;
        const int c = index >> 1, rook = b->castle_rook_from[index];
        const int step = (index & 1) ? -1 : 1;
        bool outermost = true;
        for (int sq = rook + step; b->cell[sq] != EDGE; sq += step)
            if (b->cell[sq] == b->cell[rook]) outermost = false;
        char letter = outermost ? ((index & 1) ? 'Q' : 'K') : static_cast<char>('A' + (rook & 15) - 4);
        if (c == BLACK) letter = static_cast<char>(letter - 'A' + 'a');
        *out++ = letter;
    }
    return out;
}

bool board_write_fen(const board *b, char *buffer, int size) {
    if (size < FEN_BUFFER_MIN) return false;
    char *out = buffer;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            int code = b->cell[square_at(file, rank)];
            if (code == EMPTY) {
                empty++;
                continue;
            }
            if (empty) *out++ = static_cast<char>('0' + empty), empty = 0;
            *out++ = piece_to_letter(code);
        }
        if (empty) *out++ = static_cast<char>('0' + empty);
        *out++ = rank > 0 ? '/' : ' ';
    }
    *out++ = b->side_to_move == WHITE ? 'w' : 'b';
    *out++ = ' ';
    if (b->chess960 && (b->castling & CASTLE_ALL)) {
        out = write_castling_960(b, out);
    } else if (b->castling & CASTLE_ALL) {
        if (b->castling & CASTLE_WHITE_KING) *out++ = 'K';
        if (b->castling & CASTLE_WHITE_QUEEN) *out++ = 'Q';
        if (b->castling & CASTLE_BLACK_KING) *out++ = 'k';
        if (b->castling & CASTLE_BLACK_QUEEN) *out++ = 'q';
    } else {
        *out++ = '-';
    }
    *out++ = ' ';
    if (b->en_passant) {
        square_write_text(b->en_passant, out, 3);
        out += 2;
    } else {
        *out++ = '-';
    }
    *out++ = ' ';
    // At most 82 characters precede the clock; the bound keeps even a huge clock inside the buffer.
    std::snprintf(out, static_cast<size_t>(size - (out - buffer)), "%d 1", b->halfmove_clock);
    return true;
}
