// move_gen.cpp: pseudo-legal move generation. The order in which moves are
// written is behaviour: the move picker sorts stably, so equal scores keep
// generation order, and the search's node counts depend on it.

#include "movegen/move_gen.h"

#include <cassert>

#include "position/attack.h"
#include "position/bitboard.h"
#include "position/move.h"
#include "position/piece.h"
#include "position/square.h"

namespace {

// The generators below append through a local size rather than list->size:
// the move array holds uint16_t, which the compiler knows cannot alias the
// board's int squares, so the size and the squares it has read stay in
// registers. Every append follows the full-list rule of add_move.
inline void put_move(uint16_t moves[], int * size, int move) {
   const int n = *size;
   moves[n] = uint16_t(move);
   *size = n + (n < GenListMax);
}

// The four promotions of a plain pawn move word, as add_promote writes them.
inline void put_promote(uint16_t moves[], int * size, int move) {
   put_move(moves, size, move | MovePromoteQueen);
   put_move(moves, size, move | MovePromoteKnight);
   put_move(moves, size, move | MovePromoteRook);
   put_move(moves, size, move | MovePromoteBishop);
}

// One pawn move, as add_pawn_move writes it.
inline void put_pawn_move(uint16_t moves[], int * size, int from, int to) {
   const int move = move_make(from, to);
   if (SquareIsPromote[to]) {
      put_promote(moves, size, move);
   } else {
      put_move(moves, size, move);
   }
}

// Appends every empty square along the ray from `from` by `inc`, nearest first;
// answers the first square that is not empty.
inline int put_slide_quiet(uint16_t moves[], int * size, const int square[], int from, int inc) {
   int to;
   for (to = from + inc; square[to] == Empty; to += inc) put_move(moves, size, move_make(from, to));
   return to;
}

// Appends the empty squares along the ray, then the capture at its end, if any.
inline void put_slide(uint16_t moves[], int * size, const int square[], int from, int inc, int opp_flag) {
   const int to = put_slide_quiet(moves, size, square, from, inc);
   if ((square[to] & opp_flag) != 0) put_move(moves, size, move_make(from, to));
}

// Appends the step from `from` by `inc` if it lands on an empty square or an enemy man.
inline void put_step(uint16_t moves[], int * size, const int square[], int from, int inc, int opp_flag) {
   const int to = from + inc;
   const int capture = square[to];
   if (capture == Empty || (capture & opp_flag) != 0) put_move(moves, size, move_make(from, to));
}

// Appends the step from `from` by `inc` if it lands on an empty square.
inline void put_step_quiet(uint16_t moves[], int * size, const int square[], int from, int inc) {
   const int to = from + inc;
   if (square[to] == Empty) put_move(moves, size, move_make(from, to));
}

// The rays or steps of one increment list, in its order (the order of the
// generated moves). The lists are constant arrays ended by 0, so each loop
// has a known trip count and unrolls into one straight sequence per kind.
template <int N> inline void put_slides(uint16_t moves[], int * size, const int square[], int from, const int (&incs)[N], int opp_flag) {
#pragma GCC unroll 8
   for (int i = 0; i < N - 1; i++) put_slide(moves, size, square, from, incs[i], opp_flag);
}

template <int N> inline void put_steps(uint16_t moves[], int * size, const int square[], int from, const int (&incs)[N], int opp_flag) {
#pragma GCC unroll 8
   for (int i = 0; i < N - 1; i++) put_step(moves, size, square, from, incs[i], opp_flag);
}

template <int N> inline void put_slides_quiet(uint16_t moves[], int * size, const int square[], int from, const int (&incs)[N]) {
#pragma GCC unroll 8
   for (int i = 0; i < N - 1; i++) put_slide_quiet(moves, size, square, from, incs[i]);
}

template <int N> inline void put_steps_quiet(uint16_t moves[], int * size, const int square[], int from, const int (&incs)[N]) {
#pragma GCC unroll 8
   for (int i = 0; i < N - 1; i++) put_step_quiet(moves, size, square, from, incs[i]);
}

// MVV/LVA orders (PieceOrder) of the attacking kinds, and the part of a
// capture's score its victim gives: mvv_lva is PieceOrder[victim] * 6 -
// PieceOrder[attacker] + 5, so the sum of the two is that score.
constexpr int OrderPawn = 0;
constexpr int OrderKnight = 1;
constexpr int OrderBishop = 2;
constexpr int OrderRook = 3;
constexpr int OrderQueen = 4;
constexpr int OrderKing = 5;
constexpr auto VictimScore = [] {
   struct { int16_t score[256]; } table {};
   // PieceFrom12 lists the kinds in PieceOrder, the two colours of a kind side by side (PieceOrder is i / 2)
   for (int i = 0; i < 12; i++) table.score[PieceFrom12[i]] = int16_t((i / 2) * 6 + 5);
   return table;
}();

// One capture; with Scored its value is the score, else the value is left alone.
template <bool Scored> inline void put_scored(uint16_t moves[], int16_t values[], int * size, int move, int score) {
   const int n = *size;
   moves[n] = uint16_t(move);
   if (Scored) values[n] = int16_t(score);
   *size = n + (n < GenListMax);
}

// The capture of the man on the 64-index to by the attacker of the given order.
template <bool Scored> inline void put_capture64(uint16_t moves[], int16_t values[], int * size, const int square[], int from64, int to64, int order) {
   put_scored<Scored>(moves, values, size, (from64 << 6) | to64, Scored ? VictimScore.score[square[SquareFrom64[to64]]] - order : 0);
}

// Appends the capture from the 64-index to each square of the set, lowest
// index first: for knights, kings and rooks that is their PieceInc order, as
// each step or ray in that order lands on higher 64-indices than the one
// before (a rook's south ray lies below its west ray, its north ray above its east ray).
template <bool Scored> inline void put_captures_up(uint16_t moves[], int16_t values[], int * size, const int square[], int from64, uint64_t set, int order) {
   for (; set != 0; set &= set - 1) put_capture64<Scored>(moves, values, size, square, from64, bitboard_first(set), order);
}

// Ray64 slots of the bishop's and the queen's rays, in their PieceInc order.
constexpr int BishopRays[4] = { 0, 2, 5, 7 };
constexpr int QueenRays[8] = { 0, 1, 2, 3, 4, 5, 6, 7 };

// Appends the capture from the 64-index to each square of the set (one per
// ray at most: an attack set holds only the first man of each ray), ray by
// ray in the given order; a lone capture needs no ray test.
template <bool Scored> inline void put_captures_rays(uint16_t moves[], int16_t values[], int * size, const int square[], int from64, uint64_t set,
                                                     const int rays[], int count, int order) {
   if ((set & (set - 1)) == 0) {
      if (set != 0) put_capture64<Scored>(moves, values, size, square, from64, bitboard_first(set), order);
      return;
   }
   const uint64_t * ray = Ray64[from64];
   for (int i = 0; i < count; i++) {
      const uint64_t target = set & ray[rays[i]];
      if (target != 0) put_capture64<Scored>(moves, values, size, square, from64, bitboard_first(target), order);
   }
}

// A pawn capture of the victim, as put_pawn_move writes it: its four
// promotions share the score of a pawn taking that victim.
template <bool Scored> inline void put_pawn_capture(uint16_t moves[], int16_t values[], int * size, int from, int to, int victim) {
   const int move = move_make(from, to);
   const int score = Scored ? VictimScore.score[victim] - OrderPawn : 0;
   if (SquareIsPromote[to]) {
      put_scored<Scored>(moves, values, size, move | MovePromoteQueen, score);
      put_scored<Scored>(moves, values, size, move | MovePromoteKnight, score);
      put_scored<Scored>(moves, values, size, move | MovePromoteRook, score);
      put_scored<Scored>(moves, values, size, move | MovePromoteBishop, score);
   } else {
      put_scored<Scored>(moves, values, size, move, score);
   }
}

// The four promotions of a push, as put_promote writes them: each scored
// below every capture by its piece's order, as mvv_lva does.
template <bool Scored> inline void put_push_promote(uint16_t moves[], int16_t values[], int * size, int move) {
   put_scored<Scored>(moves, values, size, move | MovePromoteQueen, OrderQueen - 5);
   put_scored<Scored>(moves, values, size, move | MovePromoteKnight, OrderKnight - 5);
   put_scored<Scored>(moves, values, size, move | MovePromoteRook, OrderRook - 5);
   put_scored<Scored>(moves, values, size, move | MovePromoteBishop, OrderBishop - 5);
}

} // namespace

