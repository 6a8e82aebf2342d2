// recog.cpp: draw knowledge: eval_draw with its ending rules, and recog_draw.

#include "eval/recog.h"

#include <cassert>

#include "eval/material.h"
#include "eval/pawn.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/piece.h"
#include "position/square.h"
#include "position/vector.h"

// Whether one of the colour's pieces is a bishop on a square of the given colour bit.
static bool draw_bishop_on(const board_t * board, int colour, int colour_bit) {

   for (const int * ptr = &board->piece_list[colour][1]; *ptr != SquareNone; ptr++) {
      int sq = *ptr;
      if (piece_is_bishop(board->square[sq]) && square_colour(sq) == colour_bit) {
         return true;
      }
   }

   return false;
}

// The walk of the bishop rules: whether the bishop on b stands on, or reaches
// along a diagonal not blocked by the king k, a square ahead of the pawn up
// to its promotion square.
static bool draw_bishop_stops(int pawn, int king, int bishop) {

   for (int sq = pawn + 16; square_rank(sq) <= Rank8; sq += 16) {

      if (sq == bishop) return true;

      int delta = sq - bishop;

      if ((DeltaMask[DeltaOffset + delta] & BishopFlag) != 0) {

         int inc = DeltaIncAll[DeltaOffset + delta];
         int from = bishop + inc;

         while (from != sq && from != king) from += inc;

         if (from == sq) return true;
      }
   }

   return false;
}

// The knight rule, list [K, N, P, k]: a rook pawn on its seventh with the defender in the corner.
static bool draw_knpk(const int list[], int t) {

   (void) t;
   return list[2] == A7 && square_distance(list[3], A8) <= 1;
}

// An ending rule asked on the list normalised for the pawn side: t = 1 when
// the other side is to move, so the side to move itself for White's pawns
// and its opposite for Black's.
static bool draw_ending(const board_t * board, int pawn_colour, bool (*rule)(const int list[], int t)) {

   int list[DrawListSize];
   draw_init_list(list, board, pawn_colour);
   return rule(list, board->turn ^ pawn_colour);
}

void draw_rules(const board_t * board, const material_info_t * mat_info, const pawn_info_t * pawn_info, bool draw[2]) {

   assert(board != nullptr);
   assert(mat_info != nullptr);
   assert(pawn_info != nullptr);
   assert(draw != nullptr);

   // 2. general rules, looked at only where their flags are set (each rule needs its own)

   int rule_flags = (mat_info->colour_flags[White] | mat_info->colour_flags[Black]) & DrawRuleFlags;

   for (int me = 0; me < 2 && rule_flags != 0; me++) {

      int opp = me ^ 1;
      int king = board->piece_list[opp][0]; // the defending king
      int colour_flags = mat_info->colour_flags[me];
      int front = pawn_info->front_square[me];

      // 2.1 wrong bishop with a rook pawn
      if ((colour_flags & BishopPawnsFlag) != 0 && front != 0) {
         int file = square_file(front);
         if (file == FileA || file == FileH) {
            int promote = PromoteRank[me] + file;
            if (square_distance(promote, king) <= 1 && !draw_bishop_on(board, me, square_colour(promote))) {
               draw[me] = true;
            }
         }
      }

      // 2.2 the defending king blockades all the pawns from in front
      if ((colour_flags & BlockadeFlag) != 0 && front != 0) {
         if (square_file(king) == square_file(front)
          && square_rank_relative(king, me) > square_rank(front)
          && !draw_bishop_on(board, me, square_colour(king))) {
            draw[me] = true;
         }
      }

      // 2.3 knight and pawn with the king in front of the pawn
      if ((colour_flags & KnightPawnFlag) != 0) {
         int pawn = board->pawn_list[me][0];
         int pawn_rank = square_rank_relative(pawn, me);
         if (square_file(king) == square_file(pawn)
          && square_rank_relative(king, me) > pawn_rank
          && pawn_rank < Rank7) {
            draw[me] = true;
         }
      }
   }

   // 3. ending rules: a draw for both sides; each rule places the exact men
   // of its ending, so a record that names other men is not followed

   bool is_draw = false;

   int ending = mat_info->ending;
   bool men_ok = ending == EndingNone || ending == material_board_ending(board);

   assert(men_ok);
   if (!men_ok) ending = EndingNone;

   switch (ending) {
   case EndingKPKQ: is_draw = draw_ending(board, White, draw_kpkq); break;
   case EndingKQKP: is_draw = draw_ending(board, Black, draw_kpkq); break;
   case EndingKPKR: is_draw = draw_ending(board, White, draw_kpkr); break;
   case EndingKRKP: is_draw = draw_ending(board, Black, draw_kpkr); break;
   case EndingKPKB: is_draw = draw_ending(board, White, draw_kpkb); break;
   case EndingKBKP: is_draw = draw_ending(board, Black, draw_kpkb); break;
   case EndingKPKN: is_draw = draw_ending(board, White, draw_kpkn); break;
   case EndingKNKP: is_draw = draw_ending(board, Black, draw_kpkn); break;
   case EndingKNPK: is_draw = draw_ending(board, White, draw_knpk); break;
   case EndingKKNP: is_draw = draw_ending(board, Black, draw_knpk); break;
   case EndingKRPKR: is_draw = draw_ending(board, White, draw_krpkr); break;
   case EndingKRKRP: is_draw = draw_ending(board, Black, draw_krpkr); break;
   case EndingKBPKB: is_draw = draw_ending(board, White, draw_kbpkb); break;
   case EndingKBKBP: is_draw = draw_ending(board, Black, draw_kbpkb); break;
   default: break;
   }

   if (is_draw) {
      draw[White] = true;
      draw[Black] = true;
   }
}

