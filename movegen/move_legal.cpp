// move_legal.cpp: the legal moves of a position and the lazy legality tests
// of single moves. A pseudo-legal move is tested only when the search is
// about to play it; making it is needed only for en passant.

#include "movegen/move_legal.h"

#include <cassert>

#include "movegen/move_evasion.h"
#include "movegen/move_gen.h"
#include "position/attack.h"
#include "position/move.h"
#include "position/piece.h"
#include "position/square.h"

void gen_legal_moves(list_t * list, board_t * board) {

   assert(list != nullptr);
   assert(board_is_ok(board));

   // 1. the checkers
   attack_t attack[1];
   attack_set(attack, board);

   if (attack->count != 0) {
      // 2. in check: the legal evasions
      gen_legal_evasions(list, board, attack);
   } else {
      // 3. otherwise the pseudo-legal moves that leave the king safe
      gen_moves(list, board);
      int pinned[8];
      const int pinned_nb = find_pinned(pinned, board);
      if (pinned_nb == 0) {
         legal_filter_unpinned(list, board);
      } else {
         legal_filter(list, board, pinned, pinned_nb);
      }
   }
}

void legal_filter_unpinned(list_t * list, board_t * board) {

   assert(list_is_ok(list));
   assert(board_is_ok(board));
   assert(!board_is_check(board));

   const int me = board->turn;
   const int opp = colour_opp(me);
   const int king_64 = square_to_64(board_king(board, me));
   uint16_t * moves = list->move;
   const int size = list->size;

   // gen_moves writes the king's steps first (the king heads the piece list)
   // and the en-passant captures and castles last (the only words with bit
   // 0x4000); with nothing pinned every move between them is legal, so only
   // the two ends are tested, as pseudo_is_legal tests them.

   // 1. the king's steps: the destination must not be attacked
   int i = 0;
   int pos = 0;
   for (; i < size && move_from_64(moves[i]) == king_64; i++) {
      if (!is_attacked(board, move_to(moves[i]), opp)) moves[pos++] = moves[i];
   }

   // 2. the moves of the other men and the pawns, kept as they are
   int tail = size;
   while (tail > i && (moves[tail - 1] & 0x4000) != 0) tail--;
   if (pos == i) {
      pos = tail;
   } else {
      for (; i < tail; i++) moves[pos++] = moves[i];
   }

   // 3. en passant made and tested, castles tested on the destination
   for (i = tail; i < size; i++) {
      const int move = moves[i];
      const bool legal = move_is_en_passant(move) ? en_passant_is_legal(move, board) : !is_attacked(board, move_to(move), opp);
      if (legal) moves[pos++] = uint16_t(move);
   }

   list->size = pos;
}

int find_pinned(int pinned[], const board_t * board) {

   const int me = board->turn;
   const int opp = colour_opp(me);
   const int king = board_king(board, me);
   int size = 0;

   // an enemy slider aiming at the king along its own kind of line, with
   // exactly one man between, and that man ours: the pin is_pinned sees
   for (const int * ptr = &board->piece_list[opp][1]; *ptr != SquareNone; ptr++) {
      const int from = *ptr;
      const int piece = board->square[from];
      if ((piece & QueenFlags & DeltaMask[DeltaOffset + king - from]) == 0) continue;
      const int inc = delta_inc_line(from - king);
      int sq = king + inc;
      while (board->square[sq] == Empty) sq += inc;
      if (!piece_is_colour(board->square[sq], me)) continue;
      const int blocker = sq;
      sq += inc;
      while (board->square[sq] == Empty) sq += inc;
      if (sq == from) pinned[size++] = blocker;
   }

   return size;
}

