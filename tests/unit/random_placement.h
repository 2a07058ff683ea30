// Random placements for the oracle tests: the two kings and a handful of men anywhere (pawns off
// the back ranks), the side not to move never in check. Crowded lines and odd men, which games
// seldom reach, come up often.
#pragma once

#include <random>
#include <string>

// Is the king `king` of the 8x8 grid (a1 first) attacked by the men of the other case?
inline bool grid_king_attacked(const char *grid, char king) {
    int k = 0;
    while (grid[k] != king) k++;
    const bool white = king == 'K';
    auto enemy = [&](char c) { return static_cast<char>(white ? c + 'a' - 'A' : c); }; // the enemy's letter
    auto at = [&](int r, int f) -> char { return r < 0 || r > 7 || f < 0 || f > 7 ? '#' : grid[r * 8 + f]; };
    const int r0 = k / 8, f0 = k % 8;
    const int jumps[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
    for (const auto &j : jumps)
        if (at(r0 + j[0], f0 + j[1]) == enemy('N')) return true;
    const int pawn_row = white ? r0 + 1 : r0 - 1;
    if (at(pawn_row, f0 - 1) == enemy('P') || at(pawn_row, f0 + 1) == enemy('P')) return true;
    for (int dr = -1; dr <= 1; dr++)
        for (int df = -1; df <= 1; df++) {
            if (!dr && !df) continue;
            if (at(r0 + dr, f0 + df) == enemy('K')) return true;
            int r = r0 + dr, f = f0 + df;
            while (at(r, f) == 0) r += dr, f += df;
            const char c = at(r, f);
            if (c == enemy('Q') || c == enemy(dr && df ? 'B' : 'R')) return true;
        }
    return false;
}

// A random placement of the two kings and a handful of men, or "" when the side not to move is in
// check. Crowded lines of equal sliders, which games seldom reach, come up here often.
inline std::string random_placement(std::mt19937 &rng) {
    const char *men = "QQRRBBNNPPqqrrbbnnpp";
    char grid[64] = {};
    grid[rng() % 64] = 'K';
    int k;
    do k = rng() % 64;
    while (grid[k]);
    grid[k] = 'k';
    const int count = 4 + rng() % 12;
    int pawns[2] = {0, 0};
    for (int i = 0; i < count; i++) {
        int sq;
        do sq = rng() % 64;
        while (grid[sq]);
        const char c = men[rng() % 20];
        if ((c == 'P' || c == 'p') && (sq < 8 || sq >= 56 || ++pawns[c == 'p'] > 8)) continue;
        grid[sq] = c;
    }
    const bool white_to_move = rng() % 2 == 0;
    if (grid_king_attacked(grid, white_to_move ? 'k' : 'K')) return "";
    std::string fen;
    for (int r = 7; r >= 0; r--) {
        int empty = 0;
        for (int f = 0; f < 8; f++) {
            const char c = grid[r * 8 + f];
            if (!c) {
                empty++;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty), empty = 0;
            fen += c;
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (r) fen += '/';
    }
    return fen + (white_to_move ? " w - - 0 1" : " b - - 0 1");
}
