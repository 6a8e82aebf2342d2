// pv.cpp: principal variations.

#include "search/pv.h"

#include <cassert>

#include "position/move.h"

bool pv_is_ok(const uint16_t pv[]) {

   if (pv == nullptr) return false;

   for (int pos = 0; pos < MaxHeight; pos++) {
      int move = pv[pos];
      if (move == MoveNone) return true;
      if (!move_is_ok(move)) return false;
   }

   return false; // no terminator within MaxHeight entries
}

// Both copies stop at the PV capacity, MaxHeight entries with the
// terminator: pv_cat adds a move in front, and a full source must not push
// the terminator past the end of the destination.
void pv_copy(uint16_t dst[], const uint16_t src[]) {

   assert(pv_is_ok(src));
   assert(dst != nullptr);

   int pos = 0;
   for (; pos < MaxHeight - 1 && src[pos] != MoveNone; pos++) dst[pos] = src[pos];
   dst[pos] = MoveNone;
}

void pv_cat(uint16_t dst[], const uint16_t src[], int move) {

   assert(pv_is_ok(src));
   assert(dst != nullptr);
   assert(move_is_ok(move) || move == MoveNull);

   dst[0] = uint16_t(move);

   int pos = 0;
   for (; pos < MaxHeight - 2 && src[pos] != MoveNone; pos++) dst[pos + 1] = src[pos];
   dst[pos + 1] = MoveNone;
}

bool pv_to_string(const uint16_t pv[], char string[], int size) {

   return pv_to_uci(pv, nullptr, string, size);
}

bool pv_to_uci(const uint16_t pv[], const board_t * board, char string[], int size) {

   assert(pv_is_ok(pv));
   assert(string != nullptr);

   if (size < PvStringSize) return false;

   int pos = 0;

   // Every move keeps the room move_to_string needs, and the text its terminator.
   for (int i = 0; i < MaxHeight && pv[i] != MoveNone; i++) {

      int room = size - pos - (i == 0 ? 0 : 1); // the separating blank comes first
      if (room < MoveStringSize) break;

      if (i != 0) string[pos++] = ' ';
      if (board != nullptr) {
         move_to_uci(pv[i], board, &string[pos], size - pos);
      } else {
         move_to_string(pv[i], &string[pos], size - pos);
      }
      while (string[pos] != '\0') pos++;
   }

   string[pos] = '\0';

   return true;
}
