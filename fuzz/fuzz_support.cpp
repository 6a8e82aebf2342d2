// fuzz_support.cpp

#include "fuzz/fuzz_support.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/option.h"
#include "frontend/init.h"
#include "frontend/protocol.h"
#include "search/search.h"

void fuzz_startup() {

   util_init();
   if (freopen("/dev/null", "w", stdout) == NULL) abort();
   loop_startup();
   // a small table keeps ucinewgame's clear from dominating the run time
   option_set("Hash", "1");
   init();
}

void fuzz_check_fatal(const my_fatal_error_t & error) {

   const char * p = error.message;

   if (!(islower(static_cast<unsigned char>(*p)) || *p == '_')) abort();
   while (islower(static_cast<unsigned char>(*p)) || isdigit(static_cast<unsigned char>(*p)) || *p == '_') p++;
   if (strncmp(p, "(): ", 4) != 0) abort();
}

void fuzz_search(const board_t * board, int depth) {

   board_copy(SearchInput.board, board);

   search_clear();
   SearchInput.limits.depth_limited = true;
   SearchInput.limits.depth_limit = depth;
   Thread.info.poll_input = false;

   // A time limit of 0 is always past and the first iteration is let give
   // way at once, so the search stops at its first check: short even in a
   // made-up position where depth 1 takes millions of nodes, and the same on
   // every run.
   SearchInput.limits.time_limited = true;
   SearchInput.limits.soft_time_limit = 0.0;
   SearchInput.limits.hard_time_limit = 0.0;
   Thread.info.give_way_nodes = 0;

   search();
}
