// The checks of a table file before the tablebase library maps it: the layout below is that of the
// Syzygy WDL and DTZ files as the library reads them (a magic number, the men's order and the
// encoding of each sub-table, the Huffman set-up of each, the optional DTZ value maps, then the
// index, size and data areas, each data area from a 64-byte boundary, and after the last one,
// padded to such a boundary, a 16-byte checksum), walked with every read bounded by the file's size.
#include "search/tablebase_file.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint32_t WDL_MAGIC = 0x5d23e871;
constexpr uint32_t DTZ_MAGIC = 0xa50c66d7;
constexpr size_t CHECKSUM_BYTES = 16;
constexpr int MAX_MEN = 7;
constexpr uint32_t MAX_SYMBOLS = 4096; // the library's bound (it asserts fewer)
// The library's piece codes: pawn 1 .. king 6, the second side's with 8 added.
constexpr int CODE_PAWN = 1;
constexpr int SIDE_BIT = 8;

// n over k, for the counts of placements (n <= 64, k <= 7: no overflow).
constexpr uint64_t binomial(int n, int k) {
    if (k < 0 || n < k) return 0;
    uint64_t r = 1;
    for (int i = 0; i < k; i++) r = r * static_cast<uint64_t>(n - i) / static_cast<uint64_t>(i + 1);
    return r;
}

// Placements of k leading pawns whose first pawn stands on file `file` (a..d), in the encoding by
// files: each of the file's squares on ranks 2 to 7 leaves C(twist, k - 1) places for the others,
// the twist counting the squares after it (central files first, then from rank 7 down, the
// queen's side before the king's).
constexpr uint64_t pawn_factor_file(int k, int file) {
    uint64_t sum = 0;
    for (int row = 1; row <= 6; row++) sum += binomial((3 - file) * 12 + (6 - row) * 2 + 1, k - 1);
    return sum;
}

// Placements of k like men on n squares.
uint64_t subfactor(int k, int n) {
    return binomial(n, k);
}

// The file's bytes, every read checked against its end.
struct reader {
    const uint8_t *data;
    size_t size;
    mutable bool past_end = false; // some read would have passed the end
    bool fits(size_t at, size_t count) const {
        const bool inside = at <= size && count <= size - at;
        past_end |= !inside;
        return inside;
    }
    unsigned u8(size_t at) const { return data[at]; }
    unsigned u16(size_t at) const { return data[at] | (data[at + 1] << 8); }
    uint32_t u32(size_t at) const {
        return data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) |
               (static_cast<uint32_t>(data[at + 3]) << 24);
    }
};

// What the library derives from the table's name.
struct layout {
    int men;
    bool pawns;
    int lead_pawns, other_pawns; // the leading side's pawns first (the side with fewer, or the only)
    bool kings_first;            // a pawnless table whose only single men are the kings
    std::array<int, 16> codes;   // men of each piece code
};

layout layout_of(const tablebase_material &m) {
    layout l{};
    l.men = m.men;
    for (int side = 0; side < 2; side++)
        for (int kind = 0; kind < 6; kind++)
            l.codes[(kind + 1) | (side != 0 ? SIDE_BIT : 0)] = m.count[side][kind];
    const int white = m.count[0][0], black = m.count[1][0];
    l.pawns = white + black > 0;
    l.lead_pawns = white;
    l.other_pawns = black;
    if (black > 0 && (white == 0 || white > black)) std::swap(l.lead_pawns, l.other_pawns);
    int single = 0;
    for (int count : l.codes) single += count == 1;
    l.kings_first = !l.pawns && single == 2;
    return l;
}

