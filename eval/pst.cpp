// pst.cpp: the piece-square table, built once from small base tables and
// the three placement weights. Everything is built for the white men; each
// black entry is the negated white entry of the vertically mirrored square.

#include "eval/pst.h"

#include "eval/weight.h"
#include "position/piece.h"
#include "position/pst.h"

static int PieceActivityWeight;
static int KingSafetyWeight;
static int PawnStructureWeight;

// Base tables by file (a..h) or by rank (White's first..eighth).
static constexpr int PawnFile[8] = { -3, -1, +0, +1, +1, +0, -1, -3 };
static constexpr int KnightLine[8] = { -4, -2, +0, +1, +1, +0, -2, -4 };
static constexpr int KnightRank[8] = { -2, -1, +0, +1, +2, +3, +2, +1 };
static constexpr int BishopLine[8] = { -3, -1, +0, +1, +1, +0, -1, -3 };
static constexpr int RookFile[8] = { -2, -1, +0, +1, +1, +0, -1, -2 };
static constexpr int QueenLine[8] = { -3, -1, +0, +1, +1, +0, -1, -3 };
static constexpr int KingLine[8] = { -3, -1, +0, +1, +1, +0, -1, -3 };
static constexpr int KingFile[8] = { +3, +4, +2, +0, +0, +2, +4, +3 };
static constexpr int KingRank[8] = { +1, +0, -2, -3, -4, -5, -6, -7 };

// 64-indices named below.
static constexpr int SqD3 = 19, SqE3 = 20, SqD4 = 27, SqE4 = 28, SqD5 = 35, SqE5 = 36, SqA8 = 56, SqH8 = 63;

// Adds to one entry.
static void pst_add(int piece12, int square, int stage, int value) {
   Pst[piece12][square][stage] = int16_t(Pst[piece12][square][stage] + value);
}

// Scales one stage of every square of a kind, truncating toward zero (as C++
// division does). A large weight holds an entry at the 16-bit bounds, and
// at -INT16_MAX below, so that the black entry, its negation, fits too.
static void pst_scale(int piece12, int stage, int weight) {
   for (int s = 0; s < 64; s++) {
      int16_t value = option_weigh16(Pst[piece12][s][stage], weight);
      Pst[piece12][s][stage] = (value == INT16_MIN) ? -INT16_MAX : value;
   }
}

void pst_init() {

   PieceActivityWeight = option_get_weight("Piece Activity");
   KingSafetyWeight = option_get_weight("King Safety");
   PawnStructureWeight = option_get_weight("Pawn Structure");

   // 1. all zero
   for (int p = 0; p < 12; p++) {
      for (int s = 0; s < 64; s++) {
         Pst[p][s][Opening] = 0;
         Pst[p][s][Endgame] = 0;
      }
   }

   // 2. white pawn: file and the centre, opening only
   for (int s = 0; s < 64; s++) pst_add(WhitePawn12, s, Opening, PawnFile[s % 8] * 5);
   pst_add(WhitePawn12, SqD3, Opening, 10);
   pst_add(WhitePawn12, SqE3, Opening, 10);
   pst_add(WhitePawn12, SqD4, Opening, 20);
   pst_add(WhitePawn12, SqE4, Opening, 20);
   pst_add(WhitePawn12, SqD5, Opening, 10);
   pst_add(WhitePawn12, SqE5, Opening, 10);
   pst_scale(WhitePawn12, Opening, PawnStructureWeight);
   pst_scale(WhitePawn12, Endgame, PawnStructureWeight);

   // 3. white knight: centralisation, advance, and the trapped far corners
   for (int s = 0; s < 64; s++) {
      int f = s % 8, r = s / 8;
      int line = KnightLine[f] * 5 + KnightLine[r] * 5;
      pst_add(WhiteKnight12, s, Opening, line);
      pst_add(WhiteKnight12, s, Endgame, line);
      pst_add(WhiteKnight12, s, Opening, KnightRank[r] * 5);
   }
   pst_add(WhiteKnight12, SqA8, Opening, -100);
   pst_add(WhiteKnight12, SqH8, Opening, -100);
   pst_scale(WhiteKnight12, Opening, PieceActivityWeight);
   pst_scale(WhiteKnight12, Endgame, PieceActivityWeight);

   // 4. white bishop: centralisation, back rank, long diagonals
   for (int s = 0; s < 64; s++) {
      int f = s % 8, r = s / 8;
      pst_add(WhiteBishop12, s, Opening, BishopLine[f] * 2 + BishopLine[r] * 2);
      pst_add(WhiteBishop12, s, Endgame, BishopLine[f] * 3 + BishopLine[r] * 3);
      if (r == 0) pst_add(WhiteBishop12, s, Opening, -10);
      if (f == r || f + r == 7) pst_add(WhiteBishop12, s, Opening, 4);
   }
   pst_scale(WhiteBishop12, Opening, PieceActivityWeight);
   pst_scale(WhiteBishop12, Endgame, PieceActivityWeight);

   // 5. white rook: central files in the opening
   for (int s = 0; s < 64; s++) pst_add(WhiteRook12, s, Opening, RookFile[s % 8] * 3);
   pst_scale(WhiteRook12, Opening, PieceActivityWeight);
   pst_scale(WhiteRook12, Endgame, PieceActivityWeight);

   // 6. white queen: centralisation in the endgame, off the back rank in the opening
   for (int s = 0; s < 64; s++) {
      int f = s % 8, r = s / 8;
      pst_add(WhiteQueen12, s, Endgame, QueenLine[f] * 4 + QueenLine[r] * 4);
      if (r == 0) pst_add(WhiteQueen12, s, Opening, -5);
   }
   pst_scale(WhiteQueen12, Opening, PieceActivityWeight);
   pst_scale(WhiteQueen12, Endgame, PieceActivityWeight);

   // 7. white king: sheltered in the opening, central in the endgame
   for (int s = 0; s < 64; s++) {
      int f = s % 8, r = s / 8;
      pst_add(WhiteKing12, s, Endgame, KingLine[f] * 12 + KingLine[r] * 12);
      pst_add(WhiteKing12, s, Opening, KingFile[f] * 5);
      pst_add(WhiteKing12, s, Opening, KingRank[r] * 10);
   }
   pst_scale(WhiteKing12, Opening, KingSafetyWeight);
   pst_scale(WhiteKing12, Endgame, PieceActivityWeight);

   // 8. black men: negated white entries of the mirrored square
   for (int p = 0; p < 12; p += 2) {
      for (int s = 0; s < 64; s++) {
         Pst[p + 1][s][Opening] = int16_t(-Pst[p][s ^ 56][Opening]);
         Pst[p + 1][s][Endgame] = int16_t(-Pst[p][s ^ 56][Endgame]);
      }
   }
}
