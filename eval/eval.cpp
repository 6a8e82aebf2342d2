// eval.cpp: the static evaluation and its terms one by one.

#include "eval/eval.h"

#include <cassert>
#include <cstdint>

#include "base/util.h"
#include "eval/cache.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/recog.h"
#include "eval/weight.h"
#include "movegen/see.h"
#include "position/bitboard.h"
#include "position/board.h"
#include "position/move.h"
#include "position/piece.h"
#include "position/square.h"
#include "position/value.h"
#include "position/vector.h"

// Weights, 256 = 100 %, anywhere in the range option_get_weight gives (about
// 2^24.4 either way). option_weigh multiplies them in 64 bits, as such a
// product can leave the int range; the weighted terms cannot: the largest
// unweighted difference, 8640 (eight passers), gives under 2^30, and the
// totals stay below 2^31 too. The blend multiplies the totals by up to 256,
// also in 64 bits.
static int PieceActivityWeight;
static int KingSafetyWeight;
static int PassedPawnWeight;

// Whether the processor counts bits in one instruction (set by eval_init).
[[maybe_unused]] static bool EvalPopcnt = false;

void eval_init() {

#if !defined(__POPCNT__)
   __builtin_cpu_init();
   EvalPopcnt = __builtin_cpu_supports("popcnt");
#endif

   PieceActivityWeight = option_get_weight("Piece Activity");
   KingSafetyWeight = option_get_weight("King Safety");
   PassedPawnWeight = option_get_weight("Passed Pawns");
}

// The stamp of a cached score: the weights' date and whether castles follow
// the Chess960 rules, the two things besides the position a score depends on.
static inline uint32_t eval_stamp(const board_t * board) {
   return (WeightDate << 1) | (board->chess960 ? 1u : 0u);
}

void eval_alloc(eval_cache_t * cache) {

   if (cache->score->table == nullptr) cache_alloc(cache->score, EvalEntryCount);
}

void eval_free(eval_cache_t * cache) {

   cache_free(cache->score);
}

int eval(const board_t * board, eval_cache_t * cache) {

   assert(board != nullptr);
   assert(cache != nullptr);

   if (cache->score->table == nullptr) return eval_comp(board, cache);

   // the same position (key), under the same weights and castling rules
   // (stamp), has the same score: a stored one is what eval_comp gives
   eval_entry_t * entry = &cache->score->table[uint32_t(board->key) & cache->score->index_mask];
   const uint32_t stamp = eval_stamp(board);

   if (entry->key == board->key && entry->stamp == stamp) {
      assert(entry->value == eval_comp(board, cache));
      return entry->value;
   }

   const int value = eval_comp(board, cache);

   entry->key = board->key;
   entry->stamp = stamp;
   entry->value = value;

   return value;
}

[[gnu::always_inline]] static inline void eval_piece_sum(const board_t * board, const pawn_info_t * pawn_info, int * opening, int * endgame);

[[gnu::always_inline]] static inline int eval_body(const board_t * board, eval_cache_t * cache) {

   assert(board != nullptr);

   // 1. piece-square sums and material

   const material_info_t * mat_info = material_get_info(cache->material, board);

   int opening = board->pst_opening + mat_info->opening;
   int endgame = board->pst_endgame + mat_info->endgame;

   // 2. pawn structure

   const pawn_info_t * pawn_info = pawn_get_info(cache->pawn, board);

   opening += pawn_info->opening;
   endgame += pawn_info->endgame;

   // 3. draw flags

   bool draw[2];
   eval_draw(board, mat_info, pawn_info, draw);

   if (draw[White] && draw[Black]) return ValueDraw;

   // 4. positional terms

   eval_piece_sum(board, pawn_info, &opening, &endgame);
   eval_king(board, mat_info, pawn_info, &opening, &endgame);
   eval_passer(board, pawn_info, &opening, &endgame);
   eval_pattern(board, &opening, &endgame);

   // 5. blend by the phase

   int phase = mat_info->phase;
   int value = int((int64_t(opening) * (256 - phase) + int64_t(endgame) * phase) / 256);

   // 6. bishops of opposite colours

   if ((mat_info->flags & OppositeBishopsFlag) != 0) {
      int white_bishop = board->piece_list[White][1];
      int black_bishop = board->piece_list[Black][1];
      if (square_colour(white_bishop) != square_colour(black_bishop)) value /= 2;
   }

   // 7. no advantage for a side that cannot win

   if (value > 0 && draw[White]) value = 0;
   if (value < 0 && draw[Black]) value = 0;

   // 8. clamp

   if (value > +ValueEvalInf) value = +ValueEvalInf;
   if (value < -ValueEvalInf) value = -ValueEvalInf;

   // 9. side to move's point of view

   return (board->turn == White) ? value : -value;
}

