// pst.h: the piece-square table: a bonus per kind of man, square and stage
// (opening, endgame), in centipawns from White's point of view.

#ifndef QUORVIL_EVAL_PST_H
#define QUORVIL_EVAL_PST_H

#include <cstdint>

// Stages of a score pair.
constexpr int Opening = 0;
constexpr int Endgame = 1;
constexpr int StageNb = 2;

// [12-index][64-index][stage]. Filled by pst_init.
extern int16_t Pst[12][64][StageNb];

// Fills Pst from the base tables and the weight options; run once before any set-up.
void pst_init();

#endif // !defined QUORVIL_EVAL_PST_H