void gen_moves(list_t * list, const board_t * board) {

   assert(list != nullptr);
   assert(board_is_ok(board));

   list->size = 0;
   add_moves(list, board);
   add_en_passant_captures(list, board);
   add_castle_moves(list, board);
}

void gen_captures(list_t * list, const board_t * board) {

   assert(list != nullptr);
   assert(board_is_ok(board));

   list->size = 0;
   add_captures_unroll(list, board);
   add_en_passant_captures(list, board);
}

void gen_quiet_moves(list_t * list, const board_t * board) {

   assert(list != nullptr);
   assert(board_is_ok(board));

   list->size = 0;
   add_quiet_moves_unroll(list, board);
   add_castle_moves(list, board);
}

void add_moves(list_t * list, const board_t * board) {

   const int me = board->turn;
   const int opp_flag = (me ^ 1) + 1;
   const int forward = PawnMoveInc[me];
   const int * square = board->square;
   uint16_t * moves = list->move;
   int size = list->size;

   // 1. pieces, king first; one branch per kind, each increment list in PieceInc order
   for (const int * ptr = &board->piece_list[me][0]; *ptr != SquareNone; ptr++) {
      const int from = *ptr;
      switch (square[from] & ~3) {
      case RookFlag:
         put_slides(moves, &size, square, from, RookInc, opp_flag);
         break;
      case QueenFlags:
         put_slides(moves, &size, square, from, QueenInc, opp_flag);
         break;
      case BishopFlag:
         put_slides(moves, &size, square, from, BishopInc, opp_flag);
         break;
      case KingFlag:
         put_steps(moves, &size, square, from, KingInc, opp_flag);
         break;
      case KnightFlag:
         put_steps(moves, &size, square, from, KnightInc, opp_flag);
         break;
      default:
         break;
      }
   }

   // 2. pawns: left capture, right capture, push, double push
   for (const int * ptr = &board->pawn_list[me][0]; *ptr != SquareNone; ptr++) {
      const int from = *ptr;
      const int to = from + forward;
      if ((square[to - 1] & opp_flag) != 0) put_pawn_move(moves, &size, from, to - 1);
      if ((square[to + 1] & opp_flag) != 0) put_pawn_move(moves, &size, from, to + 1);
      if (square[to] == Empty) {
         put_pawn_move(moves, &size, from, to);
         if (((from >> 4) ^ RankMask[me]) == Rank2 && square[to + forward] == Empty) {
            put_move(moves, &size, move_make(from, to + forward));
         }
      }
   }

   list->size = size;
}

