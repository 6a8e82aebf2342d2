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
#include "frontend/tools.h"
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
#include "search/bench.h"
#include "search/search.h"
#include "search/syzygy.h"
#include "search/thread.h"
#include "search/trans.h"
#include "search/value.h"

// The "Hash" bounds in megabytes: at least one index position, and at most
// the positions a 32-bit index reaches (TransPositionsMax, 64 GB of entries).
static constexpr int HashMin = 1;
static constexpr int HashMax = 65536;

// The options read when the tables are built. A change made while no
// search runs is applied at the next idle command (isready, position, go,
// ucinewgame); each setting compares what it was built for with what the
// option says now.
static constexpr const char * WeightOptions[] = { "Material", "Piece Activity", "King Safety", "Pawn Structure", "Passed Pawns" };
static constexpr int WeightOptionNb = int(sizeof(WeightOptions) / sizeof(WeightOptions[0]));

// What the tables were last built for.
struct init_applied_t {
   uint64_t trans_positions; // transposition index positions, from "Hash"
   int weights[WeightOptionNb]; // the evaluation weights, as option_get_weight reads them
};

static init_applied_t Applied;

bool Init;
bool Searching;
bool Infinite;
bool Delay;

// Runs the action of a button option; the command loop takes setoption
// only while idle, so no search is using what it changes.
static void press_button(const char name[]) {

   // before the first init there is no table, and init allocates it empty
   if (my_string_equal(name, "Clear Hash") && Init) trans_clear(Trans);
}

// The longest option name setoption looks for; a longer one names no option.
static constexpr int OptionNameSize = 128;

// Executes the words of a setoption line after "setoption": "name N [value V]".
// The name is the words between "name" and "value", joined by one blank; the
// value is the rest of the line. A button is pressed whatever value comes; a
// value the option cannot take is refused with an info string and the option
// keeps its value.
static void parse_setoption(const char args[]) {

   const char * ptr = my_skip_blanks(args);
   int length = my_word_length(ptr);

   if (!my_word_is(ptr, length, "name")) {
      send("info string setoption: the command is setoption name NAME value VALUE");
      return;
   }
   ptr += length;

   // the name's words, up to "value"
   char name[OptionNameSize];
   int name_length = 0;
   const char * value = nullptr;

   for (ptr = my_skip_blanks(ptr); *ptr != '\0'; ptr = my_skip_blanks(ptr)) {
      length = my_word_length(ptr);
      if (my_word_is(ptr, length, "value")) {
         value = my_skip_blanks(ptr + length);
         break;
      }
      if (name_length + 1 + length < OptionNameSize) {
         if (name_length > 0) name[name_length++] = ' ';
         memcpy(name + name_length, ptr, size_t(length));
         name_length += length;
      } else {
         name_length = OptionNameSize; // too long for any option: matches none
      }
      ptr += length;
   }

   if (name_length == 0) {
      send("info string setoption: no option name");
      return;
   }
   if (name_length >= OptionNameSize) {
      send("info string setoption: no option has so long a name");
      return;
   }
   name[name_length] = '\0';

   if (option_is_button(name)) {
      press_button(name);
      return;
   }

   char why[256];

   if (value == nullptr) {
      char name_text[64];
      my_string_quote(name_text, int(sizeof(name_text)), name, name_length);
      if (option_exists(name)) {
         send("info string setoption: %s needs a value", name_text);
      } else {
         send("info string setoption: no option is named %s", name_text);
      }
      return;
   }

   if (!option_set_checked(name, value, why, int(sizeof(why)))) send("info string setoption: %s", why);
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
   PositionRefused = false;

   search_clear();

   board_from_fen(SearchInput.board, StartFen);
}

// "bench [DEPTH]" in the dialogue: the bench tool's lines, with the options as
// set. The position is the one before it and the table is left empty, so the
// next search is the one of a new game, the same on every run.
static void loop_bench(const char args[]) {

   int depth = BenchDefaultDepth;
   const int length = my_word_length(args);

   if (length > 0) {
      // a word too long for the text is no depth either
      char text[8] = "";
      if (length < int(sizeof(text))) {
         memcpy(text, args, size_t(length));
         text[length] = '\0';
      }
      depth = tools_depth(text, MaxDepth - 1);
      if (depth == 0) {
         send("info string bench depth must be a number from 1 to %d", MaxDepth - 1);
         return;
      }
   }

#ifdef QUORVIL_FUZZ
   // a bench reads no input until it ends: the fuzzing build holds it shallow
   depth = 1;
#endif

   static board_t board[1]; // large: kept off the stack
   board_copy(board, SearchInput.board);

   tools_bench(depth);

   board_copy(SearchInput.board, board);
   trans_clear(Trans);
}

