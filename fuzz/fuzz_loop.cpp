// fuzz_loop.cpp: the command loop fed arbitrary byte streams, as a GUI
// or a broken pipe might send them.

#include <cstddef>
#include <cstdint>

#include "base/option.h"
#include "base/util.h"
#include "frontend/parse.h"
#include "frontend/protocol.h"
#include "fuzz/fuzz_support.h"
#include "position/fen.h"
#include "search/dialogue.h"
#include "search/search.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {

   fuzz_startup();
   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size) {

   // every input starts from the state of a freshly started engine, but with
   // Init kept: the tables fuzz_startup built stay (hence not loop_reset)
   option_init();
   Searching = false;
   Infinite = false;
   Delay = false;
   PositionRefused = false;
   search_clear();
   board_from_fen(SearchInput.board, StartFen);

   my_input_set(reinterpret_cast<const char *>(data), size);

   try {
      while (true) loop_step();
   } catch (const my_exit_t &) {
      // quit or end of input: the normal way out
   } catch (const my_fatal_error_t & error) {
      fuzz_check_fatal(error);
   }

   return 0;
}