// The men's order and the encoding of one sub-table (the nibbles at `shift` of its bytes): false
// when the men are not the table's own or the order does not fit them; else *positions is the
// number of positions the sub-table indexes.
bool read_encoding(const reader &r, size_t at, int shift, int table, const layout &l, uint64_t *positions) {
    const bool more_pawns = l.pawns && l.other_pawns > 0;
    int pieces[MAX_MEN], norm[MAX_MEN] = {};
    std::array<int, 16> seen{}, flipped{};
    for (int i = 0; i < l.men; i++) {
        pieces[i] = static_cast<int>((r.u8(at + 1 + (more_pawns ? 1 : 0) + i) >> shift) & 0x0f);
        seen[pieces[i]]++;
        flipped[pieces[i] ^ SIDE_BIT]++;
    }
    if (seen != l.codes && flipped != l.codes) return false;
    const int order = static_cast<int>((r.u8(at) >> shift) & 0x0f);
    const int order2 = more_pawns ? static_cast<int>((r.u8(at + 1) >> shift) & 0x0f) : 0x0f;
    if (more_pawns && order == order2) return false;

    int k = norm[0] = l.pawns ? l.lead_pawns : l.kings_first ? 2 : 3;
    // The leading men of a pawn table are its pawns, the leading side's before the other's.
    if (l.pawns) {
        for (int i = 0; i < l.lead_pawns + l.other_pawns; i++)
            if ((pieces[i] & 7) != CODE_PAWN ||
                (pieces[i] & SIDE_BIT) != (pieces[i < l.lead_pawns ? 0 : l.lead_pawns] & SIDE_BIT))
                return false;
        if (more_pawns && (pieces[0] & SIDE_BIT) == (pieces[l.lead_pawns] & SIDE_BIT)) return false;
    }
    if (more_pawns) {
        norm[k] = l.other_pawns;
        k += norm[k];
    }
    for (int i = k; i < l.men; i += norm[i])
        for (int j = i; j < l.men && pieces[j] == pieces[i]; j++) norm[i]++;

    int free_squares = 64 - k;
    uint64_t f = 1;
    bool order_seen = false, order2_seen = !more_pawns;
    for (int i = 0; k < l.men || i == order || i == order2; i++) {
        if (i == order) {
            f *= l.pawns ? pawn_factor_file(norm[0], table) : l.kings_first ? 462 : 31332;
            order_seen = true;
        } else if (i == order2) {
            f *= subfactor(norm[norm[0]], 48 - norm[0]);
            order2_seen = true;
        } else {
            f *= subfactor(norm[k], free_squares);
            free_squares -= norm[k];
            k += norm[k];
        }
    }
    *positions = f;
    return order_seen && order2_seen;
}

// The sizes of a sub-table's index, size and data areas, read from its Huffman set-up at *at,
// which moves past it; false when the set-up cannot be decoded safely.
struct area_sizes {
    uint64_t index, sizes, data;
};
bool read_pairs(const reader &r, size_t *at, uint64_t positions, unsigned *flags, area_sizes *out) {
    *out = {0, 0, 0};
    if (!r.fits(*at, 2)) return false;
    *flags = r.u8(*at);
    if (*flags & 0x80) { // every position has the same value
        *at += 2;
        return true;
    }
    if (!r.fits(*at, 12)) return false;
    const unsigned block_bits = r.u8(*at + 1), index_bits = r.u8(*at + 2);
    const uint64_t real_blocks = r.u32(*at + 4), blocks = real_blocks + r.u8(*at + 3);
    const int max_length = static_cast<int>(r.u8(*at + 8)), min_length = static_cast<int>(r.u8(*at + 9));
    if (index_bits < 1 || index_bits > 32 || block_bits > 32 || min_length < 1 || max_length > 64 ||
        max_length < min_length)
        return false;
    const size_t lengths = static_cast<size_t>(max_length - min_length + 1);
    if (!r.fits(*at + 10, 2 * lengths + 2)) return false;
    const uint32_t symbols = r.u16(*at + 10 + 2 * lengths);
    const size_t patterns = *at + 12 + 2 * lengths;
    if (symbols == 0 || symbols >= MAX_SYMBOLS || !r.fits(patterns, 3 * static_cast<size_t>(symbols)))
        return false;
    // Each symbol is a value or a pair of earlier-defined symbols: the pairs must name symbols that
    // exist and form no cycle, or the library's length computation never ends.
    std::array<uint8_t, MAX_SYMBOLS> state{}; // 0 unvisited, 1 on the path, 2 done
    std::array<uint32_t, MAX_SYMBOLS> stack;
    for (uint32_t root = 0; root < symbols; root++) {
        if (state[root] == 2) continue;
        int depth = 0;
        stack[depth++] = root;
        while (depth > 0) {
            const uint32_t s = stack[depth - 1];
            const size_t w = patterns + 3 * static_cast<size_t>(s);
            const uint32_t right = (r.u8(w + 2) << 4) | (r.u8(w + 1) >> 4);
            if (right == 0x0fff) { // a value
                state[s] = 2;
                depth--;
                continue;
            }
            const uint32_t left = ((r.u8(w + 1) & 0x0f) << 8) | r.u8(w);
            if (left >= symbols || right >= symbols) return false;
            state[s] = 1;
            bool pushed = false;
            for (const uint32_t child : {left, right}) {
                if (state[child] == 1) return false;
                if (state[child] == 0 && !pushed) {
                    if (depth >= static_cast<int>(MAX_SYMBOLS)) return false;
                    stack[depth++] = child;
                    pushed = true;
                }
            }
            if (!pushed) {
                state[s] = 2;
                depth--;
            }
        }
    }
    *at = patterns + 3 * static_cast<size_t>(symbols) + (symbols & 1);
    const uint64_t indices = (positions + (uint64_t{1} << index_bits) - 1) >> index_bits;
    out->index = 6 * indices;
    out->sizes = 2 * blocks;
    out->data = real_blocks << block_bits;
    return true;
}

} // namespace

