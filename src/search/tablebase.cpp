// The tablebase adapter over Debian's libfathom (engine64 on Linux only): loading and counting the
// tables, the bitboards the library takes, built from the mailbox, and its WDL and root probes
// turned into Vexa's results and moves.
#include "search/tablebase.h"

#include <tbprobe.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace {

// Men of the largest table loaded: the library's TB_LARGEST, copied at each load so that the
// search reads a value of its own.
int largest_loaded = 0;
// The path the library last loaded, and what it found there.
std::string loaded_path;
tablebase_census loaded_census{0, 0, 0};

constexpr char PATH_SEPARATOR =
#ifdef _WIN32
    ';';
#else
    ':';
#endif

// A table file's name without its suffix: K, then the stronger side's men, v, K and the other
// side's men (at most seven in all).
bool table_name_valid(const std::string &name) {
    const size_t v = name.find('v');
    if (name.size() < 4 || name.size() > 8 || name[0] != 'K' || v == std::string::npos ||
        v + 1 >= name.size() || name[v + 1] != 'K')
        return false;
    for (size_t i = 1; i < name.size(); i++)
        if (i != v && i != v + 1 && std::string("QRBNP").find(name[i]) == std::string::npos) return false;
    return true;
}

// The distinct table names with that suffix in the path's directories.
int count_tables(const std::string &path, const char *suffix) {
    std::set<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(PATH_SEPARATOR, start);
        if (end == std::string::npos) end = path.size();
        const std::string directory = path.substr(start, end - start);
        std::error_code error;
        if (!directory.empty()) {
            for (std::filesystem::directory_iterator it(directory, error), last; !error && it != last;
                 it.increment(error)) {
                const std::filesystem::path file = it->path();
                if (file.extension() != suffix) continue;
                const std::string stem = file.stem().string();
                if (table_name_valid(stem)) names.insert(stem);
            }
        }
        start = end + 1;
    }
    return static_cast<int>(names.size());
}

// The library's result code as TABLEBASE_*.
int wdl_of(unsigned code) {
    switch (code) {
    case TB_LOSS:
        return TABLEBASE_LOSS;
    case TB_BLESSED_LOSS:
        return TABLEBASE_BLESSED_LOSS;
    case TB_CURSED_WIN:
        return TABLEBASE_CURSED_WIN;
    case TB_WIN:
        return TABLEBASE_WIN;
    default:
        return TABLEBASE_DRAW;
    }
}

// A result as the root ranks it: without the 50-move rule a cursed win is a win and a blessed
// loss a loss; with it both are draws, though the cursed win ranks above a plain draw and the
// blessed loss above a plain loss.
int root_rank(int wdl, bool rule50) {
    if (!rule50) return wdl > 0 ? 2 : wdl < 0 ? -2 : 0;
    return wdl;
}

// The Vexa move of the list that the library's from, to and promotion name; MOVE_NONE if none.
move find_move(const move_list *list, unsigned from, unsigned to, unsigned promotes) {
    // The library's promotion codes (TB_PROMOTES_*) in Vexa's promotion field.
    static constexpr int promotion_field[5] = {-1, MOVE_PROMOTE_QUEEN, MOVE_PROMOTE_ROOK, MOVE_PROMOTE_BISHOP,
                                               MOVE_PROMOTE_KNIGHT};
    for (int i = 0; i < list->size; i++) {
        const move m = list->move[i];
        if (static_cast<unsigned>(square_to_64[move_from(m)]) != from ||
            static_cast<unsigned>(square_to_64[move_to(m)]) != to)
            continue;
        const bool promotion = move_kind(m) == MOVE_PROMOTION;
        if (promotes == TB_PROMOTES_NONE
                ? !promotion
                : promotion && promotes <= TB_PROMOTES_KNIGHT && (m & 0x3000) == promotion_field[promotes])
            return m;
    }
    return MOVE_NONE;
}

} // namespace

