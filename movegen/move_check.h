// move_check.h: checking moves: the quiet moves that give check (direct,
// discovered, checking castles) and whether one given move gives check.

#ifndef QUORVIL_MOVEGEN_MOVE_CHECK_H
#define QUORVIL_MOVEGEN_MOVE_CHECK_H

#include "position/board.h"
#include "position/list.h"

// Room for the discovered-check candidates: one per line through the enemy
// king, plus the SquareNone terminator.
constexpr int CandidateSize = 8 + 1;

// Fills the list with the quiet checking moves of a side that is not in check.
void gen_quiet_checks(list_t * list, board_t * board);
// Appends the non-castling quiet checks: discovered, direct by pieces, direct by pawn pushes.
void add_quiet_checks(list_t * list, const board_t * board);
// Appends the castles that give check (made and unmade on the board to find out).
void add_castle_checks(list_t * list, board_t * board);
// Fills candidates (CandidateSize entries) with the men of the side to move
// that alone stand between one of its sliders and the enemy king.
void find_pins(int candidates[], const board_t * board);
// Whether the move gives check; the board comes back unchanged.
bool move_is_check(int move, board_t * board);

#endif // !defined QUORVIL_MOVEGEN_MOVE_CHECK_H
