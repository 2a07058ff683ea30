// vexa-perft: counts the leaf positions of the legal move tree of a position.
//   vexa-perft DEPTH FEN...            prints the leaf count
//   vexa-perft --divide DEPTH FEN...   prints each legal move with its count, then the total
// The FEN may be given as several words; "startpos" stands for the start position.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/attack.h"
#include "board/board.h"
#include "board/exchange.h"
#include "board/fen.h"
#include "board/key.h"
#include "board/make_move.h"
#include "board/move.h"
#include "board/movegen.h"
#include "uci/command.h"

namespace {

constexpr int MAX_DEPTH = 64;

// The last ply is counted from the size of the legal list without playing it.
uint64_t perft(board *b, int depth) {
    move_list list;
    collect_legal_moves(&list, b);
    if (depth == 1) return static_cast<uint64_t>(list.size);
    uint64_t total = 0;
    for (int i = 0; i < list.size; i++) {
        undo_info undo;
        board_play_move(b, list.move[i], &undo);
        total += perft(b, depth - 1);
        board_take_back(b, list.move[i], &undo);
    }
    return total;
}

int usage() {
    std::fprintf(stderr, "usage: vexa-perft [--divide] DEPTH FEN...|startpos\n");
    return 1;
}

// The depth: decimal digits only, saturating at MAX_DEPTH.
bool read_depth(const char *text, int *depth) {
    if (!*text) return false;
    int value = 0;
    for (const char *p = text; *p; p++) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        if (value > MAX_DEPTH) value = MAX_DEPTH;
    }
    *depth = value;
    return true;
}

board root;

} // namespace

int main(int argc, char **argv) {
    int arg = 1;
    bool divide = false;
    if (arg < argc && std::strcmp(argv[arg], "--divide") == 0) {
        divide = true;
        arg++;
    }
    int depth = 0;
    if (arg >= argc || !read_depth(argv[arg], &depth) || (divide && depth == 0)) return usage();
    arg++;
    if (arg >= argc) return usage();
    std::string fen;
    for (; arg < argc; arg++) {
        if (!fen.empty()) fen += ' ';
        fen += argv[arg];
    }
    if (fen == "startpos") fen = START_FEN;

    engine_startup();
    board_from_fen(&root, fen.c_str());

    if (!divide) {
        std::printf("%llu\n", static_cast<unsigned long long>(depth == 0 ? 1 : perft(&root, depth)));
        return 0;
    }
    move_list list;
    collect_legal_moves(&list, &root);
    uint64_t total = 0;
    for (int i = 0; i < list.size; i++) {
        uint64_t count = 1;
        if (depth > 1) {
            undo_info undo;
            board_play_move(&root, list.move[i], &undo);
            count = perft(&root, depth - 1);
            board_take_back(&root, list.move[i], &undo);
        }
        char text[8];
        move_write_text(list.move[i], text, sizeof text);
        std::printf("%s %llu\n", text, static_cast<unsigned long long>(count));
        total += count;
    }
    std::printf("total %llu\n", static_cast<unsigned long long>(total));
    return 0;
}
