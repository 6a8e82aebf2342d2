// move_safe.cpp: the king-safety tests that make the move: en passant,
// which takes two men off one rank, and any move out of check.

#include "movegen/move_safe.h"

#include <cassert>

#include "position/attack.h"
#include "position/move_do.h"
#include "position/piece.h"

bool move_leaves_king_safe(int move, board_t * board) {

   assert(board_is_ok(board));

   const int me = board->turn;
   undo_t undo[1];
   move_do(board, move, undo);
   const bool legal = !is_attacked(board, board_king(board, me), colour_opp(me));
   move_undo(board, move, undo);
   return legal;
}

bool en_passant_is_legal(int move, board_t * board) {

   assert(move_is_en_passant(move));

   return move_leaves_king_safe(move, board);
}
