// square.cpp: the square tables filled at start-up and square text.

#include "position/square.h"

int SquareTo64[256];
int SquareIsPromote[256];

void square_init() {
   // 1. every code off the board until proven otherwise
   for (int sq = 0; sq < 256; sq++) SquareTo64[sq] = -1;
   // 2. the 64 playable squares
   for (int i = 0; i < 64; i++) SquareTo64[SquareFrom64[i]] = i;
   // 3. promotion squares: ranks 1 and 8 only
   for (int sq = 0; sq < 256; sq++) {
      SquareIsPromote[sq] = (square_is_ok(sq) && (square_rank(sq) == Rank1 || square_rank(sq) == Rank8)) ? 1 : 0;
   }
}

bool square_to_string(int square, char string[], int size) {
   if (size < 3) return false;
   string[0] = file_to_char(square_file(square));
   string[1] = rank_to_char(square_rank(square));
   string[2] = '\0';
   return true;
}

int square_from_string(const char string[]) {
   if (string[0] < 'a' || string[0] > 'h') return SquareNone;
   if (string[1] < '1' || string[1] > '8') return SquareNone;
   if (string[2] != '\0') return SquareNone;
   return square_make(file_from_char(string[0]), rank_from_char(string[1]));
}