// The captures and push-promotions of the colour's pawns named by active, in
// pawn-list order: the capture towards the a-file first, then the other, then
// the push from the seventh rank. The walk ends after the last of them.
template <bool Scored, int Me> static inline void put_pawn_captures(uint16_t moves[], int16_t values[], int * size, const board_t * board, uint64_t active) {
   constexpr int Forward = PawnMoveInc[Me];
   constexpr int OppFlag = Me == White ? BlackFlag : WhiteFlag;
   constexpr int Seventh = Me == White ? Rank7 : Rank2;
   const int * square = board->square;
   for (const int * ptr = &board->pawn_list[Me][0]; active != 0; ptr++) {
      const int from = *ptr;
      assert(from != SquareNone);
      const uint64_t bit = board_square_bit(from);
      if ((active & bit) == 0) continue;
      active ^= bit;
      if ((square[from + Forward - 1] & OppFlag) != 0) put_pawn_capture<Scored>(moves, values, size, from, from + Forward - 1, square[from + Forward - 1]);
      if ((square[from + Forward + 1] & OppFlag) != 0) put_pawn_capture<Scored>(moves, values, size, from, from + Forward + 1, square[from + Forward + 1]);
      if ((from >> 4) == Seventh && square[from + Forward] == Empty) {
         put_push_promote<Scored>(moves, values, size, move_make(from, from + Forward));
      }
   }
}

