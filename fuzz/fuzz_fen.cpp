// fuzz_fen.cpp: the FEN reader on arbitrary text, with the standard and the
// Chess960 castling field; every accepted position must survive a short
// perft, a round trip through FEN and a short search.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/util.h"
#include "fuzz/fuzz_support.h"
#include "movegen/perft.h"
#include "position/board.h"
#include "position/fen.h"

static board_t Board[1];
static board_t Again[1];

extern "C" int LLVMFuzzerInitialize(int *, char ***) {

   fuzz_startup();
   return 0;
}

// Reads the text in one of the two castling conventions; a refusal must say
// why, and every accepted position must read back from its own FEN, read the
// same with its blanks doubled, and survive a perft and a search.
static void fen_check(const char fen[], bool chess960) {

   char error[FenErrorSize];
   if (!board_read_fen(Board, fen, chess960, error)) {
      if (error[0] == '\0') abort();
      return;
   }

   char text[FenSize];
   if (!board_to_fen(Board, text, FenSize)) abort();
   if (!board_read_fen(Again, text, chess960, error)) abort(); // a written FEN must read back
   if (Again->key != Board->key || Again->castle_flags != Board->castle_flags) abort();
   for (int index = 0; index < CastleNb; index++) {
      if ((Board->castle_flags & (1 << index)) != 0 && Again->castle_rook[index] != Board->castle_rook[index]) abort();
   }

   // the fields are words: more blanks between them change nothing
   static char spaced[2 * 512 + 1];
   size_t length = 0;
   for (const char * ptr = fen; *ptr != '\0'; ptr++) {
      spaced[length++] = *ptr;
      if (*ptr == ' ') spaced[length++] = '\t';
   }
   spaced[length] = '\0';
   if (!board_read_fen(Again, spaced, chess960, error) || Again->key != Board->key || Again->castle_flags != Board->castle_flags) abort();

   perft_count(Board, 2);

   fuzz_search(Board, 2);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size) {

   char fen[512];
   if (size >= sizeof(fen)) size = sizeof(fen) - 1;
   memcpy(fen, data, size);
   fen[size] = '\0';

   fen_check(fen, false);
   fen_check(fen, true);

   return 0;
}
