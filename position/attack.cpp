// attack.cpp: the geometry tables and the attack, line, pin and checker
// questions. The Edge frame stops every walk, so no walk needs a bounds test.

#include "position/attack.h"

#include <cassert>

#include "position/square.h"

int DeltaIncLine[DeltaNb];
int DeltaIncAll[DeltaNb];
int DeltaMask[DeltaNb];
int IncMask[IncNb];

// Enters the lines of one slider kind: its increments and every multiple up to seven steps.
static void attack_init_slider(const int inc_list[], int flag) {
   for (const int * p = inc_list; *p != 0; p++) {
      IncMask[IncOffset + *p] |= flag;
      for (int k = 1; k <= 7; k++) {
         int delta = k * *p;
         DeltaIncLine[DeltaOffset + delta] = *p;
         DeltaIncAll[DeltaOffset + delta] = *p;
         DeltaMask[DeltaOffset + delta] |= flag;
      }
   }
}

void attack_init() {
   // 1. clear
   for (int i = 0; i < DeltaNb; i++) {
      DeltaIncLine[i] = 0;
      DeltaIncAll[i] = 0;
      DeltaMask[i] = 0;
   }
   for (int i = 0; i < IncNb; i++) IncMask[i] = 0;
   // 2. pawns
   DeltaMask[DeltaOffset - 17] |= BlackPawnFlag;
   DeltaMask[DeltaOffset - 15] |= BlackPawnFlag;
   DeltaMask[DeltaOffset + 15] |= WhitePawnFlag;
   DeltaMask[DeltaOffset + 17] |= WhitePawnFlag;
   // 3. knights
   for (const int * p = KnightInc; *p != 0; p++) {
      DeltaIncAll[DeltaOffset + *p] = *p;
      DeltaMask[DeltaOffset + *p] |= KnightFlag;
   }
   // 4. bishops
   attack_init_slider(BishopInc, BishopFlag);
   // 5. rooks
   attack_init_slider(RookInc, RookFlag);
   // 6. king
   for (const int * p = KingInc; *p != 0; p++) DeltaMask[DeltaOffset + *p] |= KingFlag;
}

bool is_attacked(const board_t * board, int to, int colour) {
   assert(board != nullptr);
   assert(square_is_ok(to));
   assert(colour_is_ok(colour));

   // 1. pawns
   int pawn = PawnMake[colour];
   int s = to - PawnMoveInc[colour];
   if (board->square[s + 1] == pawn || board->square[s - 1] == pawn) return true;

   // 2. pieces, king first
   for (const int * ptr = board->piece_list[colour]; *ptr != SquareNone; ptr++) {
      int from = *ptr;
      int piece = board->square[from];
      int delta = to - from;
      if ((piece & DeltaMask[DeltaOffset + delta]) == 0) continue;
      int inc = DeltaIncAll[DeltaOffset + delta];
      int sq = from + inc;
      if (sq == to) return true;
      while (board->square[sq] == Empty) {
         sq += inc;
         if (sq == to) return true;
      }
   }

   // 3.
   return false;
}

bool line_is_empty(const board_t * board, int from, int to) {
   assert(board != nullptr);
   int inc = DeltaIncAll[DeltaOffset + to - from];
   assert(inc != IncNone);
   for (int sq = from + inc; sq != to; sq += inc) {
      if (board->square[sq] != Empty) return false;
   }
   return true;
}

bool is_pinned(const board_t * board, int square, int colour) {
   assert(board != nullptr);
   assert(square_is_ok(square));
   assert(colour_is_ok(colour));

   // 1. on a line with the king?
   int king = board->piece_list[colour][0];
   int inc = DeltaIncLine[DeltaOffset + king - square];
   if (inc == IncNone) return false;

   // 2. nothing between the man and the king
   int sq = square + inc;
   while (board->square[sq] == Empty) sq += inc;
   if (sq != king) return false;

   // 3. first man beyond, on the far side from the king
   sq = square - inc;
   while (board->square[sq] == Empty) sq -= inc;
   int piece = board->square[sq];

   // 4. an enemy slider along this line
   return (piece & colour_flag(colour_opp(colour))) != 0 && (piece & IncMask[IncOffset + inc]) != 0;
}

bool piece_attack(const board_t * board, int piece, int from, int to) {
   assert(board != nullptr);
   int delta = to - from;
   if ((piece & DeltaMask[DeltaOffset + delta]) == 0) return false;
   if ((piece & QueenFlags) == 0) return true; // pawn, knight, king: one step
   return line_is_empty(board, from, to);
}

// Appends a checker and its line increment from the king (IncNone for a leaper).
static inline void attack_add(attack_t * attack, int square, int inc) {
   attack->checker[attack->count] = square;
   attack->checker_inc[attack->count] = inc;
   attack->count++;
}

void attack_set(attack_t * attack, const board_t * board) {
   assert(attack != nullptr);
   assert(board != nullptr);

   // 1.
   int me = board->turn;
   int opp = colour_opp(me);
   int king = board->piece_list[me][0];
   attack->count = 0;

   // 2. pawn checks
   int pawn = PawnMake[opp];
   int s = king - PawnMoveInc[opp];
   if (board->square[s + 1] == pawn) attack_add(attack, s + 1, IncNone);
   if (board->square[s - 1] == pawn) attack_add(attack, s - 1, IncNone);

   // 3. pieces (the enemy king never gives check); set-up refuses a third checker
   for (const int * ptr = &board->piece_list[opp][1]; *ptr != SquareNone && attack->count < 2; ptr++) {
      int from = *ptr;
      int piece = board->square[from];
      int delta = king - from;
      if ((piece & DeltaMask[DeltaOffset + delta]) == 0) continue;
      if ((piece & QueenFlags) != 0) {
         int inc = DeltaIncLine[DeltaOffset + delta];
         int sq = from + inc;
         while (board->square[sq] == Empty) sq += inc;
         if (sq != king) continue;
         attack_add(attack, from, -inc);
      } else {
         attack_add(attack, from, IncNone);
      }
   }

   // 4. terminators
   attack->checker[attack->count] = SquareNone;
   attack->checker_inc[attack->count] = IncNone;
}

bool attack_is_ok(const attack_t * attack) {
   if (attack == nullptr) return false;
   if (attack->count < 0 || attack->count > 2) return false;
   for (int i = 0; i < attack->count; i++) {
      if (!square_is_ok(attack->checker[i])) return false;
      if (attack->checker_inc[i] != IncNone && !inc_is_ok(attack->checker_inc[i])) return false;
   }
   if (attack->checker[attack->count] != SquareNone) return false;
   if (attack->checker_inc[attack->count] != IncNone) return false;
   return true;
}