// The captures of add_captures_unroll, with (Scored) or without their
// values: the score is the one mvv_lva gives the move, known here from the
// generator's own case and the victim it has just read, so that the picker
// need not look at every move again before sorting.
template <bool Scored> static inline void add_captures_impl(list_t * list, const board_t * board) {

   const int me = board->turn;
   const int * square = board->square;
   const uint64_t enemy = board->colour_bits[me ^ 1];
   const uint64_t occupied = board->colour_bits[me] | enemy;
   uint16_t * moves = list->move;
   int16_t * values = list->value;
   int size = list->size;

   // 1. piece captures: the enemy men among each piece's attack set, in
   // PieceInc order. The piece list holds the king, then the queens, rooks,
   // bishops and knights, each kind together (set-up sorts it so, a promotion
   // joins its kind, a capture's undo puts the man back where it stood), so
   // walking it kind by kind with the counts visits the men in list order
   // without asking each man its kind.
   const int * ptr = &board->piece_list[me][0];
   assert(piece_is_king(square[*ptr]));
   put_captures_up<Scored>(moves, values, &size, square, SquareTo64[*ptr], KingAttack64[SquareTo64[*ptr]] & enemy, OrderKing);
   ptr++;
   for (int n = board->kind_count[WhiteQueen12 + me]; n > 0; n--, ptr++) {
      assert(piece_is_queen(square[*ptr]));
      const int from64 = SquareTo64[*ptr];
      put_captures_rays<Scored>(moves, values, &size, square, from64,
                                (bitboard_rook(from64, occupied) | bitboard_bishop(from64, occupied)) & enemy, QueenRays, 8, OrderQueen);
   }
   for (int n = board->kind_count[WhiteRook12 + me]; n > 0; n--, ptr++) {
      assert(piece_is_rook(square[*ptr]));
      const int from64 = SquareTo64[*ptr];
      put_captures_up<Scored>(moves, values, &size, square, from64, bitboard_rook(from64, occupied) & enemy, OrderRook);
   }
   for (int n = board->kind_count[WhiteBishop12 + me]; n > 0; n--, ptr++) {
      assert(piece_is_bishop(square[*ptr]));
      const int from64 = SquareTo64[*ptr];
      put_captures_rays<Scored>(moves, values, &size, square, from64, bitboard_bishop(from64, occupied) & enemy, BishopRays, 4, OrderBishop);
   }
   for (int n = board->kind_count[WhiteKnight12 + me]; n > 0; n--, ptr++) {
      assert(piece_is_knight(square[*ptr]));
      const int from64 = SquareTo64[*ptr];
      put_captures_up<Scored>(moves, values, &size, square, from64, KnightAttack64[from64] & enemy, OrderKnight);
   }
   assert(*ptr == SquareNone);

   // 2. pawn captures (towards the a-file first from White's side), then
   // push-promotions. The walk visits only the pawns that add a move: those
   // with an enemy man on a capture square or on the seventh rank before an
   // empty square (the bits are taken back from the targets by the same shifts);
   // it keeps the list order, and it ends once each of them is done.
   const uint64_t pawns = board->kind_bits[WhitePawn12 + me];
   if (me == White) {
      const uint64_t active = pawns & (((enemy >> 7) & ~FileA64) | ((enemy >> 9) & ~FileH64) | (SeventhRank64[White] & (~occupied >> 8)));
      put_pawn_captures<Scored, White>(moves, values, &size, board, active);
   } else {
      const uint64_t active = pawns & (((enemy << 9) & ~FileA64) | ((enemy << 7) & ~FileH64) | (SeventhRank64[Black] & (~occupied << 8)));
      put_pawn_captures<Scored, Black>(moves, values, &size, board, active);
   }

   list->size = size;
}

void add_captures_unroll(list_t * list, const board_t * board) {

   add_captures_impl<false>(list, board);
}

void gen_captures_scored(list_t * list, const board_t * board) {

   assert(list != nullptr);
   assert(board_is_ok(board));

   list->size = 0;
   add_captures_impl<true>(list, board);

   // en passant: a pawn takes a pawn
   const int start = list->size;
   add_en_passant_captures(list, board);
   for (int i = start; i < list->size; i++) list->value[i] = int16_t(VictimScore.score[WhitePawn] - OrderPawn);
}

