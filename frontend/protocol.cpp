// protocol.cpp: the dialogue's start-up, the UCI command loop and line input.

#include "frontend/protocol.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/option.h"
#include "base/util.h"
#include "frontend/init.h"
#include "frontend/parse.h"
#include "frontend/tools.h"
#include "position/board.h"
#include "position/fen.h"
#include "search/bench.h"
#include "search/dialogue.h"
#include "search/search.h"
#include "search/thread.h"
#include "search/trans.h"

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

   if (!option_set_checked(name, value, why, int(sizeof(why)))) {
      send("info string setoption: %s", why);
   } else if (why[0] != '\0') {
      send("info string %s", why); // a value brought within its bounds
   }
}

void loop_startup() {

   init_tables();

   // the search serves the lines that arrive while it thinks through the command loop
   SearchServeInput = event;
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

   assert(!search_threads_busy());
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

   // each bench search has waited for its helpers
   assert(!search_threads_busy());
   board_copy(SearchInput.board, board);
   trans_clear(Trans);
}

// The commands of the dialogue. Each runs with the whole line, the words
// after the command, and whether no search runs and no best move is held
// back (idle).
static void command_debug(const char *, const char *, bool) {
   // ignored: the engine has no debug output
}

static void command_go(const char line[], const char *, bool idle) {
   if (!idle) return;
   init();
   parse_go(line);
}

static void command_isready(const char *, const char *, bool idle) {
   // a change of the options waits for the next command while helpers wind down
   if (idle && !search_threads_busy()) init();
   send("readyok");
}

static void command_ponderhit(const char *, const char *, bool) {
   if (Searching) {
      // the search now runs under its time limits and reports by itself
      Infinite = false;
      SearchInput.limits.infinite = false;
   } else if (Delay) {
      send_best_move();
      Delay = false;
   }
}

static void command_position(const char line[], const char *, bool idle) {
   if (!idle) return;
   init();
   parse_position(line);
}

static void command_quit(const char *, const char *, bool) {
   // a search in progress ends on every thread before the process does
   search_threads_end();
   my_exit(EXIT_SUCCESS);
}

static void command_setoption(const char *, const char args[], bool idle) {
   if (idle) parse_setoption(args);
}

static void command_stop(const char *, const char *, bool) {
   if (Searching) {
      Thread.info.stop_requested = true;
      Infinite = false;
   } else if (Delay) {
      send_best_move();
      Delay = false;
   }
}

static void command_uci(const char *, const char *, bool) {
   send("id name %s", EngineName);
   send("id author %s", EngineAuthor);
   option_list();
   send("uciok");
}

static void command_ucinewgame(const char *, const char *, bool idle) {
   if (idle && Init) {
      init();
      trans_clear(Trans);
   } else if (idle) {
      init_syzygy();
      init_threads();
   }
}

static void command_bench(const char *, const char args[], bool idle) {
   if (!idle) return;
   init();
   loop_bench(args);
}

static void command_d(const char *, const char *, bool idle) {
   if (idle && PositionRefused) {
      send("info string no position: the last position command was refused");
   } else if (idle) {
      tools_display(SearchInput.board);
   }
}

// One command: its name, whether it changes what the helpers of the last
// search share (then, while idle, it waits for them first; isready answers
// at once, quit ends them by itself), and what runs it.
struct command_t {
   const char * name;
   bool shares;
   void (* run)(const char line[], const char args[], bool idle);
};

static constexpr command_t Commands[] = {
   { "debug", false, command_debug },
   { "go", true, command_go },
   { "isready", false, command_isready },
   { "ponderhit", false, command_ponderhit },
   { "position", true, command_position },
   { "quit", false, command_quit },
   { "setoption", true, command_setoption },
   { "stop", false, command_stop },
   { "uci", false, command_uci },
   { "ucinewgame", true, command_ucinewgame },
   { "bench", true, command_bench },
   { "d", false, command_d },
};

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

   const bool idle = !Searching && !Delay;

   for (const command_t & command : Commands) {
      if (!my_word_is(line, length, command.name)) continue;
      if (idle && command.shares) search_threads_wait();
      command.run(line, args, idle);
      return;
   }

   char text[48];
   my_string_quote(text, int(sizeof(text)), line, length);
   send("info string unknown command %s", text);
}

void event() {

   while (!Thread.info.stop_requested && input_available()) {
      loop_step();
   }
}

void get(char string[], int size) {

   bool too_long = false;

   if (my_file_read_line(stdin, string, size, &too_long)) {
      // nothing of it is run: a piece of a command could be any other command
      if (too_long) send("info string a line of more than %d bytes was ignored", size - 1);
      return;
   }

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
