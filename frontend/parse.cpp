// parse.cpp: the position and go commands and the best-move report.

#include "frontend/parse.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "frontend/option.h"
#include "frontend/protocol.h"
#include "frontend/tools.h"
#include "frontend/util.h"
#include "movegen/move_legal.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/list.h"
#include "position/move.h"
#include "position/move_do.h"
#include "search/search.h"
#include "search/syzygy.h"
#include "search/trans.h"

static_assert(PositionStackReserve >= SearchStackRoom, "the position command must leave the search its room on the key stack");
static_assert(PositionStackReserve < StackSize, "the position command must be able to play moves");

// The longest move text: origin, destination and a promotion letter.
static constexpr int MoveTextMax = 5;

#ifdef QUORVIL_FUZZ
// A fuzzed line may ask for any perft depth, and a perft reads no input until
// it ends: the fuzzing build holds it shallow so that every input stays quick.
static constexpr int GoPerftFuzzDepth = 3;
#endif

// A copy of the command line that the parsers may cut into pieces.
static char LineCopy[LineSize];

// Copies the line into LineCopy, cut at LineSize - 1 characters.
static char * line_copy(const char line[]) {

   size_t length = strnlen(line, LineSize - 1);
   memcpy(LineCopy, line, length);
   LineCopy[length] = '\0';

   return LineCopy;
}

// Whether the character separates the words of a command.
static inline bool is_blank(char c) {
   return c == ' ';
}

// The integer at the front of the text (blanks, sign, digits), 0 if none,
// brought within the range of int so that no later arithmetic overflows.
static int parse_int(const char string[]) {

   int64_t value = my_atoll(string);

   if (value > INT_MAX) return INT_MAX;
   if (value < INT_MIN) return INT_MIN;

   return int(value);
}

// A clock keyword's milliseconds in seconds. A clock that is given but
// negative (an interface may send one just after an overstep) counts as 0:
// answer at once rather than search without a limit.
static double parse_clock(const char string[]) {

   int milliseconds = parse_int(string);
   if (milliseconds < 0) milliseconds = 0;

   return double(milliseconds) * 0.001;
}

// Whether the board has room on its key stack for one more game move.
static bool position_has_room(const board_t * board) {
   return board->stack_size < StackSize - PositionStackReserve;
}

// "go perft D": the perft tool's divide of the current position. A depth the
// tool would refuse is answered with an info string, so the session goes on.
static void go_perft(const char depth_string[]) {

   int depth = depth_string != nullptr ? tools_depth(depth_string, PerftMaxDepth) : 0;

   if (depth == 0) {
      send("info string perft depth must be a number from 1 to %d", PerftMaxDepth);
      return;
   }

#ifdef QUORVIL_FUZZ
   if (depth > GoPerftFuzzDepth) depth = GoPerftFuzzDepth;
#endif

   // counted on a copy: the current position stays as the position command left it
   static board_t board[1]; // large: kept off the stack
   board_copy(board, SearchInput.board);

   perft_divide(board, depth);
}

void parse_position(const char line[]) {

   char * string = line_copy(line);

   // 1. the first "fen " and the first "moves "
   char * fen = strstr(string, "fen ");
   char * moves = strstr(string, "moves ");

   // 2. the FEN text, which ends at the blank before "moves "
   const char * fen_string = StartFen;

   if (fen != nullptr) {
      fen_string = fen + 4;
      if (moves != nullptr && moves > fen_string) moves[-1] = '\0';
   }

   // 3. set up the board (a FEN that cannot be read is fatal); under
   // UCI_Chess960 the castling field names the rooks and castles are written
   // as the king taking its rook
   board_t * board = SearchInput.board;
   if (option_get_bool("UCI_Chess960")) {
      board_from_fen_chess960(board, fen_string);
   } else {
      board_from_fen(board, fen_string);
   }

   // 4. play the moves; the keys stay on the key stack for repetition tests
   if (moves == nullptr) return;

   const char * ptr = moves + 6;

   while (true) {

      while (is_blank(*ptr)) ptr++;
      if (*ptr == '\0') break;

      // one move text: the word up to the next blank
      const char * start = ptr;
      while (*ptr != '\0' && !is_blank(*ptr)) ptr++;
      int length = int(ptr - start);

      // a move that is not 4 or 5 characters, does not parse or is not legal
      // here is not played, and neither is anything after it
      if (length < 4 || length > MoveTextMax) break;

      char move_string[MoveTextMax + 1];
      memcpy(move_string, start, size_t(length));
      move_string[length] = '\0';

      int move = move_from_string(move_string, board);
      if (move == MoveNone) break;

      list_t legal[1];
      gen_legal_moves(legal, board);
      if (!list_contains(legal, move)) break;

      // a list too long for the key stack is cut short, with room left for the search
      if (!position_has_room(board)) break;

      undo_t undo[1];
      move_do(board, move, undo);
   }
}

