// engine.cpp: in-process start-up for unit tests.

#include "tests/support/engine.h"

#include "frontend/protocol.h"
#include "position/fen.h"
#include "search/search.h"

void engine_setup() {

   static bool done = false;
   if (done) return;
   done = true;

   loop_startup();

   // what the command loop does before reading its first line
   Init = false;
   Searching = false;
   Infinite = false;
   Delay = false;

   search_clear();
   board_from_fen(SearchInput.board, StartFen);

   // what the first isready does
   init();
}