tablebase_census tablebase_load(const char *path) {
    largest_loaded = 0;
    const std::string text = path != nullptr ? path : "";
    // The library's tb_free, and tb_init of an empty path (which frees), end the process once tables
    // were loaded; and after a tb_init that found no tables, the next one unmaps what it has
    // unmapped before. tb_init of a path with tables replaces the tables before safely. So the
    // library is only given paths that hold table files: any other path only stops the probes, and
    // the tables stay mapped until a path with tables replaces them.
    const int wdl_files = text.empty() ? 0 : count_tables(text, ".rtbw");
    if (wdl_files == 0) return {0, 0, 0};
    // The same path again keeps the tables it loaded.
    if (text == loaded_path) {
        largest_loaded = loaded_census.largest;
        return loaded_census;
    }
    // Replacing tables after a DTZ probe, the library reports failed unmappings of its DTZ tables
    // on standard error (the new tables load and answer all the same): that error stream is not
    // the engine's, so it is silenced for the call.
    std::fflush(stderr);
    const int saved_stderr = loaded_path.empty() ? -1 : dup(STDERR_FILENO);
    const int null_device = saved_stderr >= 0 ? open("/dev/null", O_WRONLY) : -1;
    if (null_device >= 0) dup2(null_device, STDERR_FILENO);
    const bool loaded = tb_init(text.c_str()) && TB_LARGEST > 0;
    if (null_device >= 0) {
        std::fflush(stderr);
        dup2(saved_stderr, STDERR_FILENO);
        close(null_device);
    }
    if (saved_stderr >= 0) close(saved_stderr);
    loaded_path = text;
    loaded_census = {0, 0, 0};
    if (!loaded) return loaded_census;
    largest_loaded = static_cast<int>(TB_LARGEST);
    loaded_census = {wdl_files, count_tables(text, ".rtbz"), largest_loaded};
    return loaded_census;
}

int tablebase_largest() {
    return largest_loaded;
}

tablebase_bitboards tablebase_bitboards_of(const board *b) {
    tablebase_bitboards s{};
    for (int i = 0; i < 64; i++) {
        const int code = b->cell[square_from_64[i]];
        if (code == EMPTY) continue;
        const uint64_t bit = uint64_t{1} << i;
        if (code & FLAG_WHITE) s.white |= bit;
        if (code & FLAG_BLACK) s.black |= bit;
        if (code & FLAG_KING)
            s.kings |= bit;
        else if (code & FLAG_PAWN)
            s.pawns |= bit;
        else if (code & FLAG_KNIGHT)
            s.knights |= bit;
        else if ((code & FLAG_SLIDER) == FLAG_SLIDER)
            s.queens |= bit;
        else if (code & FLAG_STRAIGHT)
            s.rooks |= bit;
        else if (code & FLAG_DIAGONAL)
            s.bishops |= bit;
    }
    s.en_passant = b->en_passant != 0 ? static_cast<unsigned>(square_to_64[b->en_passant]) : 0;
    return s;
}

bool tablebase_probe_wdl(const board *b, int *wdl) {
    if (b->men_count > largest_loaded || b->castling != 0 || b->halfmove_clock != 0) return false;
    const tablebase_bitboards s = tablebase_bitboards_of(b);
    const unsigned code = tb_probe_wdl(s.white, s.black, s.kings, s.queens, s.rooks, s.bishops, s.knights,
                                       s.pawns, 0, 0, s.en_passant, b->side_to_move == WHITE);
    if (code == TB_RESULT_FAILED) return false;
    *wdl = wdl_of(code);
    return true;
}

