// The tablebase module of the programs built without the fathom library: no tables are ever found.
#include "search/tablebase.h"

tablebase_census tablebase_load(const char *) {
    return {};
}

int tablebase_largest() {
    return 0;
}

tablebase_bitboards tablebase_bitboards_of(const board *) {
    return {};
}

bool tablebase_probe_wdl(const board *, int *) {
    return false;
}

bool tablebase_restrict_root(const board *, bool, move_list *, tablebase_root_verdict *) {
    return false;
}
