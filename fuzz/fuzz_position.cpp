// fuzz_position.cpp: the position command with arbitrary move lists, from
// the start position and from a position rich in special moves, followed
// by a one-ply search of the position reached.

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "base/util.h"
#include "frontend/parse.h"
#include "fuzz/fuzz_support.h"
#include "position/fen.h"
#include "search/search.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {

   fuzz_startup();
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size) {

   static const char * const Prefix[2] = {
      "position startpos moves ",
      // promotions on both sides: Kiwipete with a white pawn on b7 and a black one on g2 for the one on h3
      "position fen r3k2r/pPppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q2/PPPBBPpP/R3K2R w KQkq - 0 1 moves ",
   };

   static char line[1 << 17];

   if (size == 0) return 0;
   const char * prefix = Prefix[data[0] & 1];
   data++;
   size--;

   size_t length = strlen(prefix);
   if (size > sizeof(line) - length - 1) size = sizeof(line) - length - 1;
   memcpy(line, prefix, length);
   memcpy(line + length, data, size);
   line[length + size] = '\0';

   // every input starts from the start position; a refused FEN keeps it
   board_from_fen(SearchInput.board, StartFen);
   PositionRefused = false;

   try {
      parse_position(line);
   } catch (const my_fatal_error_t & error) {
      fuzz_check_fatal(error);
      return 0;
   }

   // both prefixes are playable positions
   if (PositionRefused) abort();

   fuzz_search(SearchInput.board, 1);

   return 0;
}
