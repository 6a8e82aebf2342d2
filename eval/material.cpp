// material.cpp: the material table.

#include "eval/material.h"

#include <cassert>
#include <cstdint>

#include "eval/cache.h"
#include "eval/weight.h"
#include "position/board.h"
#include "position/piece.h"
#include "position/value.h"

// 256 = 100 %.
static int MaterialWeight;

// The weight is applied when a record is computed, and the look-up compares only the material key.
// Records already cached therefore keep the old weight until they are replaced or material_clear
// empties them.
void material_init() {

   MaterialWeight = option_get_weight("Material");
}

// The entry count has to be a power of two, because material_get_info picks an entry by masking
// the key with entry_count - 1: with 256 entries, the key's low 8 bits.
void material_alloc(material_t * cache) { cache_alloc(cache, MaterialEntryCount); }

void material_free(material_t * cache) { cache_free(cache); }

void material_clear(material_t * cache) { cache_clear(cache); }

// Men counts of one side, kings not counted.
struct material_side_t {
   int pawn, knight, bishop, rook, queen;
   int minor; // knights + bishops
   int piece; // all but pawns
   int man; // all five kinds
};

// Relies on each Black kind following its White twin directly, so that adding the colour (0 or 1)
// to the White index reaches the right count.
static material_side_t material_side(const board_t * board, int colour) {

   material_side_t side;

   side.pawn = board->kind_count[WhitePawn12 + colour];
   side.knight = board->kind_count[WhiteKnight12 + colour];
   side.bishop = board->kind_count[WhiteBishop12 + colour];
   side.rook = board->kind_count[WhiteRook12 + colour];
   side.queen = board->kind_count[WhiteQueen12 + colour];

   // The order matters: each total is built from the one before it.
   side.minor = side.knight + side.bishop;
   side.piece = side.minor + side.rook + side.queen;
   side.man = side.piece + side.pawn;

   return side;
}

// The ending class of exactly these men, or EndingNone.
static int material_ending(const material_side_t & w, const material_side_t & b) {

   // Testing the totals first lets a few single counts prove the exact men: with one man in all,
   // bishop == 1 leaves room for nothing else.
   if (w.man == 0 && b.man == 0) return EndingKK;

   // A lone rook or queen against a bare king has no class of its own and gives EndingNone.
   if (w.man == 1 && b.man == 0) {
      if (w.bishop == 1) return EndingKBK;
      if (w.knight == 1) return EndingKNK;
      if (w.pawn == 1) return EndingKPK;
      return EndingNone;
   }

   if (w.man == 0 && b.man == 1) {
      if (b.bishop == 1) return EndingKKB;
      if (b.knight == 1) return EndingKKN;
      if (b.pawn == 1) return EndingKKP;
      return EndingNone;
   }

   if (w.man == 1 && b.man == 1) {
      if (w.queen == 1 && b.queen == 1) return EndingKQKQ;
      if (w.queen == 1 && b.pawn == 1) return EndingKQKP;
      if (w.pawn == 1 && b.queen == 1) return EndingKPKQ;
      if (w.rook == 1 && b.rook == 1) return EndingKRKR;
      if (w.rook == 1 && b.pawn == 1) return EndingKRKP;
      if (w.pawn == 1 && b.rook == 1) return EndingKPKR;
      if (w.bishop == 1 && b.bishop == 1) return EndingKBKB;
      if (w.bishop == 1 && b.pawn == 1) return EndingKBKP;
      if (w.pawn == 1 && b.bishop == 1) return EndingKPKB;
      if (w.knight == 1 && b.knight == 1) return EndingKNKN;
      if (w.knight == 1 && b.pawn == 1) return EndingKNKP;
      if (w.pawn == 1 && b.knight == 1) return EndingKPKN;
      return EndingNone;
   }

   if (w.man == 2 && b.man == 0) {
      if (w.bishop == 1 && w.pawn == 1) return EndingKBPK;
      if (w.knight == 1 && w.pawn == 1) return EndingKNPK;
      return EndingNone;
   }

   if (w.man == 0 && b.man == 2) {
      if (b.bishop == 1 && b.pawn == 1) return EndingKKBP;
      if (b.knight == 1 && b.pawn == 1) return EndingKKNP;
      return EndingNone;
   }

   if (w.man == 2 && b.man == 1) {
      if (w.rook == 1 && w.pawn == 1 && b.rook == 1) return EndingKRPKR;
      if (w.bishop == 1 && w.pawn == 1 && b.bishop == 1) return EndingKBPKB;
      return EndingNone;
   }

   if (w.man == 1 && b.man == 2) {
      if (w.rook == 1 && b.rook == 1 && b.pawn == 1) return EndingKRKRP;
      if (w.bishop == 1 && b.bishop == 1 && b.pawn == 1) return EndingKBKBP;
      return EndingNone;
   }

   return EndingNone;
}

