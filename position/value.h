// value.h: the material values of the men, which move ordering, the static
// exchange and the evaluation weigh, and the scale of every score below the
// search: centipawns, a draw at 0, each evaluation within +-ValueEvalInf.
// The mate scores above that bound are the search's (search/value.h).

#ifndef QUORVIL_POSITION_VALUE_H
#define QUORVIL_POSITION_VALUE_H

constexpr int ValueDraw = 0;

// Material values of the men.
constexpr int ValuePawn = 100;
constexpr int ValueKnight = 325;
constexpr int ValueBishop = 325;
constexpr int ValueRook = 500;
constexpr int ValueQueen = 1000;
constexpr int ValueKing = 10000;

// The largest score that is not a mate score: the search scores a mate at
// height h (256 at most) 30000 - h, so the band above this bound is its own.
constexpr int ValueEvalInf = 30000 - 256;

// Material value by piece code: 0 for Empty and Edge, -1 for codes that are no piece.
extern int ValuePiece[256];

// Fills ValuePiece; run once at start-up.
void value_init();

#endif // !defined QUORVIL_POSITION_VALUE_H
