// Temporary declarations of the board, table, evaluation and driver interfaces until their owners'
// branches are merged. Deleted once the real headers are in.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/attack.h"
#include "board/board.h"
#include "board/make_move.h"
#include "board/move.h"
#include "eval/eval.h"
#include "search/pv.h"
#include "search/tt.h"
#include "uci/option.h"
#include "uci/util.h"

constexpr int MOVE_LIST_SIZE = 256;
struct move_list {
    int32_t size;
    uint16_t move[MOVE_LIST_SIZE];
    int16_t value[MOVE_LIST_SIZE];
};
void move_list_sort(move_list *list);
void move_list_rank_by_move(move_list *list);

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

bool recognised_draw(board *b, int id);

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
#include "uci/engine_hooks.h"
void search_poll(int id);
bool score_is_mate(int v);
