// vexa-perft: counts the leaf positions of the legal move tree of a position.
//   vexa-perft DEPTH POSITION             prints the leaf count
//   vexa-perft --divide DEPTH POSITION    prints each legal move with its count, then the total
//   vexa-perft --chess960 ...             reads the position and its moves by chess960's rules
//                                          (castling fields HAha or KQkq, castling as e1h1)
// DEPTH is 0 to 64 (1 to 64 with --divide). POSITION is "startpos" or a FEN (one argument or its
// fields as several), either one optionally followed by "moves" and moves in coordinate notation.
// Exit status: 0 done, 1 a refused position (the message names the text), 2 a usage error.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/move.h"
#include "board/movegen.h"
#include "board/perft.h"
#include "tool_args.h"

namespace {

constexpr int MAX_DEPTH = 64;

const char USAGE[] = "usage: vexa-perft [--divide] [--chess960] DEPTH POSITION\n"
                     "  DEPTH     0 to 64 (1 to 64 with --divide)\n"
                     "  POSITION  startpos [moves M...] | FEN [moves M...]   (FEN quoted or in words)\n"
                     "  --divide  each legal move with its count, then \"total N\"\n"
                     "  --chess960  the position by chess960's rules: castling fields like HAha or\n"
                     "            KQkq, castling written as the king taking its rook (e1h1)\n";

board root;

} // namespace

int main(int argc, char **argv) {
    tool_begin("vexa-perft", USAGE, argc, argv);
    bool divide = false, chess960 = false;
    std::vector<std::string> words; // DEPTH, then the position
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--divide") == 0)
            divide = true;
        else if (std::strcmp(argv[i], "--chess960") == 0)
            chess960 = true;
        else if (argv[i][0] == '-' && argv[i][1] == '-')
            tool_usage_error(std::string("unknown option ") + tool_quoted(argv[i]));
        else
            words.push_back(argv[i]);
    }
    if (words.empty()) tool_usage_error("no depth given");
    const int depth = static_cast<int>(tool_number("DEPTH", words[0].c_str(), divide ? 1 : 0, MAX_DEPTH));
    words.erase(words.begin());
    tool_position position;
    std::string error;
    if (words.empty()) tool_usage_error("no position given");
    if (!tool_read_position(words, &position, &error)) tool_fail(error);
    position.chess960 = chess960;

    tool_engine_start(TOOL_ENGINE_BOARD);
    tool_refusal refusal;
    if (!tool_set_position(position, &root, &refusal)) tool_fail(refusal.message);

    if (!divide) {
        std::printf("%llu\n", static_cast<unsigned long long>(perft_count(&root, depth)));
        return 0;
    }
    static move_list list;
    static uint64_t counts[MOVE_LIST_CAPACITY];
    const uint64_t total = perft_divide(&root, depth, &list, counts);
    for (int i = 0; i < list.size; i++) {
        char text[8];
        move_write_text(list.move[i], text, sizeof text);
        std::printf("%s %llu\n", text, static_cast<unsigned long long>(counts[i]));
    }
    std::printf("total %llu\n", static_cast<unsigned long long>(total));
    return 0;
}