bool tablebase_name_parse(const std::string &stem, tablebase_material *material) {
    static constexpr char KINDS[] = "PNBRQK";
    tablebase_material m{};
    const size_t v = stem.find('v');
    if (v == std::string::npos || stem.find('v', v + 1) != std::string::npos) return false;
    for (int side = 0; side < 2; side++) {
        const std::string men = side == 0 ? stem.substr(0, v) : stem.substr(v + 1);
        if (men.empty() || men[0] != 'K') return false;
        for (size_t i = 0; i < men.size(); i++) {
            const char *kind = std::char_traits<char>::find(KINDS, 6, men[i]);
            if (kind == nullptr || (i > 0 && *kind == 'K')) return false;
            m.count[side][kind - KINDS]++;
            m.men++;
        }
    }
    if (m.men < 3 || m.men > MAX_MEN) return false;
    *material = m;
    return true;
}

const char *tablebase_file_fault(const uint8_t *data, size_t size, const tablebase_material &material,
                                 bool dtz) {
    const reader r{data, size};
    const char *cut_short = "it is shorter than its header says";
    const auto header_fault = [&r, cut_short] { return r.past_end ? cut_short : "its header is damaged"; };
    if (size % 64 != CHECKSUM_BYTES) return "its size is not that of a table file (64 n + 16 bytes)";
    if (!r.fits(0, 5) || r.u32(0) != (dtz ? DTZ_MAGIC : WDL_MAGIC))
        return "it does not begin as a table of its kind";
    const layout l = layout_of(material);
    const bool split = !dtz && (r.u8(4) & 0x01);
    const int tables = l.pawns ? 4 : 1;
    const int sides = split ? 2 : 1;

    size_t at = 5;
    uint64_t positions[4][2];
    const size_t encoding_bytes = static_cast<size_t>(l.men) + 1 + (l.pawns && l.other_pawns > 0 ? 1 : 0);
    for (int t = 0; t < tables; t++) {
        if (!r.fits(at, encoding_bytes)) return header_fault();
        for (int s = 0; s < sides; s++)
            if (!read_encoding(r, at, 4 * s, t, l, &positions[t][s])) return header_fault();
        at += encoding_bytes;
    }
    at += at & 1;

    area_sizes areas[4][2];
    unsigned dtz_flags[4] = {};
    for (int t = 0; t < tables; t++)
        for (int s = 0; s < sides; s++) {
            unsigned flags = 0;
            if (!read_pairs(r, &at, positions[t][s], &flags, &areas[t][s])) return header_fault();
            if (s == 0) dtz_flags[t] = flags;
        }

    if (dtz) { // the maps from stored values to distances
        for (int t = 0; t < tables; t++) {
            if (!(dtz_flags[t] & 2)) continue;
            const bool wide = dtz_flags[t] & 16;
            if (wide) at += at & 1;
            for (int i = 0; i < 4; i++) {
                if (!r.fits(at, wide ? 2 : 1)) return header_fault();
                at += wide ? 2 + 2 * static_cast<size_t>(r.u16(at)) : 1 + static_cast<size_t>(r.u8(at));
            }
        }
        at += at & 1;
    }

    // The index areas, then the size areas, then the data areas each from a 64-byte boundary.
    uint64_t end = at;
    for (int t = 0; t < tables; t++)
        for (int s = 0; s < sides; s++) end += areas[t][s].index;
    for (int t = 0; t < tables; t++)
        for (int s = 0; s < sides; s++) end += areas[t][s].sizes;
    for (int t = 0; t < tables; t++)
        for (int s = 0; s < sides; s++) {
            end = (end + 63) & ~uint64_t{63};
            end += areas[t][s].data;
            if (end > size) return cut_short;
        }
    // The last data area is padded to a 64-byte boundary before the checksum.
    end = (end + 63) & ~uint64_t{63};
    if (end + CHECKSUM_BYTES != size) return "its size is not the one its header gives";
    return nullptr;
}