void add_quiet_moves_unroll(list_t * list, const board_t * board) {

   const int me = board->turn;
   const int * square = board->square;
   uint16_t * moves = list->move;
   int size = list->size;

   // 1. quiet piece moves, nearest square first along each ray
   for (const int * ptr = &board->piece_list[me][0]; *ptr != SquareNone; ptr++) {
      const int from = *ptr;
      switch (square[from] & ~3) {
      case RookFlag:
         put_slides_quiet(moves, &size, square, from, RookInc);
         break;
      case QueenFlags:
         put_slides_quiet(moves, &size, square, from, QueenInc);
         break;
      case BishopFlag:
         put_slides_quiet(moves, &size, square, from, BishopInc);
         break;
      case KingFlag:
         put_steps_quiet(moves, &size, square, from, KingInc);
         break;
      case KnightFlag:
         put_steps_quiet(moves, &size, square, from, KnightInc);
         break;
      default:
         break;
      }
   }

   // 2. non-promoting pawn pushes: single, then double from the start rank
   if (me == White) {
      for (const int * ptr = &board->pawn_list[White][0]; *ptr != SquareNone; ptr++) {
         const int from = *ptr;
         const int rank = from >> 4;
         if (rank == Rank7) continue;
         if (square[from + 16] == Empty) {
            put_move(moves, &size, move_make(from, from + 16));
            if (rank == Rank2 && square[from + 32] == Empty) {
               put_move(moves, &size, move_make(from, from + 32));
            }
         }
      }
   } else {
      for (const int * ptr = &board->pawn_list[Black][0]; *ptr != SquareNone; ptr++) {
         const int from = *ptr;
         const int rank = from >> 4;
         if (rank == Rank2) continue;
         if (square[from - 16] == Empty) {
            put_move(moves, &size, move_make(from, from - 16));
            if (rank == Rank7 && square[from - 32] == Empty) {
               put_move(moves, &size, move_make(from, from - 32));
            }
         }
      }
   }

   list->size = size;
}

void add_en_passant_captures(list_t * list, const board_t * board) {

   const int ep = board->ep_square;
   if (ep == SquareNone) return;

   const int me = board->turn;
   const int pawn = PawnMake[me];
   const int victim = ep - PawnMoveInc[me];

   // the capture from the h-file side comes first
   if (board->square[victim + 1] == pawn) add_move(list, move_make_flags(victim + 1, ep, MoveEnPassant));
   if (board->square[victim - 1] == pawn) add_move(list, move_make_flags(victim - 1, ep, MoveEnPassant));
}

// Appends the castle of one right when its king may cross and reach its
// target: the squares between them not attacked, and no enemy rook or queen
// waiting beyond a rook that leaves the king's side. The caller has found
// every square the king and rook cross empty.
static void add_castle(list_t * list, const board_t * board, int index) {

   const int me = board->turn;
   const int opp = colour_opp(me);
   const int king = board_king(board, me);
   const int king_to = castle_king_to(index);

   // standard chess: the king crosses the one square between, and its rook
   // stands in the corner with nothing beyond it (the tests below come down to this)
   if (!board->chess960) {
      if (!is_attacked(board, (king + king_to) / 2, opp)) add_move(list, move_make_flags(king, king_to, MoveCastle));
      return;
   }

   // the king's own square and its target are not tested: the side is not
   // in check here, and pseudo_is_legal tests every king destination
   const int step = king_to > king ? +1 : -1;
   for (int sq = king; sq != king_to && sq + step != king_to; ) {
      sq += step;
      if (is_attacked(board, sq, opp)) return;
   }

   // a rook beyond the king's target shields it along the rank until it leaves
   const int outward = (index & 1) == 0 ? +1 : -1;
   const int rook = board->castle_rook[index];
   if ((rook - king_to) * outward > 0) {
      int sq = rook + outward;
      while (board->square[sq] == Empty) sq += outward;
      if (piece_is_colour(board->square[sq], opp) && (board->square[sq] & RookFlag) != 0) return;
   }

   add_move(list, move_make_flags(king, king_to, MoveCastle));
}

void add_castle_moves(list_t * list, const board_t * board) {

   // the king side first; in standard chess the tests come down to f1 (d1)
   // not attacked, and b1 empty on the queen side although the king does not cross it
   const int first = 2 * board->turn; // index of the colour's king-side right
   const int flags = board->castle_flags >> first;
   if ((flags & 3) == 0) return;

   const uint64_t occupied = board->colour_bits[White] | board->colour_bits[Black];
   if ((flags & 1) != 0 && (occupied & board->castle_empty[first]) == 0) add_castle(list, board, first);
   if ((flags & 2) != 0 && (occupied & board->castle_empty[first + 1]) == 0) add_castle(list, board, first + 1);
}

void add_pawn_move(list_t * list, int from, int to) {

   const int move = move_make(from, to);
   if (SquareIsPromote[to]) {
      add_promote(list, move);
   } else {
      add_move(list, move);
   }
}

void add_promote(list_t * list, int move) {

   assert((move & MoveFlags) == 0);

   add_move(list, move | MovePromoteQueen);
   add_move(list, move | MovePromoteKnight);
   add_move(list, move | MovePromoteRook);
   add_move(list, move | MovePromoteBishop);
}
