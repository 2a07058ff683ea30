// The tablebase adapter over the fathom library (built from Debian's fathom source into every
// program): loading and counting the tables, the bitboards the library takes, built from the
// mailbox, and its WDL and root probes turned into Vexa's results and moves.
#include "search/tablebase.h"

#include <tbprobe.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "base/output.h"
#include "search/tablebase_file.h"
#include "search/tablebase_system.h"

namespace {

// What the library last loaded. Program-wide because the library's own tables are: it keeps one
// set per process, whatever engine asked for it.
struct loaded_tables {
    // Men of the largest table loaded: the library's TB_LARGEST, copied at each load so that the
    // search reads a value of its own. Written only while no search runs.
    std::atomic<int> largest{0};
    // The path the library last loaded, the files it took there (table_scan::files), what it
    // found, and the folder of links to the accepted files handed to the library in its place
    // when some file was refused (empty when none).
    std::string path;
    std::string files;
    tablebase_census census{};
    std::string staging_folder;
};
loaded_tables library;

constexpr char PATH_SEPARATOR =
#ifdef _WIN32
    ';';
#else
    ':';
#endif
constexpr const char *SUFFIXES[2] = {".rtbw", ".rtbz"};
constexpr const char *STAGING_PREFIX = "vexa-tables-";

// Why the file cannot be handed to the library, or nullptr.
const char *file_fault(const std::string &file, const tablebase_material &material, bool dtz) {
    tablebase_system_file f;
    if (const char *fault = tablebase_system_open(file, 64, &f)) return fault;
    const char *fault = tablebase_file_fault(f.data, f.size, material, dtz);
    tablebase_system_close(&f);
    return fault;
}

// What the path's folders offer: for each table and kind, the first sound file in path order, and
// every file refused on the way (in path order, each folder's files by name).
struct table_scan {
    std::map<std::string, std::string> accepted[2]; // table name -> file, for each suffix
    std::vector<tablebase_refusal> refused;
    std::string files; // each accepted file with its size and time of change, then each refused one
};

table_scan scan_tables(const std::string &path) {
    table_scan scan;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(PATH_SEPARATOR, start);
        if (end == std::string::npos) end = path.size();
        const std::string folder = path.substr(start, end - start);
        start = end + 1;
        if (folder.empty()) continue;
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error), last; !error && it != last;
             it.increment(error))
            files.push_back(it->path());
        std::sort(files.begin(), files.end());
        for (const std::filesystem::path &file : files) {
            tablebase_material material;
            const std::string suffix = file.extension().string();
            const int kind = suffix == SUFFIXES[0] ? 0 : suffix == SUFFIXES[1] ? 1 : -1;
            if (kind < 0 || !tablebase_name_parse(file.stem().string(), &material)) continue;
            if (scan.accepted[kind].count(file.stem().string()) != 0) continue;
            if (const char *fault = file_fault(file.string(), material, kind == 1))
                scan.refused.push_back({file.string(), fault});
            else
                scan.accepted[kind][file.stem().string()] = std::filesystem::absolute(file, error).string();
        }
    }
    // A file replaced under the same name (a copy, a rename) shows in its size or time of change.
    for (const auto &accepted : scan.accepted)
        for (const auto &[name, file] : accepted) {
            std::error_code error;
            const auto size = std::filesystem::file_size(file, error);
            const auto changed = std::filesystem::last_write_time(file, error).time_since_epoch().count();
            scan.files += file + ' ' + std::to_string(size) + ' ' + std::to_string(changed) + '\n';
        }
    for (const tablebase_refusal &refusal : scan.refused)
        scan.files += refusal.file + ": " + refusal.reason + '\n';
    return scan;
}

// Removes a folder of links made by this module.
void remove_staging(const std::string &folder) {
    std::error_code error;
    if (!folder.empty()) std::filesystem::remove_all(folder, error);
}

// Folders of links left by engines that ended without removing theirs (the process id follows the
// prefix): removed when that process is gone.
void sweep_stale_staging(const std::filesystem::path &temporary) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(temporary, error), last; !error && it != last;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(STAGING_PREFIX, 0) != 0) continue;
        const long pid = std::strtol(name.c_str() + std::strlen(STAGING_PREFIX), nullptr, 10);
        if (pid > 0 && tablebase_system_process_ended(pid)) remove_staging(it->path().string());
    }
}

