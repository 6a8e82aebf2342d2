// protocol.cpp: start-up, the UCI command loop, its flags and line output.

#include "frontend/protocol.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/pst.h"
#include "eval/weight.h"
#include "frontend/option.h"
#include "frontend/parse.h"
#include "frontend/util.h"
#include "position/attack.h"
#include "position/bitboard.h"
#include "position/fen.h"
#include "position/hash.h"
#include "position/move_do.h"
#include "position/piece.h"
#include "position/random.h"
#include "position/square.h"
#include "position/vector.h"
#include "search/search.h"
#include "search/syzygy.h"
#include "search/thread.h"
#include "search/trans.h"
#include "search/value.h"

// The "Hash" bounds in megabytes: at least one index position, and a byte
// count that neither overflows nor exceeds what the allocator accepts.
static constexpr int HashMin = 1;
static constexpr int HashMax = 1024;

// The options read when the tables are built. A change made while no
// search runs is applied at the next idle command (isready, position, go,
// ucinewgame); each setting compares what it was built for with what the
// option says now.
static constexpr const char * WeightOptions[] = { "Material", "Piece Activity", "King Safety", "Pawn Structure", "Passed Pawns" };
static constexpr int WeightOptionNb = int(sizeof(WeightOptions) / sizeof(WeightOptions[0]));

// What the tables were last built for.
struct init_applied_t {
   uint32_t trans_positions; // transposition index positions, from "Hash"
   int weights[WeightOptionNb]; // the evaluation weights, as option_get_weight reads them
};

static init_applied_t Applied;

bool Init;
bool Searching;
bool Infinite;
bool Delay;

// Whether the line starts with the given keyword text.
static bool string_start_with(const char string[], const char start[]) {

   return strncmp(string, start, strlen(start)) == 0;
}

// Runs the action of a button option; the command loop takes setoption
// only while idle, so no search is using what it changes.
static void press_button(const char name[]) {

   // before the first init there is no table, and init allocates it empty
   if (my_string_equal(name, "Clear Hash") && Init) trans_clear(Trans);
}

// Executes a "setoption " line: "name <name> value <value>", blanks kept;
// a button needs no value part, and is pressed whatever value comes.
static void parse_setoption(char string[]) {

   char * name = strstr(string, "name ");
   char * value = strstr(string, "value ");

   if (name != NULL && value == NULL) {
      if (option_is_button(name + 5)) press_button(name + 5);
      return;
   }

   if (name == NULL || value == NULL || value < name) return;

   // the blank before "value " ends the name; when "value " follows "name "
   // directly that blank is the one of "name " and the name is empty
   value[-1] = '\0';
   name = (value == name + 5) ? value - 1 : name + 5;
   value += 6;

   if (option_is_button(name)) {
      press_button(name);
      return;
   }

   option_set(name, value);
}

void loop_startup() {

   option_init();

   square_init();
   piece_init();
   pawn_init_bit();
   value_init();
   vector_init();
   attack_init();
   bitboard_init();

   random_init();
   hash_init();

   trans_init(Trans);
}

void loop() {

   loop_reset();

   while (true) loop_step();
}

void loop_reset() {

   Init = false;
   Searching = false;
   Infinite = false;
   Delay = false;

   search_clear();

   board_from_fen(SearchInput.board, StartFen);
}

void loop_step() {

   char string[LineSize];

   get(string, LineSize);

   bool idle = !Searching && !Delay;

   if (string_start_with(string, "debug ")) {

      // ignored: the engine has no debug output

   } else if (string_start_with(string, "go ")) {

      if (idle) {
         init();
         parse_go(string);
      }

   } else if (strcmp(string, "isready") == 0) {

      if (idle) init();
      send("readyok");

   } else if (strcmp(string, "ponderhit") == 0) {

      if (Searching) {
         // the search now runs under its time limits and reports by itself
         Infinite = false;
         SearchInput.infinite = false;
      } else if (Delay) {
         send_best_move();
         Delay = false;
      }

   } else if (string_start_with(string, "position ")) {

      if (idle) {
         init();
         parse_position(string);
      }

   } else if (strcmp(string, "quit") == 0) {

      // a search in progress ends on every thread before the process does
      search_threads_end();
      my_exit(EXIT_SUCCESS);

   } else if (string_start_with(string, "setoption ")) {

      if (idle) parse_setoption(string);

   } else if (strcmp(string, "stop") == 0) {

      if (Searching) {
         Thread.info.stop_requested = true;
         Infinite = false;
      } else if (Delay) {
         send_best_move();
         Delay = false;
      }

   } else if (strcmp(string, "uci") == 0) {

      send("id name Quorvil 2.0");
      send("id author Brannoch");

      option_list();

      send("uciok");

   } else if (strcmp(string, "ucinewgame") == 0) {

      if (idle && Init) {
         init();
         trans_clear(Trans);
      } else if (idle) {
         init_syzygy();
         init_threads();
      }
   }
}

