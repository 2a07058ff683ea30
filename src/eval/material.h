// The material table: everything the evaluation derives from the piece counts
// alone (material balance, game phase, draw scales, endgame kind, flags),
// cached per material signature in a small table private to each thread.
#pragma once

#include <cstdint>

#include "board/board.h"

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

struct material_table {
    material_entry *entries;
    uint32_t size;
    uint32_t mask;
};

constexpr uint32_t MATERIAL_TABLE_SIZE = 256;

// One descriptor per possible thread, indexed by thread_id.
extern material_table material_tables[64];

// Weights read from the options by material_read_options.
extern int32_t material_weight;           // "Material", fixed point, 256 = 100 %
extern int32_t exchange_bonus;            // "Vexa Exchange Bonus", centipawns
extern int32_t rook_pawn_endgame_penalty; // "Vexa Rook Pawn Endgame Penalty", centipawns
extern int32_t king_pawn_endgame_bonus;   // "Vexa King Pawn Endgame Bonus": stored, scores nothing

void material_read_options();
// material_read_options, then every descriptor empty.
void material_init();
// Tables for threads 0 .. thread_count - 1 (thread_count of the search threads), each empty.
void material_alloc();
void material_clear(int thread_id);
// Releases every table allocated and leaves its descriptor empty.
void material_free();

// The entry for the board's material, from the thread's table or computed.
void material_probe(material_entry *out, const board *b, int thread_id);

// The entry for the material counts (indexed by kind12; kings ignored),
// computed afresh; lock is left 0.
void material_compute(material_entry *out, const int32_t kind_count[12]);
