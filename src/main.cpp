// Program entry: the start-up sequence, then the UCI command loop.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "eval/king_safety.h"
#include "uci/command.h"
#include "uci/engine_hooks.h"
#include "uci/option.h"

int main() {
    // No library buffers: the input poll looks at the operating system's pipe, so no command
    // bytes may wait in a read-ahead buffer, and every output line must leave at once.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    std::printf("%s by %s\n", ENGINE_NAME, ENGINE_AUTHORS);
    option_defaults();

    // Fixed tables that depend on no option.
    square_tables_init();
    piece_tables_init();
    pawn_bits_init();
    exchange_values_init();
    king_distance_init();
    attack_tables_init();
    king_zone_init(); // the king-zone lists go with the attack tables
    castle_masks_init();
    tt_init();
    castle_keys_init();
    book_reset_state();

    command_loop();
}
