// value.h: the search's score conventions (centipawns from the side to
// move, mate scores by distance from the root, endgame-table wins below
// them) and the conversions between root-relative and node-relative mate
// scores. The piece values, the draw score and the evaluation's bound
// ValueEvalInf come from position/value.h.

#ifndef QUORVIL_SEARCH_VALUE_H
#define QUORVIL_SEARCH_VALUE_H

#include "position/value.h"

// No score yet: the best score of a node before its first move is searched.
constexpr int ValueNone = -32767;

// The score of mating at the root; a mate at height h scores ValueMate - h,
// above every evaluation (256 is the maximum height).
constexpr int ValueMate = ValueEvalInf + 256;
// The bound of every search window.
constexpr int ValueInf = ValueMate;

// The score of a win the endgame tables prove at the root; one proved at
// height h scores ValueTbWin - h, so that shorter wins are preferred. The
// band lies below every mate and above every evaluation that ordinary
// weights give (only weights far beyond their range reach it, at the clamp).
constexpr int ValueTbWin = ValueEvalInf - 1;
// The lowest table win: one proved at the greatest height, 255.
constexpr int ValueTbWinMin = ValueTbWin - 255;

// Whether a score lies in -ValueInf .. +ValueInf (assertions only).
inline bool value_is_ok(int value) { return value >= -ValueInf && value <= +ValueInf; }
// Whether min and max are valid scores with min < max (assertions only).
inline bool range_is_ok(int min, int max) { return value_is_ok(min) && value_is_ok(max) && min < max; }
// Whether a score is a mate score, for either side.
inline bool value_is_mate(int value) { return value < -ValueEvalInf || value > ValueEvalInf; }

// Whether a score is a table win or loss, for either side.
inline bool value_is_tb(int value) {
   return (value >= ValueTbWinMin && value <= ValueTbWin) || (value <= -ValueTbWinMin && value >= -ValueTbWin);
}

// The root-relative score made relative to the node at this height, for storing in the table.
int value_to_trans(int value, int height);
// The node-relative score read from the table made relative to the root again.
int value_from_trans(int value, int height);
// The number of moves to mate that a report shows: positive when the side to move mates, 0 for no mate.
int value_to_mate(int value);

#endif // !defined QUORVIL_SEARCH_VALUE_H
