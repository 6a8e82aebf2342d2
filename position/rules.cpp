// rules.cpp: mate, stalemate and the draws by repetition and by the
// fifty-move rule, asked of the board in its current state.

#include "position/rules.h"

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

// Exactly at the fifty-move limit a checkmate given on the hundredth ply
// stands; rare, and kept out of line so the common path needs no frame.
[[gnu::cold, gnu::noinline]] static bool board_is_fifty_draw(board_t * board) {
   return !board_is_mate(board);
}

bool board_is_repetition(board_t * board) {

   assert(board_is_ok(board));

   const int plies = board->reversible_plies;

   // 1. past the fifty-move limit
   if (plies > 100) return true;

   // 2. exactly at the limit: a checkmate given on the hundredth ply stands
   if (plies == 100) return board_is_fifty_draw(board);

   // 3. an earlier position with the same side to move since the last irreversible move
   // (the stack always holds at least `plies` keys; the bound keeps the read
   // inside it even so)
   const uint64_t key = board->key;
   const int last = plies < board->stack_size ? plies : board->stack_size;
   const uint64_t * top = &board->key_stack[board->stack_size];
   for (int i = 4; i <= last; i += 2) {
      if (top[-i] == key) return true;
   }

   // 4. no draw
   return false;
}