void draw_init_list(int list[], const board_t * board, int pawn_colour) {

   assert(list != nullptr);
   assert(board != nullptr);
   assert(pawn_colour == White || pawn_colour == Black);

   int size = 0;

   // 1. the pawn side's pieces and pawns, then the other side's; each side
   // has at most 16 men, so the list never exceeds DrawListSize
   for (int i = 0; i < 2; i++) {

      int colour = pawn_colour ^ i;

      for (const int * ptr = &board->piece_list[colour][0]; *ptr != SquareNone; ptr++) {
         list[size++] = *ptr;
      }

      for (const int * ptr = &board->pawn_list[colour][0]; *ptr != SquareNone; ptr++) {
         list[size++] = *ptr;
      }
   }

   assert(size < DrawListSize);
   list[size] = SquareNone;

   // 2. the first pawn onto files a to d
   int pawn = board->pawn_list[pawn_colour][0];

   if (pawn != SquareNone && square_file(pawn) >= FileE) {
      for (int i = 0; i < size; i++) list[i] ^= 15;
   }

   // 3. the pawn side playing up the board
   if (pawn_colour == Black) {
      for (int i = 0; i < size; i++) list[i] ^= 240;
   }
}

bool draw_kpkq(const int list[], int t) {

   assert(list != nullptr);

   int wk = list[0];
   int wp = list[1];
   int bk = list[2];
   int bq = list[3];

   assert(list[4] == SquareNone);

   int dist;

   if (wp == A7) {

      // 1. rook pawn on the seventh
      if (wk == B7 || wk == B8) {
         dist = (t == 0) ? 3 : 4;
      } else if (wk == A8) {
         if (t == 1 && square_file(bq) != FileB) return false;
         dist = 4;
      } else if (wk == C7 || wk == C8) {
         if (bq == A8 || (t == 1 && square_file(bq) != FileB)) return false;
         dist = 4;
      } else {
         return false;
      }

      return square_distance(bk, A8) > dist;

   } else if (wp == C7) {

      // 2. bishop pawn on the seventh
      bool beyond = C7 + DeltaIncLine[DeltaOffset + C7 - bq] == wk; // the king shields the pawn from the queen

      if (wk == C8) {
         dist = (t == 1) ? 5 : 4;
      } else if (wk == B7 || wk == B8) {
         dist = beyond ? 4 : 3;
         if (t == 0) dist--;
      } else if (wk == D7 || wk == D8) {
         dist = beyond ? 5 : 4;
         if (t == 0) dist--;
      } else if (wk == A7 || wk == A8) {
         if (bq == C8 || (t == 1 && square_file(bq) != FileB)) return false;
         dist = 3;
      } else if (wk == E7 || wk == E8) {
         if (bq == C8 || (t == 1 && square_file(bq) != FileD)) return false;
         dist = 4;
      } else {
         return false;
      }

      return square_distance(bk, C8) > dist;
   }

   // 3. any other pawn
   return false;
}