// A new folder holding a link to each accepted file, for the library to read in place of the
// path's folders; empty when it cannot be made. The links are symbolic on POSIX; on Windows hard
// links, or copies across volumes (tablebase_system_link). Windows removes no file that the library
// still maps, so there a folder may outlive its engine, and the sweep of the next one removes it.
std::string make_staging(const table_scan &scan) {
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error) return "";
    sweep_stale_staging(temporary);
    const std::string folder = tablebase_system_make_folder(
        (temporary / (STAGING_PREFIX + std::to_string(tablebase_system_pid()) + "-")).string());
    if (folder.empty()) return "";
    for (int kind = 0; kind < 2; kind++)
        for (const auto &[name, file] : scan.accepted[kind])
            if (!tablebase_system_link(file,
                                       (std::filesystem::path(folder) / (name + SUFFIXES[kind])).string())) {
                remove_staging(folder);
                return "";
            }
    return folder;
}

void remove_staging_at_end() {
    remove_staging(library.staging_folder);
}

// Squares 0..63 (a1 = 0) on one line with nothing of `occupied` between them.
bool line_is_open(int from, int to, uint64_t occupied) {
    const int file_step = (to % 8 > from % 8) - (to % 8 < from % 8);
    const int rank_step = (to / 8 > from / 8) - (to / 8 < from / 8);
    for (int sq = from + file_step + 8 * rank_step; sq != to; sq += file_step + 8 * rank_step)
        if (occupied & (uint64_t{1} << sq)) return false;
    return true;
}

// Whether a man of kind (0 pawn .. 5 king) of the first side (else the second) on `from` attacks
// `to`.
bool man_attacks(int kind, bool first_side, int from, int to, uint64_t occupied) {
    const int files = std::abs(to % 8 - from % 8), ranks = std::abs(to / 8 - from / 8);
    switch (kind) {
    case 0:
        return files == 1 && to / 8 - from / 8 == (first_side ? 1 : -1);
    case 1:
        return files * ranks == 2;
    case 2:
        return files == ranks && line_is_open(from, to, occupied);
    case 3:
        return (files == 0 || ranks == 0) && line_is_open(from, to, occupied);
    case 4:
        return (files == ranks || files == 0 || ranks == 0) && line_is_open(from, to, occupied);
    default:
        return std::max(files, ranks) == 1;
    }
}

