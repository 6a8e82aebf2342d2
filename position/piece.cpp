// piece.cpp: the piece tables filled at start-up and piece letters.

#include "position/piece.h"

int PieceTo12[256];
int PieceOrder[256];
const int * PieceInc[256];

void piece_init() {
   // 1. 12-indices
   for (int piece = 0; piece < 256; piece++) PieceTo12[piece] = -1;
   for (int i = 0; i < 12; i++) PieceTo12[PieceFrom12[i]] = i;
   // 2. list order: pawns 0 up to kings 5; colours share a rank
   for (int piece = 0; piece < 256; piece++) PieceOrder[piece] = -1;
   for (int i = 0; i < 12; i++) PieceOrder[PieceFrom12[i]] = i / 2;
   // 3. increment lists; pawns move by colour and have none
   for (int piece = 0; piece < 256; piece++) PieceInc[piece] = nullptr;
   PieceInc[WhiteKnight] = PieceInc[BlackKnight] = KnightInc;
   PieceInc[WhiteBishop] = PieceInc[BlackBishop] = BishopInc;
   PieceInc[WhiteRook] = PieceInc[BlackRook] = RookInc;
   PieceInc[WhiteQueen] = PieceInc[BlackQueen] = QueenInc;
   PieceInc[WhiteKing] = PieceInc[BlackKing] = KingInc;
}

bool piece_is_ok(int piece) {
   if (unsigned(piece) > 255u) return false;
   return PieceTo12[piece] >= 0;
}

char piece_to_char(int piece) {
   return PieceString[PieceTo12[piece]];
}

int piece_from_char(int c) {
   if (c == '\0') return Empty;
   for (int i = 0; i < 12; i++) {
      if (PieceString[i] == c) return PieceFrom12[i];
   }
   return Empty;
}