// eval_comp on a processor with the population-count instruction, which the
// plain x86-64 executable may not assume: compiled for it, and there chosen
// at run time. flatten: the terms are inlined, the same work without the
// calls, and bitboard_count inlined here compiles to the instruction.
[[gnu::flatten, gnu::noinline, gnu::target("popcnt")]] static int eval_comp_popcnt(const board_t * board, eval_cache_t * cache) {
   return eval_body(board, cache);
}

#if !defined(__POPCNT__)
// eval_comp for any x86-64 processor: bitboard_count by shifts and masks.
[[gnu::flatten, gnu::noinline]] static int eval_comp_plain(const board_t * board, eval_cache_t * cache) {
   return eval_body(board, cache);
}
#endif

// Both versions out of line: the choice between them is a jump, with no
// registers saved for a body that is not run.
int eval_comp(const board_t * board, eval_cache_t * cache) {

#if defined(__POPCNT__)
   return eval_comp_popcnt(board, cache);
#else
   return EvalPopcnt ? eval_comp_popcnt(board, cache) : eval_comp_plain(board, cache);
#endif
}

[[gnu::always_inline]] static inline void eval_piece_sum(const board_t * board, const pawn_info_t * pawn_info, int * opening, int * endgame) {

   assert(board != nullptr);
   assert(pawn_info != nullptr);
   assert(opening != nullptr);
   assert(endgame != nullptr);

   int op[2] = { 0, 0 };
   int eg[2] = { 0, 0 };

   uint64_t occupied = board->colour_bits[White] | board->colour_bits[Black];

   // unrolled: with the colour a constant each side's sums stay in registers
#pragma GCC unroll 2
   for (int me = 0; me < 2; me++) {

      int opp = me ^ 1;

      // what a walk over the mailbox counts (a line's empty squares and its
      // stopper when that is an enemy man, a knight's targets empty or enemy)
      // are the attacked squares without an own man
      uint64_t target = ~board->colour_bits[me];

      // the mobility of each kind, summed over its men: the weights distribute over the sum
      int knight = 0, bishop = 0, rook = 0, queen = 0;

      for (uint64_t set = board->kind_bits[WhiteKnight12 + me]; set != 0; set &= set - 1) {
         knight += -4 + bitboard_count(KnightAttack64[bitboard_first(set)] & target);
      }

      for (uint64_t set = board->kind_bits[WhiteBishop12 + me]; set != 0; set &= set - 1) {
         bishop += -6 + bitboard_count(bitboard_bishop(bitboard_first(set), occupied) & target);
      }

      for (uint64_t set = board->kind_bits[WhiteRook12 + me]; set != 0; set &= set - 1) {
         rook += -7 + bitboard_count(bitboard_rook(bitboard_first(set), occupied) & target);
      }

      for (uint64_t set = board->kind_bits[WhiteQueen12 + me]; set != 0; set &= set - 1) {
         int index = bitboard_first(set);
         queen += -13 + bitboard_count((bitboard_bishop(index, occupied) | bitboard_rook(index, occupied)) & target);
      }

      op[me] += knight * 4 + bishop * 5 + rook * 2 + queen * 1;
      eg[me] += knight * 4 + bishop * 5 + rook * 4 + queen * 2;

      // the seventh rank counts while the opponent has pawns to win there or its king is shut in
      uint64_t rooks = board->kind_bits[WhiteRook12 + me] & SeventhRank64[me];
      uint64_t queens = board->kind_bits[WhiteQueen12 + me] & SeventhRank64[me];

      if ((rooks | queens) != 0) {

         bool seventh = (pawn_info->pawn_flags[opp] & SecondRankPawnFlag) != 0
                     || square_rank_relative(board->piece_list[opp][0], me) == Rank8;

         if (seventh) {
            op[me] += bitboard_count(rooks) * 20 + bitboard_count(queens) * 10;
            eg[me] += bitboard_count(rooks) * 40 + bitboard_count(queens) * 20;
         }
      }
   }

   *opening += option_weigh(op[White] - op[Black], PieceActivityWeight);
   *endgame += option_weigh(eg[White] - eg[Black], PieceActivityWeight);
}

