// wdl.h: the win-draw-loss figures of "UCI_ShowWDL": the chances of the side
// to move that a score stands for, from a model fitted on the engine's own
// games (tools/wdl/fit.py), certain for mates and table verdicts.

#ifndef QUORVIL_SEARCH_WDL_H
#define QUORVIL_SEARCH_WDL_H

#include "position/board.h"

// The model's material (pawn 1, knight and bishop 3, rook 5, queen 9, both
// sides) is held to MaterialMin .. MaterialMax and scaled by WdlMaterialUnit.
constexpr int WdlMaterialMin = 17;
constexpr int WdlMaterialMax = 78;
constexpr double WdlMaterialUnit = 58.0;

// The coefficients c0 .. c3 of the cubics a(m) and b(m) of m = material / 58,
// as tools/wdl/fit.py prints them: P(win) = 1 / (1 + exp((a - v) / b)),
// P(loss) = 1 / (1 + exp((a + v) / b)) for a score v of the side to move.
extern const double WdlA[4];
extern const double WdlB[4];

// Per mille chances of the side to move; win + draw + loss == 1000.
struct wdl_t {
   int win;
   int draw;
   int loss;
};

// The material the model reads: pawn 1, knight and bishop 3, rook 5, queen 9, both sides.
int wdl_material(const board_t * board);
// The model's chances for a centipawn score of the side to move at that material.
wdl_t wdl_model(int value, int material);
// The chances a reported score stands for at the root: certain for a mate
// and for a table verdict (decided: the tables, or the lack of a legal move,
// settled the root, so a score of 0 is a draw), else the model's.
wdl_t wdl_of_score(int value, const board_t * board, bool decided);
// " wdl W D L" for an info line when "UCI_ShowWDL" is on, else "" (size: at least 32).
void wdl_text(char text[], int size, int value, const board_t * board, bool decided);

#endif // !defined QUORVIL_SEARCH_WDL_H
