// engine.cpp: in-process start-up for unit tests.

#include "tests/support/engine.h"

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include "eval/cache.h"
#include "frontend/init.h"
#include "frontend/protocol.h"
#include "movegen/move_legal.h"
#include "position/board.h"
#include "position/list.h"
#include "position/move.h"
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

// A search of the FEN from an empty table under the limits set by limit,
// without reading input or printing; the helpers have left it on return.
static void engine_search_with(const char fen[], void (* limit)(int64_t), int64_t value) {

   engine_setup();

   trans_clear(Trans);
   search_clear();
   board_from_fen(SearchInput.board, fen);

   limit(value);
   Thread.info.poll_input = false;

   quiet_t quiet;
   search();
   search_threads_wait();
}

void engine_search_fen(const char fen[], int depth) {

   engine_search_with(fen, [](int64_t value) {
      SearchInput.limits.depth_limited = true;
      SearchInput.limits.depth_limit = int(value);
   }, depth);
}

void engine_search_fen_nodes(const char fen[], int64_t nodes) {

   engine_search_with(fen, [](int64_t value) {
      SearchInput.limits.node_limited = true;
      SearchInput.limits.node_limit = value;
   }, nodes);
}

bool engine_is_legal_text(const char fen[], const std::string & text) {

   engine_setup();

   static board_t board[1];
   board_from_fen(board, fen);
   list_t legal[1];
   gen_legal_moves(legal, board);

   for (int i = 0; i < legal->size; i++) {
      char string[16];
      move_to_string(legal->move[i], string, sizeof(string));
      if (text == string) return true;
   }

   return false;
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

void board_from_fen_chess960(board_t * board, const char fen[]) {
   char error[FenErrorSize];
   if (!board_read_fen(board, fen, true, error)) {
      std::fprintf(stderr, "board_from_fen_chess960(): %s\n", error);
      std::exit(EXIT_FAILURE);
   }
}

void eval_cache_clear(eval_cache_t * cache) {
   // an all-zero entry is empty: no stamp is 0
   cache_clear(cache->score);
}
