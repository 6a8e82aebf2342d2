// perft.cpp: the perft count: the leaves of the legal move tree of a
// position, which the perft tool prints below each root move so that a wrong
// count can be chased down move by move against a trusted generator.

#include "movegen/perft.h"

#include <cassert>

#include "movegen/move_legal.h"
#include "position/list.h"
#include "position/move_do.h"

uint64_t perft_count(board_t * board, int depth) {

   assert(board_is_ok(board));
   assert(depth >= 0);

   if (depth == 0) return 1;

   list_t list[1];
   gen_legal_moves(list, board);

   // the last ply counts the legal moves without making them
   if (depth == 1) return uint64_t(list->size);

   uint64_t count = 0;
   for (int i = 0; i < list->size; i++) {
      const int move = list->move[i];
      undo_t undo[1];
      move_do(board, move, undo);
      count += perft_count(board, depth - 1);
      move_undo(board, move, undo);
   }

   return count;
}
