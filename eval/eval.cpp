// eval.cpp: the static evaluation and the "quorvil eval" tool.

#include "eval/eval.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <string>

#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/recog.h"
#include "frontend/option.h"
#include "frontend/protocol.h"
#include "movegen/see.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/move.h"
#include "position/piece.h"
#include "position/square.h"
#include "position/vector.h"
#include "search/value.h"

// Weights, 256 = 100 %, anywhere in the range option_get_weight gives (about
// 2^24.4 either way). The terms multiply them in 64 bits, as such a product
// can leave the int range; the weighted terms cannot: the largest unweighted
// difference, 8640 (eight passers), gives under 2^30, and the totals stay
// below 2^31 too. The blend multiplies the totals by up to 256, also in 64 bits.
static int PieceActivityWeight;
static int KingSafetyWeight;
static int PassedPawnWeight;

// Mobility unit of a square content for each colour: 1 for an empty square
// or an enemy man, 0 for an own man or the edge.
static int MobUnit[2][256];

// The kind of a piece code: its colour bits cleared.
static inline int eval_kind(int piece) {
   return piece & ~(WhiteFlag | BlackFlag);
}

void eval_init() {

   PieceActivityWeight = option_get_weight("Piece Activity");
   KingSafetyWeight = option_get_weight("King Safety");
   PassedPawnWeight = option_get_weight("Passed Pawns");

   for (int colour = 0; colour < 2; colour++) {

      for (int content = 0; content < 256; content++) MobUnit[colour][content] = 0;

      int opp = colour ^ 1;
      MobUnit[colour][Empty] = 1;
      MobUnit[colour][PawnMake[opp]] = 1;
      MobUnit[colour][KnightFlag | (opp + 1)] = 1;
      MobUnit[colour][BishopFlag | (opp + 1)] = 1;
      MobUnit[colour][RookFlag | (opp + 1)] = 1;
      MobUnit[colour][QueenFlags | (opp + 1)] = 1;
      MobUnit[colour][KingFlag | (opp + 1)] = 1;
   }
}