bool tablebase_restrict_root(const board *b, bool rule50, move_list *list, tablebase_root_verdict *verdict) {
    verdict->size = 0;
    if (list->size == 0 || b->men_count > largest_loaded || b->castling != 0) return false;
    const tablebase_bitboards s = tablebase_bitboards_of(b);
    const bool white = b->side_to_move == WHITE;
    const unsigned clock = static_cast<unsigned>(b->halfmove_clock);

    // Each legal move with its result and its rank: from the DTZ tables when they answer, else
    // from the WDL tables.
    tablebase_root_verdict all;
    all.size = 0;
    int rank[MOVE_LIST_CAPACITY];
    static unsigned results[TB_MAX_MOVES];
    const unsigned root = tb_probe_root(s.white, s.black, s.kings, s.queens, s.rooks, s.bishops, s.knights,
                                        s.pawns, clock, 0, s.en_passant, white, results);
    if (root != TB_RESULT_FAILED) {
        for (int i = 0; i < TB_MAX_MOVES && results[i] != TB_RESULT_FAILED; i++) {
            const move m =
                find_move(list, TB_GET_FROM(results[i]), TB_GET_TO(results[i]), TB_GET_PROMOTES(results[i]));
            if (m == MOVE_NONE) continue;
            const int wdl = wdl_of(TB_GET_WDL(results[i]));
            all.move[all.size] = m;
            all.wdl[all.size] = static_cast<int8_t>(wdl);
            all.dtz[all.size] = static_cast<int16_t>(TB_GET_DTZ(results[i]));
            rank[all.size++] = root_rank(wdl, rule50);
        }
    } else {
        static TbRootMoves ranked;
        if (!tb_probe_root_wdl(s.white, s.black, s.kings, s.queens, s.rooks, s.bishops, s.knights, s.pawns,
                               clock, 0, s.en_passant, white, rule50, &ranked))
            return false;
        for (unsigned i = 0; i < ranked.size; i++) {
            const TbMove tm = ranked.moves[i].move;
            const move m = find_move(list, TB_MOVE_FROM(tm), TB_MOVE_TO(tm), TB_MOVE_PROMOTES(tm));
            if (m == MOVE_NONE) continue;
            const int r = ranked.moves[i].tbRank;
            const int wdl = r >= 1000   ? TABLEBASE_WIN
                            : r > 0     ? TABLEBASE_CURSED_WIN
                            : r == 0    ? TABLEBASE_DRAW
                            : r > -1000 ? TABLEBASE_BLESSED_LOSS
                                        : TABLEBASE_LOSS;
            all.move[all.size] = m;
            all.wdl[all.size] = static_cast<int8_t>(wdl);
            all.dtz[all.size] = 0;
            rank[all.size++] = root_rank(wdl, rule50);
        }
    }
    if (all.size == 0) return false;
    // The DTZ tables also order the moves within a result by their DTZ (plies from the root to the
    // next capture, pawn move or mate; 1 for such a move itself): of wins the nearest conversion
    // ranks highest, of losses the farthest, so a won root is converted, and a lost one resisted,
    // as fast and as long as the tables allow. A smaller DTZ is never a worse result under the
    // 50-move rule, so rule50 changes nothing here; and as a DTZ may be one ply short, a move that
    // reaches the clock's limit is kept only when none is nearer. Draws all rank alike.
    if (root != TB_RESULT_FAILED) {
        constexpr int SPAN = 1 << 12; // above every DTZ (the library's 12-bit field)
        for (int i = 0; i < all.size; i++)
            rank[i] = rank[i] > 0   ? rank[i] * SPAN + (SPAN - 1 - all.dtz[i])
                      : rank[i] < 0 ? rank[i] * SPAN + all.dtz[i]
                                    : 0;
    }

    int best = rank[0];
    for (int i = 1; i < all.size; i++) best = rank[i] > best ? rank[i] : best;
    move_list kept;
    kept.size = 0;
    for (int i = 0; i < list->size; i++) {
        for (int j = 0; j < all.size; j++) {
            if (all.move[j] != list->move[i] || rank[j] != best) continue;
            kept.move[kept.size] = list->move[i];
            kept.value[kept.size++] = list->value[i];
            verdict->move[verdict->size] = all.move[j];
            verdict->wdl[verdict->size] = all.wdl[j];
            verdict->dtz[verdict->size++] = all.dtz[j];
        }
    }
    if (kept.size == 0) return false;
    move_list_copy(list, &kept);
    return true;
}
