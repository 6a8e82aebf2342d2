// see.cpp: static exchange evaluation.

#include "movegen/see.h"

#include <cassert>

#include "position/attack.h"
#include "position/bitboard.h"
#include "position/board.h"
#include "position/move.h"
#include "position/piece.h"
#include "position/square.h"
#include "position/value.h"

// Whether an attacker list is consistent: in range and sorted by piece code, largest first.
[[maybe_unused]] static bool alist_is_ok(const alist_t * alist, const board_t * board) {

   if (alist == nullptr) return false;
   if (alist->size < 0 || alist->size > AlistSize) return false;

   for (int i = 1; i < alist->size; i++) {
      if (board->square[alist->square[i - 1]] < board->square[alist->square[i]]) return false;
   }

   return true;
}

// Inserts a square by the code of its man: pieces with a smaller code move one
// place towards the end, so the cheapest attacker stays last, and among equal
// codes the square inserted later is used first.
static void alist_add(alist_t * alist, int square, const board_t * board) {

   assert(alist->size >= 0 && alist->size < AlistSize);

   int piece = board->square[square];

   int size = alist->size++;
   int pos;
   for (pos = size; pos > 0 && board->square[alist->square[pos - 1]] < piece; pos--) {
      alist->square[pos] = alist->square[pos - 1];
   }
   alist->square[pos] = square;
}

// A man on from that leaves (or has left) its line to to uncovers the first
// man behind it; a slider of either colour moving along that line joins the
// exchange. The board's frame of Edge squares ends every walk.
static void alists_hidden(alists_t * alists, const board_t * board, int from, int to) {

   int inc = delta_inc_line(to - from);
   if (inc == IncNone) return;

   int sq = from;
   int piece;
   do {
      sq -= inc;
      piece = board->square[sq];
   } while (piece == Empty);

   if ((piece & IncMask[IncOffset + inc]) != 0) {
      int colour = piece_colour(piece);
      alist_add(&alists->alist[colour], sq, board);
   }
}

// alist_build without the man on skip (SquareNone: none); the list is the one
// alist_build leaves with that man's entry removed, as the others keep their order.
static void alist_build_except(alist_t * alist, const board_t * board, int to, int colour, int skip) {

   assert(alist != nullptr);
   assert(board != nullptr);
   assert(colour == White || colour == Black);

   const int * square = board->square;

   // 1. pieces, king included, in list order: the attack sets of the tables
   // name the same men a walk of each piece's line to to finds, and the walk
   // over the list stops once every one of them is in
   uint64_t attackers = piece_king_attackers(board, SquareTo64[to], colour);
   if (skip != SquareNone) attackers &= ~board_square_bit(skip);

   for (const int * ptr = &board->piece_list[colour][0]; attackers != 0; ptr++) {
      assert(*ptr != SquareNone);
      const uint64_t bit = board_square_bit(*ptr);
      if ((attackers & bit) != 0) {
         alist_add(alist, *ptr, board);
         attackers ^= bit;
      }
   }

   // 2. pawns: the one on the h-file side is inserted first, so the a-file side is used first
   int pawn = PawnMake[colour];
   int behind = to - PawnMoveInc[colour];

   if (square[behind + 1] == pawn && behind + 1 != skip) alist_add(alist, behind + 1, board);
   if (square[behind - 1] == pawn && behind - 1 != skip) alist_add(alist, behind - 1, board);

   assert(alist_is_ok(alist, board));
}

void alist_build(alist_t * alist, const board_t * board, int to, int colour) {

   alist_build_except(alist, board, to, colour, SquareNone);
}

