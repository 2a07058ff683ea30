// The checks an endgame table file passes before the tablebase library is given it: its name, its
// header and the size the header implies. The library trusts every byte of a table and ends the
// process (or reads out of bounds) on a damaged one, so what can be checked without reading the
// compressed data is checked here, on the bytes alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A table's men as its file name gives them ("KRPvKN": the first side's men, 'v', the other's).
struct tablebase_material {
    int count[2][6]; // [side][pawn, knight, bishop, rook, queen, king]
    int men;
};

// Whether stem (a file name without its suffix) names a table of 3 to 7 men, each side with one
// king first and then its other men as Q, R, B, N, P; fills *material when it does.
bool tablebase_name_parse(const std::string &stem, tablebase_material *material);

// Why the bytes are not a sound table of that material (a WDL table, or a DTZ table when dtz), or
// nullptr when its header is whole and implies exactly the file's size.
const char *tablebase_file_fault(const uint8_t *data, size_t size, const tablebase_material &material,
                                 bool dtz);