// Adds the move text to the list when it is a legal move of the board and
// not there yet (so the list never holds more than the legal moves).
static void go_add_move(list_t * list, const char word[], const list_t * legal, const board_t * board) {

   size_t length = strlen(word);
   if (length < 4 || length > MoveTextMax) return;

   int move = move_from_string(word, board);

   if (move != MoveNone && list_contains(legal, move) && !list_contains(list, move)) list_add(list, move);
}

void parse_go(const char line[]) {

   char * string = line_copy(line);

   // 1. the limits of the command
   double binc = -1.0;
   double btime = -1.0;
   int depth = -1;
   bool infinite = false;
   int mate = -1;
   bool mate_given = false;
   int movestogo = -1;
   double movetime = -1.0;
   bool perft = false;
   const char * perft_depth = nullptr;
   bool ponder = false;
   double winc = -1.0;
   double wtime = -1.0;
   int64_t nodes = 0;

   // the legal moves of go searchmoves: the words after it up to the next keyword
   list_t legal[1];
   gen_legal_moves(legal, SearchInput.board);
   list_t search_moves[1];
   list_clear(search_moves);
   bool in_search_moves = false;

   // the words of the line, ended in place where their blanks were
   char * cursor = string;

   auto next_word = [&cursor]() -> const char * {
      while (is_blank(*cursor)) cursor++;
      if (*cursor == '\0') return nullptr;
      const char * word = cursor;
      while (*cursor != '\0' && !is_blank(*cursor)) cursor++;
      if (*cursor != '\0') *cursor++ = '\0';
      return word;
   };

   // the argument of a keyword; its absence is fatal
   auto argument = [&next_word]() -> const char * {
      const char * word = next_word();
      if (word == nullptr) my_fatal("parse_go(): missing argument\n");
      return word;
   };

   next_word(); // "go"

   for (const char * word = next_word(); word != nullptr; word = next_word()) {

      if (strcmp(word, "binc") == 0) {
         binc = double(parse_int(argument())) * 0.001;
      } else if (strcmp(word, "btime") == 0) {
         btime = parse_clock(argument());
      } else if (strcmp(word, "depth") == 0) {
         depth = parse_int(argument());
         if (depth < 0) depth = 0; // given, so not "no limit"; a negative one asks for the least search
      } else if (strcmp(word, "infinite") == 0) {
         infinite = true;
      } else if (strcmp(word, "mate") == 0) {
         mate = parse_int(argument());
         mate_given = true;
      } else if (strcmp(word, "movestogo") == 0) {
         movestogo = parse_int(argument());
      } else if (strcmp(word, "movetime") == 0) {
         movetime = parse_clock(argument());
      } else if (strcmp(word, "nodes") == 0) {
         nodes = my_atoll(argument());
      } else if (strcmp(word, "perft") == 0) {
         perft = true;
         perft_depth = next_word(); // a missing depth is answered by go_perft, not fatal
      } else if (strcmp(word, "ponder") == 0) {
         ponder = true;
      } else if (strcmp(word, "searchmoves") == 0) {
         in_search_moves = true;
         continue;
      } else if (strcmp(word, "winc") == 0) {
         winc = double(parse_int(argument())) * 0.001;
      } else if (strcmp(word, "wtime") == 0) {
         wtime = parse_clock(argument());
      } else {
         // not a keyword: a move of searchmoves when legal here, else skipped
         if (in_search_moves) go_add_move(search_moves, word, legal, SearchInput.board);
         continue;
      }

      in_search_moves = false; // a keyword ends the moves
   }

   // a perft counts instead of searching: no search records, no best move
   if (perft) {
      go_perft(perft_depth);
      return;
   }

   // 2. fresh search records
   search_clear();

   list_copy(SearchInput.search_moves, search_moves);

   // no limit for 0 or below
   if (nodes > 0) {
      SearchInput.node_limited = true;
      SearchInput.node_limit = nodes;
   }

   // 3. the depth limit; mate in n needs 2n - 1 plies ("depth" wins)
   if (depth >= 0) {
      SearchInput.depth_limited = true;
      SearchInput.depth_limit = depth;
   } else if (mate_given) {
      SearchInput.depth_limited = true;
      int64_t plies = (mate < 0) ? 0 : int64_t(mate) * 2 - 1; // a negative mate counts as depth 0
      SearchInput.depth_limit = plies > INT_MAX ? INT_MAX : int(plies);
   }

   // 4. the clock of the side to move
   bool black = SearchInput.board->turn == Black;
   double time = black ? btime : wtime;
   double inc = black ? binc : winc;

   if (movestogo < 1 || movestogo > 30) movestogo = 30;
   if (inc < 0.0) inc = 0.0;

   // 5. the time limits
   if (movetime >= 0.0) {

      // the hard limit decides; the soft one never comes first
      SearchInput.time_limited = true;
      SearchInput.hard_time_limit = movetime;
      SearchInput.soft_time_limit = movetime * 5.0;

   } else if (time >= 0.0) {

      // 5.1
      SearchInput.time_limited = true;

      // 5.2 a reserve of 5% and the move overhead (one second by default),
      // any value as given: a negative one only adds to the time
      double overhead = double(option_get_int("Move Overhead")) / 1000.0;
      double usable = time * 0.95 - overhead;
      if (usable < 0.0) usable = 0.0;

      // 5.3
      double total = usable + inc * double(movestogo - 1);

      // 5.4
      double ratio = option_get_bool("Ponder") ? PonderRatio : NormalRatio;

      // 5.5
      double budget = total / double(movestogo) * ratio;

      // 5.6
      double soft = budget < usable ? budget : usable;
      SearchInput.soft_time_limit = soft;

      // 5.7
      double hard = total * 0.5;
      if (hard < soft) hard = soft;
      if (hard > usable) hard = usable;
      SearchInput.hard_time_limit = hard;
   }

   // 6.
   if (infinite || ponder) SearchInput.infinite = true;

   // 7.
   Searching = true;
   Infinite = infinite || ponder;
   Delay = false;

   // 8.
   search();
   search_update_current();

   // 9. report at once unless the move is held back for stop or ponderhit
   Searching = false;
   Delay = Infinite;

   if (!Infinite) send_best_move();
}

