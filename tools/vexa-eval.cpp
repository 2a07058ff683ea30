// vexa-eval: prints the static evaluation of positions term by term.
//
//   vexa-eval [--option "NAME=VALUE"]... FEN...
//
// Each option is applied as setoption applies it; "startpos" names the start
// position. Terms are printed from White's point of view, with their opening
// and endgame values where they have both; the last line of each position is
// "eval <value>", the value eval_position gives for the side to move with the
// window (-30000, 30000).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "eval/eval.h"
#include "eval/king_safety.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "board/piece_square.h"
#include "uci/command.h"
#include "uci/option.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: vexa-eval [--option \"NAME=VALUE\"]... FEN...   (\"startpos\" = start position)\n");
}

// Applies NAME=VALUE through the setoption handler; false when there is no '='.
bool apply_option(const char *text) {
    const char *eq = std::strchr(text, '=');
    if (eq == nullptr) return false;
    std::string line = "setoption name " + std::string(text, eq) + " value " + std::string(eq + 1);
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    handle_setoption(buffer.data());
    return true;
}

// The caches the printed evaluations use, as one search thread's.
eval_cache tool_cache;

std::string files_text(int files) {
    std::string s;
    for (int f = 0; f < 8; f++)
        if (files & (1 << f)) s += static_cast<char>('a' + f);
    return s.empty() ? "-" : s;
}

std::string square_text(int sq) {
    if (!square_is_playing(sq)) return "-";
    return std::string(1, static_cast<char>('a' + (sq & 15) - 4)) + static_cast<char>('1' + (sq >> 4) - 4);
}

void print_pair(const char *label, const int32_t pair[2]) {
    std::printf("%-16s opening %6d  endgame %6d\n", label, pair[0], pair[1]);
}

void print_position(const char *fen_text) {
    board b;
    std::memset(&b, 0, sizeof b);
    board_from_fen(&b, fen_text);

    material_entry me;
    material_probe(&me, &b, tool_cache.materials);
    pawn_entry pe;
    pawn_probe(&pe, &b, tool_cache.pawns);
    eval_trace t;
    const int32_t value = eval_position_traced(&b, -30000, 30000, tool_cache, &t);

    std::printf("position %s\n", fen_text);
    std::printf("side to move     %s\n", b.side_to_move == WHITE ? "white" : "black");
    std::printf("material kind %d, flags %d, side flags %d %d, scales %d %d, phase %d\n", me.endgame_kind,
                me.material_flags, me.side_flags[WHITE], me.side_flags[BLACK], me.draw_scale[WHITE],
                me.draw_scale[BLACK], me.phase);
    std::printf("pawns passed files %s %s, second rank %d %d, single file square %s %s\n",
                files_text(pe.passed_files[WHITE]).c_str(), files_text(pe.passed_files[BLACK]).c_str(),
                pe.second_rank_flags[WHITE], pe.second_rank_flags[BLACK],
                square_text(pe.single_file_square[WHITE]).c_str(),
                square_text(pe.single_file_square[BLACK]).c_str());
    print_pair("material", t.material);
    print_pair("piece-square", t.piece_square);
    if (t.exit == EVAL_EXIT_DRAWN) {
        std::printf("draw scales      white %d  black %d: both 0\n", t.scale[WHITE], t.scale[BLACK]);
    } else {
        print_pair("tempo", t.tempo);
        print_pair("patterns", t.patterns);
        if (t.exit != EVAL_EXIT_LAZY) {
            print_pair("pawn structure", t.pawns);
            std::printf("%-16s opening %6d\n", "king safety", t.king_safety);
            std::printf("%-16s opening %6d  endgame %6d  (white %d %d, black %d %d)\n", "passed pawns",
                        t.passed[0], t.passed[1], t.passed_sum[WHITE][0], t.passed_sum[WHITE][1],
                        t.passed_sum[BLACK][0], t.passed_sum[BLACK][1]);
            if (t.exit != EVAL_EXIT_LAZY_MOB) print_pair("piece activity", t.pieces);
        }
        if (t.exit == EVAL_EXIT_FULL) {
            std::printf("phase            %d\n", t.phase);
            std::printf("blended          %d\n", t.blended);
            std::printf("draw scales      white %d  black %d  (material table %d %d)\n", t.scale[WHITE],
                        t.scale[BLACK], t.entry_scale[WHITE], t.entry_scale[BLACK]);
            std::printf("scaled           %d\n", t.scaled);
        } else {
            std::printf("lazy exit        %s\n", t.exit == EVAL_EXIT_LAZY ? "first" : "second");
        }
    }
    std::printf("eval %d\n", value);
}

} // namespace

int main(int argc, char **argv) {
    engine_startup();
    std::vector<const char *> positions;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--option") == 0) {
            if (i + 1 >= argc || !apply_option(argv[i + 1])) {
                usage();
                return 2;
            }
            i++;
        } else {
            positions.push_back(std::strcmp(argv[i], "startpos") == 0 ? START_FEN : argv[i]);
        }
    }
    if (positions.empty()) {
        usage();
        return 2;
    }
    eval_cache_alloc(&tool_cache);
    for (size_t i = 0; i < positions.size(); i++) {
        if (i > 0) std::printf("\n");
        print_position(positions[i]);
    }
    return 0;
}
