// Stand-ins for the board, evaluation, table and search modules until their code is merged.
// Each group goes as soon as its owner's definitions arrive.
#include "uci/engine_hooks.h"

// Evaluation.
void king_distance_init() {}
