// random.h: the constant table of 64-bit keys that the position, pawn and
// material keys are built from.

#ifndef QUORVIL_POSITION_RANDOM_H
#define QUORVIL_POSITION_RANDOM_H

#include <cstdint>

// Slot blocks of Random64.
constexpr int RandomPiece = 0; // 64 * 12-index + 64-index
constexpr int RandomCastle = 768; // one per castling-right bit
constexpr int RandomEnPassant = 772; // per file a..h (768 + file code)
constexpr int RandomTurn = 780; // side to move is Black
constexpr int RandomSize = 781;

extern const uint64_t Random64[RandomSize];

// Self-check of the build's 64-bit integers; fatal "broken 64-bit types" on failure.
void random_init();

#endif // !defined QUORVIL_POSITION_RANDOM_H
