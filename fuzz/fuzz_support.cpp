// Start-up, failure reports and board checks for the fuzz programs.
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/key.h"
#include "board/make_move.h"
#include "board/rules.h"
#include "board/movegen.h"
#include "board/piece_square.h"
#include "board/setup.h"
#include "uci/command.h"
#include "uci/option.h"

// Built on the first call and shared by every later one, so options, position and other engine
// state carry over from one input to the next. A harness that needs a fresh start must reset what
// it uses, as the setoption one does with option_defaults.
engine &fuzz_engine() {
    static engine fuzzed;
    return fuzzed;
}

void fuzz_engine_start() {
    static bool started = false;
    if (started) return;
    started = true;
    int null_fd = open("/dev/null", O_WRONLY);
    // dup2 makes standard output a second name for the null device, so the first descriptor can
    // go. Standard error is left alone, which keeps the reports of fuzz_fail visible.
    if (null_fd >= 0) dup2(null_fd, STDOUT_FILENO), close(null_fd);
    engine_startup(fuzz_engine());
}

void fuzz_fail(const char *what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    // An abort, unlike a thrown fuzz_exit, cannot be caught by the harnesses' handlers, so a
    // failed check always stops the run.
    std::abort();
}

bool fuzz_message_is_one_of(const std::string &message, std::initializer_list<const char *> prefixes) {
    // The prefixes leave the variable tail open, such as the index after "pos=", so the closing
    // line feed is tested apart from them.
    if (message.empty() || message.back() != '\n') return false;
    for (const char *prefix : prefixes)
        if (message.compare(0, std::strlen(prefix), prefix) == 0) return true;
    return false;
}

void fuzz_check_board(const board *b) {
    fuzz_require(b->side_to_move == WHITE || b->side_to_move == BLACK, "side to move");
    fuzz_require((b->castling & ~15) == 0, "castling bits");
    int kinds[12] = {};
    int men = 0;
    for (int c = WHITE; c <= BLACK; c++) {
        const int flag = c + 1;
        // The king is in the piece list, hence at least one. These bounds come first because the
        // counts limit the loops and index the lists below.
        fuzz_require(b->piece_count[c] >= 1 && b->piece_count[c] <= 16, "piece count");
        fuzz_require(b->pawn_count[c] >= 0 && b->pawn_count[c] <= 8, "pawn count");
        fuzz_require(b->piece_count[c] + b->pawn_count[c] <= 16, "men of one colour");
        fuzz_require(b->cell[b->piece_list[c][0]] == (c == WHITE ? WHITE_KING : BLACK_KING), "king first");
        for (int i = 0; i < b->piece_count[c]; i++) {
            int sq = b->piece_list[c][i];
            fuzz_require(square_is_playing(sq), "piece list square");
            int code = b->cell[sq];
            fuzz_require(piece_valid(code) && (code & flag) && !(code & FLAG_PAWN), "piece list code");
            // Slot and list must be inverse to each other. This also rules out a square listed
            // twice, since its single slot cannot equal two indices.
            fuzz_require(b->list_slot[sq] == i, "piece slot");
        }
        fuzz_require(b->piece_list[c][b->piece_count[c]] == 0, "piece list end");
        for (int i = 0; i < b->pawn_count[c]; i++) {
            int sq = b->pawn_list[c][i];
            fuzz_require(square_is_playing(sq) && !back_rank[sq], "pawn list square");
            fuzz_require(b->cell[sq] == pawn_code[c], "pawn list code");
            fuzz_require(b->list_slot[sq] == i, "pawn slot");
        }
        for (int col = 0; col < 16; col++) {
            int bits = 0;
            // The low four bits of a square are its column and the high four its row: 0x64 is
            // column 4, row 6. Doubled pawns merge their bits, and a column without pawns must
            // hold 0.
            for (int i = 0; i < b->pawn_count[c]; i++)
                if ((b->pawn_list[c][i] & 15) == col)
                    bits |= rank_bit[(b->pawn_list[c][i] >> 4) ^ rank_flip[c]];
            fuzz_require(b->pawn_rank_bits[c][col] == bits, "pawn rank bits");
        }
    }
    // The loops above go from the lists to the cells; this one goes back, so that a man on the
    // board but absent from its list is found too.
    for (int sq = 0; sq < 256; sq++) {
        int code = b->cell[sq];
        if (!square_is_playing(sq)) {
            fuzz_require(code == EDGE, "border cell");
            continue;
        }
        if (code == EMPTY) continue;
        fuzz_require(piece_valid(code), "cell code");
        kinds[piece_to_kind12[code]]++;
        men++;
        int c = (code & FLAG_WHITE) ? WHITE : BLACK;
        const int32_t *list = (code & FLAG_PAWN) ? b->pawn_list[c] : b->piece_list[c];
        int slot = b->list_slot[sq];
        // The range test must stay first, as it guards the index into the list.
        fuzz_require(slot >= 0 && slot < 16 && list[slot] == sq, "man not listed");
    }
    fuzz_require(men == b->men_count, "men count");
    for (int k = 0; k < 12; k++) fuzz_require(kinds[k] == b->kind_count[k], "kind count");
    // The stored sums and keys are compared with values computed afresh from the board, which
    // exposes a wrong update by a move played in fuzz_check_moves.
    fuzz_require(b->psq_opening == board_psq_opening_sum(b), "opening piece-square sum");
    fuzz_require(b->psq_endgame == board_psq_endgame_sum(b), "endgame piece-square sum");
    fuzz_require(b->position_key == key_compute(b), "position key");
    fuzz_require(b->pawn_key == pawn_key_compute(b), "pawn key");
    fuzz_require(b->material_key == material_key_compute(b), "material key");
    fuzz_require(b->en_passant == 0 || square_is_playing(b->en_passant), "en-passant square");
    fuzz_require(b->halfmove_clock >= 0 && b->history_len >= 0, "clock and history");
}

