// attack.cpp: the geometry tables and the attack, line, pin and checker
// questions. The Edge frame stops every walk, so no walk needs a bounds test.

#include "position/attack.h"

#include <cassert>

#include "position/bitboard.h"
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

// Appends a checker and its line increment from the king (IncNone for a leaper).
static inline void attack_add(attack_t * attack, int * count, int square, int inc) {
   attack->checker[*count] = square;
   attack->checker_inc[*count] = inc;
   (*count)++;
}

bool is_attacked(const board_t * board, int to, int colour) {
   assert(board != nullptr);
   assert(square_is_ok(to));
   assert(colour_is_ok(colour));

   const int * square = board->square;

   // 1. pawns
   int pawn = PawnMake[colour];
   int s = to - PawnMoveInc[colour];
   if (square[s + 1] == pawn || square[s - 1] == pawn) return true;

   // 2. pieces, king included
   const int to64 = SquareTo64[to];
   return piece_king_attackers(board, to64, colour) != 0;
}

void attack_set(attack_t * attack, const board_t * board) {
   assert(attack != nullptr);
   assert(board != nullptr);

   // 1.
   const int me = board->turn;
   const int opp = colour_opp(me);
   const int king = board->piece_list[me][0];
   const int * square = board->square;
   // DeltaMask of king - from is read at index target - from; squares and that
   // index are never negative, and as unsigned values they need no sign extension
   const unsigned target = unsigned(DeltaOffset + king);
   // counted in a local: a store to the record could alias the board for the compiler
   int count = 0;

   // 2. pawn checks
   const int pawn = PawnMake[opp];
   const int s = king - PawnMoveInc[opp];
   if (square[s + 1] == pawn) attack_add(attack, &count, s + 1, IncNone);
   if (square[s - 1] == pawn) attack_add(attack, &count, s - 1, IncNone);

   // 3. pieces (the enemy king never gives check); set-up refuses a third
   // checker. Most positions have no piece check: the piece attackers of the
   // king's square say whether the walk below can find one, so it runs only then
   if (count < 2 && piece_attackers(board, SquareTo64[king], opp) != 0) {
      for (const int * ptr = &board->piece_list[opp][1]; *ptr != SquareNone; ptr++) {
         const unsigned from = unsigned(*ptr);
         const int piece = square[from];
         if ((piece & DeltaMask[target - from]) == 0) continue;
         int inc = IncNone;
         if ((piece & QueenFlags) != 0) {
            const int line = DeltaIncLine[target - from];
            int sq = int(from) + line;
            while (square[sq] == Empty) sq += line;
            if (sq != king) continue;
            inc = -line;
         }
         attack_add(attack, &count, int(from), inc);
         if (count == 2) break;
      }
   }

   // 4. terminators
   attack->count = count;
   attack->checker[count] = SquareNone;
   attack->checker_inc[count] = IncNone;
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