bool draw_kpkr(const int list[], int t) {

   assert(list != nullptr);

   int wk = list[0];
   int wp = list[1];
   int bk = list[2];
   int br = list[3];

   assert(list[4] == SquareNone);

   int wk_file = square_file(wk), wk_rank = square_rank(wk);
   int wp_file = square_file(wp), wp_rank = square_rank(wp);

   int promote = PromoteRank[White] + wp_file;

   // 1. the king next to its pawn, or two squares off on a neighbouring rank
   int dist = square_distance(wk, wp);

   if (dist == 2) {
      int rank_diff = wk_rank - wp_rank;
      if (rank_diff < -1 || rank_diff > 1) return false;
      if (t == 1 && square_file(br) != (wk_file + wp_file) / 2) return false;
   } else if (dist != 1) {
      return false;
   }

   // 2. the race to the promotion square
   dist = square_distance(wk, promote) + square_distance(wp, promote);
   if (wk == promote) dist++;

   // 3. the king in front of its pawn
   if (wk == wp + 16) {
      if (wp_file == FileA) return false;
      dist++;
   }

   // 4. the rook's tempo, the side to move
   if (square_file(br) != wp_file && square_rank(br) != Rank8) dist--;
   if (t == 0) dist--;

   // 5.
   return square_distance(bk, promote) > dist;
}

bool draw_kpkb(const int list[], int t) {

   assert(list != nullptr);
   (void) t;

   int wp = list[1];
   int bk = list[2];
   int bb = list[3];

   assert(list[4] == SquareNone);

   return draw_bishop_stops(wp, bk, bb);
}

bool draw_kpkn(const int list[], int t) {

   assert(list != nullptr);
   (void) t;

   int wp = list[1];
   int bn = list[3];

   assert(list[4] == SquareNone);

   // a knight cannot stop a rook pawn from the promotion square itself
   int end = PromoteRank[White] + square_file(wp);
   if (square_file(wp) == FileA || square_file(wp) == FileH) end -= 16;

   for (int sq = wp + 16; sq <= end; sq += 16) {
      if (sq == bn || (DeltaMask[DeltaOffset + sq - bn] & KnightFlag) != 0) return true;
   }

   return false;
}

bool draw_krpkr(const int list[], int t) {

   assert(list != nullptr);
   (void) t;

   int wk = list[0];
   int wr = list[1];
   int wp = list[2];
   int bk = list[3];
   int br = list[4];

   assert(list[5] == SquareNone);

   int wp_file = square_file(wp);
   int promote = PromoteRank[White] + wp_file;

   // 1. the defending king on the promotion square: a draw with the rook on the long side
   if (bk == promote) {
      return wp_file < square_file(br);
   }

   // 2. the defending king in front of the pawn
   if (square_file(bk) == wp_file && square_rank(bk) > square_rank(wp)) return true;

   // 3. the rook in front of its pawn on the seventh, the defender on g7 or h7
   if (wr == promote && square_rank(wp) == Rank7 && (bk == G7 || bk == H7) && square_file(br) == wp_file) {
      int dist = square_distance(wk, wp);
      if (square_rank(br) <= Rank3) {
         if (dist > 1) return true;
      } else {
         if (dist > 2) return true;
      }
   }

   // 4.
   return false;
}

bool draw_kbpkb(const int list[], int t) {

   assert(list != nullptr);
   (void) t;

   int wb = list[1];
   int wp = list[2];
   int bk = list[3];
   int bb = list[4];

   assert(list[5] == SquareNone);

   // bishops of the same colour give no fortress
   if (square_colour(wb) == square_colour(bb)) return false;

   return draw_bishop_stops(wp, bk, bb);
}