void eval_piece(const board_t * board, const pawn_info_t * pawn_info, int * opening, int * endgame) {

   eval_piece_sum(board, pawn_info, opening, endgame);
}

void eval_king(const board_t * board, const material_info_t * mat_info, const pawn_info_t * pawn_info, int * opening, int * endgame) {

   assert(board != nullptr);
   assert(mat_info != nullptr);
   assert(pawn_info != nullptr);
   assert(opening != nullptr);
   assert(endgame != nullptr);

   (void) endgame; // the shelter matters while the queens are on: opening only

   int score[2] = { 0, 0 };

   static constexpr int KingSide[2] = { CastleWhiteKingSide, CastleBlackKingSide };
   static constexpr int QueenSide[2] = { CastleWhiteQueenSide, CastleBlackQueenSide };

   // unrolled, as in eval_piece
#pragma GCC unroll 2
   for (int me = 0; me < 2; me++) {

      if ((mat_info->colour_flags[me] & KingDangerFlag) == 0) continue;

      // 1. the king's square, or a better one castling still reaches (g1 or
      // b1 from the side's view); the pawn record holds the shelter of every
      // first-rank square
      int king = board->piece_list[me][0];
      int shelter = (square_rank_relative(king, me) == Rank1) ? pawn_shelter(pawn_info, me, square_file(king)) : shelter_square(board, king, me);
      int best = shelter;

      if ((board->castle_flags & KingSide[me]) != 0) {
         int castle = pawn_shelter(pawn_info, me, FileG);
         if (castle < best) best = castle;
      }

      if ((board->castle_flags & QueenSide[me]) != 0) {
         int castle = pawn_shelter(pawn_info, me, FileB);
         if (castle < best) best = castle;
      }

      // 2. (penalties are never negative: unsigned division gives the same quotients)
      score[me] = -int(((unsigned(shelter + best) / 2) * 192) / 256);
   }

   *opening += option_weigh(score[White] - score[Black], KingSafetyWeight);
}