int see_rec(alists_t * alists, const board_t * board, int colour, int to, int piece_value) {

   assert(alists != nullptr);
   assert(board != nullptr);
   assert(colour == White || colour == Black);
   assert(piece_value >= 0);

   // The exchange is played forwards, keeping what each capture takes, and
   // then scored backwards: the same negamax as one call per capture, without
   // the calls. Each capture uses up one man, so 32 entries always suffice.
   int taken[32];
   int depth = 0;
   int value = 0;

   while (true) {

      alist_t * alist = &alists->alist[colour];

      // 1. the cheapest attacker, if any
      if (alist->size == 0) break;
      int from = alist->square[--alist->size];

      // 2. the man behind it joins in
      alists_hidden(alists, board, from, to);

      // 3. capturing a king ends the exchange; the side that let its king be
      // taken has already lost more than the capture could gain
      if (piece_value == ValueKing) {
         value = ValueKing;
         break;
      }

      // 4. the capturer now stands on to; a pawn that got there on the last rank is a queen
      int gain = piece_value;
      int capturer = ValuePiece[board->square[from]];
      if (capturer == ValuePawn && SquareIsPromote[to]) {
         capturer = ValueQueen;
         gain += ValueQueen - ValuePawn;
      }

      // 5. the other side's best answer comes next
      assert(depth < 32);
      taken[depth++] = gain;
      colour ^= 1;
      piece_value = capturer;
   }

   // 6. a side may decline to capture
   while (depth > 0) {
      value = taken[--depth] - value;
      if (value < 0) value = 0;
   }

   return value;
}

// The balance of a castle: nothing taken, or the king lost on an attacked
// target. Out of line, as castles are rare here.
[[gnu::noinline]] static int see_castle(int move, const board_t * board) {
   const int piece = board->square[move_from(move)];
   return is_attacked(board, move_to(move), colour_opp(piece_colour(piece))) ? -ValuePiece[piece] : 0;
}

// The material balance of the move; with sign_only, any negative value
// stands for a negative balance (the exchange is then cut short).
static int see_value(int move, const board_t * board, bool sign_only) {

   assert(move_is_ok(move));
   assert(board != nullptr);

   // 1. squares and colours
   int from = move_from(move);
   int to = move_to(move);

   int piece = board->square[from];
   assert(piece_is_ok(piece));

   int me = piece_colour(piece);
   int opp = me ^ 1;

   // 1.1 a castle takes nothing and its king may not end attacked; its
   // target may hold the king itself or its rook, which the exchange below
   // would count as taken
   if (move_is_castle(move)) return see_castle(move, board);

   // 2. the man that will stand on to
   int arrival = move_is_promote(move) ? move_promote(move) : piece;

   // 3. the man behind the mover joins in
   alists_t alists[1];
   alists->alist[White].size = 0;
   alists->alist[Black].size = 0;

   alists_hidden(alists, board, from, to);

   // 4. what is taken
   int gain = ValuePiece[board->square[to]];

   // 5. promotion
   if (move_is_promote(move)) gain += ValuePiece[arrival] - ValuePawn;

   // 6. en passant: the captured pawn stands behind to, and a slider behind it on the file joins in
   if (move_is_en_passant(move)) {
      gain += ValuePawn;
      alists_hidden(alists, board, to ^ 16, to);
   }

   // 7. an undefended destination keeps the gain
   const alist_t * defenders = &alists->alist[opp];
   alist_build(&alists->alist[opp], board, to, opp);
   if (defenders->size == 0) return gain;

   // 7.1 The enemy's first capture is by its last (cheapest) attacker, and
   // off the last ranks no answer of ours wins back more than that man: when
   // it is worth less than the mover above what the move takes, the balance
   // is negative whatever our supporters.
   if (sign_only && !SquareIsPromote[to]
    && ValuePiece[board->square[defenders->square[defenders->size - 1]]] < ValuePiece[arrival] - gain) {
      return -1;
   }

   // 8. own supporters, without the mover itself
   alist_build_except(&alists->alist[me], board, to, me, from);

   // 9. the opponent's best answer
   return gain - see_rec(alists, board, opp, to, ValuePiece[arrival]);
}