bool recog_draw(const board_t * board, material_t * cache) {

   assert(board != nullptr);

   // 1. at most four men
   if (board->total_count > 4) return false;

   // 2. an ending the recogniser knows
   const material_info_t * mat_info = material_get_info(cache, board);

   if ((mat_info->flags & EndingRecogFlag) == 0) return false;

   // the rules below place the ending's exact men: a record of other men is not followed
   bool men_ok = mat_info->ending == material_board_ending(board);

   assert(men_ok);
   if (!men_ok) return false;

   // 3. by ending
   switch (mat_info->ending) {

   case EndingKK:
   case EndingKBK:
   case EndingKKB:
   case EndingKNK:
   case EndingKKN:
      return true;

   case EndingKPK: {
      int wp = board->pawn_list[White][0];
      int wk = board->piece_list[White][0];
      int bk = board->piece_list[Black][0];
      if (square_file(wp) >= FileE) {
         wp ^= 15;
         wk ^= 15;
         bk ^= 15;
      }
      return kpk_draw(wp, wk, bk, board->turn);
   }

   case EndingKKP: {
      int bp = board->pawn_list[Black][0];
      int bk = board->piece_list[Black][0];
      int wk = board->piece_list[White][0];
      int mirror = (square_file(bp) >= FileE) ? 255 : 240;
      return kpk_draw(bp ^ mirror, bk ^ mirror, wk ^ mirror, board->turn ^ 1);
   }

   case EndingKBKB:
      return square_colour(board->piece_list[White][1]) == square_colour(board->piece_list[Black][1]);

   case EndingKBPK: {
      int wb = board->piece_list[White][1];
      int bk = board->piece_list[Black][0];
      int wp = board->pawn_list[White][0];
      if (square_file(wp) >= FileE) {
         wp ^= 15;
         wb ^= 15;
         bk ^= 15;
      }
      return square_file(wp) == FileA && square_distance(bk, A8) <= 1 && square_colour(wb) == 0;
   }

   case EndingKKBP: {
      int bb = board->piece_list[Black][1];
      int wk = board->piece_list[White][0];
      int bp = board->pawn_list[Black][0];
      int mirror = (square_file(bp) >= FileE) ? 255 : 240;
      bp ^= mirror;
      bb ^= mirror;
      wk ^= mirror;
      return square_file(bp) == FileA && square_distance(wk, A8) <= 1 && square_colour(bb) == 0;
   }

   default:
      return false;
   }
}

bool kpk_draw(int pawn, int king, int defending_king, int t) {

   int wp = pawn;
   int wk = king;
   int bk = defending_king;

   int wp_rank = square_rank(wp);

   if (bk == wp + 16) {

      // 1. the defender right in front of the pawn
      if (wp_rank < Rank7) return true;

      bool beside_back = wk == wp - 15 || wk == wp - 17;

      if (t == 0) {
         if (beside_back) return true;
      } else {
         if (!beside_back) return true;
      }

   } else if (bk == wp + 32) {

      // 2. the defender two squares in front of the pawn
      if (wp_rank < Rank6) return true;
      if (t == 1) return true;
      if (wk != wp - 1 && wk != wp + 1) return true;

   } else if (wk == wp - 1 || wk == wp + 1
           || ((wk == wp + 15 || wk == wp + 16 || wk == wp + 17) && wp_rank <= Rank4)) {

      // 3. the king beside or in front of a pawn still far back: the opposition decides
      if (t == 0 && bk == wk + 32) return true;
   }

   // 4. rook pawn
   if (square_file(wp) == FileA) {

      if (square_distance(bk, A8) <= 1) return true;

      int pawn_rank = (wp_rank == Rank2) ? Rank3 : wp_rank; // the double step
      if (square_file(wk) == FileA && square_file(bk) == FileC && square_rank(bk) > pawn_rank) return true;
   }

   return false;
}
