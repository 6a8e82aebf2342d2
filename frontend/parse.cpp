// parse.cpp: the position and go commands, the flags of a go and the
// best-move report.

#include "frontend/parse.h"

#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>

#include "base/option.h"
#include "base/util.h"
#include "frontend/pace.h"
#include "frontend/tools.h"
#include "movegen/move_legal.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/list.h"
#include "position/move.h"
#include "position/move_do.h"
#include "search/dialogue.h"
#include "search/search.h"
#include "search/syzygy.h"
#include "search/thread.h"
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

bool PositionRefused;
bool Infinite;
bool Delay;

// A copy of the command line that the parsers may cut into pieces.
static char LineCopy[LineSize];

// Copies the line into LineCopy, cut at LineSize - 1 characters.
static char * line_copy(const char line[]) {

   size_t length = strnlen(line, LineSize - 1);
   memcpy(LineCopy, line, length);
   LineCopy[length] = '\0';

   return LineCopy;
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

// Plays the words of a "moves" list on the board, one legal move after the
// other; the keys stay on the key stack for repetition tests. The first move
// that is not legal here (or not a move at all) ends the list with an info
// string naming it and its place; so does a list too long for the key stack.
static void position_moves(board_t * board, const char * ptr) {

   for (int number = 1; ; number++) {

      ptr = my_skip_blanks(ptr);
      if (*ptr == '\0') return;

      // one move text: the word up to the next blank
      const char * start = ptr;
      int length = my_word_length(ptr);
      ptr += length;

      int move = MoveNone;
      if (length >= 4 && length <= MoveTextMax) {
         char move_string[MoveTextMax + 1];
         memcpy(move_string, start, size_t(length));
         move_string[length] = '\0';
         move = move_from_string(move_string, board);
      }

      list_t legal[1];
      gen_legal_moves(legal, board);

      if (move == MoveNone || !list_contains(legal, move)) {
         char text[40];
         my_string_quote(text, int(sizeof(text)), start, length);
         send("info string position: move %d of the list, %s, is not a legal move here; the position is the one before it", number, text);
         return;
      }

      // a list too long for the key stack is cut short, with room left for the search
      if (!position_has_room(board)) {
         send("info string position: the game is too long to hold; the position is the one after move %d of the list", number - 1);
         return;
      }

      undo_t undo[1];
      move_do(board, move, undo);
   }
}

void parse_position(const char line[]) {

   char * string = line_copy(line);

   // 1. the words after "position": "startpos" or "fen" and its fields, then
   // "moves" and the moves; any other word before "moves" is ignored
   char * cursor = const_cast<char *>(my_skip_blanks(string));
   cursor += my_word_length(cursor); // "position"

   const char * fen = StartFen;
   const char * moves = nullptr;

   while (true) {
      cursor = const_cast<char *>(my_skip_blanks(cursor));
      if (*cursor == '\0') break;
      int length = my_word_length(cursor);
      if (my_word_is(cursor, length, "moves")) {
         moves = cursor + length;
         break;
      }
      if (my_word_is(cursor, length, "startpos")) {
         fen = StartFen;
         cursor += length;
      } else if (my_word_is(cursor, length, "fen")) {
         // the FEN: every word up to "moves" (the reader takes its fields from them)
         cursor += length;
         fen = cursor;
         while (true) {
            cursor = const_cast<char *>(my_skip_blanks(cursor));
            length = my_word_length(cursor);
            if (length == 0 || my_word_is(cursor, length, "moves")) break;
            cursor += length;
         }
         if (*cursor != '\0') cursor[-1] = '\0'; // the blank before "moves" ends the FEN
      } else {
         cursor += length;
      }
   }

   // 2. set up the board on a copy, so that a refused FEN leaves the position
   // as it was; under UCI_Chess960 the castling field names the rooks and
   // castles are written as the king taking its rook
   static board_t board[1]; // large: kept off the stack
   char error[FenErrorSize];

   if (!board_read_fen(board, fen, option_get_bool("UCI_Chess960"), error)) {
      PositionRefused = true;
      send("info string position refused: %s; go answers bestmove 0000 until a position is set", error);
      return;
   }

   PositionRefused = false;

   // 3. play the moves
   if (moves != nullptr) position_moves(board, moves);

   // the helpers start from this board: none may be inside a search
   assert(!search_threads_busy());
   board_copy(SearchInput.board, board);
}

// Adds the move text to the list when it is a legal move of the board and
// not there yet (so the list never holds more than the legal moves).
static void go_add_move(list_t * list, const char word[], const list_t * legal, const board_t * board) {

   size_t length = strlen(word);
   if (length < 4 || length > MoveTextMax) return;

   int move = move_from_string(word, board);

   if (move != MoveNone && list_contains(legal, move) && !list_contains(list, move)) list_add(list, move);
}

// The keywords of go: a word after searchmoves that is one of them ends the moves.
static constexpr const char * GoKeywords[] = {
   "binc", "btime", "depth", "infinite", "mate", "movestogo", "movetime", "nodes", "perft", "ponder", "searchmoves", "winc", "wtime",
};

// Whether the word of that length is a keyword of go.
static bool go_is_keyword(const char word[], int length) {
   for (const char * keyword : GoKeywords) {
      if (my_word_is(word, length, keyword)) return true;
   }
   return false;
}

// Reads the words of a go line into the request: each keyword with its
// argument as the interface sent it (clocks in seconds), the legal moves of
// searchmoves; a word that is no keyword and no such move is skipped.
static void go_read(const char line[], go_request_t * request) {

   char * string = line_copy(line);

   request->wtime = -1.0;
   request->btime = -1.0;
   request->winc = -1.0;
   request->binc = -1.0;
   request->movestogo = -1;
   request->depth = -1;
   request->mate = -1;
   request->mate_given = false;
   request->movetime = -1.0;
   request->nodes = 0;
   request->infinite = false;
   request->ponder = false;
   request->perft = false;
   request->perft_depth = nullptr;
   list_clear(request->search_moves);

   // the legal moves of go searchmoves: the words after it up to the next keyword
   list_t legal[1];
   gen_legal_moves(legal, SearchInput.board);
   bool in_search_moves = false;

   // the words of the line, ended in place where their blanks were
   char * cursor = string;

   auto next_word = [&cursor]() -> const char * {
      while (my_is_blank(*cursor)) cursor++;
      if (*cursor == '\0') return nullptr;
      const char * word = cursor;
      while (*cursor != '\0' && !my_is_blank(*cursor)) cursor++;
      if (*cursor != '\0') *cursor++ = '\0';
      return word;
   };

   // the number of a keyword; a keyword without one (the line ends or the next
   // word is a keyword) or with a word that is not a number is skipped with an
   // info string, and the rest of the line still counts
   auto argument = [&cursor, &next_word](const char keyword[]) -> const char * {
      const char * peek = my_skip_blanks(cursor);
      int length = my_word_length(peek);
      if (length == 0 || go_is_keyword(peek, length)) {
         send("info string go: %s needs a number; skipped", keyword);
         return nullptr;
      }
      const char * word = next_word();
      if (!my_is_integer(word)) {
         char text[40];
         my_string_quote(text, int(sizeof(text)), word, length);
         send("info string go: %s %s is not a number; skipped", keyword, text);
         return nullptr;
      }
      return word;
   };

   next_word(); // "go"

   for (const char * word = next_word(); word != nullptr; word = next_word()) {

      const char * number = nullptr;

      if (strcmp(word, "binc") == 0) {
         if ((number = argument(word)) != nullptr) request->binc = double(parse_int(number)) * 0.001;
      } else if (strcmp(word, "btime") == 0) {
         if ((number = argument(word)) != nullptr) request->btime = parse_clock(number);
      } else if (strcmp(word, "depth") == 0) {
         if ((number = argument(word)) != nullptr) {
            request->depth = parse_int(number);
            if (request->depth < 0) request->depth = 0; // given, so not "no limit"; a negative one asks for the least search
         }
      } else if (strcmp(word, "infinite") == 0) {
         request->infinite = true;
      } else if (strcmp(word, "mate") == 0) {
         if ((number = argument(word)) != nullptr) {
            request->mate = parse_int(number);
            request->mate_given = true;
         }
      } else if (strcmp(word, "movestogo") == 0) {
         if ((number = argument(word)) != nullptr) request->movestogo = parse_int(number);
      } else if (strcmp(word, "movetime") == 0) {
         if ((number = argument(word)) != nullptr) request->movetime = parse_clock(number);
      } else if (strcmp(word, "nodes") == 0) {
         if ((number = argument(word)) != nullptr) request->nodes = my_atoll(number);
      } else if (strcmp(word, "perft") == 0) {
         request->perft = true;
         request->perft_depth = next_word(); // a missing depth is answered by go_perft, not fatal
      } else if (strcmp(word, "ponder") == 0) {
         request->ponder = true;
      } else if (strcmp(word, "searchmoves") == 0) {
         in_search_moves = true;
         continue;
      } else if (strcmp(word, "winc") == 0) {
         if ((number = argument(word)) != nullptr) request->winc = double(parse_int(number)) * 0.001;
      } else if (strcmp(word, "wtime") == 0) {
         if ((number = argument(word)) != nullptr) request->wtime = parse_clock(number);
      } else {
         // not a keyword: a move of searchmoves when legal here, else skipped
         if (in_search_moves) go_add_move(request->search_moves, word, legal, SearchInput.board);
         continue;
      }

      in_search_moves = false; // a keyword ends the moves
   }
}

void go_limits(const go_request_t * request, const board_t * board, search_limits_t * limits) {

   search_limits_clear(limits);

   list_copy(limits->search_moves, request->search_moves);

   // no limit for 0 or below
   if (request->nodes > 0) {
      limits->node_limited = true;
      limits->node_limit = request->nodes;
   }

   // 1. the depth limit; mate in n needs 2n - 1 plies ("depth" wins)
   if (request->depth >= 0) {
      limits->depth_limited = true;
      limits->depth_limit = request->depth;
   } else if (request->mate_given) {
      limits->depth_limited = true;
      int64_t plies = (request->mate < 0) ? 0 : int64_t(request->mate) * 2 - 1; // a negative mate counts as depth 0
      limits->depth_limit = plies > INT_MAX ? INT_MAX : int(plies);
   }

   // 2. the clock of the side to move
   bool black = board->turn == Black;
   double time = black ? request->btime : request->wtime;
   double inc = black ? request->binc : request->winc;

   int movestogo = request->movestogo;
   if (movestogo < 1 || movestogo > 30) movestogo = 30;
   if (inc < 0.0) inc = 0.0;

   // 3. the time limits
   if (request->movetime >= 0.0) {

      // the hard limit decides; the soft one never comes first
      limits->time_limited = true;
      limits->hard_time_limit = request->movetime;
      limits->soft_time_limit = request->movetime * 5.0;

   } else if (time >= 0.0) {

      // 3.1
      limits->time_limited = true;

      // 3.2 a reserve of 5% and the move overhead (100 ms by default),
      // any value as given: a negative one only adds to the time
      double overhead = double(option_get_int("Move Overhead")) / 1000.0;
      double usable = time * 0.95 - overhead;
      if (usable < 0.0) usable = 0.0;

      // 3.3
      double total = usable + inc * double(movestogo - 1);

      // 3.4
      double ratio = option_get_bool("Ponder") ? PonderRatio : NormalRatio;

      // 3.5
      double budget = total / double(movestogo) * ratio;

      // 3.6
      double soft = budget < usable ? budget : usable;
      limits->soft_time_limit = soft;

      // 3.7
      double hard = total * 0.5;
      if (hard < soft) hard = soft;
      if (hard > usable) hard = usable;
      limits->hard_time_limit = hard;
   }

   // 4. pondering and analysis wait for stop (or ponderhit)
   if (request->infinite || request->ponder) limits->infinite = true;
}

void parse_go(const char line[]) {

   // 1. the words of the command
   go_request_t request[1];
   go_read(line, request);

   // after a refused position there is nothing to search: the answer comes at once
   if (PositionRefused) {
      send("info string go: no position to search, the last position command was refused");
      if (!request->perft) send("bestmove 0000");
      return;
   }

   // a perft counts instead of searching: no search records, no best move
   if (request->perft) {
      go_perft(request->perft_depth);
      return;
   }

   // 2. the limits in force
   search_limits_t limits[1];
   go_limits(request, SearchInput.board, limits);

   // 3. the search; its move is held back for stop or ponderhit after infinite or ponder
   Searching = true;
   Infinite = request->infinite || request->ponder;
   Delay = false;

   search_start(limits, true);

   // 4. a level on a clock takes a person's time over its move (stop ends
   // the wait); then report at once unless the move is held back
   if (!Infinite) pace_wait(request);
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