int see_move(int move, const board_t * board) {

   return see_value(move, board, false);
}

int see_square(const board_t * board, int to, int colour) {

   assert(board != nullptr);
   assert(colour == White || colour == Black);

   alists_t alists[1];

   alist_t * alist = &alists->alist[colour];
   alist->size = 0;
   alist_build(alist, board, to, colour);
   if (alist->size == 0) return 0;

   alists->alist[colour ^ 1].size = 0;
   alist_build(&alists->alist[colour ^ 1], board, to, colour ^ 1);

   return see_rec(alists, board, colour, to, ValuePiece[board->square[to]]);
}

// The value of the cheapest man but a pawn of the colour that attacks to once
// the man on from is lifted off the board (0: none); kinds in the order of
// their codes, the order in which the attacker lists give them up.
static inline int see_cheapest_defender(const board_t * board, int from, int to, int colour) {

   const uint64_t * kind_bits = board->kind_bits;
   const int to64 = SquareTo64[to];

   if ((KnightAttack64[to64] & kind_bits[WhiteKnight12 + colour]) != 0) return ValueKnight;

   const uint64_t queens = kind_bits[WhiteQueen12 + colour];
   const uint64_t bishops = kind_bits[WhiteBishop12 + colour];
   const uint64_t rooks = kind_bits[WhiteRook12 + colour];
   const uint64_t occupied = (board->colour_bits[White] | board->colour_bits[Black]) ^ board_square_bit(from);

   uint64_t diagonal = 0;
   if (((bishops | queens) & BishopLine64[to64]) != 0) {
      diagonal = bitboard_bishop(to64, occupied);
      if ((diagonal & bishops) != 0) return ValueBishop;
   }
   uint64_t straight = 0;
   if (((rooks | queens) & RookLine64[to64]) != 0) {
      straight = bitboard_rook(to64, occupied);
      if ((straight & rooks) != 0) return ValueRook;
   }
   if (((diagonal | straight) & queens) != 0) return ValueQueen;
   if ((KingAttack64[to64] & kind_bits[WhiteKing12 + colour]) != 0) return ValueKing;
   return 0;
}

bool see_is_good(int move, const board_t * board) {

   assert(move_is_ok(move));
   assert(board != nullptr);

   const int from = move_from(move);
   const int to = move_to(move);

   // A plain move to a square off the last ranks that an enemy pawn attacks:
   // the pawn is the cheapest enemy attacker, so it takes first, and no
   // answer of ours can then win back more than that pawn. When the mover is
   // worth more than a pawn above what it takes, see_move is negative.
   if (move_is_normal(move) && !SquareIsPromote[to]) {
      const int piece = board->square[from];
      const int opp = colour_opp(piece_colour(piece));
      const int pawn = PawnMake[opp];
      const int behind = to - PawnMoveInc[opp];
      const int risked = ValuePiece[piece] - ValuePiece[board->square[to]]; // the mover above what it takes
      if (board->square[behind + 1] == pawn || board->square[behind - 1] == pawn) {
         if (risked > ValuePawn) {
            assert(see_move(move, board) < 0);
            return false;
         }
      } else {
         // No enemy pawn takes: see_value's first two answers, from the bit
         // sets instead of the attacker lists. Its enemy list holds the enemy
         // men that attack to and the enemy slider its walk finds behind the
         // mover; with the mover lifted off the board, the attack sets of to
         // name exactly those. None: the move keeps what it takes (>= 0).
         // The cheapest worth less than the mover above what it takes: < 0.
         const int defender = see_cheapest_defender(board, from, to, opp);
         if (defender == 0) {
            assert(see_move(move, board) >= 0);
            return true;
         }
         if (defender < risked) {
            assert(see_move(move, board) < 0);
            return false;
         }
      }
   }

   const bool good = see_value(move, board, true) >= 0;
   assert(good == (see_move(move, board) >= 0));
   return good;
}