void eval_passer(const board_t * board, const pawn_info_t * pawn_info, int * opening, int * endgame) {

   assert(board != nullptr);
   assert(pawn_info != nullptr);
   assert(opening != nullptr);
   assert(endgame != nullptr);

   // no passed pawn adds nothing
   if ((pawn_info->passed_files[White] | pawn_info->passed_files[Black]) == 0) return;

   int op[2] = { 0, 0 };
   int eg[2] = { 0, 0 };

   for (int me = 0; me < 2; me++) {

      int opp = me ^ 1;
      int my_king = board->piece_list[me][0];
      int op_king = board->piece_list[opp][0];

      for (int files = pawn_info->passed_files[me]; files != 0; files &= files - 1) {

         // 1. the most advanced pawn of the file; a record that names a file
         // without a pawn of ours is not this board's, and is not trusted
         int file = BitFirst[files & -files];
         int file_bits = board->pawn_file_bits[me][file];

         assert(file_bits != 0);
         if (file_bits == 0) continue;

         int rank = BitLast[file_bits];

         int sq = square_make(file, rank ^ RankMask[me]);
         int stop = sq + PawnMoveInc[me];

         // 2.
         op[me] += quad(10, 70, rank);

         // 3. the allowance
         int allowance = 0;

         if (board->piece_count[opp] < 2) {

            // 3.1 the enemy has nothing but its king: a race or an escort
            int promote = PromoteRank[me] + file;

            bool escort = square_distance(my_king, sq) <= 1 && square_distance(my_king, promote) <= 1
                       && !(square_file(my_king) == file && (file == FileA || file == FileH));

            if (unstoppable_passer(board, sq, me) || escort) allowance = 920;
         }

         if (allowance == 0) {
            // 3.2 free to advance
            allowance = (board->square[stop] == Empty && see_move(move_make(sq, stop), board) >= 0) ? 180 : 120;
         }

         // 4. the kings' distances to the stop square
         eg[me] += 20;

         int value = allowance - 5 * square_distance(stop, my_king) + 20 * square_distance(stop, op_king);
         if (value > 0) eg[me] += quad(0, value, rank);
      }
   }

   *opening += option_weigh(op[White] - op[Black], PassedPawnWeight);
   *endgame += option_weigh(eg[White] - eg[Black], PassedPawnWeight);
}

bool unstoppable_passer(const board_t * board, int pawn, int colour) {

   assert(board != nullptr);
   assert(colour == White || colour == Black);

   int file = square_file(pawn);
   int rank = square_rank_relative(pawn, colour);

   // 1. an own man ahead on the file blocks the way
   for (const int * ptr = &board->piece_list[colour][0]; *ptr != SquareNone; ptr++) {
      int sq = *ptr;
      if (square_file(sq) == file && square_rank_relative(sq, colour) > rank) return false;
   }

   // 2. the double step
   if (rank == Rank2) pawn += PawnMoveInc[colour];

   // 3. the square rule
   int promote = PromoteRank[colour] + file;
   int opp_king = board->piece_list[colour ^ 1][0];
   int tempo = (board->turn != colour) ? 1 : 0;

   return square_distance(promote, pawn) + tempo < square_distance(promote, opp_king);
}