void send_best_move() {

   // 1. the statistics as they stood at the end of the search
   char tb_hits[32];
   search_tb_hits_text(tb_hits, sizeof(tb_hits));

   send("info time %.0f nodes %lld%s nps %.0f cpuload %.0f",
        Thread.current.elapsed * 1000.0, (long long) search_node_count(), tb_hits,
        Thread.current.nodes_per_second, Thread.current.cpu_usage * 1000.0);

   // 2.
   trans_stats(Trans);

   // 3. the best move, with the PV's reply to ponder on when there is one
   char move_string[256];
   move_to_uci(Thread.best.move, SearchInput.board, move_string, sizeof(move_string));

   // a root without a legal move answers with the protocol's null move
   if (Thread.best.move == MoveNone) strcpy(move_string, "0000");

   const uint16_t * pv = Thread.best.pv;
   int ponder = (pv[0] == Thread.best.move && pv[0] != MoveNone) ? pv[1] : MoveNone;

   // a root the endgame tables decided: their best reply (the search stops at them)
   if (!move_is_ok(ponder) && Thread.best.move != MoveNone && Thread.root.tb_root) ponder = syzygy_reply(SearchInput.board, Thread.best.move);

   if (move_is_ok(ponder)) {
      char ponder_string[256];
      move_to_uci(ponder, SearchInput.board, ponder_string, sizeof(ponder_string));
      send("bestmove %s ponder %s", move_string, ponder_string);
   } else {
      send("bestmove %s", move_string);
   }
}
