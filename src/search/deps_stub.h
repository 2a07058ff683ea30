// Temporary declarations of the board, table, evaluation and driver interfaces until their owners'
// branches are merged. Deleted once the real headers are in.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"

using move = uint16_t;
constexpr uint16_t MOVE_NONE = 0;
constexpr uint16_t MOVE_NULL = 11;
constexpr uint16_t MOVE_CASTLE = 0x4000;
constexpr uint16_t MOVE_PROMOTION = 0x8000;
constexpr uint16_t MOVE_EN_PASSANT = 0xC000;

inline int move_from(uint16_t m) {
    return square_from_64[(m >> 6) & 63];
}
inline int move_to(uint16_t m) {
    return square_from_64[m & 63];
}
inline int move_kind(uint16_t m) {
    return m & 0xC000;
}
int move_promotion_piece(uint16_t m);

constexpr int MOVE_LIST_SIZE = 256;
struct move_list {
    int32_t size;
    uint16_t move[MOVE_LIST_SIZE];
    int16_t value[MOVE_LIST_SIZE];
};
void move_list_sort(move_list *list);
void move_list_rank_by_move(move_list *list);

struct checkers {
    int32_t count;
    int32_t square[3];
    int32_t step[3];
};
void find_king_checkers(checkers *chk, const board *b);
bool square_attacked_by(const board *b, int square, int colour);

void collect_legal_evasions(move_list *list, const board *b, const checkers *chk);
void collect_evasions(move_list *list, const board *b, const checkers *chk);
void collect_captures(move_list *list, const board *b);
void collect_quiet_moves(move_list *list, const board *b);
void collect_quiet_checks(move_list *list, const board *b);

bool move_pseudo_is_legal(uint16_t m, board *b);
bool move_is_playable(uint16_t m, board *b);
bool move_is_playable_quiet(uint16_t m, board *b);
bool move_checks_king(uint16_t m, board *b);
bool move_takes(uint16_t m, const board *b);
bool move_is_forcing(uint16_t m, const board *b);
bool move_is_minor_promotion(uint16_t m);
int move_victim(uint16_t m, const board *b);
bool side_is_mated(board *b);
int exchange_eval(uint16_t m, const board *b);
extern int32_t exchange_value[256];

struct undo_info {
    int32_t data[16];
};
void board_play_move(board *b, uint16_t m, undo_info *u);
void board_take_back(board *b, uint16_t m, const undo_info *u);
void board_play_null(board *b, undo_info *u);
void board_take_back_null(board *b, const undo_info *u);
bool position_is_drawn(board *b);

constexpr int PV_LINE_SIZE = 256;
using pv_line = uint16_t[PV_LINE_SIZE];
void pv_prepend(uint16_t *dst, const uint16_t *src, uint16_t m);

bool tt_probe(hash_key key, uint16_t *m, int *depth, int *bound, int *value);
void tt_store(hash_key key, uint16_t m, int depth, int bound, int value);
int score_to_tt(int v, int height);
int score_from_tt(int v, int height);

bool recognised_draw(board *b, int id);
int eval_position(board *b, int alpha, int beta, int id);

bool option_bool(const char *name);
int option_int(const char *name);
const char *option_text(const char *name);
bool text_equal_nocase(const char *a, const char *b);

struct search_state {
    ::board board_copy_;
    int seldepth;
    int pv_index;
    int qs_check_plies;
    int qs_check_limit;
    int last_move;
    bool in_verification;
    bool null_allowed;
    std::atomic<int64_t> nodes;
};
struct thread_control {
    int poll_countdown;
    int poll_interval;
};
extern search_state search_states[64];
extern thread_control thread_controls[64];
extern int thread_count;
void search_poll(int id);
bool score_is_mate(int v);
