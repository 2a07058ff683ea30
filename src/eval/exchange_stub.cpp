// Temporary stand-in for the static exchange until the board module's is merged.
#include "eval/exchange_stub.h"

int32_t exchange_eval(move, const board *) {
    return 0;
}
