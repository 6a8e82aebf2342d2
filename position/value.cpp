// value.cpp: the material value of each piece code.

#include "position/value.h"

#include "position/piece.h"

// Lookup table from piece code to material value, all zeros until value_init runs, even for codes
// that are no piece.
int ValuePiece[256];

void value_init() {

   // Must come first: the assignments below overwrite the real codes, and the rest keep -1.
   for (int piece = 0; piece < 256; piece++) ValuePiece[piece] = -1;

   ValuePiece[Empty] = 0;
   ValuePiece[Edge] = 0;

   // Values are unsigned by side: a black pawn also reads +100.
   ValuePiece[WhitePawn] = ValuePawn;
   ValuePiece[BlackPawn] = ValuePawn;
   ValuePiece[WhiteKnight] = ValueKnight;
   ValuePiece[BlackKnight] = ValueKnight;
   ValuePiece[WhiteBishop] = ValueBishop;
   ValuePiece[BlackBishop] = ValueBishop;
   ValuePiece[WhiteRook] = ValueRook;
   ValuePiece[BlackRook] = ValueRook;
   ValuePiece[WhiteQueen] = ValueQueen;
   ValuePiece[BlackQueen] = ValueQueen;
   ValuePiece[WhiteKing] = ValueKing;
   ValuePiece[BlackKing] = ValueKing;
}