void loop_step() {

   char string[LineSize];

   get(string, LineSize);

   // the words of the line, any run of blanks and tabs between them, none around them
   char * line = const_cast<char *>(my_skip_blanks(string));
   size_t end = strlen(line);
   while (end > 0 && my_is_blank(line[end - 1])) end--;
   line[end] = '\0';

   if (line[0] == '\0') return; // an empty line asks for nothing

   // the command is the first word
   const int length = my_word_length(line);
   const char * args = my_skip_blanks(line + length);
   auto command_is = [line, length](const char command[]) { return my_word_is(line, length, command); };

   bool idle = !Searching && !Delay;

   // the helpers of the last search may still be leaving it: a command that
   // changes what they share waits for them (isready does not: it answers at
   // once; quit ends them by itself)
   const bool shares = command_is("go") || command_is("position") || command_is("setoption") || command_is("ucinewgame") || command_is("bench");
   if (idle && shares) search_threads_wait();

   if (command_is("debug")) {

      // ignored: the engine has no debug output

   } else if (command_is("go")) {

      if (idle) {
         init();
         parse_go(line);
      }

   } else if (command_is("isready")) {

      // a change of the options waits for the next command while helpers wind down
      if (idle && !search_threads_busy()) init();
      send("readyok");

   } else if (command_is("ponderhit")) {

      if (Searching) {
         // the search now runs under its time limits and reports by itself
         Infinite = false;
         SearchInput.infinite = false;
      } else if (Delay) {
         send_best_move();
         Delay = false;
      }

   } else if (command_is("position")) {

      if (idle) {
         init();
         parse_position(line);
      }

   } else if (command_is("quit")) {

      // a search in progress ends on every thread before the process does
      search_threads_end();
      my_exit(EXIT_SUCCESS);

   } else if (command_is("setoption")) {

      if (idle) parse_setoption(args);

   } else if (command_is("stop")) {

      if (Searching) {
         Thread.info.stop_requested = true;
         Infinite = false;
      } else if (Delay) {
         send_best_move();
         Delay = false;
      }

   } else if (command_is("uci")) {

      send("id name %s", EngineName);
      send("id author %s", EngineAuthor);

      option_list();

      send("uciok");

   } else if (command_is("ucinewgame")) {

      if (idle && Init) {
         init();
         trans_clear(Trans);
      } else if (idle) {
         init_syzygy();
         init_threads();
      }

   } else if (command_is("bench")) {

      if (idle) {
         init();
         loop_bench(args);
      }

   } else if (command_is("d")) {

      if (idle && PositionRefused) {
         send("info string no position: the last position command was refused");
      } else if (idle) {
         tools_display(SearchInput.board);
      }

   } else {

      char text[48];
      my_string_quote(text, int(sizeof(text)), line, length);
      send("info string unknown command %s", text);
   }
}

void event() {

   while (!Thread.info.stop_requested && input_available()) {
      loop_step();
   }
}

// The transposition table at the size "Hash" asks for, made anew (empty)
// when that size changed. The old table is released before the new one is
// asked for, so that a large table is replaced by another with only the new
// one's memory in use. A size the system cannot give is refused with a
// message naming the size taken instead: the largest power of two below the
// request that the system gives (at worst the old size again; the entries
// are lost either way); the first table takes the default size instead, and
// only that one failing is fatal. "Hash" is set to the size in use, so that
// the uci listing shows it and setting the refused size again tries again.
static void init_hash() {

   uint64_t positions = init_trans_positions(option_get_int("Hash"));

   if (Init && positions == Applied.trans_positions) return;

   if (trans_alloc_try(Trans, positions)) {
      Applied.trans_positions = positions;
      return;
   }

   uint64_t taken;

   if (!Init) {
      taken = init_trans_positions(atoi(option_get_initial("Hash")));
      if (taken == positions || !trans_alloc_try(Trans, taken)) {
         my_fatal("init_hash(): no memory for %llu MB of entries\n", (unsigned long long) (taken >> 16));
      }
   } else {
      const uint64_t least = init_trans_positions(HashMin);
      taken = positions / 2;
      while (taken >= least && !trans_alloc_try(Trans, taken)) taken /= 2;
      if (taken < least) {
         my_fatal("init_hash(): no memory for %llu MB of entries\n", (unsigned long long) (least >> 16));
      }
   }

   Applied.trans_positions = taken;

   // 2^16 positions of 16 bytes make a megabyte
   unsigned long long kept = (unsigned long long) (taken >> 16);

   send("info string Hash: no memory for a table of %llu MB; the table has %llu MB",
        (unsigned long long) (positions >> 16), kept);

   char value[32];
   snprintf(value, sizeof(value), "%llu", kept);
   option_set("Hash", value);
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

   pawn_init();
   material_init();
   pst_init();
   eval_init();

   // every thread's cache entries were weighed with the weights before
   search_threads_clear_caches();
}

void init_threads() {

   // the pool changes only when the count does
   search_threads_set(option_get_int("Threads"));
}

void init_syzygy() {

   if (syzygy_available()) syzygy_load(option_get_string("SyzygyPath"));
}

uint64_t init_trans_positions(int hash) {

   // 1. the table size in megabytes, brought within bounds
   if (hash < HashMin) hash = HashMin;
   if (hash > HashMax) hash = HashMax;

   uint64_t bytes = uint64_t(hash) << 20;

   // 2. the smallest power of two above the byte count
   uint64_t p = 1;
   while (p <= bytes) p *= 2;

   // 3. p / 32 entries of 16 bytes: the largest power of two of bytes within the Hash size
   return p / 32;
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