void legal_filter(list_t * list, board_t * board, const int pinned[], int pinned_nb) {

   assert(list_is_ok(list));
   assert(board_is_ok(board));
   assert(!board_is_check(board));

   const int me = board->turn;
   const int opp = colour_opp(me);
   const int king = board_king(board, me);

   // The pins are found once for the list; each move then gets the answer
   // pseudo_is_legal gives it, step for step.
   assert(pinned_nb >= 0 && pinned_nb <= 8);

   int pos = 0;
   for (int i = 0; i < list->size; i++) {
      const int move = list->move[i];
      const int from = move_from(move);
      bool legal = true;
      if (move_is_en_passant(move)) {
         legal = pseudo_is_legal(move, board); // 1. made and tested
      } else if (from == king) {
         legal = !is_attacked(board, move_to(move), opp); // 2. king moves and castles
      } else {
         // 3. and 4. a pinned man stays on the line of its pin
         for (int p = 0; p < pinned_nb; p++) {
            if (pinned[p] == from) {
               legal = delta_inc_line(king - move_to(move)) == delta_inc_line(king - from);
               break;
            }
         }
      }
      if (legal) list->move[pos++] = uint16_t(move);
   }
   list->size = pos;
}

bool quiet_is_pseudo(int move, board_t * board) {

   assert(move_is_ok(move));
   assert(board_is_ok(board));

   // 1. castling: only the generator knows all its conditions
   if (move_is_castle(move)) {
      list_t list[1];
      gen_moves(list, board);
      return list_contain(list, move);
   }

   // 2. promotions and en passant are not quiet
   if (move_kind(move) != MoveNormal) return false;

   const int me = board->turn;
   const int from = move_from(move);
   const int to = move_to(move);

   // 3. a man of the side to move
   const int piece = board->square[from];
   if (!piece_is_colour(piece, me)) return false;

   // 4. to an empty square
   if (board->square[to] != Empty) return false;

   // 5. pawn pushes
   if (piece_is_pawn(piece)) {
      const int forward = PawnMoveInc[me];
      if (square_is_promote(to)) return false;
      if (to - from == forward) return true;
      return to - from == 2 * forward
          && square_rank_relative(from, me) == Rank2
          && board->square[from + forward] == Empty;
   }

   // 6. pieces
   return pseudo_attack(piece, to - from) && line_is_empty(board, from, to);
}

bool move_is_pseudo(int move, board_t * board) {

   assert(move_is_ok(move));
   assert(board_is_ok(board));

   // 1. castling and plain quiet moves: the killer test answers the same
   if (move_is_castle(move)) return quiet_is_pseudo(move, board);

   const int me = board->turn;
   const int from = move_from(move);
   const int to = move_to(move);

   // 2. a man of the side to move
   const int piece = board->square[from];
   if (!piece_is_colour(piece, me)) return false;

   // 3. only promotions carry promotion bits
   if (!move_is_promote(move) && move_promote_kind(move) != 0) return false;

   const int forward = PawnMoveInc[me];

   // 4. en passant: a pawn beside the square behind the en-passant square
   if (move_is_en_passant(move)) {
      return to == board->ep_square
          && piece == PawnMake[me]
          && (from == to - forward - 1 || from == to - forward + 1);
   }

   // 5. to an empty square or one holding an enemy man
   const int capture = board->square[to];
   if (capture != Empty && !piece_is_colour(capture, colour_opp(me))) return false;

   // 6. pawns: a push or a capture, promoting exactly on the last rank
   if (piece_is_pawn(piece)) {
      if (move_is_promote(move) != square_is_promote(to)) return false;
      const int delta = to - from;
      if (capture != Empty) return delta == forward - 1 || delta == forward + 1;
      if (delta == forward) return true;
      return delta == 2 * forward
          && square_rank_relative(from, me) == Rank2
          && board->square[from + forward] == Empty;
   }

   // 7. pieces
   if (move_is_promote(move)) return false;
   return pseudo_attack(piece, to - from) && line_is_empty(board, from, to);
}

bool move_is_legal(int move, board_t * board, const attack_t * attack) {

   assert(board_is_ok(board));
   assert(attack != nullptr);

   // 1. a move word that the generator would write here
   if (!move_is_ok(move) || !move_is_pseudo(move, board)) return false;

   // 2. out of check, the lazy test
   if (attack->count == 0) return pseudo_is_legal(move, board);

   // 3. in check: never castling, and the move must leave the king
   // unattacked; pseudo_is_legal assumes no check, so the move is made
   if (move_is_castle(move)) return false;

   return move_leaves_king_safe(move, board);
}