// Probes a position of the table's material with each side to move and the sides swapped, so that
// the library sets up the table (and those its captures lead to) now. The library built without
// locks sets a table up at its first probe, and two threads doing that at once corrupt it; here
// every table is set up while no search runs, and the search's probes only read.
void set_up_table(const tablebase_material &material) {
    struct man {
        int side, kind;
    };
    man men[8];
    int count = 0;
    for (int side = 0; side < 2; side++) men[count++] = {side, 5};
    for (int side = 0; side < 2; side++)
        for (int kind = 4; kind >= 0; kind--)
            for (int i = 0; i < material.count[side][kind]; i++) men[count++] = {side, kind};
    // Each man on the first free square from which it attacks no king and is attacked by none;
    // pawns on ranks 2 to 7.
    int square[8];
    uint64_t occupied = 0;
    for (int i = 0; i < count; i++) {
        for (int sq = 0; sq < 64; sq++) {
            if (occupied & (uint64_t{1} << sq)) continue;
            if (men[i].kind == 0 && (sq < 8 || sq >= 56)) continue;
            bool safe = true;
            for (int j = 0; j < i && safe; j++) {
                if (men[j].side == men[i].side) continue;
                const uint64_t with = occupied | (uint64_t{1} << sq);
                if (men[j].kind == 5 && man_attacks(men[i].kind, men[i].side == 0, sq, square[j], with))
                    safe = false;
                if (men[i].kind == 5 && man_attacks(men[j].kind, men[j].side == 0, square[j], sq, with))
                    safe = false;
            }
            if (!safe) continue;
            square[i] = sq;
            occupied |= uint64_t{1} << sq;
            break;
        }
    }
    // The sides swapped: the mirror image, colours exchanged.
    for (int swapped = 0; swapped < 2; swapped++) {
        uint64_t side_men[2] = {0, 0}, kind_men[6] = {};
        for (int i = 0; i < count; i++) {
            const uint64_t bit = uint64_t{1} << (swapped ? square[i] ^ 56 : square[i]);
            side_men[men[i].side ^ swapped] |= bit;
            kind_men[men[i].kind] |= bit;
        }
        for (const bool white : {true, false})
            tb_probe_wdl(side_men[0], side_men[1], kind_men[5], kind_men[4], kind_men[3], kind_men[2],
                         kind_men[1], kind_men[0], 0, 0, 0, white);
    }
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
    library.largest.store(0, std::memory_order_relaxed);
    const std::string text = path != nullptr ? path : "";
    if (text.empty()) return {};
    // Every path set is looked at again: the same path with the same files keeps the tables it
    // loaded (also after an empty path stopped the probes); a file replaced, added or removed
    // loads the path again.
    table_scan scan = scan_tables(text);
    if (text == library.path && scan.files == library.files) {
        library.largest.store(library.census.largest, std::memory_order_relaxed);
        return library.census;
    }
    // The library's tb_free, and tb_init of an empty path (which frees), end the process once tables
    // were loaded; and after a tb_init that found no tables, the next one unmaps what it has
    // unmapped before. tb_init of a path with tables replaces the tables before safely. So the
    // library is only given paths that hold table files: any other path only stops the probes, and
    // the tables stay mapped until a path with tables replaces them.
    if (scan.accepted[0].empty()) return {0, 0, 0, scan.refused};
    // The library opens every file of the path's folders that is named like a table: when some file
    // was refused, it is given a folder of links to the accepted ones instead.
    const std::string staging = scan.refused.empty() ? "" : make_staging(scan);
    if (!scan.refused.empty() && staging.empty()) {
        scan.refused.push_back({text, "the sound tables could not be set apart from the refused ones"});
        return {0, 0, 0, scan.refused};
    }
    // Replacing tables after a DTZ probe, the library reports failed unmappings of its DTZ tables
    // on standard error (the new tables load and answer all the same): that error stream is not
    // the engine's, so it is silenced for the call.
    const int saved_stderr = library.path.empty() ? -1 : tablebase_system_silence_stderr();
    const bool loaded = tb_init((staging.empty() ? text : staging).c_str()) && TB_LARGEST > 0;
    if (loaded)
        for (const auto &entry : scan.accepted[0]) {
            tablebase_material material;
            if (tablebase_name_parse(entry.first, &material)) set_up_table(material);
        }
    tablebase_system_restore_stderr(saved_stderr);
    // The folder the library read before is no longer in use.
    remove_staging(library.staging_folder);
    library.staging_folder = staging;
    static const bool removal_registered = (process_on_end(remove_staging_at_end), true);
    (void)removal_registered;
    library.path = text;
    library.files = scan.files;
    library.census = {0, 0, 0, scan.refused};
    if (!loaded) return library.census;
    library.largest.store(static_cast<int>(TB_LARGEST), std::memory_order_relaxed);
    library.census.wdl_tables = static_cast<int>(scan.accepted[0].size());
    library.census.dtz_tables = static_cast<int>(scan.accepted[1].size());
    library.census.largest = static_cast<int>(TB_LARGEST);
    return library.census;
}

int tablebase_largest() {
    return library.largest.load(std::memory_order_relaxed);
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
    if (b->men_count > library.largest.load(std::memory_order_relaxed) || b->castling != 0 ||
        b->halfmove_clock != 0)
        return false;
    const tablebase_bitboards s = tablebase_bitboards_of(b);
    const unsigned code = tb_probe_wdl(s.white, s.black, s.kings, s.queens, s.rooks, s.bishops, s.knights,
                                       s.pawns, 0, 0, s.en_passant, b->side_to_move == WHITE);
    if (code == TB_RESULT_FAILED) return false;
    *wdl = wdl_of(code);
    return true;
}

bool tablebase_restrict_root(const board *b, bool rule50, move_list *list, tablebase_root_verdict *verdict) {
    verdict->size = 0;
    if (list->size == 0 || b->men_count > library.largest.load(std::memory_order_relaxed) || b->castling != 0)
        return false;
    const tablebase_bitboards s = tablebase_bitboards_of(b);
    const bool white = b->side_to_move == WHITE;
    const unsigned clock = static_cast<unsigned>(b->halfmove_clock);

    // Each legal move with its result and its rank: from the DTZ tables when they answer, else
    // from the WDL tables.
    tablebase_root_verdict all;
    all.size = 0;
    int rank[MOVE_LIST_CAPACITY];
    unsigned results[TB_MAX_MOVES];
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
        // Large (a line for every move), so not on the stack; only between searches.
        const auto ranked_moves = std::make_unique<TbRootMoves>();
        TbRootMoves &ranked = *ranked_moves;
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
