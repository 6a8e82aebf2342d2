// move_gen.cpp: pseudo-legal move generation. The order in which moves are
// written is behaviour: the move picker sorts stably, so equal scores keep
// generation order, and the search's node counts depend on it.

#include "movegen/move_gen.h"

#include <cassert>

#include "position/attack.h"
#include "position/move.h"
#include "position/piece.h"
#include "position/square.h"

namespace {

// Appends every empty square along the ray from `from` by `inc`, nearest first;
// answers the first square that is not empty.
inline int add_slide_quiet(list_t * list, const board_t * board, int from, int inc) {
   int to;
   for (to = from + inc; board->square[to] == Empty; to += inc) {
      add_move(list, move_make(from, to));
   }
   return to;
}

// Appends the capture at the end of the ray from `from` by `inc`, if any.
inline void add_slide_capture(list_t * list, const board_t * board, int from, int inc, int opp_flag) {
   int to = from + inc;
   while (board->square[to] == Empty) to += inc;
   if ((board->square[to] & opp_flag) != 0) add_move(list, move_make(from, to));
}

// Appends the step from `from` by `inc` if it captures.
inline void add_step_capture(list_t * list, const board_t * board, int from, int inc, int opp_flag) {
   int to = from + inc;
   if ((board->square[to] & opp_flag) != 0) add_move(list, move_make(from, to));
}

// Appends the step from `from` by `inc` if it lands on an empty square.
inline void add_step_quiet(list_t * list, const board_t * board, int from, int inc) {
   int to = from + inc;
   if (board->square[to] == Empty) add_move(list, move_make(from, to));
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

   // 1. pieces, king first
   for (const int * ptr = &board->piece_list[me][0]; *ptr != SquareNone; ptr++) {
      const int from = *ptr;
      const int piece = board->square[from];
      const int * inc_ptr = PieceInc[piece];
      if ((piece & QueenFlags) != 0) {
         for (int inc; (inc = *inc_ptr) != 0; inc_ptr++) {
            int to = add_slide_quiet(list, board, from, inc);
            if ((board->square[to] & opp_flag) != 0) add_move(list, move_make(from, to));
         }
      } else {
         for (int inc; (inc = *inc_ptr) != 0; inc_ptr++) {
            const int to = from + inc;
            const int capture = board->square[to];
            if (capture == Empty || (capture & opp_flag) != 0) add_move(list, move_make(from, to));
         }
      }
   }

   // 2. pawns: left capture, right capture, push, double push
   for (const int * ptr = &board->pawn_list[me][0]; *ptr != SquareNone; ptr++) {
      const int from = *ptr;
      const int to = from + forward;
      if ((board->square[to - 1] & opp_flag) != 0) add_pawn_move(list, from, to - 1);
      if ((board->square[to + 1] & opp_flag) != 0) add_pawn_move(list, from, to + 1);
      if (board->square[to] == Empty) {
         add_pawn_move(list, from, to);
         if (((from >> 4) ^ RankMask[me]) == Rank2 && board->square[to + forward] == Empty) {
            add_move(list, move_make(from, to + forward));
         }
      }
   }
}

void add_captures_unroll(list_t * list, const board_t * board) {

   const int me = board->turn;
   const int opp_flag = (me ^ 1) + 1;

   // 1. piece captures, one branch per kind, increments as constants
   for (const int * ptr = &board->piece_list[me][0]; *ptr != SquareNone; ptr++) {
      const int from = *ptr;
      switch (board->square[from] & ~3) {
      case RookFlag:
         add_slide_capture(list, board, from, -16, opp_flag);
         add_slide_capture(list, board, from, -1, opp_flag);
         add_slide_capture(list, board, from, +1, opp_flag);
         add_slide_capture(list, board, from, +16, opp_flag);
         break;
      case QueenFlags:
         add_slide_capture(list, board, from, -17, opp_flag);
         add_slide_capture(list, board, from, -16, opp_flag);
         add_slide_capture(list, board, from, -15, opp_flag);
         add_slide_capture(list, board, from, -1, opp_flag);
         add_slide_capture(list, board, from, +1, opp_flag);
         add_slide_capture(list, board, from, +15, opp_flag);
         add_slide_capture(list, board, from, +16, opp_flag);
         add_slide_capture(list, board, from, +17, opp_flag);
         break;
      case BishopFlag:
         add_slide_capture(list, board, from, -17, opp_flag);
         add_slide_capture(list, board, from, -15, opp_flag);
         add_slide_capture(list, board, from, +15, opp_flag);
         add_slide_capture(list, board, from, +17, opp_flag);
         break;
      case KingFlag:
         add_step_capture(list, board, from, -17, opp_flag);
         add_step_capture(list, board, from, -16, opp_flag);
         add_step_capture(list, board, from, -15, opp_flag);
         add_step_capture(list, board, from, -1, opp_flag);
         add_step_capture(list, board, from, +1, opp_flag);
         add_step_capture(list, board, from, +15, opp_flag);
         add_step_capture(list, board, from, +16, opp_flag);
         add_step_capture(list, board, from, +17, opp_flag);
         break;
      case KnightFlag:
         add_step_capture(list, board, from, -33, opp_flag);
         add_step_capture(list, board, from, -31, opp_flag);
         add_step_capture(list, board, from, -18, opp_flag);
         add_step_capture(list, board, from, -14, opp_flag);
         add_step_capture(list, board, from, +14, opp_flag);
         add_step_capture(list, board, from, +18, opp_flag);
         add_step_capture(list, board, from, +31, opp_flag);
         add_step_capture(list, board, from, +33, opp_flag);
         break;
      default:
         break;
      }
   }

   // 2. pawn captures (towards the a-file first from White's side), then push-promotions
   if (me == White) {
      for (const int * ptr = &board->pawn_list[White][0]; *ptr != SquareNone; ptr++) {
         const int from = *ptr;
         if ((board->square[from + 15] & BlackFlag) != 0) add_pawn_move(list, from, from + 15);
         if ((board->square[from + 17] & BlackFlag) != 0) add_pawn_move(list, from, from + 17);
         if ((from >> 4) == Rank7 && board->square[from + 16] == Empty) {
            add_promote(list, move_make(from, from + 16));
         }
      }
   } else {
      for (const int * ptr = &board->pawn_list[Black][0]; *ptr != SquareNone; ptr++) {
         const int from = *ptr;
         if ((board->square[from - 17] & WhiteFlag) != 0) add_pawn_move(list, from, from - 17);
         if ((board->square[from - 15] & WhiteFlag) != 0) add_pawn_move(list, from, from - 15);
         if ((from >> 4) == Rank2 && board->square[from - 16] == Empty) {
            add_promote(list, move_make(from, from - 16));
         }
      }
   }
}

void add_quiet_moves_unroll(list_t * list, const board_t * board) {

   const int me = board->turn;

   // 1. quiet piece moves, nearest square first along each ray
   for (const int * ptr = &board->piece_list[me][0]; *ptr != SquareNone; ptr++) {
      const int from = *ptr;
      switch (board->square[from] & ~3) {
      case RookFlag:
         add_slide_quiet(list, board, from, -16);
         add_slide_quiet(list, board, from, -1);
         add_slide_quiet(list, board, from, +1);
         add_slide_quiet(list, board, from, +16);
         break;
      case QueenFlags:
         add_slide_quiet(list, board, from, -17);
         add_slide_quiet(list, board, from, -16);
         add_slide_quiet(list, board, from, -15);
         add_slide_quiet(list, board, from, -1);
         add_slide_quiet(list, board, from, +1);
         add_slide_quiet(list, board, from, +15);
         add_slide_quiet(list, board, from, +16);
         add_slide_quiet(list, board, from, +17);
         break;
      case BishopFlag:
         add_slide_quiet(list, board, from, -17);
         add_slide_quiet(list, board, from, -15);
         add_slide_quiet(list, board, from, +15);
         add_slide_quiet(list, board, from, +17);
         break;
      case KingFlag:
         add_step_quiet(list, board, from, -17);
         add_step_quiet(list, board, from, -16);
         add_step_quiet(list, board, from, -15);
         add_step_quiet(list, board, from, -1);
         add_step_quiet(list, board, from, +1);
         add_step_quiet(list, board, from, +15);
         add_step_quiet(list, board, from, +16);
         add_step_quiet(list, board, from, +17);
         break;
      case KnightFlag:
         add_step_quiet(list, board, from, -33);
         add_step_quiet(list, board, from, -31);
         add_step_quiet(list, board, from, -18);
         add_step_quiet(list, board, from, -14);
         add_step_quiet(list, board, from, +14);
         add_step_quiet(list, board, from, +18);
         add_step_quiet(list, board, from, +31);
         add_step_quiet(list, board, from, +33);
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
         if (board->square[from + 16] == Empty) {
            add_move(list, move_make(from, from + 16));
            if (rank == Rank2 && board->square[from + 32] == Empty) {
               add_move(list, move_make(from, from + 32));
            }
         }
      }
   } else {
      for (const int * ptr = &board->pawn_list[Black][0]; *ptr != SquareNone; ptr++) {
         const int from = *ptr;
         const int rank = from >> 4;
         if (rank == Rank2) continue;
         if (board->square[from - 16] == Empty) {
            add_move(list, move_make(from, from - 16));
            if (rank == Rank7 && board->square[from - 32] == Empty) {
               add_move(list, move_make(from, from - 32));
            }
         }
      }
   }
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

void add_castle_moves(list_t * list, const board_t * board) {

   const int flags = board->castle_flags;

   // The king's own square and its destination are not tested: the side is
   // not in check here, and pseudo_is_legal tests every king destination.
   if (board->turn == White) {
      if ((flags & CastleWhiteKingSide) != 0
       && board->square[F1] == Empty && board->square[G1] == Empty
       && !is_attacked(board, F1, Black)) {
         add_move(list, move_make_flags(E1, G1, MoveCastle));
      }
      if ((flags & CastleWhiteQueenSide) != 0
       && board->square[D1] == Empty && board->square[C1] == Empty && board->square[B1] == Empty
       && !is_attacked(board, D1, Black)) {
         add_move(list, move_make_flags(E1, C1, MoveCastle));
      }
   } else {
      if ((flags & CastleBlackKingSide) != 0
       && board->square[F8] == Empty && board->square[G8] == Empty
       && !is_attacked(board, F8, White)) {
         add_move(list, move_make_flags(E8, G8, MoveCastle));
      }
      if ((flags & CastleBlackQueenSide) != 0
       && board->square[D8] == Empty && board->square[C8] == Empty && board->square[B8] == Empty
       && !is_attacked(board, D8, White)) {
         add_move(list, move_make_flags(E8, C8, MoveCastle));
      }
   }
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
