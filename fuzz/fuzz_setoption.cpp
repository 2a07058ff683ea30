// Fuzzes setoption: lines of the input that start with "setoption " go through the command
// handler, which stores the value and re-reads every weight and the book; then a few positions
// are evaluated under the weights read. No value may crash the readers or overflow the evaluation.
#include <cstring>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "fuzz_support.h"
#include "uci/command.h"
#include "uci/settings.h"
#include "uci/option.h"
#include "uci/position.h"

namespace {

const char *const POSITIONS[] = {
    "position startpos",
    "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 5 39",
    "position fen 6k1/5ppp/8/8/8/8/1B3PPP/3QQ1K1 b - - 0 1",
};

// The start-up without the transposition table and the threads, which the stress test covers:
// init_done stays false, so setoption only stores and applies the weights and the book.
void fuzz_setoption_start() {
    fuzz_engine_start();
}

// The caches of the evaluations checked, as one search thread's.
eval_cache fuzz_cache;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_setoption_start();
    option_defaults(fuzz_engine().options);
    settings_apply_weights(fuzz_engine());
    size_t start = 0;
    try {
        while (start < size) {
            size_t length = 0;
            while (start + length < size && data[start + length] != '\n') length++;
            std::string text = fuzz_line(data + start, length, COMMAND_LINE_SIZE - 1);
            start += length + 1;
            if (std::strncmp(text.c_str(), "setoption ", 10) != 0) continue;
            std::vector<char> line(text.begin(), text.end());
            line.push_back('\0');
            command_execute(fuzz_engine(), line.data());
        }
    } catch (const fuzz_exit &end) {
        // A book file the name points at may be unreadable as a book.
        fuzz_require(end.status == 1, "fatal status");
        fuzz_require(fuzz_message_is_one_of(end.message, {"book_open(fuzz_engine().book, ): fseek(): ",
                                                          "book_open(fuzz_engine().book, ): ftell(): ",
                                                          "book_close(fuzz_engine().book): fclose(): "}),
                     "setoption fatal message");
        return 0;
    }
    fuzz_require(!fuzz_engine().command.init_done, "setoption alone does not initialise the engine");
    // The weights the options set, as a search thread's evaluation would hold them.
    eval_cache_set_weights(&fuzz_cache, fuzz_engine().pool.weights);
    for (const char *position : POSITIONS) {
        std::string text = position;
        handle_position(fuzz_engine(), text.data());
        int value = eval_position(&fuzz_engine().position, -32767, 32767, fuzz_cache);
        fuzz_require(value >= -EVAL_LIMIT && value <= EVAL_LIMIT, "evaluation within its limit");
    }
    return 0;
}