int eval(const board_t * board) {

   assert(board != nullptr);

   // 1. piece-square sums and material

   material_info_t mat_info[1];
   material_get_info(mat_info, board);

   int opening = board->pst_opening + mat_info->opening;
   int endgame = board->pst_endgame + mat_info->endgame;

   // 2. pawn structure

   pawn_info_t pawn_info[1];
   pawn_get_info(pawn_info, board);

   opening += pawn_info->opening;
   endgame += pawn_info->endgame;

   // 3. draw flags

   bool draw[2];
   eval_draw(board, mat_info, pawn_info, draw);

   if (draw[White] && draw[Black]) return ValueDraw;

   // 4. positional terms

   eval_piece(board, pawn_info, &opening, &endgame);
   eval_king(board, mat_info, &opening, &endgame);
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

// Mobility along lines: the empty squares passed and the unit of the square that stops each walk.
static inline int eval_slide(const board_t * board, const int * unit, int from, const int inc[]) {

   int mob = 0;

   for (int i = 0; inc[i] != 0; i++) {
      int to = from + inc[i];
      while (board->square[to] == Empty) {
         mob++;
         to += inc[i];
      }
      mob += unit[board->square[to]];
   }

   return mob;
}

void eval_piece(const board_t * board, const pawn_info_t * pawn_info, int * opening, int * endgame) {

   assert(board != nullptr);
   assert(pawn_info != nullptr);
   assert(opening != nullptr);
   assert(endgame != nullptr);

   int op[2] = { 0, 0 };
   int eg[2] = { 0, 0 };

   for (int me = 0; me < 2; me++) {

      int opp = me ^ 1;
      const int * unit = MobUnit[me];

      // the seventh rank counts while the opponent has pawns to win there or its king is shut in
      bool seventh = (pawn_info->pawn_flags[opp] & SecondRankPawnFlag) != 0
                  || square_rank_relative(board->piece_list[opp][0], me) == Rank8;

      for (const int * ptr = &board->piece_list[me][1]; *ptr != SquareNone; ptr++) {

         int from = *ptr;
         int piece = board->square[from];
         int mob;

         switch (eval_kind(piece)) {

         case KnightFlag:

            mob = -4;
            for (int i = 0; KnightInc[i] != 0; i++) mob += unit[board->square[from + KnightInc[i]]];

            op[me] += mob * 4;
            eg[me] += mob * 4;
            break;

         case BishopFlag:

            mob = -6 + eval_slide(board, unit, from, BishopInc);

            op[me] += mob * 5;
            eg[me] += mob * 5;
            break;

         case RookFlag:

            mob = -7 + eval_slide(board, unit, from, RookInc);

            op[me] += mob * 2;
            eg[me] += mob * 4;

            if (seventh && square_rank_relative(from, me) == Rank7) {
               op[me] += 20;
               eg[me] += 40;
            }
            break;

         case QueenFlags:

            mob = -13 + eval_slide(board, unit, from, QueenInc);

            op[me] += mob * 1;
            eg[me] += mob * 2;

            if (seventh && square_rank_relative(from, me) == Rank7) {
               op[me] += 10;
               eg[me] += 20;
            }
            break;

         default:
            break;
         }
      }
   }

   *opening += int((int64_t(op[White] - op[Black]) * PieceActivityWeight) / 256);
   *endgame += int((int64_t(eg[White] - eg[Black]) * PieceActivityWeight) / 256);
}

// The shelter penalty of one file: 36 - k * k with k counting from the
// promotion rank down to the first own pawn at or ahead of the king's rank.
static inline int shelter_file(const board_t * board, int file, int colour, int mask) {

   int k = Rank8 - BitFirst[board->pawn_file_bits[colour][file] & mask];
   return 36 - k * k;
}

int shelter_square(const board_t * board, int square, int colour) {

   assert(board != nullptr);
   assert(colour == White || colour == Black);

   int file = square_file(square);
   int mask = BitGE[square_rank_relative(square, colour)];

   // 1. and 2.
   int penalty = 2 * shelter_file(board, file, colour, mask);
   if (file != FileA) penalty += shelter_file(board, file - 1, colour, mask);
   if (file != FileH) penalty += shelter_file(board, file + 1, colour, mask);

   // 3. even three unmoved pawns leave a little weakness
   if (penalty == 0) penalty = 11;

   return penalty;
}

void eval_king(const board_t * board, const material_info_t * mat_info, int * opening, int * endgame) {

   assert(board != nullptr);
   assert(mat_info != nullptr);
   assert(opening != nullptr);
   assert(endgame != nullptr);

   (void) endgame; // the shelter matters while the queens are on: opening only

   int score[2] = { 0, 0 };

   static constexpr int KingSide[2] = { CastleWhiteKingSide, CastleBlackKingSide };
   static constexpr int QueenSide[2] = { CastleWhiteQueenSide, CastleBlackQueenSide };
   static constexpr int KingSideSquare[2] = { G1, G8 };
   static constexpr int QueenSideSquare[2] = { B1, B8 };

   for (int me = 0; me < 2; me++) {

      if ((mat_info->colour_flags[me] & KingDangerFlag) == 0) continue;

      // 1. the king's square, or a better one castling still reaches
      int shelter = shelter_square(board, board->piece_list[me][0], me);
      int best = shelter;

      if ((board->castle_flags & KingSide[me]) != 0) {
         int castle = shelter_square(board, KingSideSquare[me], me);
         if (castle < best) best = castle;
      }

      if ((board->castle_flags & QueenSide[me]) != 0) {
         int castle = shelter_square(board, QueenSideSquare[me], me);
         if (castle < best) best = castle;
      }

      // 2.
      score[me] = -(((shelter + best) / 2) * 192 / 256);
   }

   *opening += int((int64_t(score[White] - score[Black]) * KingSafetyWeight) / 256);
}

void eval_passer(const board_t * board, const pawn_info_t * pawn_info, int * opening, int * endgame) {

   assert(board != nullptr);
   assert(pawn_info != nullptr);
   assert(opening != nullptr);
   assert(endgame != nullptr);

   int op[2] = { 0, 0 };
   int eg[2] = { 0, 0 };

   for (int me = 0; me < 2; me++) {

      int opp = me ^ 1;
      int my_king = board->piece_list[me][0];
      int op_king = board->piece_list[opp][0];

      for (int files = pawn_info->passed_files[me]; files != 0; files &= files - 1) {

         // 1. the most advanced pawn of the file
         int file = BitFirst[files & -files];
         int rank = BitLast[board->pawn_file_bits[me][file]];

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

   *opening += int((int64_t(op[White] - op[Black]) * PassedPawnWeight) / 256);
   *endgame += int((int64_t(eg[White] - eg[Black]) * PassedPawnWeight) / 256);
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

   const int * square = board->square;
   int op = 0, eg = 0;

   // trapped bishops
   if ((square[A7] == WhiteBishop && square[B6] == BlackPawn) || (square[B8] == WhiteBishop && square[C7] == BlackPawn)) {
      op -= 100;
      eg -= 100;
   }

   if ((square[H7] == WhiteBishop && square[G6] == BlackPawn) || (square[G8] == WhiteBishop && square[F7] == BlackPawn)) {
      op -= 100;
      eg -= 100;
   }

   if ((square[A2] == BlackBishop && square[B3] == WhitePawn) || (square[B1] == BlackBishop && square[C2] == WhitePawn)) {
      op += 100;
      eg += 100;
   }

   if ((square[H2] == BlackBishop && square[G3] == WhitePawn) || (square[G1] == BlackBishop && square[F2] == WhitePawn)) {
      op += 100;
      eg += 100;
   }

   if (square[A6] == WhiteBishop && square[B5] == BlackPawn) {
      op -= 50;
      eg -= 50;
   }

   if (square[H6] == WhiteBishop && square[G5] == BlackPawn) {
      op -= 50;
      eg -= 50;
   }

   if (square[A3] == BlackBishop && square[B4] == WhitePawn) {
      op += 50;
      eg += 50;
   }

   if (square[H3] == BlackBishop && square[G4] == WhitePawn) {
      op += 50;
      eg += 50;
   }

   // bishops blocked behind a centre pawn
   if (square[D2] == WhitePawn && square[D3] != Empty && square[C1] == WhiteBishop) op -= 50;
   if (square[E2] == WhitePawn && square[E3] != Empty && square[F1] == WhiteBishop) op -= 50;
   if (square[D7] == BlackPawn && square[D6] != Empty && square[C8] == BlackBishop) op += 50;
   if (square[E7] == BlackPawn && square[E6] != Empty && square[F8] == BlackBishop) op += 50;

   // rooks shut in by their own king
   if ((square[C1] == WhiteKing || square[B1] == WhiteKing)
    && (square[A1] == WhiteRook || square[A2] == WhiteRook || square[B1] == WhiteRook)) {
      op -= 50;
   }

   if ((square[F1] == WhiteKing || square[G1] == WhiteKing)
    && (square[H1] == WhiteRook || square[H2] == WhiteRook || square[G1] == WhiteRook)) {
      op -= 50;
   }

   if ((square[C8] == BlackKing || square[B8] == BlackKing)
    && (square[A8] == BlackRook || square[A7] == BlackRook || square[B8] == BlackRook)) {
      op += 50;
   }

   if ((square[F8] == BlackKing || square[G8] == BlackKing)
    && (square[H8] == BlackRook || square[H7] == BlackRook || square[G8] == BlackRook)) {
      op += 50;
   }

   *opening += op;
   *endgame += eg;
}

void eval_terms(const board_t * board, eval_terms_t * terms) {

   assert(board != nullptr);
   assert(terms != nullptr);

   *terms = eval_terms_t();

   material_info_t mat_info[1];
   material_get_info(mat_info, board);

   pawn_info_t pawn_info[1];
   pawn_get_info(pawn_info, board);

   terms->material[0] = mat_info->opening;
   terms->material[1] = mat_info->endgame;
   terms->pst[0] = board->pst_opening;
   terms->pst[1] = board->pst_endgame;
   terms->pawn[0] = pawn_info->opening;
   terms->pawn[1] = pawn_info->endgame;

   // each term on its own, as it would add to the totals
   eval_piece(board, pawn_info, &terms->mobility[0], &terms->mobility[1]);
   eval_king(board, mat_info, &terms->king[0], &terms->king[1]);
   eval_passer(board, pawn_info, &terms->passer[0], &terms->passer[1]);
   eval_pattern(board, &terms->pattern[0], &terms->pattern[1]);

   terms->phase = mat_info->phase;
   eval_draw(board, mat_info, pawn_info, terms->draw);

   terms->value = eval(board);
}

int eval_command(int argc, char * argv[]) {

   // the weights and caches, as the first isready builds them
   init();

   // the FEN as one argument or as its fields
   std::string fen;

   if (argc <= 0) {
      fen = StartFen;
   } else {
      for (int i = 0; i < argc; i++) {
         if (i > 0) fen += ' ';
         fen += argv[i];
      }
   }

   static board_t board[1]; // large: kept off the stack
   board_from_fen(board, fen.c_str());

   eval_terms_t terms[1];
   eval_terms(board, terms);

   int total[2] = {
      terms->material[0] + terms->pst[0] + terms->pawn[0] + terms->mobility[0] + terms->king[0] + terms->passer[0] + terms->pattern[0],
      terms->material[1] + terms->pst[1] + terms->pawn[1] + terms->mobility[1] + terms->king[1] + terms->passer[1] + terms->pattern[1],
   };

   printf("FEN: %s\n", fen.c_str());
   printf("Terms from White's point of view:\n");
   printf("%-16s %8s %8s\n", "", "opening", "endgame");
   printf("%-16s %8d %8d\n", "Material", terms->material[0], terms->material[1]);
   printf("%-16s %8d %8d\n", "Piece-square", terms->pst[0], terms->pst[1]);
   printf("%-16s %8d %8d\n", "Pawn structure", terms->pawn[0], terms->pawn[1]);
   printf("%-16s %8d %8d\n", "Mobility", terms->mobility[0], terms->mobility[1]);
   printf("%-16s %8d %8d\n", "King shelter", terms->king[0], terms->king[1]);
   printf("%-16s %8d %8d\n", "Passed pawns", terms->passer[0], terms->passer[1]);
   printf("%-16s %8d %8d\n", "Patterns", terms->pattern[0], terms->pattern[1]);
   printf("%-16s %8d %8d\n", "Total", total[0], total[1]);
   printf("Phase: %d\n", terms->phase);
   printf("Draw flags: White %s, Black %s\n", terms->draw[White] ? "cannot win" : "can win", terms->draw[Black] ? "cannot win" : "can win");
   printf("Side to move: %s\n", board->turn == White ? "White" : "Black");
   printf("Final evaluation: %d\n", terms->value);

   return 0;
}
