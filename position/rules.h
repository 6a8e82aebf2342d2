// rules.h: the rule question a position answers from its own records: does
// it repeat an earlier position. The questions that need the legal moves
// (mate, stalemate, and the fifty-move rule, which a mate outranks) belong
// to move generation (movegen/rules.h).

#ifndef QUORVIL_POSITION_RULES_H
#define QUORVIL_POSITION_RULES_H

#include <cassert>
#include <cstdint>

#include "position/board.h"

// Whether an earlier position since the last irreversible move, with the same side to move, has the key of this one.
// The search asks it at every node, so its body is here for the search to inline.
inline bool board_repeats(const board_t * board) {

   assert(board_is_ok(board));

   // the stack always holds at least `plies` keys; the bound keeps the read
   // inside it even so
   const int plies = board->reversible_plies;
   const uint64_t key = board->key;
   const int last = plies < board->stack_size ? plies : board->stack_size;
   const uint64_t * top = &board->key_stack[board->stack_size];
   for (int i = 4; i <= last; i += 2) {
      if (top[-i] == key) return true;
   }

   return false;
}

#endif // !defined QUORVIL_POSITION_RULES_H
