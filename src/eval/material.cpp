// The material table: computation of a material entry from the piece counts,
// the per-thread cache and the material weights.
#include "eval/material.h"

#include <cstring>

#include "eval/weights.h"

namespace {

// The men of one side, kings not counted.
struct side_men {
    // material_compute fills these by position, so the order pawn, knight, bishop, rook, queen has
    // to match its initialisers.
    int32_t p, n, b, r, q;
    // Pawns are left out here and added only by total(); the rules below depend on that split.
    int32_t pieces() const { return n + b + r + q; }
    int32_t total() const { return pieces() + p; }
};

// A side's material as a code for the endgame-kind table (total of at most 2).
enum men_code { M_NONE, M_P, M_N, M_B, M_R, M_Q, M_BP, M_NP, M_RP, M_OTHER };

// Exact for up to one man, or for one pawn with a bishop, knight or rook. Everything else, such as
// two knights or queen and pawn, becomes M_OTHER, which no row of the kinds table holds.
men_code code_of(const side_men &s) {
    if (s.total() == 0) return M_NONE;
    if (s.total() == 1) {
        if (s.p) return M_P;
        if (s.n) return M_N;
        if (s.b) return M_B;
        if (s.r) return M_R;
        return M_Q;
    }
    if (s.total() == 2 && s.p == 1) {
        if (s.b) return M_BP;
        if (s.n) return M_NP;
        if (s.r) return M_RP;
    }
    return M_OTHER;
}

uint8_t endgame_kind_of(const side_men &w, const side_men &k) {
    struct row {
        men_code white, black;
        uint8_t kind;
    };
    // Rows are ordered by colour, so an ending with unequal sides needs one row for each way
    // round.
    static constexpr row kinds[] = {
        {M_NONE, M_NONE, EG_KvK}, {M_B, M_NONE, EG_KBvK},   {M_NONE, M_B, EG_KvKB},   {M_N, M_NONE, EG_KNvK},
        {M_NONE, M_N, EG_KvKN},   {M_P, M_NONE, EG_KPvK},   {M_NONE, M_P, EG_KvKP},   {M_Q, M_Q, EG_KQvKQ},
        {M_Q, M_P, EG_KQvKP},     {M_P, M_Q, EG_KPvKQ},     {M_R, M_R, EG_KRvKR},     {M_R, M_P, EG_KRvKP},
        {M_P, M_R, EG_KPvKR},     {M_B, M_B, EG_KBvKB},     {M_B, M_P, EG_KBvKP},     {M_P, M_B, EG_KPvKB},
        {M_BP, M_NONE, EG_KBPvK}, {M_NONE, M_BP, EG_KvKBP}, {M_N, M_N, EG_KNvKN},     {M_N, M_P, EG_KNvKP},
        {M_P, M_N, EG_KPvKN},     {M_NP, M_NONE, EG_KNPvK}, {M_NONE, M_NP, EG_KvKNP}, {M_RP, M_R, EG_KRPvKR},
        {M_R, M_RP, EG_KRvKRP},   {M_BP, M_B, EG_KBPvKB},   {M_B, M_BP, EG_KBvKBP},
    };
    // Every kind in the table has at most three men besides the kings.
    if (w.total() + k.total() > 3) return EG_NONE;
    men_code cw = code_of(w), cb = code_of(k);
    for (const row &r : kinds)
        if (r.white == cw && r.black == cb) return r.kind;
    return EG_NONE;
}

// side_flags of side s against enemy e.
uint8_t side_flags_of(const side_men &s, const side_men &e) {
    uint8_t flags = 0;
    // Only bishops and pawns are left on this side, or nothing at all.
    if (s.n + s.r + s.q == 0) {
        if (s.p > 0) {
            flags = SIDE_BISHOP_PAWNS;
            if (s.b <= 1 && e.pieces() >= 1) flags |= SIDE_SINGLE_BISHOP;
        }
    } else if (s.n == 1 && s.p == 1 && s.b + s.r + s.q == 0 && e.pieces() >= 1) {
        flags = SIDE_KNIGHT_PAWN;
    }
    // Added with |= after the branches above, because those assign flags outright.
    // eval_king_safety computes a penalty for a side only when this bit is set: the enemy needs a
    // queen and at least one more piece.
    if (e.q >= 1 && e.pieces() >= 2) flags |= SIDE_KING_SHELTER;
    return flags;
}

// draw_scale of side s against enemy e, in sixteenths.
uint8_t draw_scale_of(const side_men &s, const side_men &e) {
    // Strength in minor-piece units: minor 1, rook 2, queen 4. Pawns do not count.
    const int32_t h = s.n + s.b + 2 * s.r + 4 * s.q;
    const int32_t g = e.n + e.b + 2 * e.r + 4 * e.q;
    // True up to two rooks or a single queen; queen and rook give 1 + 2 = 3 and fail.
    const bool light = s.r + 2 * s.q < 3;
    const bool two_knights = s.n == 2 && s.b + s.r + s.q == 0;
    if (s.p == 0) {
        if (h == 1) return 0;
        if (two_knights) return (e.p > 0 && e.pieces() == 0) ? 1 : 0;
        // Has to precede the general rule: two bishops against a knight have h - g = 2 - 1 = 1,
        // which would otherwise give 2 sixteenths.
        if (s.b == 2 && s.n + s.r + s.q == 0 && g == 1 && e.n == 1) return 8;
        // Rook against bishop has 2 - 1 = 1 and gets 2; rook against a bare king has 2 - 0 = 2 and
        // keeps the full 16.
        return (h - g <= 1 && light) ? 2 : 16;
    }
    if (s.p == 1) {
        // An enemy minor is tested before an enemy rook and the margin is looser: rook and pawn
        // against two minors is 2 - 2 = 0 and gets 8.
        if (e.n + e.b > 0) {
            if (h == 1 || two_knights) return 4;
            return (h - g <= 0 && light) ? 8 : 16;
        }
        if (e.r > 0) {
            if (h == 1 || two_knights) return 4;
            // Strictly less here, so rook and pawn against rook, 2 - 2 = 0, stays at 16.
            return (h - g < 0 && light) ? 8 : 16;
        }
    }
    return 16;
}

// Opening values without pawns, so that men_balance can compare pieces and pawns separately.
// Knight and bishop are equal, so swapping one for the other never triggers the exchange bonus.
int32_t piece_value(const side_men &s) {
    return 325 * (s.n + s.b) + 490 * s.r + 975 * s.q;
}

// material_flags for the endgame kind.
uint8_t material_flags_of(const side_men &w, const side_men &k, uint8_t endgame_kind) {
    uint8_t flags = 0;
    const bool heavy_or_pawn = w.p + w.r + w.q + k.p + k.r + k.q > 0;
    if (heavy_or_pawn) {
        if (endgame_kind == EG_KPvK || endgame_kind == EG_KvKP || endgame_kind == EG_KBPvK ||
            endgame_kind == EG_KvKBP)
            flags |= MATERIAL_DRAW_CANDIDATE;
    } else if (w.n + w.b + k.n + k.b <= 1 || endgame_kind == EG_KBvKB) {
        flags |= MATERIAL_DRAW_CANDIDATE;
    }
    // Pawns may differ by two at most. The counts cannot tell which square colours the bishops
    // stand on.
    const int32_t pawn_diff = w.p - k.p;
    if (w.b == 1 && k.b == 1 && w.n + w.r + w.q == 0 && k.n + k.r + k.q == 0 && pawn_diff <= 2 &&
        pawn_diff >= -2)
        flags |= MATERIAL_LONE_BISHOPS;
    return flags;
}

// The balance, White's view, before the material weight. 64-bit sums: the
// two centipawn options are used unclamped.
struct balance {
    int64_t opening;
    int64_t endgame;
};

// The men's values, the exchange bonus and the bishop pairs.
balance men_balance(const side_men &w, const side_men &k, const eval_weights &weights) {
    const int32_t pawn_diff = w.p - k.p;
    const int32_t pv_white = piece_value(w), pv_black = piece_value(k);
    // Rook against bishop and two pawns: opening 490 - 325 - 150 = 15, endgame 510 - 320 - 180 =
    // 10.
    balance v{75 * pawn_diff + pv_white - pv_black, 90 * pawn_diff + 310 * (w.n - k.n) + 320 * (w.b - k.b) +
                                                        510 * (w.r - k.r) + 1000 * (w.q - k.q)};
    // The bonus goes to the side ahead in pieces but behind in pawns, so at most one of these two
    // branches runs.
    if (pv_white > pv_black && w.p < k.p) {
        v.opening += weights.exchange_bonus;
        v.endgame += weights.exchange_bonus;
    }
    if (pv_black > pv_white && k.p < w.p) {
        v.opening -= weights.exchange_bonus;
        v.endgame -= weights.exchange_bonus;
    }
    // Granted once however many bishops there are; pairs on both sides cancel.
    if (w.b >= 2) {
        v.opening += 45;
        v.endgame += 65;
    }
    if (k.b >= 2) {
        v.opening -= 45;
        v.endgame -= 65;
    }
    return v;
}

// Corrections by White's number of pieces: pawns alone, rook endgames, queen
// and minor against queen and minor.
void adjust_for_pieces(balance &v, const side_men &w, const side_men &k, const eval_weights &weights) {
    switch (w.pieces()) {
    case 0:
        // Replaces the balance instead of adjusting it: with pawns alone, each extra pawn is worth
        // 150 in both phases.
        if (k.pieces() == 0) v.opening = v.endgame = 150 * (w.p - k.p);
        break;
    case 1:
        // One rook each: the side with more pawns loses part of its endgame lead, and the opening
        // value stays as it was.
        if (w.r == 1 && k.pieces() == 1 && k.r == 1) {
            if (w.p > k.p) v.endgame -= weights.rook_pawn_endgame_penalty;
            if (k.p > w.p) v.endgame += weights.rook_pawn_endgame_penalty;
        }
        break;
    case 2:
        if (k.pieces() == 2 && w.q == 1 && k.q == 1) {
            // Cancels the 310 - 320 = -10 that men_balance gave for knight against bishop, leaving
            // the two minors equal in the endgame.
            if (w.n == 1 && k.b == 1) v.endgame += 10;
            if (w.b == 1 && k.n == 1) v.endgame -= 10;
        }
        break;
    default:
        break;
    }
}

int16_t phase_of(const side_men &w, const side_men &k) {
    // The full set of pieces gives 24 - 8 - 8 - 8 = 0. Promotions can push the sum below zero,
    // hence the clamp.
    int32_t p = 24 - (w.n + w.b + k.n + k.b) - 2 * (w.r + k.r) - 4 * (w.q + k.q);
    if (p < 0) p = 0;
    // Adding 12, half the divisor, rounds to nearest: p = 1 gives 268 / 24 = 11, and p = 24 gives
    // 256.
    return static_cast<int16_t>((p * 256 + 12) / 24);
}

} // namespace

