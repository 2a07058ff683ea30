// vexa-eval: prints the static evaluation of positions term by term.
//
//   vexa-eval [--option "NAME=VALUE"]... POSITION [-- POSITION]...
//
// POSITION is "startpos" or a FEN (one argument or its fields as several), either one optionally
// followed by "moves" and moves in coordinate notation; "--" separates positions. Each option is
// stored as setoption stores it before the evaluation is set up; an unknown name is a usage error.
// Terms are printed from White's point of view, with their opening and endgame values where they
// have both. Each position's report begins with "position <FEN>" (followed by " moves ..." when
// moves were played) and ends with "eval <value>", the value eval_position gives for the side to
// move with the window (-30000, 30000); a blank line separates the reports.
// Exit status: 0 done, 1 a refused position (the message names the text), 2 a usage error.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "tool_args.h"

namespace {

const char USAGE[] =
    "usage: vexa-eval [--option \"NAME=VALUE\"]... POSITION [-- POSITION]...\n"
    "  POSITION  startpos [moves M...] | FEN [moves M...]   (FEN quoted or in words)\n"
    "  --option  an engine option, stored as setoption stores it, before the evaluation is set up\n";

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

// The report of one position, already set up on *b.
void print_position(const tool_position &p, board *b) {
    std::string given = p.fen;
    if (!p.moves.empty()) given += " moves";
    for (const std::string &m : p.moves) given += " " + m;
    const char *fen_text = given.c_str();

    // One search thread's caches, as the search would probe them.
    static eval_cache cache = [] {
        eval_cache fresh;
        eval_cache_alloc(&fresh);
        return fresh;
    }();
    material_entry me;
    material_probe(&me, b, cache.materials);
    pawn_entry pe;
    pawn_probe(&pe, b, cache.pawns);
    eval_trace t;
    const int32_t value = eval_position_traced(b, -30000, 30000, cache, &t);

    std::printf("position %s\n", fen_text);
    std::printf("side to move     %s\n", b->side_to_move == WHITE ? "white" : "black");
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

board work; // large (the key history), so not on the stack

} // namespace

int main(int argc, char **argv) {
    tool_begin("vexa-eval", USAGE, argc, argv);
    std::vector<tool_option> options;
    std::vector<std::vector<std::string>> groups(1); // the words of each position
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--option") {
            const std::string text = tool_option_value(argc, argv, &i);
            const size_t eq = text.find('=');
            if (eq == std::string::npos)
                tool_usage_error("--option takes NAME=VALUE, not " + tool_quoted(text));
            if (!tool_engine_has_option(text.substr(0, eq)))
                tool_usage_error("no engine option " + tool_quoted(text.substr(0, eq)));
            options.push_back({text.substr(0, eq), text.substr(eq + 1)});
        } else if (arg == "--") {
            groups.emplace_back();
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            tool_usage_error("unknown option " + tool_quoted(arg));
        } else {
            groups.back().push_back(arg);
        }
    }
    if (groups.size() == 1 && groups[0].empty()) tool_usage_error("no position given");
    std::vector<tool_position> positions(groups.size());
    for (size_t i = 0; i < groups.size(); i++) {
        if (groups[i].empty()) tool_usage_error("\"--\" without a position on each side");
        std::string error;
        if (!tool_read_position(groups[i], &positions[i], &error)) tool_fail(error);
    }

    tool_engine_start(TOOL_ENGINE_EVALUATION, options);
    // Every position is checked before the first report, so that a refusal leaves no partial output.
    for (const tool_position &p : positions) {
        tool_refusal refusal;
        if (!tool_set_position(p, &work, &refusal)) tool_fail(refusal.message);
    }
    for (size_t i = 0; i < positions.size(); i++) {
        if (i > 0) std::printf("\n");
        std::memset(&work, 0, sizeof work);
        tool_refusal refusal;
        tool_set_position(positions[i], &work, &refusal);
        print_position(positions[i], &work);
    }
    return 0;
}
