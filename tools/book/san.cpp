// Standard algebraic notation, read against and written from a position's legal moves.
#include "book/san.h"

#include <cstring>

#include "board/rules.h"
#include "board/make_move.h"

namespace {

// Promotion letters in the order of the move's promotion field (bits 12-13).
constexpr char PROMOTION_LETTERS[] = "NBRQ";

// The index found here is compared directly with bits 12-13 of a move, so 'N' gives 0 and 'Q'
// gives 3. Any other letter, such as 'K' or a rank digit, gives -1.
int promotion_index(char letter) {
    for (int i = 0; i < 4; i++)
        if (PROMOTION_LETTERS[i] == letter) return i;
    return -1;
}

bool is_file(char c) {
    return c >= 'a' && c <= 'h';
}
bool is_rank(char c) {
    return c >= '1' && c <= '8';
}

// A move packs its target in bits 0-5 and its origin in bits 6-11, both counted from a1 = 0 with
// the file in the low three bits. e2 is 12 and e4 is 28, so e2-e4 has the low bits 12 * 64 + 28 =
// 796.
int from_64(move m) {
    return (m >> 6) & 63;
}
int to_64(move m) {
    return m & 63;
}

// The castling move whose king goes to file `king_file` (6 for the short side, 2 for the long).
san_status find_castling(const move_list *legal, const board *b, bool pseudo_legal, int king_file,
                         move *out) {
    for (int i = 0; i < legal->size; i++) {
        move m = legal->move[i];
        // The target's file is enough to tell the two castlings apart, whichever side is to move.
        // The legality test comes last, so that a pseudo-legal list pays for it on a matching move
        // alone.
        if (move_kind(m) == MOVE_CASTLE && (to_64(m) & 7) == king_file &&
            (!pseudo_legal || move_pseudo_is_legal(m, b))) {
            *out = m;
            return SAN_OK;
        }
    }
    return SAN_ILLEGAL;
}

} // namespace

char san_piece_letter(int code) {
    if (code == EMPTY || code == EDGE) return 0;
    if (code & (FLAG_WHITE_PAWN | FLAG_BLACK_PAWN)) return 'P';
    if (code & FLAG_KING) return 'K';
    // A queen carries both slider flags, so this test must come before the rook and bishop tests,
    // each of which looks at a single flag.
    if ((code & (FLAG_DIAGONAL | FLAG_STRAIGHT)) == (FLAG_DIAGONAL | FLAG_STRAIGHT)) return 'Q';
    if (code & FLAG_STRAIGHT) return 'R';
    if (code & FLAG_DIAGONAL) return 'B';
    if (code & FLAG_KNIGHT) return 'N';
    return 0;
}

san_status san_read_move(const char *text, const board *b, const move_list *legal, move *out,
                         bool pseudo_legal) {
    char s[16];
    size_t length = std::strlen(text);
    // The copy below includes the terminator, so 15 characters is the longest text that fits.
    // Longer text is refused here, before anything is written to the array.
    if (length >= sizeof s) return SAN_UNKNOWN;
    std::memcpy(s, text, length + 1);
    int end = static_cast<int>(length);

    // Marks after the move say nothing about which move it is.
    for (;;) {
        // The loop lets marks and the suffix come in any order: "exd6e.p.+" loses the "+" first,
        // then "e.p.". The test of end guards the index when the text is empty or made of marks
        // alone.
        if (end > 0 && std::strchr("+#!?", s[end - 1])) {
            end--;
        } else if (end >= 4 && std::memcmp(s + end - 4, "e.p.", 4) == 0) {
            end -= 4;
        } else {
            break;
        }
    }
    // Ending the string here lets the whole-string comparisons below match "O-O+" as "O-O".
    s[end] = '\0';
    if (std::strcmp(s, "O-O") == 0 || std::strcmp(s, "0-0") == 0)
        return find_castling(legal, b, pseudo_legal, 6, out);
    if (std::strcmp(s, "O-O-O") == 0 || std::strcmp(s, "0-0-0") == 0)
        return find_castling(legal, b, pseudo_legal, 2, out);

    int start = 0;
    char piece = 'P';
    // strchr also finds the terminator, so without the first test an empty text would count as a
    // piece letter and move start past the end.
    if (s[0] != '\0' && std::strchr("KQRBN", s[0])) piece = s[start++];

    // A promotion piece: "=Q", "Q", or "=q". A lower-case letter without "=" is not taken, as
    // "b" would read as a file.
    int promotion = -1;
    if (piece == 'P' && end > 0) {
        char last = s[end - 1];
        if (promotion_index(last) >= 0) {
            promotion = promotion_index(last);
            end--;
            if (end > 0 && s[end - 1] == '=') end--;
        } else if (end >= 2 && s[end - 2] == '=' && last >= 'a' && last <= 'z' &&
                   promotion_index(static_cast<char>(last - 'a' + 'A')) >= 0) {
            promotion = promotion_index(static_cast<char>(last - 'a' + 'A'));
            end -= 2;
        }
    }

    // The rest is read from both ends: the target and capture mark from the back, then the origin
    // from the front. In "Nbxd7" start is 1 and end is 5; d7 gives 6 * 8 + 3 = 51, the "x" goes,
    // and "b" leaves start and end both at 2.
    if (end - start < 2 || !is_file(s[end - 2]) || !is_rank(s[end - 1])) return SAN_UNKNOWN;
    int to = (s[end - 1] - '1') * 8 + (s[end - 2] - 'a');
    end -= 2;
    bool capture = end > start && (s[end - 1] == 'x' || s[end - 1] == ':');
    if (capture) end--;
    int from_file = -1, from_rank = -1;
    if (end > start && is_file(s[start])) from_file = s[start++] - 'a';
    if (end > start && is_rank(s[start])) from_rank = s[start++] - '1';
    // Characters left between the two ends mean the text is not in this notation: "Ng1-f3" stops
    // here because of its "-".
    if (start != end) return SAN_UNKNOWN;
    // A pawn push names no file: the pawn stands on the target's file. A capture must name it.
    if (piece == 'P' && from_file < 0) {
        if (capture) return SAN_UNKNOWN;
        from_file = to & 7;
    }

    int matches = 0;
    for (int i = 0; i < legal->size; i++) {
        move m = legal->move[i];
        if (to_64(m) != to) continue;
        int from = from_64(m);
        if (san_piece_letter(b->cell[square_from_64[from]]) != piece) continue;
        if (from_file >= 0 && (from & 7) != from_file) continue;
        if (from_rank >= 0 && (from >> 3) != from_rank) continue;
        bool promotes = move_kind(m) == MOVE_PROMOTION;
        // A pawn reaching the last rank must name its new piece, and another move must not name
        // one. A bare "e8" for a promotion therefore fits nothing and comes back as SAN_ILLEGAL.
        if (promotes != (promotion >= 0)) continue;
        if (promotes && ((m >> 12) & 3) != promotion) continue;
        // This is the costliest test, so it runs on moves that already fit the text. It must still
        // come before the count, or a pinned knight would make a plain "Nd7" ambiguous.
        if (pseudo_legal && !move_pseudo_is_legal(m, b)) continue;
        *out = m;
        matches++;
    }
    // With several matches *out holds the last of them, so callers may use it on SAN_OK alone.
    if (matches == 0) return SAN_ILLEGAL;
    return matches == 1 ? SAN_OK : SAN_AMBIGUOUS;
}

