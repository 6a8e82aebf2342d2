// fuzz_fen.cpp: the FEN reader on arbitrary text, with the standard and the
// Chess960 castling field; every accepted position must survive a short
// perft, a round trip through FEN and a short search.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frontend/util.h"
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

// Reads the text in one of the two castling conventions; every accepted
// position must read back from its own FEN and survive a perft and a search.
static void fen_check(const char fen[], bool chess960) {

   void (*read)(board_t *, const char[]) = chess960 ? board_from_fen_chess960 : board_from_fen;

   try {
      read(Board, fen);
   } catch (const my_fatal_error_t & error) {
      fuzz_check_fatal(error);
      return;
   }

   char text[FenSize];
   if (!board_to_fen(Board, text, FenSize)) abort();
   try {
      read(Again, text);
   } catch (const my_fatal_error_t &) {
      abort(); // a written FEN must read back
   }
   if (Again->key != Board->key || Again->castle_flags != Board->castle_flags) abort();
   for (int index = 0; index < CastleNb; index++) {
      if ((Board->castle_flags & (1 << index)) != 0 && Again->castle_rook[index] != Board->castle_rook[index]) abort();
   }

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
