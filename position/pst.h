// pst.h: the piece-square table the board sums as men move: a bonus per kind
// of man, square and stage (opening, endgame), in centipawns from White's
// point of view. The board only reads it; the evaluation fills it from its
// weights (eval/pst.h).

#ifndef QUORVIL_POSITION_PST_H
#define QUORVIL_POSITION_PST_H

#include <cstdint>

// Stages of a score pair.
constexpr int Opening = 0;
constexpr int Endgame = 1;
constexpr int StageNb = 2;

// [12-index][64-index][stage]. Filled by pst_init, all zero before.
extern int16_t Pst[12][64][StageNb];

#endif // !defined QUORVIL_POSITION_PST_H
