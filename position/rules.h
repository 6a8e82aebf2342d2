// rules.h: the rule questions the search asks of a position: is the side to
// move checkmated, is it stalemated, is the position drawn by repetition or
// by the fifty-move rule. None of them changes the board for good.

#ifndef QUORVIL_POSITION_RULES_H
#define QUORVIL_POSITION_RULES_H

#include "position/board.h"

// Whether the side to move is in check and has no legal evasion.
bool board_is_mate(board_t * board);
// Whether the side to move is not in check and has no legal move.
bool board_is_stalemate(board_t * board);
// Whether the position is drawn by the fifty-move rule or repeats an earlier one.
bool board_is_repetition(board_t * board);

#endif // !defined QUORVIL_POSITION_RULES_H