void eval_pattern(const board_t * board, int * opening, int * endgame) {

   assert(board != nullptr);
   assert(opening != nullptr);
   assert(endgame != nullptr);

   // the squares each group needs its bishop or king on: a group whose man
   // is on none of them adds nothing, so it is not looked at
   static constexpr uint64_t WhiteTrapped = bitboard_square(A7) | bitboard_square(B8) | bitboard_square(H7) | bitboard_square(G8) | bitboard_square(A6) | bitboard_square(H6);
   static constexpr uint64_t BlackTrapped = bitboard_square(A2) | bitboard_square(B1) | bitboard_square(H2) | bitboard_square(G1) | bitboard_square(A3) | bitboard_square(H3);
   static constexpr uint64_t WhiteBlocked = bitboard_square(C1) | bitboard_square(F1);
   static constexpr uint64_t BlackBlocked = bitboard_square(C8) | bitboard_square(F8);
   static constexpr uint64_t WhiteShutIn = bitboard_square(B1) | bitboard_square(C1) | bitboard_square(F1) | bitboard_square(G1);
   static constexpr uint64_t BlackShutIn = bitboard_square(B8) | bitboard_square(C8) | bitboard_square(F8) | bitboard_square(G8);

   const int * square = board->square;
   const uint64_t * kind_bits = board->kind_bits;
   int op = 0, eg = 0;

   // trapped bishops
   if ((kind_bits[WhiteBishop12] & WhiteTrapped) != 0) {

      if ((square[A7] == WhiteBishop && square[B6] == BlackPawn) || (square[B8] == WhiteBishop && square[C7] == BlackPawn)) {
         op -= 100;
         eg -= 100;
      }

      if ((square[H7] == WhiteBishop && square[G6] == BlackPawn) || (square[G8] == WhiteBishop && square[F7] == BlackPawn)) {
         op -= 100;
         eg -= 100;
      }

      if (square[A6] == WhiteBishop && square[B5] == BlackPawn) {
         op -= 50;
         eg -= 50;
      }

      if (square[H6] == WhiteBishop && square[G5] == BlackPawn) {
         op -= 50;
         eg -= 50;
      }
   }

   if ((kind_bits[BlackBishop12] & BlackTrapped) != 0) {

      if ((square[A2] == BlackBishop && square[B3] == WhitePawn) || (square[B1] == BlackBishop && square[C2] == WhitePawn)) {
         op += 100;
         eg += 100;
      }

      if ((square[H2] == BlackBishop && square[G3] == WhitePawn) || (square[G1] == BlackBishop && square[F2] == WhitePawn)) {
         op += 100;
         eg += 100;
      }

      if (square[A3] == BlackBishop && square[B4] == WhitePawn) {
         op += 50;
         eg += 50;
      }

      if (square[H3] == BlackBishop && square[G4] == WhitePawn) {
         op += 50;
         eg += 50;
      }
   }

   // bishops blocked behind a centre pawn
   if ((kind_bits[WhiteBishop12] & WhiteBlocked) != 0) {
      if (square[D2] == WhitePawn && square[D3] != Empty && square[C1] == WhiteBishop) op -= 50;
      if (square[E2] == WhitePawn && square[E3] != Empty && square[F1] == WhiteBishop) op -= 50;
   }

   if ((kind_bits[BlackBishop12] & BlackBlocked) != 0) {
      if (square[D7] == BlackPawn && square[D6] != Empty && square[C8] == BlackBishop) op += 50;
      if (square[E7] == BlackPawn && square[E6] != Empty && square[F8] == BlackBishop) op += 50;
   }

   // rooks shut in by their own king
   if ((kind_bits[WhiteKing12] & WhiteShutIn) != 0) {

      if ((square[C1] == WhiteKing || square[B1] == WhiteKing)
       && (square[A1] == WhiteRook || square[A2] == WhiteRook || square[B1] == WhiteRook)) {
         op -= 50;
      }

      if ((square[F1] == WhiteKing || square[G1] == WhiteKing)
       && (square[H1] == WhiteRook || square[H2] == WhiteRook || square[G1] == WhiteRook)) {
         op -= 50;
      }
   }

   if ((kind_bits[BlackKing12] & BlackShutIn) != 0) {

      if ((square[C8] == BlackKing || square[B8] == BlackKing)
       && (square[A8] == BlackRook || square[A7] == BlackRook || square[B8] == BlackRook)) {
         op += 50;
      }

      if ((square[F8] == BlackKing || square[G8] == BlackKing)
       && (square[H8] == BlackRook || square[H7] == BlackRook || square[G8] == BlackRook)) {
         op += 50;
      }
   }

   *opening += op;
   *endgame += eg;
}

void eval_terms(const board_t * board, eval_cache_t * cache, eval_terms_t * terms) {

   assert(board != nullptr);
   assert(terms != nullptr);

   *terms = eval_terms_t();

   const material_info_t * mat_info = material_get_info(cache->material, board);

   const pawn_info_t * pawn_info = pawn_get_info(cache->pawn, board);

   terms->material[0] = mat_info->opening;
   terms->material[1] = mat_info->endgame;
   terms->pst[0] = board->pst_opening;
   terms->pst[1] = board->pst_endgame;
   terms->pawn[0] = pawn_info->opening;
   terms->pawn[1] = pawn_info->endgame;

   // each term on its own, as it would add to the totals
   eval_piece(board, pawn_info, &terms->mobility[0], &terms->mobility[1]);
   eval_king(board, mat_info, pawn_info, &terms->king[0], &terms->king[1]);
   eval_passer(board, pawn_info, &terms->passer[0], &terms->passer[1]);
   eval_pattern(board, &terms->pattern[0], &terms->pattern[1]);

   terms->phase = mat_info->phase;
   eval_draw(board, mat_info, pawn_info, terms->draw);

   terms->value = eval(board, cache);
}
