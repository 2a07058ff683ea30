// The draw recogniser. Pawn endings are first normalised so that the pawn
// belongs to the attacker, runs up the board and stands on files a to d;
// the rules then look at the squares of pawn and kings in that frame.
#include "search/draw.h"

#include <algorithm>
#include <cstdlib>

#include "eval/material.h"

namespace {

// A square as 0-based file and rank in the normalised frame.
struct spot {
    int file;
    int rank;
};

spot spot_of(int square) {
    return {(square & 15) - 4, (square >> 4) - 4};
}

bool same_colour(int sq1, int sq2) {
    const spot a = spot_of(sq1), b = spot_of(sq2);
    return ((a.file + a.rank) & 1) == ((b.file + b.rank) & 1);
}

int king_distance(spot a, spot b) {
    return std::max(std::abs(a.file - b.file), std::abs(a.rank - b.rank));
}

bool is_at(spot s, int file, int rank) {
    return s.file == file && s.rank == rank;
}

// A pawn ending seen from the attacker (the side with the pawn): ranks are
// flipped when Black attacks, files when the pawn stands on files e to h.
struct pawn_frame {
    bool flip_ranks;
    bool flip_files;
    spot pawn, attacker_king, defender_king;
    bool attacker_to_move;

    spot map(int square) const {
        spot s = spot_of(square);
        if (flip_ranks) s.rank = 7 - s.rank;
        if (flip_files) s.file = 7 - s.file;
        return s;
    }
};

pawn_frame frame_for(const board *b, int attacker) {
    pawn_frame f{};
    f.flip_ranks = attacker == BLACK;
    f.flip_files = spot_of(b->pawn_list[attacker][0]).file >= 4;
    f.pawn = f.map(b->pawn_list[attacker][0]);
    f.attacker_king = f.map(b->piece_list[attacker][0]);
    f.defender_king = f.map(b->piece_list[attacker ^ 1][0]);
    f.attacker_to_move = b->side_to_move == attacker;
    return f;
}

constexpr spot A8 = {0, 7};

bool rook_pawn_draw(const pawn_frame &f) {
    const spot p = f.pawn, a = f.attacker_king, d = f.defender_king;
    if (p.file != 0) return false;
    if (king_distance(d, A8) <= 1) return true;
    // A pawn on its second rank counts as standing on its third.
    const int pawn_rank = std::max(p.rank, 2);
    return a.file == 0 && d.file == 2 && d.rank > pawn_rank;
}

bool king_pawn_draw(const pawn_frame &f) {
    const spot p = f.pawn, a = f.attacker_king, d = f.defender_king;
    const bool attacker_to_move = f.attacker_to_move;
    // Ranks below are 0-based: rank index 6 is the seventh rank.
    const bool a_diagonally_behind = a.rank == p.rank - 1 && std::abs(a.file - p.file) == 1;
    const bool a_beside = a.rank == p.rank && std::abs(a.file - p.file) == 1;

    if (is_at(d, p.file, p.rank + 1)) {
        if (p.rank <= 5) return true;
        if (attacker_to_move) {
            if (a_diagonally_behind) return true;
        } else if (!a_diagonally_behind) {
            return true;
        }
        return rook_pawn_draw(f);
    }
    if (is_at(d, p.file, p.rank + 2)) {
        if (p.rank <= 4) return true;
        if (!attacker_to_move) return true;
        if (!a_beside) return true;
        return rook_pawn_draw(f);
    }
    if (a_beside) {
        if (is_at(d, a.file, a.rank + 2) && attacker_to_move) return true;
        return rook_pawn_draw(f);
    }
    if (a.rank == p.rank + 1 && std::abs(a.file - p.file) <= 1) {
        if (p.rank <= 3 && is_at(d, a.file, a.rank + 2) && attacker_to_move) return true;
        return rook_pawn_draw(f);
    }
    return rook_pawn_draw(f);
}

bool wrong_bishop_draw(const board *b, int attacker) {
    const pawn_frame f = frame_for(b, attacker);
    const spot bishop = f.map(b->piece_list[attacker][1]);
    const bool bishop_like_a8 = ((bishop.file + bishop.rank) & 1) == ((A8.file + A8.rank) & 1);
    return f.pawn.file == 0 && king_distance(f.defender_king, A8) <= 1 && !bishop_like_a8;
}

} // namespace

bool recognised_draw(const board *b, eval_cache &cache) {
    if (b->men_count > 4) return false;
    material_entry entry;
    material_probe(&entry, b, cache.materials, cache.weights);
    if (!(entry.material_flags & MATERIAL_DRAW_CANDIDATE)) return false;
    switch (entry.endgame_kind) {
    case EG_KvK:
    case EG_KBvK:
    case EG_KvKB:
    case EG_KNvK:
    case EG_KvKN:
        return true;
    case EG_KBvKB:
        return same_colour(b->piece_list[WHITE][1], b->piece_list[BLACK][1]);
    case EG_KPvK:
        return king_pawn_draw(frame_for(b, WHITE));
    case EG_KvKP:
        return king_pawn_draw(frame_for(b, BLACK));
    case EG_KBPvK:
        return wrong_bishop_draw(b, WHITE);
    case EG_KvKBP:
        return wrong_bishop_draw(b, BLACK);
    default:
        return false;
    }
}
