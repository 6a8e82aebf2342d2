// rules.cpp: mate, stalemate and the draws by repetition and by the
// fifty-move rule, asked of the board in its current state.

#include "movegen/rules.h"

#include <cassert>
#include <cstdint>

#include "movegen/move_evasion.h"
#include "movegen/move_gen.h"
#include "movegen/move_legal.h"
#include "position/attack.h"
#include "position/list.h"

bool board_is_mate(board_t * board) {

   assert(board_is_ok(board));

   attack_t attack[1];
   attack_set(attack, board);

   return attack->count != 0 && !legal_evasion_exist(board, attack);
}

bool board_is_stalemate(board_t * board) {

   assert(board_is_ok(board));

   if (board_is_check(board)) return false;

   list_t list[1];
   gen_moves(list, board);

   for (int i = 0; i < list->size; i++) {
      if (pseudo_is_legal(list->move[i], board)) return false;
   }

   return true;
}

// Rare, and kept out of line so the common path of board_is_repetition needs no frame.
bool board_is_fifty_draw(board_t * board) {
   return !board_is_mate(board);
}
