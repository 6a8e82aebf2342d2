// engine.cpp: in-process start-up for unit tests.

#include "tests/support/engine.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "frontend/protocol.h"
#include "position/fen.h"
#include "search/search.h"
#include "search/thread.h"
#include "search/trans.h"

void engine_setup() {

   static bool done = false;
   if (done) return;
   done = true;

   loop_startup();

   // what the command loop does before reading its first line
   loop_reset();

   // what the first isready does
   init();
}

void engine_search_fen(const char fen[], int depth) {

   engine_setup();

   trans_clear(Trans);
   search_clear();
   board_from_fen(SearchInput.board, fen);

   SearchInput.depth_limited = true;
   SearchInput.depth_limit = depth;
   Thread.info.poll_input = false;

   quiet_t quiet;
   search();
   search_threads_wait();
}

quiet_t::quiet_t() {
   fflush(stdout);
   saved = dup(STDOUT_FILENO);
   int null = open("/dev/null", O_WRONLY);
   if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      close(null);
   }
}

quiet_t::~quiet_t() {
   fflush(stdout);
   if (saved >= 0) {
      dup2(saved, STDOUT_FILENO);
      close(saved);
   }
}
