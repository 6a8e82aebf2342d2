// rules.h: the rule questions the search asks of a position: is the side to
// move checkmated, is it stalemated, is the position drawn by repetition or
// by the fifty-move rule. None of them changes the board for good. They need
// the legal moves (a mate on the hundredth reversible ply outranks the
// fifty-move rule), so they sit above the position, in move generation.

#ifndef QUORVIL_MOVEGEN_RULES_H
#define QUORVIL_MOVEGEN_RULES_H

#include <cassert>

#include "position/board.h"
#include "position/rules.h"

// Whether the side to move is in check and has no legal evasion.
bool board_is_mate(board_t * board);
// Whether the side to move is not in check and has no legal move.
bool board_is_stalemate(board_t * board);
// Whether the position at exactly a hundred reversible plies is drawn: not when the side to move is mated.
bool board_is_fifty_draw(board_t * board);

// Whether the position is drawn by the fifty-move rule or repeats an earlier one.
// The search asks it at every node, so its body is here for the search to inline.
inline bool board_is_repetition(board_t * board) {

   assert(board_is_ok(board));

   const int plies = board->reversible_plies;

   // 1. past the fifty-move limit
   if (plies > 100) return true;

   // 2. exactly at the limit: a checkmate given on the hundredth ply stands
   if (plies == 100) return board_is_fifty_draw(board);

   // 3. an earlier position with the same side to move since the last irreversible move
   if (board_repeats(board)) return true;

   // 4. no draw
   return false;
}

#endif // !defined QUORVIL_MOVEGEN_RULES_H
