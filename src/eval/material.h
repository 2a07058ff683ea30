// The material table: everything the evaluation derives from the piece counts
// alone (material balance, game phase, draw scales, endgame kind, flags),
// cached per material signature in a small table private to each thread.
// The draw scales shrink a drawish value; certain draws are the search's recogniser's
// (search/draw.h), the repetition and fifty-move draws the board's rules (board/rules.h).
#pragma once

#include <cstdint>

#include "board/board.h"
#include "eval/cache.h"
#include "eval/weights.h"

// endgame_kind codes: White's men first, then Black's, kings implied.
enum : uint8_t {
    EG_NONE = 0,
    EG_KvK = 1,
    EG_KBvK = 2,
    EG_KvKB = 3,
    EG_KNvK = 4,
    EG_KvKN = 5,
    EG_KPvK = 6,
    EG_KvKP = 7,
    EG_KQvKQ = 8,
    EG_KQvKP = 9,
    EG_KPvKQ = 10,
    EG_KRvKR = 11,
    EG_KRvKP = 12,
    EG_KPvKR = 13,
    EG_KBvKB = 14,
    EG_KBvKP = 15,
    EG_KPvKB = 16,
    EG_KBPvK = 17,
    EG_KvKBP = 18,
    EG_KNvKN = 19,
    EG_KNvKP = 20,
    EG_KPvKN = 21,
    EG_KNPvK = 22,
    EG_KvKNP = 23,
    EG_KRPvKR = 24,
    EG_KRvKRP = 25,
    EG_KBPvKB = 26,
    EG_KBvKBP = 27,
};

// material_flags bits.
constexpr uint8_t MATERIAL_DRAW_CANDIDATE = 1;
constexpr uint8_t MATERIAL_LONE_BISHOPS = 2;

// side_flags bits.
constexpr uint8_t SIDE_BISHOP_PAWNS = 1;
constexpr uint8_t SIDE_SINGLE_BISHOP = 2;
constexpr uint8_t SIDE_KNIGHT_PAWN = 4;
constexpr uint8_t SIDE_KING_SHELTER = 8;

// One cached result; 16 bytes, copied as a whole.
struct material_entry {
    uint32_t lock;          // high 32 bits of the material key
    uint8_t endgame_kind;   // EG_*
    uint8_t material_flags; // MATERIAL_*
    uint8_t side_flags[2];  // SIDE_*, White then Black
    uint8_t draw_scale[2];  // sixteenths, applied when that side is ahead
    int16_t phase;          // 0 with all pieces on, 256 with none
    int16_t opening;        // White's view, after the "Material" weight
    int16_t endgame;
};
static_assert(sizeof(material_entry) == 16);

// 16 KiB a thread: with 256 entries a search recomputed half again as many materials.
constexpr uint32_t MATERIAL_TABLE_SIZE = 1024;
using material_cache = eval_key_cache<material_entry, MATERIAL_TABLE_SIZE>;

// The entry for the board's material, from the cache or computed.
void material_probe(material_entry *out, const board *b, material_cache &cache, const eval_weights &weights);

// The entry for the material counts (indexed by kind12; kings ignored),
// computed afresh; lock is left 0.
void material_compute(material_entry *out, const int32_t kind_count[12], const eval_weights &weights);
