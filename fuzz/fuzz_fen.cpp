// fuzz_fen.cpp: the FEN reader on arbitrary text; every accepted position
// must survive a short perft, a round trip through FEN and a short search.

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size) {

   char fen[512];
   if (size >= sizeof(fen)) size = sizeof(fen) - 1;
   memcpy(fen, data, size);
   fen[size] = '\0';

   try {
      board_from_fen(Board, fen);
   } catch (const my_fatal_error_t & error) {
      fuzz_check_fatal(error);
      return 0;
   }

   char text[FenSize];
   if (!board_to_fen(Board, text, FenSize)) abort();
   try {
      board_from_fen(Again, text);
   } catch (const my_fatal_error_t &) {
      abort(); // a written FEN must read back
   }
   if (Again->key != Board->key) abort();

   perft_count(Board, 2);

   fuzz_search(Board, 2);

   return 0;
}