void event() {

   while (!Thread.info.stop_requested && input_available()) {
      loop_step();
   }
}

// The transposition table at the size "Hash" asks for, made anew (empty)
// when that size changed.
static void init_hash() {

   uint32_t positions = init_trans_positions(option_get_int("Hash"));

   if (Init && positions == Applied.trans_positions) return;

   trans_alloc(Trans, positions);
   Applied.trans_positions = positions;
}

// The evaluation built for the current weights, rebuilt when one changed.
static void init_weights() {

   int weights[WeightOptionNb];
   bool changed = !Init;

   for (int i = 0; i < WeightOptionNb; i++) {
      weights[i] = option_get_weight(WeightOptions[i]);
      if (weights[i] != Applied.weights[i]) changed = true;
   }

   if (!changed) return;

   init_eval();
   for (int i = 0; i < WeightOptionNb; i++) Applied.weights[i] = weights[i];

   if (Init) {
      // the position's piece-square sums and the stored scores were made with the old weights
      board_t * board = SearchInput.board;
      board->pst_opening = board_opening(board);
      board->pst_endgame = board_endgame(board);
      trans_clear(Trans);
   }
}

void init() {

   // the endgame tables follow "SyzygyPath", the helpers "Threads", whenever they change
   init_syzygy();
   init_threads();

   // 1. to 3. the transposition table from "Hash"
   init_hash();

   // 4. the evaluation caches and weights
   init_weights();

   Init = true;
}

void init_eval() {

   pawn_free(Thread.cache->pawn); // this thread's caches; none the first time
   pawn_init();
   pawn_alloc(Thread.cache->pawn);

   material_free(Thread.cache->material);
   material_init();
   material_alloc(Thread.cache->material);

   pst_init();
   eval_init();
   eval_alloc(Thread.cache); // kept once made: a weight change dates its entries

   // the helpers' cache entries were weighed with the weights before
   search_threads_clear_caches();
}

void init_threads() {

   // the pool changes only when the count does
   search_threads_set(option_get_int("Threads"));
}

void init_syzygy() {

   if (syzygy_available()) syzygy_load(option_get_string("SyzygyPath"));
}

uint32_t init_trans_positions(int hash) {

   // 1. the table size in megabytes, brought within bounds
   if (hash < HashMin) hash = HashMin;
   if (hash > HashMax) hash = HashMax;

   uint64_t bytes = uint64_t(hash) << 20;

   // 2. the smallest power of two above the byte count
   uint64_t p = 1;
   while (p <= bytes) p *= 2;

   // 3. p / 32 entries of 16 bytes: the largest power of two of bytes within the Hash size
   return uint32_t(p / 32);
}

void get(char string[], int size) {

   if (my_file_read_line(stdin, string, size)) return;

   // end of input during a search: the search ends as by stop and sends its
   // best move; the next read, with no search running, ends the process
   if (Searching) {
      Thread.info.stop_requested = true;
      Infinite = false;
      string[0] = '\0';
      return;
   }

   // a best move held back for stop goes out too
   if (Delay) {
      send_best_move();
      Delay = false;
   }

   search_threads_end();
   my_exit(EXIT_SUCCESS);
}

void send(const char format[], ...) {

   // one byte for the newline, which replaces the terminating zero
   char string[SendSize];

   va_list ap;
   va_start(ap, format);
   int length = vsnprintf(string, SendSize, format, ap);
   va_end(ap);

   if (length < 0) length = 0;
   if (length > SendSize - 1) length = SendSize - 1; // longer output is cut

   string[length] = '\n';

   // a single write, so a line never reaches the interface in parts
   fwrite(string, 1, size_t(length) + 1, stdout);
}