// The cannot-win test of side s against side o: whether s's winning chances
// are damped (*weak) and whether s cannot win at all (*cannot_win).
static void material_cannot_win(const material_side_t & s, const material_side_t & o, bool * weak, bool * cannot_win) {

   *weak = false;
   *cannot_win = false;

   // A side with a pawn is never weak here, however few its pieces, since the pawn may promote.
   // The outputs are set before this return because the caller passes them uninitialised.
   if (s.pawn != 0) return;

   // No pawns are left from here on, so man counts pieces only and the last branch for one man
   // must be a minor. Two knights cannot win against a bare king or a side with a piece, but
   // against pawns alone they are merely weak: a spare pawn move can lift the stalemate.
   if (s.man == 0) {

      // 1. a bare king
      *weak = true;
      *cannot_win = true;

   } else if (s.man == 1) {

      // 2. one man
      if (s.queen == 1) {
         *weak = o.rook >= 2 || (o.rook >= 1 && o.minor >= 1) || o.minor >= 3;
      } else if (s.rook == 1) {
         *weak = o.minor >= 1;
      } else { // a minor
         *weak = true;
         *cannot_win = true;
      }

   } else if (s.man == 2) {

      // 3. two men, the first matching case decides
      if (s.queen == 1 && s.minor == 1) {
         *weak = !(o.queen == 0 && o.rook <= 1);
      } else if (s.rook == 2) {
         *weak = o.queen >= 1 || (o.rook >= 1 && o.minor >= 1) || o.minor >= 3;
      } else if (s.rook == 1 && s.minor == 1) {
         *weak = !(o.rook == 0 && o.minor <= 1);
      } else if (s.bishop == 2) {
         *weak = !(o.rook == 0 && o.bishop == 0);
      } else if (s.knight == 2) {
         *weak = true;
         *cannot_win = o.man == 0 || o.piece >= 1;
      } else if (s.bishop == 1 && s.knight == 1) {
         *weak = !(o.rook == 0 && o.minor == 0);
      }
   }

   // 4. three or more men: nothing
}

// Counts the men afresh and uses no cache, so the result can be checked against a stored record.
int material_board_ending(const board_t * board) {

   assert(board != nullptr);

   return material_ending(material_side(board, White), material_side(board, Black));
}

