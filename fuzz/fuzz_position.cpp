// Fuzzes the position command: whatever follows "position ", the current board ends consistent
// (only legal moves played, each keeping lists, sums and keys right), or the FEN reader ends the
// program with one of its own messages.
#include <string>
#include <vector>

#include "board/setup.h"
#include "fuzz_support.h"
#include "uci/command.h"
#include "uci/position.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_engine_start();
    // A command line as the line reader hands it over: up to its line feed, at most 65535 bytes.
    std::string text = "position " + fuzz_line(data, size, COMMAND_LINE_SIZE - 1 - 9);
    std::vector<char> line(text.begin(), text.end());
    line.push_back('\0');
    try {
        handle_position(fuzz_engine(), line.data());
    } catch (const fuzz_exit &end) {
        fuzz_require(end.status == 1, "fatal status");
        fuzz_require(fuzz_message_is_one_of(end.message, {"board_from_fen(): bad FEN (pos=",
                                                          "board_init_list(): illegal position\n"}),
                     "position fatal message");
        return 0;
    }
    fuzz_check_board(&fuzz_engine().position);
    fuzz_check_moves(&fuzz_engine().position);
    return 0;
}