void material_compute(material_entry *out, const int32_t kind_count[12], const eval_weights &weights) {
    // Even indices are White's counts and odd ones Black's; the last two entries are not read.
    const side_men w{kind_count[0], kind_count[2], kind_count[4], kind_count[6], kind_count[8]};
    const side_men k{kind_count[1], kind_count[3], kind_count[5], kind_count[7], kind_count[9]};
    material_entry e{};

    // Comes first because the material flags and the draw-scale override below both read the kind.
    e.endgame_kind = endgame_kind_of(w, k);
    e.material_flags = material_flags_of(w, k, e.endgame_kind);
    e.side_flags[WHITE] = side_flags_of(w, k);
    e.side_flags[BLACK] = side_flags_of(k, w);

    e.draw_scale[WHITE] = draw_scale_of(w, k);
    e.draw_scale[BLACK] = draw_scale_of(k, w);
    // draw_scale_of gives each side 2 here (h - g = 0 and light), so the zero has to be set
    // afterwards.
    if (e.endgame_kind == EG_KQvKQ || e.endgame_kind == EG_KRvKR)
        e.draw_scale[WHITE] = e.draw_scale[BLACK] = 0;

    balance v = men_balance(w, k, weights);
    // Runs after men_balance, whose result it may overwrite, and before the weight, which
    // therefore scales the corrections too.
    adjust_for_pieces(v, w, k, weights);
    // Stored as 16 bits: an extreme weight wraps as the conversion does.
    e.opening = static_cast<int16_t>(eval_apply_weight(v.opening, weights.material));
    e.endgame = static_cast<int16_t>(eval_apply_weight(v.endgame, weights.material));
    e.phase = phase_of(w, k);
    *out = e;
}

// The entry is looked up by the material key alone, while its values also depend on the weights,
// so entries computed under other weights must not remain in the cache.
void material_probe(material_entry *out, const board *b, material_cache &cache, const eval_weights &weights) {
    eval_key_cache_probe(cache, b->material_key, out, [b, &weights](material_entry *entry) {
        material_compute(entry, b->kind_count, weights);
    });
}
