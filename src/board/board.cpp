// Board record: the square and piece tables, copying a record and the piece-code test.
#include "board/board.h"

#include <cstring>

// Defines the constant tables that translate between mailbox squares, 0..63 squares, piece codes
// and piece kinds, and gives the steps of each piece. Most are computed at compile time from the
// short hand-written lists, so the two directions of a translation agree. The extern declarations
// in board.h give these constants external linkage, which const alone would not.
constexpr int32_t square_from_64[64] = {
    68,  69,  70,  71,  72,  73,  74,  75,  84,  85,  86,  87,  88,  89,  90,  91,
    100, 101, 102, 103, 104, 105, 106, 107, 116, 117, 118, 119, 120, 121, 122, 123,
    132, 133, 134, 135, 136, 137, 138, 139, 148, 149, 150, 151, 152, 153, 154, 155,
    164, 165, 166, 167, 168, 169, 170, 171, 180, 181, 182, 183, 184, 185, 186, 187,
};
// White kinds are even and black odd, so kind >> 1 drops the colour. PIECE_LETTERS follows the
// same order; change both together.
constexpr int32_t kind12_to_piece[12] = {5, 10, 17, 18, 33, 34, 65, 66, 97, 98, 129, 130};
const int32_t pawn_code[2] = {WHITE_PAWN, BLACK_PAWN};
const int32_t pawn_step[2] = {16, -16};
const char PIECE_LETTERS[] = "PpNnBbRrQqKk";

constexpr std::array<int32_t, 256> square_to_64 = board_table_from<int32_t, 256>(
    [](int sq) { return square_is_playing(sq) ? 8 * ((sq >> 4) - 4) + (sq & 15) - 4 : -1; });
constexpr std::array<uint8_t, 256> back_rank = board_table_from<uint8_t, 256>(
    [](int sq) { return square_is_playing(sq) && ((sq >> 4) == 4 || (sq >> 4) == 11); });
constexpr std::array<int32_t, 16> rank_bit =
    board_table_from<int32_t, 16>([](int row) { return row >= 4 && row <= 11 ? 1 << (row - 4) : 0; });

namespace {

constexpr int kind12_of(int code) {
    for (int k = 0; k < 12; k++)
        if (kind12_to_piece[k] == code) return k;
    // EMPTY and EDGE end here too, being no piece codes.
    return -1;
}

constexpr int32_t knight_steps[] = {-33, -31, -18, -14, 14, 18, 31, 33, 0};
constexpr int32_t bishop_steps[] = {-17, -15, 15, 17, 0};
constexpr int32_t rook_steps[] = {-16, -1, 1, 16, 0};
constexpr int32_t queen_steps[] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};
constexpr int32_t king_steps[] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};

} // namespace

constexpr std::array<int32_t, 256> piece_to_kind12 = board_table_from<int32_t, 256>(kind12_of);
constexpr std::array<int32_t, 256> piece_order =
    board_table_from<int32_t, 256>([](int code) { return kind12_of(code) < 0 ? -1 : kind12_of(code) >> 1; });
// The return type is spelled out because the step lists and nullptr would deduce different types.
// Pawns get nullptr, so test before walking the list.
constexpr std::array<const int32_t *, 256> piece_steps =
    board_table_from<const int32_t *, 256>([](int code) -> const int32_t * {
        switch (code) {
        case WHITE_KNIGHT:
        case BLACK_KNIGHT:
            return knight_steps;
        case WHITE_BISHOP:
        case BLACK_BISHOP:
            return bishop_steps;
        case WHITE_ROOK:
        case BLACK_ROOK:
            return rook_steps;
        case WHITE_QUEEN:
        case BLACK_QUEEN:
            return queen_steps;
        case WHITE_KING:
        case BLACK_KING:
            return king_steps;
        default:
            return nullptr;
        }
    });

// Copies the whole record, the 32 KB key history included; the two boards must not overlap.
void board_copy(board *dst, const board *src) {
    std::memcpy(dst, src, sizeof(board));
}

bool piece_valid(int code) {
    // The range test must come first, as it guards the table index.
    return code >= 0 && code < 256 && piece_to_kind12[code] >= 0;
}
