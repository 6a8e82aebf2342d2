// value.cpp: the mate-score conversions.

#include "search/value.h"

// The table keeps mate scores as distances from the node, so that a mate
// found through a transposition at another height still reads correctly.
// Endgame-table wins and losses are kept the same way, held within their
// band: read back deeper than they can reach, they stay wins (or losses).
int value_to_trans(int value, int height) {

   // an ordinary score, the common case, is kept as it is: one range test
   // in place of the four below, which all fail for it
   if (unsigned(value + (ValueTbWinMin - 1)) < unsigned(2 * (ValueTbWinMin - 1) + 1)) return value;

   if (value < -ValueEvalInf) {
      value -= height;
   } else if (value > +ValueEvalInf) {
      value += height;
   } else if (value >= ValueTbWinMin && value <= ValueTbWin) {
      value += height;
      if (value > ValueTbWin) value = ValueTbWin;
   } else if (value <= -ValueTbWinMin && value >= -ValueTbWin) {
      value -= height;
      if (value < -ValueTbWin) value = -ValueTbWin;
   }

   return value;
}

int value_from_trans(int value, int height) {

   // an ordinary score, the common case, is kept as it is: one range test
   // in place of the four below, which all fail for it
   if (unsigned(value + (ValueTbWinMin - 1)) < unsigned(2 * (ValueTbWinMin - 1) + 1)) return value;

   if (value < -ValueEvalInf) {
      value += height;
   } else if (value > +ValueEvalInf) {
      value -= height;
   } else if (value >= ValueTbWinMin && value <= ValueTbWin) {
      value -= height;
      if (value < ValueTbWinMin) value = ValueTbWinMin;
   } else if (value <= -ValueTbWinMin && value >= -ValueTbWin) {
      value += height;
      if (value > -ValueTbWinMin) value = -ValueTbWinMin;
   }

   return value;
}

// A mate delivered at height 2n - 1 is "mate n"; being mated at height 2n is "mate -n".
int value_to_mate(int value) {

   if (value < -ValueEvalInf) {
      return -((ValueMate + value) / 2);
   } else if (value > +ValueEvalInf) {
      return (ValueMate + 1 - value) / 2;
   }

   return 0;
}
