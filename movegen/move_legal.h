// move_legal.h: legality of moves: the legal moves of a position, whether a
// pseudo-legal move leaves its own king safe, whether a remembered quiet
// move (a killer) is a pseudo-legal quiet move here, and whether any move
// word (a table move) is pseudo-legal or legal here (the king-safety test of
// one move is move_safe's, which the evasions use too).

#ifndef QUORVIL_MOVEGEN_MOVE_LEGAL_H
#define QUORVIL_MOVEGEN_MOVE_LEGAL_H

#include <cassert>

#include "position/attack.h"
#include "position/board.h"
#include "position/list.h"
#include "position/move.h"
#include "movegen/move_safe.h"

// Fills the list with the legal moves of the position, in generation order.
void gen_legal_moves(list_t * list, board_t * board);
// Writes the squares of the men of the side to move pinned to its king; answers how many (at most 8).
int find_pinned(int pinned[], const board_t * board);
// Keeps, in order, the moves of a pseudo-legal list for a side not in check that pseudo_is_legal passes,
// given the men find_pinned found; values are left alone.
void legal_filter(list_t * list, board_t * board, const int pinned[], int pinned_nb);
// As legal_filter, for a list that gen_moves wrote for a side not in check with no man pinned.
void legal_filter_unpinned(list_t * list, board_t * board);
// Whether the move is a pseudo-legal quiet move in this position.
bool quiet_is_pseudo(int move, board_t * board);
// Whether the move word is one that gen_moves writes for this position.
bool move_is_pseudo(int move, board_t * board);
// Whether the move word is a legal move here; attack holds the position's checkers.
bool move_is_legal(int move, board_t * board, const attack_t * attack);

#endif // !defined QUORVIL_MOVEGEN_MOVE_LEGAL_H
