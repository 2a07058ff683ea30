// Temporary declarations of the board, table, evaluation and driver interfaces until their owners'
// branches are merged. Deleted once the real headers are in.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/attack.h"
#include "board/board.h"
#include "board/exchange.h"
#include "board/legality.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/movegen.h"
#include "eval/eval.h"
#include "search/draw.h"
#include "search/iterate.h"
#include "search/pv.h"
#include "search/thread.h"
#include "search/tt.h"
#include "uci/engine_hooks.h"
#include "uci/option.h"
#include "uci/util.h"