// The piece, the capture and the rivals are all read from the board before the move is played for
// the check mark. The list must be the strictly legal one, since a pinned man in it would add a
// needless file or rank.
void san_write_move(move m, board *b, const move_list *legal, char *buffer) {
    char *p = buffer;
    int from = from_64(m), to = to_64(m);
    if (move_kind(m) == MOVE_CASTLE) {
        std::strcpy(p, (to & 7) == 6 ? "O-O" : "O-O-O");
        p += std::strlen(p);
    } else {
        char piece = san_piece_letter(b->cell[square_from_64[from]]);
        // In an en passant capture the target square is empty, so the move's kind has to show the
        // capture.
        bool capture = b->cell[square_from_64[to]] != EMPTY || move_kind(m) == MOVE_EN_PASSANT;
        if (piece == 'P') {
            if (capture) *p++ = static_cast<char>('a' + (from & 7));
        } else {
            *p++ = piece;
            // Other men of the same kind that could go to the same square.
            bool rivals = false, same_file = false, same_rank = false;
            for (int i = 0; i < legal->size; i++) {
                move other = legal->move[i];
                int other_from = from_64(other);
                if (to_64(other) != to || other_from == from) continue;
                if (san_piece_letter(b->cell[square_from_64[other_from]]) != piece) continue;
                rivals = true;
                if ((other_from & 7) == (from & 7)) same_file = true;
                if ((other_from >> 3) == (from >> 3)) same_rank = true;
            }
            // The file is enough unless a rival shares it, and then the rank is used; with one
            // rival on the file and another on the rank both are written. Knights on b1 and f3
            // give "Nbd2", rooks on a1 and a5 give "R1a3", and a queen on h4 with others on e4 and
            // h1 gives "Qh4e1".
            if (rivals && (!same_file || same_rank)) *p++ = static_cast<char>('a' + (from & 7));
            if (rivals && same_file) *p++ = static_cast<char>('1' + (from >> 3));
        }
        if (capture) *p++ = 'x';
        *p++ = static_cast<char>('a' + (to & 7));
        *p++ = static_cast<char>('1' + (to >> 3));
        if (move_kind(m) == MOVE_PROMOTION) {
            *p++ = '=';
            *p++ = PROMOTION_LETTERS[(m >> 12) & 3];
        }
    }
    undo_info undo;
    board_play_move(b, m, &undo);
    // The opponent is to move now, so this asks whether the move gave check. Replies are collected
    // in that case alone, and having none means mate.
    if (side_in_check(b)) {
        move_list replies;
        collect_legal_moves(&replies, b);
        *p++ = replies.size == 0 ? '#' : '+';
    }
    board_take_back(b, m, &undo);
    *p = '\0';
}
