// square.h: square codes of the 16 x 16 mailbox (a 4-square frame of Edge
// around the 8 x 8 board), files, ranks, the compact 64-index and the
// small conversions between squares and their text.

#ifndef QUORVIL_POSITION_SQUARE_H
#define QUORVIL_POSITION_SQUARE_H

#include <cstdint>

// File and rank codes of the playable area (4..11).
constexpr int FileNone = 0;
constexpr int FileA = 4, FileB = 5, FileC = 6, FileD = 7, FileE = 8, FileF = 9, FileG = 10, FileH = 11;
constexpr int RankNone = 0;
constexpr int Rank1 = 4, Rank2 = 5, Rank3 = 6, Rank4 = 7, Rank5 = 8, Rank6 = 9, Rank7 = 10, Rank8 = 11;

// No square: ends piece and pawn lists, means "no en-passant square".
constexpr int SquareNone = 0;

// Named square codes (square = 16 * rank code + file code).
constexpr int A1 = 0x44, B1 = 0x45, C1 = 0x46, D1 = 0x47, E1 = 0x48, F1 = 0x49, G1 = 0x4A, H1 = 0x4B;
constexpr int A2 = 0x54, B2 = 0x55, C2 = 0x56, D2 = 0x57, E2 = 0x58, F2 = 0x59, G2 = 0x5A, H2 = 0x5B;
constexpr int A3 = 0x64, B3 = 0x65, C3 = 0x66, D3 = 0x67, E3 = 0x68, F3 = 0x69, G3 = 0x6A, H3 = 0x6B;
constexpr int A4 = 0x74, B4 = 0x75, C4 = 0x76, D4 = 0x77, E4 = 0x78, F4 = 0x79, G4 = 0x7A, H4 = 0x7B;
constexpr int A5 = 0x84, B5 = 0x85, C5 = 0x86, D5 = 0x87, E5 = 0x88, F5 = 0x89, G5 = 0x8A, H5 = 0x8B;
constexpr int A6 = 0x94, B6 = 0x95, C6 = 0x96, D6 = 0x97, E6 = 0x98, F6 = 0x99, G6 = 0x9A, H6 = 0x9B;
constexpr int A7 = 0xA4, B7 = 0xA5, C7 = 0xA6, D7 = 0xA7, E7 = 0xA8, F7 = 0xA9, G7 = 0xAA, H7 = 0xAB;
constexpr int A8 = 0xB4, B8 = 0xB5, C8 = 0xB6, D8 = 0xB7, E8 = 0xB8, F8 = 0xB9, G8 = 0xBA, H8 = 0xBB;

// Increments between squares.
constexpr int IncFile = 1; // one file towards h
constexpr int IncRank = 16; // one rank towards rank 8

// Square code of each 64-index (a1 = 0 ... h8 = 63).
inline constexpr int SquareFrom64[64] = {
   0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B,
   0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B,
   0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B,
   0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B,
   0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B,
   0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B,
   0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB,
   0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB,
};

// Per colour, the square of file code 0 on that colour's promotion rank.
inline constexpr int PromoteRank[2] = { 0xB0, 0x40 };
// Per colour, XOR mask turning a rank code into the rank seen from that side.
inline constexpr int RankMask[2] = { 0, 15 };

// 64-index of each square code; -1 off the board. Filled by square_init.
extern int SquareTo64[256];
// 1 for the playable squares of ranks 1 and 8, else 0. Filled by square_init.
extern int SquareIsPromote[256];

// Whether the code is a playable square (rejects negatives and frame codes).
inline bool square_is_ok(int square) { return ((square - 0x44) & ~0x77) == 0; }
// File code of a square.
inline int square_file(int square) { return square & 0xF; }
// Rank code of a square.
inline int square_rank(int square) { return square >> 4; }
// Square from file and rank codes.
inline int square_make(int file, int rank) { return file | (rank << 4); }
// Rank code as seen from the given colour's side (its back rank reads Rank1).
inline int square_rank_relative(int square, int colour) { return square_rank(square) ^ RankMask[colour]; }
// The square mirrored vertically (a1 <-> a8).
inline int square_flip(int square) { return square ^ 0xF0; }
// Whether the square is on rank 1 or rank 8.
inline bool square_is_promote(int square) { return SquareIsPromote[square] != 0; }
// The square's colour: 0 dark (a1), 1 light.
inline int square_colour(int square) { return (square_file(square) ^ square_rank(square)) & 1; }
// 64-index of a playable square.
inline int square_to_64(int square) { return SquareTo64[square]; }
// Square of a 64-index.
inline int square_from_64(int index) { return SquareFrom64[index]; }

// Fills SquareTo64 and SquareIsPromote; run once at start-up.
void square_init();

// File code of a file letter 'a'..'h' (not validated).
inline int file_from_char(int c) { return c - 'a' + FileA; }
// Rank code of a rank digit '1'..'8' (not validated).
inline int rank_from_char(int c) { return c - '1' + Rank1; }
// File letter of a file code.
inline char file_to_char(int file) { return char('a' + file - FileA); }
// Rank digit of a rank code.
inline char rank_to_char(int rank) { return char('1' + rank - Rank1); }

// Writes the square as two characters and a NUL; false (nothing written) if size < 3.
bool square_to_string(int square, char string[], int size);
// The square named by exactly two characters "a1".."h8", else SquareNone.
int square_from_string(const char string[]);

#endif // !defined QUORVIL_POSITION_SQUARE_H