// Leaves key untouched; material_get_info writes it afterwards, once the fields belong to the new
// men.
void material_comp_info(material_info_t * info, const board_t * board) {

   assert(info != nullptr);
   assert(board != nullptr);

   const material_side_t side[2] = { material_side(board, White), material_side(board, Black) };
   const material_side_t & w = side[White];
   const material_side_t & b = side[Black];

   // 1. ending class

   int ending = material_ending(w, b);

   // 2. position flags

   int flags = 0;

   // The first clause covers bare kings and a single minor on the board. KBKB has two minors and
   // so must be named, while KNKN stays out.
   if ((w.queen + w.rook + w.pawn + b.queen + b.rook + b.pawn == 0 && w.minor + b.minor < 2)
    || ending == EndingKBKB
    || ending == EndingKPK || ending == EndingKKP
    || ending == EndingKBPK || ending == EndingKKBP) {
      flags |= EndingRecogFlag;
   }

   // Only counts are seen here, so the bishops may still stand on squares of the same colour; a
   // reader of the flag has to look at the board. Five pawns against three set it, five against
   // two do not.
   if (w.queen + w.rook + w.knight + b.queen + b.rook + b.knight == 0
    && w.bishop == 1 && b.bishop == 1
    && w.pawn - b.pawn >= -2 && w.pawn - b.pawn <= +2) {
      flags |= OppositeBishopsFlag;
   }

   // 3. cannot-win tests

   int colour_flags[2] = { 0, 0 };
   // Kept beyond the loop because the balance is damped by it in step 6; cannot_win survives only
   // as a flag.
   bool weak[2];

   for (int me = 0; me < 2; me++) {
      bool cannot_win;
      material_cannot_win(side[me], side[me ^ 1], &weak[me], &cannot_win);
      if (cannot_win) colour_flags[me] |= CannotWinFlag;
   }

   // 4. further colour flags

   for (int me = 0; me < 2; me++) {

      const material_side_t & s = side[me];
      const material_side_t & o = side[me ^ 1];

      // Bishops are optional: a side with nothing but pawns gets this flag too.
      if (s.knight + s.rook + s.queen == 0 && s.pawn >= 1) {
         colour_flags[me] |= BishopPawnsFlag;
      }

      if (s.knight + s.rook + s.queen == 0 && s.bishop <= 1 && s.pawn >= 1 && o.piece >= 1) {
         colour_flags[me] |= BlockadeFlag;
      }

      if (s.man == 2 && s.knight == 1 && s.pawn == 1 && o.piece >= 1) {
         colour_flags[me] |= KnightPawnFlag;
      }

      // Sets the flag for both sides, which material_cannot_win does not do for a lone queen or
      // rook.
      if (ending == EndingKQKQ || ending == EndingKRKR) {
         colour_flags[me] |= CannotWinFlag;
      }

      // The flag goes to the side whose king faces the queen. The queen is itself counted in
      // piece, so 2 means a queen and one more piece.
      if (o.queen >= 1 && o.piece >= 2) {
         colour_flags[me] |= KingDangerFlag;
      }
   }

   // 5. phase

   int phase = 24 - (w.minor + b.minor) - 2 * (w.rook + b.rook) - 4 * (w.queen + b.queen);
   // The full starting set gives 24 - 8 - 8 - 8 = 0, so one extra queen would give -4.
   if (phase < 0) phase = 0; // extra pieces from promotions
   // Adding 12, half the divisor, rounds to nearest: with one rook each, 24 - 4 = 20 gives 5132 /
   // 24 = 213.
   phase = (phase * 256 + 12) / 24;

   // 6. material balance

   int balance = ValuePawn * (w.pawn - b.pawn)
               + ValueKnight * (w.knight - b.knight)
               + ValueBishop * (w.bishop - b.bishop)
               + ValueRook * (w.rook - b.rook)
               + ValueQueen * (w.queen - b.queen);

   // The bonus is given once, for two bishops or more, whatever their squares.
   if (w.bishop >= 2) balance += 50;
   if (b.bishop >= 2) balance -= 50;

   // Damps the lead only when the weak side is the one ahead, bishop bonus included. Division
   // truncates towards zero, so 325 becomes 32 and -325 becomes -32, and the second test can never
   // undo the first.
   if (weak[White] && balance > 0) balance /= 10;
   if (weak[Black] && balance < 0) balance /= 10;

   // the 16-bit fields cannot hold every balance at weights above 100 %
   // (nine queens at 400 %): held at their bounds, far outside the clamp of
   // the evaluation anyway
   int16_t value = option_weigh16(balance, MaterialWeight);

   // The narrowing loses nothing: classes end at 27 and the five colour flags add up to 31, while
   // the phase needs 16 bits to hold 256.
   info->ending = uint8_t(ending);
   info->flags = uint8_t(flags);
   info->colour_flags[White] = uint8_t(colour_flags[White]);
   info->colour_flags[Black] = uint8_t(colour_flags[Black]);
   info->phase = int16_t(phase);
   info->opening = value;
   info->endgame = value;
}