bool fuzz_same_board(const board *a, const board *b) {
    // This covers whatever the struct declares before key_history; a field placed after it would
    // go uncompared.
    if (std::memcmp(a, b, offsetof(board, key_history)) != 0) return false;
    // The history is a ring: once it is full, a move overwrites the oldest slot, which taking the
    // move back does not restore. Every other entry must be the same.
    const unsigned length = static_cast<unsigned>(a->history_len);
    const unsigned used = length < HISTORY_SIZE ? length : HISTORY_SIZE - 1;
    // Counts back from the newest entry, at length - 1. In a full ring it stops before d =
    // HISTORY_SIZE, whose slot is the one the next move overwrites.
    for (unsigned d = 1; d <= used; d++)
        if (a->key_history[(length - d) % HISTORY_SIZE] != b->key_history[(length - d) % HISTORY_SIZE])
            return false;
    return true;
}

void fuzz_check_moves(const board *b) {
    static move_list legal;
    static board work, before;
    collect_legal_moves(&legal, b);
    fuzz_require(legal.size >= 0 && legal.size <= MOVE_LIST_CAPACITY, "move list size");
    board_copy(&work, b);
    board_copy(&before, b);
    // The same work board serves all the moves, so each take-back must restore it before the next
    // move is played.
    for (int i = 0; i < legal.size; i++) {
        move m = legal.move[i];
        undo_info undo;
        board_play_move(&work, m, &undo);
        fuzz_check_board(&work);
        // The answer is dropped: the call only runs the draw test on each position reached.
        position_is_drawn(&work);
        board_take_back(&work, m, &undo);
        fuzz_require(fuzz_same_board(&work, &before), "take-back restores the board");
    }
}

std::string fuzz_line(const uint8_t *data, size_t size, size_t limit) {
    size_t n = 0;
    while (n < size && n < limit && data[n] != '\0' && data[n] != '\n') n++;
    return std::string(reinterpret_cast<const char *>(data), n);
}
