// move_legal.h: legality of moves: the legal moves of a position, whether a
// pseudo-legal move leaves its own king safe, whether a remembered quiet
// move (a killer) is a pseudo-legal quiet move here, and whether any move
// word (a table move) is pseudo-legal or legal here.

#ifndef QUORVIL_MOVEGEN_MOVE_LEGAL_H
#define QUORVIL_MOVEGEN_MOVE_LEGAL_H

#include <cassert>

#include "position/attack.h"
#include "position/board.h"
#include "position/list.h"
#include "position/move.h"

// Fills the list with the legal moves of the position, in generation order.
void gen_legal_moves(list_t * list, board_t * board);
// Writes the squares of the men of the side to move pinned to its king; answers how many (at most 8).
int find_pinned(int pinned[], const board_t * board);
// Keeps, in order, the moves of a pseudo-legal list for a side not in check that pseudo_is_legal passes,
// given the men find_pinned found; values are left alone.
void legal_filter(list_t * list, board_t * board, const int pinned[], int pinned_nb);
// As legal_filter, for a list that gen_moves wrote for a side not in check with no man pinned.
void legal_filter_unpinned(list_t * list, board_t * board);
// Whether the pseudo-legal en-passant capture leaves the mover's king unattacked, found by making it.
bool en_passant_is_legal(int move, board_t * board);

// Whether the pseudo-legal move leaves the mover's king unattacked; the board comes back unchanged.
// The pickers ask it of nearly every move they hand out, so its body is here
// for them to inline; only en passant, which makes the move, stays out of line.
inline bool pseudo_is_legal(int move, board_t * board) {

   assert(move_is_ok(move));
   assert(board_is_ok(board));

   const int me = board->turn;
   const int from = move_from(move);

   // 1. en passant takes two men off one rank: decided by making the move
   if (move_is_en_passant(move)) return en_passant_is_legal(move, board);

   // 2. a king move (castling included) must not land on an attacked square
   if (piece_is_king(board->square[from])) return !is_attacked(board, move_to(move), colour_opp(me));

   // 3. any other man is free unless pinned
   if (!is_pinned(board, from, me)) return true;

   // 4. a pinned man may move along the line of its pin
   const int king = board_king(board, me);
   return delta_inc_line(king - move_to(move)) == delta_inc_line(king - from);
}

// Whether the move is a pseudo-legal quiet move in this position.
bool quiet_is_pseudo(int move, board_t * board);
// Whether the move word is one that gen_moves writes for this position.
bool move_is_pseudo(int move, board_t * board);
// Whether the move word is a legal move here; attack holds the position's checkers.
bool move_is_legal(int move, board_t * board, const attack_t * attack);

#endif // !defined QUORVIL_MOVEGEN_MOVE_LEGAL_H
