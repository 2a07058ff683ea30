// Temporary weak stand-ins for the draw recogniser and the search driver
// functions the search tree calls, so the library links until those modules are merged.
#include "search/deps_stub.h"

#define WEAK __attribute__((weak))

WEAK search_state search_states[64];
WEAK thread_control thread_controls[64];
WEAK void search_poll(int) {}
WEAK bool score_is_mate(int v) {
    return v < -29744 || v > 29744;
}
WEAK bool recognised_draw(board *, int) {
    return false;
}
