// move_evasion.cpp: check evasions. The list holds, in this order: king
// steps, pawn captures of the checker, piece captures of the checker, then
// for each blocking square from the king outwards its pawn pushes and its
// piece moves.

#include "movegen/move_evasion.h"

#include <cassert>

#include "movegen/move_gen.h"
#include "movegen/move_safe.h"
#include "position/attack.h"
#include "position/move.h"
#include "position/piece.h"
#include "position/square.h"
#include "position/vector.h"

namespace {

// The evasions that follow from the checkers' geometry (steps 1 to 7).
bool add_evasions(list_t * list, board_t * board, const attack_t * attack, bool legal, bool stop) {

   const int me = board->turn;
   const int opp = colour_opp(me);
   const int opp_flag = colour_flag(opp);

   // 1. the king's square
   const int king = board_king(board, me);

   // 2. king steps, except straight away from a sliding checker (the king
   // itself hides that square from the attack test)
   for (const int * inc_ptr = KingInc; *inc_ptr != 0; inc_ptr++) {
      const int inc = *inc_ptr;
      if (inc == -attack->checker_inc[0] || inc == -attack->checker_inc[1]) continue;
      const int to = king + inc;
      const int capture = board->square[to];
      if (capture != Empty && (capture & opp_flag) == 0) continue;
      if (legal && is_attacked(board, to, opp)) continue;
      if (stop) return true;
      add_move(list, move_make(king, to));
   }

   // 3. double check: only the king can answer
   if (attack->count > 1) return false;

   // 4. captures of the checker
   const int checker = attack->checker[0];
   if (add_pawn_captures(list, board, checker, legal, stop)) return true;
   if (add_piece_moves(list, board, checker, legal, stop)) return true;

   // 5. a pawn or knight check cannot be blocked
   const int inc = attack->checker_inc[0];
   if (inc == IncNone) return false;

   // 6. interpositions, nearest to the king first
   for (int to = king + inc; to != checker; to += inc) {
      assert(board->square[to] == Empty);
      if (add_pawn_moves(list, board, to, legal, stop)) return true;
      if (add_piece_moves(list, board, to, legal, stop)) return true;
   }

   // 7. nothing stopped the walk
   return false;
}

// En-passant captures that evade a check other than by taking the checker:
// landing on the en-passant square between the king and a sliding checker.
// No position reached by play allows them, but a FEN can set one up (the
// en-passant square is kept whenever a pawn stands ready to take), and
// leaving them out would call a position mate that is not. Each is decided
// by making it, and one already listed is not listed twice, so positions
// reached by play get exactly the list the steps above give.
bool add_en_passant_evasions(list_t * list, board_t * board, bool stop) {

   const int ep = board->ep_square;
   assert(ep != SquareNone);

   const int me = board->turn;
   const int pawn = PawnMake[me];
   const int victim = ep - PawnMoveInc[me];

   for (int from = victim + 1; from >= victim - 1; from -= 2) {
      if (board->square[from] != pawn) continue;
      const int move = move_make_flags(from, ep, MoveEnPassant);
      if (list_contain(list, move)) continue;
      if (!pseudo_is_legal(move, board)) continue;
      if (stop) return true;
      add_move(list, move);
   }

   return false;
}

} // namespace

bool gen_evasions(list_t * list, board_t * board, const attack_t * attack, bool legal, bool stop) {

   assert(list != nullptr);
   assert(board_is_ok(board));
   assert(attack_is_ok(attack));
   assert(attack->count >= 1);

   list->size = 0;

   if (add_evasions(list, board, attack, legal, stop)) return true;

   if (board->ep_square != SquareNone) return add_en_passant_evasions(list, board, stop);

   return false;
}

void gen_legal_evasions(list_t * list, board_t * board, const attack_t * attack) {

   gen_evasions(list, board, attack, true, false);
}

void gen_pseudo_evasions(list_t * list, board_t * board, const attack_t * attack) {

   gen_evasions(list, board, attack, false, false);
}

bool legal_evasion_exist(board_t * board, const attack_t * attack) {

   list_t list[1];

   return gen_evasions(list, board, attack, true, true);
}

bool add_pawn_moves(list_t * list, const board_t * board, int to, bool legal, bool stop) {

   assert(board->square[to] == Empty);

   const int me = board->turn;
   const int forward = PawnMoveInc[me];
   const int pawn = PawnMake[me];

   // 1. a single push
   const int from = to - forward;
   const int piece = board->square[from];

   if (piece == pawn) {
      if (legal && is_pinned(board, from, me)) return false;
      if (stop) return true;
      add_pawn_move(list, from, to);
      return false;
   }

   // 2. a double push across an empty square
   if (piece == Empty && square_rank_relative(to, me) == Rank4) {
      const int from2 = to - 2 * forward;
      if (board->square[from2] != pawn || (legal && is_pinned(board, from2, me))) return false;
      if (stop) return true;
      add_move(list, move_make(from2, to));
   }

   // 3. no push
   return false;
}

bool add_pawn_captures(list_t * list, board_t * board, int to, bool legal, bool stop) {

   const int me = board->turn;
   const int forward = PawnMoveInc[me];
   const int pawn = PawnMake[me];

   // 1. ordinary captures, from the h-file side first
   for (int from = to - forward + 1; from >= to - forward - 1; from -= 2) {
      if (board->square[from] != pawn) continue;
      if (legal && is_pinned(board, from, me)) continue;
      if (stop) return true;
      add_pawn_move(list, from, to);
   }

   // 2. en passant, when the man on to is the pawn that has just advanced two
   const int ep = board->ep_square;
   if (ep != SquareNone && to == (ep ^ 16)) {
      for (int from = ep - forward + 1; from >= ep - forward - 1; from -= 2) {
         if (board->square[from] != pawn) continue;
         const int move = move_make_flags(from, ep, MoveEnPassant);
         // Taking two men off one rank can uncover the king in a way the
         // pin test of the capturer does not see (only in set-up positions),
         // so a legal answer is decided by making the move.
         if (legal && !pseudo_is_legal(move, board)) continue;
         if (stop) return true;
         add_move(list, move);
      }
   }

   // 3. done
   return false;
}

bool add_piece_moves(list_t * list, const board_t * board, int to, bool legal, bool stop) {

   const int me = board->turn;

   // the king (first entry) has had its turn already; the attack sets of the
   // tables name the same pieces a walk of each one's line to to finds, and
   // the walk over the list, in list order, stops once every one is taken
   uint64_t movers = piece_attackers(board, SquareTo64[to], me);

   for (const int * ptr = &board->piece_list[me][1]; movers != 0; ptr++) {
      assert(*ptr != SquareNone);
      const int from = *ptr;
      const uint64_t bit = board_square_bit(from);
      if ((movers & bit) == 0) continue;
      movers ^= bit;
      if (legal && is_pinned(board, from, me)) continue;
      if (stop) return true;
      add_move(list, move_make(from, to));
   }

   return false;
}
