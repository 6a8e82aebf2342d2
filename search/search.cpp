// search.cpp: the search records, the periodic check, the info reports and
// the iterative deepening driver, of the main thread and of the helpers.

#include "search/search.h"

#include <cassert>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "base/option.h"
#include "base/util.h"
#include "movegen/move_legal.h"
#include "movegen/sort.h"
#include "position/board.h"
#include "position/list.h"
#include "position/move.h"
#include "search/dialogue.h"
#include "search/pv.h"
#include "search/search_full.h"
#include "search/strength.h"
#include "search/syzygy.h"
#include "search/thread.h"
#include "search/trans.h"
#include "search/value.h"
#include "search/wdl.h"

// Nodes between two periodic checks.
static constexpr int CheckInterval = 10000;
// Nodes between two checks of a helper: it only publishes its node count and
// looks at the stop flag, so it may look often and stop soon after the main thread.
static constexpr int HelperCheckInterval = 1024;
// The intervals with more threads than processors: the main thread then runs
// only a share of the time, and stop must reach it within a few milliseconds;
// a helper looks at the input too, to make way for the main thread.
static constexpr int CrowdedCheckInterval = 1024;
static constexpr int CrowdedHelperCheckInterval = 128;

// The repetition test never looks further back than this many plies: beyond
// a hundred reversible plies it answers without reading the stack.
static constexpr int RepetitionLookBack = 100;

search_input_t SearchInput;
search_best_t SearchLines[ListSize];

void (* SearchServeInput)() = nullptr;
bool Searching;

// The MultiPV lines as the interface shows them now (main thread, MultiPV
// above 1): the last block of lines sent, with line 1 replaced by each later
// multipv 1 line. Lines 2 and beyond keep the depth and score they were sent
// with until their iteration sends them anew.
static search_best_t SearchShown[ListSize];
static int SearchShownCount;
// The lines the interface asked for ("MultiPV" within the root moves): a
// level may find more to choose from, but shows no more than these.
static int SearchShownMax;

static void search_make_room(board_t * board);
static void search_restrict_root(list_t * list, const list_t * allowed);
static void search_iterate();
static void search_iterate_setup();
static void search_iteration(int depth);
static void search_multipv(int depth);
static bool search_iteration_end(int depth);
static void search_end(bool stopped);
static void search_fall_back();
static void search_helper_iterate();
static void search_line(int line, int depth);
static void search_sort_lines();
static void search_send_line(const search_best_t * best, int number);
static void search_show_best();
static void search_report_periodic();
static bool search_nodes_up();
static void search_limit_countdown();

void search_clear() {

   // the helpers read the limits: none may be inside a search
   assert(!search_threads_busy());

   // SearchInput: the limits (the board and its root moves are kept)
   search_limits_clear(&SearchInput.limits);

   search_clear_thread();
}

void search_limits_clear(search_limits_t * limits) {

   limits->infinite = false;
   limits->depth_limited = false;
   limits->depth_limit = 0;
   limits->time_limited = false;
   limits->soft_time_limit = 0.0;
   limits->hard_time_limit = 0.0;
   limits->node_limited = false;
   limits->node_limit = 0;
   list_clear(limits->search_moves);
}

void search_clear_thread() {

   // Thread.info
   Thread.info.stop_allowed = false;
   Thread.info.stop_requested = false;
   Thread.info.check_countdown = CheckInterval;
   Thread.info.check_interval = CheckInterval;
   Thread.info.last_report_time = 0.0;
   Thread.info.poll_input = true;
   Thread.info.budget_spent = false;
   Thread.info.budget_nodes = 0;
   Thread.info.give_way_nodes = GiveWayNodes;

   // Thread.root: everything but the move list
   Thread.root.depth = 0;
   Thread.root.move = MoveNone;
   Thread.root.move_index = 0;
   Thread.root.move_count = 0;
   Thread.root.previous_value = 0;
   Thread.root.score_dropped = false;
   Thread.root.score_dropped_before = false;
   Thread.root.move_changed = false;
   Thread.root.easy_move = false;
   Thread.root.stop_pending = false;
   Thread.root.line_count = 1;
   Thread.root.line = 0;
   Thread.root.tb_root = false;
   Thread.root.tb_value = ValueDraw;

   // Thread.current: the statistics (the board and the timer are kept)
   Thread.current.max_height = 0;
   Thread.current.node_count = 0;
   Thread.current.tb_hits = 0;
   Thread.current.elapsed = 0.0;
   Thread.current.nodes_per_second = 0.0;
   Thread.current.cpu_usage = 0.0;

   // Thread.best
   Thread.best.move = MoveNone;
   Thread.best.value = 0;
   Thread.best.bound = 0;
   Thread.best.depth = 0;
   Thread.best.pv[0] = MoveNone;
}

int64_t search_node_count() {

   assert(search_is_main());

   return Thread.current.node_count + search_threads_node_count();
}

int64_t search_tb_hits() {

   assert(search_is_main());

   return Thread.current.tb_hits + search_threads_tb_hits();
}

void search_update_current() {

   my_timer_t * timer = &Thread.current.timer;

   double elapsed = my_timer_elapsed_real(timer);
   Thread.current.elapsed = elapsed;
   Thread.current.nodes_per_second = (elapsed > 0.0) ? double(search_node_count()) / elapsed : 0.0;
   // the share of the cores given to the search: one per thread
   Thread.current.cpu_usage = my_timer_cpu_usage(timer, search_threads_searching());
}

void search_tb_hits_text(char text[], int size) {

   if (syzygy_largest() > 0) {
      snprintf(text, size_t(size), " tbhits %lld", (long long) search_tb_hits());
   } else if (size > 0) {
      text[0] = '\0';
   }
}

void search_update_root() {

   // helpers report nothing
   if (!search_is_main()) return;

   search_update_current();

   // nothing during the first second, so that fast searches do not flood the interface
   if (Thread.current.elapsed >= 1.0) {

      char move_string[256];
      move_to_uci(Thread.root.move, SearchInput.board, move_string, sizeof(move_string));

      // a further MultiPV line searches the moves behind the lines before it
      send("info currmove %s currmovenumber %d", move_string, Thread.root.line + Thread.root.move_index + 1);
   }
}

void search_update_best() {

   // helpers report nothing, and the clock is the main thread's
   if (!search_is_main()) return;

   // a further MultiPV line is only recorded: the iteration reports it when
   // all its lines are known, and the time management follows line 0 alone
   if (Thread.root.line != 0) return;

   // 1. to 3. the clocks, then the PV line (with MultiPV, the lines it moves down)
   if (Thread.root.line_count > 1) {
      search_show_best();
   } else {
      search_send_line(&Thread.best, 0);
   }

   // 4. score drop watch: a best move that falls well below the last
   // iteration's score buys the search more time
   if (Thread.best.depth > 1) {
      if (Thread.best.value <= Thread.root.previous_value - 50) {
         Thread.root.score_dropped = true;
         Thread.root.stop_pending = false;
         Thread.root.easy_move = false;
      } else {
         Thread.root.score_dropped = false;
      }
   }
}

// Sends the PV line of a root move; a number above 0 is its MultiPV line
// number, 0 sends the line without the multipv field.
static void search_send_line(const search_best_t * best, int number) {

   // 1. the clocks
   search_update_current();

   // 2. the PV text
   char pv_string[PvStringSize];
   pv_to_uci(best->pv, SearchInput.board, pv_string, sizeof(pv_string));

   // 3. the PV line, by kind of score and bound
   const char * bound_string = nullptr;

   switch (best->bound) {
   case SearchExact: bound_string = ""; break;
   case SearchLower: bound_string = " lowerbound"; break;
   case SearchUpper: bound_string = " upperbound"; break;
   default: break;
   }

   if (bound_string == nullptr) return;

   char multipv_string[32] = "";
   if (number > 0) snprintf(multipv_string, sizeof(multipv_string), " multipv %d", number);

   // a root in the endgame tables shows their verdict, unless the search has seen a mate
   int value = best->value;

   if (Thread.root.tb_root && !value_is_mate(value)) {
      value = Thread.root.tb_value;
      bound_string = "";
   }

   int mate = value_to_mate(value);

   char tb_hits[32];
   search_tb_hits_text(tb_hits, sizeof(tb_hits));

   char wdl[48];
   wdl_text(wdl, int(sizeof(wdl)), value, SearchInput.board, Thread.root.tb_root);

   send("info depth %d seldepth %d%s score %s %d%s%s time %.0f nodes %lld%s pv %s",
        best->depth,
        Thread.current.max_height,
        multipv_string,
        (mate == 0) ? "cp" : "mate",
        (mate == 0) ? value : mate,
        bound_string,
        wdl,
        Thread.current.elapsed * 1000.0,
        (long long) search_node_count(),
        tb_hits,
        pv_string);
}

// Sends a new best line 1 of a MultiPV search. When its move is the one
// line 1 showed, that line alone changes. When it is another move, the
// move leaves the line it was shown on (or, from outside the lines, pushes
// the last one out), the lines above that one move down a place, the
// previous best to line 2, and every line is sent again with the depth and
// score it has: an interface that shows line I as its latest multipv I line
// then never shows a move on two lines.
static void search_show_best() {

   const search_best_t * best = &Thread.best;

   if (SearchShownCount == 0 || SearchShown[0].move == best->move) {
      SearchShown[0] = *best;
      if (SearchShownCount == 0) SearchShownCount = 1;
      search_send_line(best, 1);
      return;
   }

   int count = SearchShownCount;
   int from = 0;
   while (from < count && SearchShown[from].move != best->move) from++;

   if (from == count) {
      if (count < SearchShownMax) {
         SearchShownCount = count + 1;
      } else {
         from = count - 1; // the last line makes room
      }
   }

   memmove(&SearchShown[1], &SearchShown[0], size_t(from) * sizeof(SearchShown[0]));
   SearchShown[0] = *best;

   for (int line = 0; line < SearchShownCount; line++) search_send_line(&SearchShown[line], line + 1);
}

// Sends the once-a-second statistics and the table's fill.
static void search_report_periodic() {

   Thread.info.last_report_time = Thread.current.elapsed;

   char tb_hits[32];
   search_tb_hits_text(tb_hits, sizeof(tb_hits));

   send("info time %.0f nodes %lld%s nps %.0f cpuload %.0f",
        Thread.current.elapsed * 1000.0,
        (long long) search_node_count(),
        tb_hits,
        Thread.current.nodes_per_second,
        Thread.current.cpu_usage * 1000.0);

   trans_stats(Trans);
}

void search_check() {

   // a helper only publishes its count and follows the main thread's end,
   // or ends by itself once the node budget is spent
   if (!search_is_main()) {
      search_threads_publish(Thread.id, Thread.current.node_count, Thread.current.tb_hits);
      search_threads_make_way();
      if (search_threads_stopping()) longjmp(Thread.info.abort_point, 1);
      search_limit_countdown();
      if (Thread.info.budget_spent) longjmp(Thread.info.abort_point, 1);
      return;
   }

   // the nodes up to the next check (several threads: from the shared budget)
   search_limit_countdown();

   // 1. the clocks
   search_update_current();

   // 2. a periodic report is due, at most once a second (sent at step 6)
   bool report = Thread.current.elapsed >= Thread.info.last_report_time + 1.0;

   // 3. the command lines that arrived meanwhile (stop, ponderhit, isready,
   // quit); helpers that made way for them go on
   if (Thread.info.poll_input) {
      if (SearchServeInput != nullptr) SearchServeInput();
      search_threads_resume();
   }

   // 4. limits
   if (SearchInput.limits.depth_limited && Thread.root.depth > SearchInput.limits.depth_limit) {
      Thread.root.stop_pending = true;
   }

   bool time_up = false;

   if (SearchInput.limits.time_limited && Thread.current.elapsed >= SearchInput.limits.hard_time_limit) {
      time_up = true;
   }

   if (SearchInput.limits.time_limited
    && Thread.current.elapsed >= SearchInput.limits.soft_time_limit
    && !Thread.root.score_dropped
    && !Thread.root.score_dropped_before
    && Thread.root.move_index == 0) {
      time_up = true;
   }

   bool nodes_up = search_nodes_up();

   if (time_up || nodes_up) Thread.root.stop_pending = true;

   // 5. abandon the search from here, whatever the depth
   bool stop = Thread.info.stop_requested || (Thread.root.stop_pending && !SearchInput.limits.infinite);

   // The first iteration runs to its end, except one that has run far longer
   // than an ordinary depth 1: in a position thick with captures and checks
   // depth 1 alone can take seconds, even its first root move, and waiting
   // for it would lose a short clock or leave a stop unanswered. That one
   // gives way to stop and to the hard time limit (never to the soft one or
   // a depth limit), with or without a searched root move.
   // A node limit needs no such wait: it ends the first iteration as soon
   // as a root move has been searched, the same way on every run.
   if (!Thread.info.stop_allowed) {
      bool hard_up = SearchInput.limits.time_limited && Thread.current.elapsed >= SearchInput.limits.hard_time_limit;
      stop = (nodes_up && !SearchInput.limits.infinite && Thread.best.move != MoveNone)
          || (search_node_count() >= Thread.info.give_way_nodes
           && (Thread.info.stop_requested || (hard_up && !SearchInput.limits.infinite)));
   }

   if (stop) longjmp(Thread.info.abort_point, 1);

   // 6. the periodic report, only when the search goes on: a search that
   // ends here sends the same figures at once in its final report
   if (report) search_report_periodic();
}

void search_check_nodes() {

   // the node limit is the main thread's to apply
   if (!search_is_main()) return;

   // a searched root move can be reported: the helpers may spend the rest
   if (Thread.best.move != MoveNone && SearchInput.limits.node_limited) search_threads_open_budget();

   if (!search_nodes_up()) return;

   Thread.root.stop_pending = true;

   if (!SearchInput.limits.infinite && (Thread.info.stop_allowed || Thread.best.move != MoveNone)) {
      longjmp(Thread.info.abort_point, 1);
   }
}

bool search_root_mated() {

   return Thread.root.moves->size == 0 && board_is_check(SearchInput.board);
}

search_best_t * search_line_best() {

   return (Thread.root.line == 0) ? &Thread.best : &SearchLines[Thread.root.line];
}

// Whether the go command's node limit has been reached: with one thread its
// own count, with several the budget they share.
static bool search_nodes_up() {

   if (!SearchInput.limits.node_limited) return false;
   if (search_threads_searching() > 1) return Thread.info.budget_spent;

   return search_node_count() >= SearchInput.limits.node_limit;
}

// Brings the next check forward to the node limit, so that a fixed-node
// search stops right at it instead of up to a check interval later. With
// several threads each draws the nodes up to its next check from the budget
// they share, and no thread searches nodes it was not granted.
static void search_limit_countdown() {

   if (!SearchInput.limits.node_limited) return;

   if (search_threads_searching() > 1) {
      if (Thread.info.budget_spent) return;
      // a root node counts without a check: what went beyond the last grant is charged first
      int64_t debt = Thread.current.node_count - Thread.info.budget_nodes;
      if (debt < 0) debt = 0;
      int granted = search_threads_grant(Thread.info.check_interval, debt);
      if (granted > 0) {
         Thread.info.check_countdown = granted;
         Thread.info.budget_nodes += debt + granted;
      } else {
         Thread.info.budget_spent = true;
      }
      return;
   }

   int64_t left = SearchInput.limits.node_limit - search_node_count();

   if (left > 0 && left < Thread.info.check_countdown) Thread.info.check_countdown = int(left);
}

void search() {

   // the helpers of the last search have left it: what they share may change
   search_threads_wait();

   // the deepest line of the search must fit on the key stack
   search_make_room(SearchInput.board);

   // 1. the legal root moves; with at most one, a short search will do
   gen_legal_moves(SearchInput.root_moves, SearchInput.board);

   if (SearchInput.root_moves->size < 2) {
      SearchInput.limits.depth_limited = true;
      SearchInput.limits.depth_limit = 4;
   }

   // the moves of go searchmoves; a forced move above still counts as one,
   // while a root narrowed to one move by the interface is analysed in full
   search_restrict_root(SearchInput.root_moves, SearchInput.limits.search_moves);

   // of those, when the endgame tables know the root, the ones that hold
   // the best outcome; one left is as forced as a single legal move
   syzygy_search_init();
   Thread.root.tb_root = syzygy_rank_root(SearchInput.root_moves, SearchInput.board, &Thread.root.tb_value, &Thread.current.tb_hits);

   if (Thread.root.tb_root && SearchInput.root_moves->size < 2 && list_is_empty(SearchInput.limits.search_moves)) {
      SearchInput.limits.depth_limited = true;
      SearchInput.limits.depth_limit = 4;
   }

   // 2. a stop from any depth comes back here; Thread.best holds the result.
   // This frame keeps no local state across the jump: the iterations live
   // in search_iterate, whose frame the jump discards. The helpers end with
   // the main thread's search, whatever ended it, by themselves: the answer
   // goes out without waiting for them (search_threads_wait).
   if (setjmp(Thread.info.abort_point) != 0) {
      search_end(true);
      return;
   }

   search_iterate();

   search_end(false);
}

void search_start(const search_limits_t * limits, bool poll_input) {

   // 1. the helpers of the last search have left it: what they share may change
   search_threads_wait();

   // 2. fresh records and the limits in force
   search_clear();
   SearchInput.limits = *limits;
   Thread.info.poll_input = poll_input;

   // 3. a limited rating thinks no longer than full strength would
   strength_limits(&SearchInput.limits);

   // 4.
   search();

   // 5. a limited rating plays the line it picks, and shows it last
   strength_choose();

   search_update_current();
}

// The end of the main thread's search, by a stop (from any depth) or by its
// own rules: the helpers are told to leave, and a stop before any root move
// was searched still answers with a move.
static void search_end(bool stopped) {

   search_threads_stop();

   if (stopped) {
      search_update_current();
      search_fall_back();
   }
}

void search_helper() {

   assert(!search_is_main());

   search_clear_thread();
   Thread.info.poll_input = false;
   Thread.info.check_interval = search_threads_crowded() ? CrowdedHelperCheckInterval : HelperCheckInterval;
   Thread.info.check_countdown = Thread.info.check_interval;

   // under a node limit a helper searches only nodes it was granted, once
   // the main thread has searched its first root move
   if (SearchInput.limits.node_limited) {
      search_threads_wait_budget();
      if (search_threads_stopping()) Thread.info.budget_spent = true;
      search_limit_countdown();
   }

   // the main thread's end comes back here (search_check), as would the last depth
   if (!Thread.info.budget_spent) {
      if (setjmp(Thread.info.abort_point) == 0) search_helper_iterate();
   }

   search_threads_publish(Thread.id, Thread.current.node_count, Thread.current.tb_hits);
}

// A helper's iterations: the main thread's search without its reports, time
// rules and limits, on the helper's own board, stacks, killers, history and
// caches. Helpers start each iteration at a depth that fewer than half of the
// threads are searching, so the threads spread over two or more depths and
// fill the shared table ahead of the main thread.
static void search_helper_iterate() {

   // set-up: the shared set-up (date, options) is the main thread's, done before the start
   list_copy(Thread.root.moves, SearchInput.root_moves);
   board_copy(Thread.current.board, SearchInput.board);

   sort_init(Thread.sort);
   search_threads_check_caches();
   search_full_order(Thread.root.moves, Thread.current.board);

   for (int depth = 1; depth < MaxDepth; depth++) {

      depth = search_threads_next_depth(Thread.id, depth);
      if (depth >= MaxDepth) break;

      board_copy(Thread.current.board, SearchInput.board);
      search_full_root(Thread.root.moves, Thread.current.board, depth, depth == 1);
   }
}

// Steps 3 and 4 of the search: set-up, then iterative deepening until a stop rule holds.
static void search_iterate() {

   // 3.
   search_iterate_setup();

   // 4. (after depth 63 the search ends also when infinite)
   for (int depth = 1; depth < MaxDepth; depth++) {
      search_iteration(depth);
      if (search_iteration_end(depth)) break;
   }
}

// Step 3 of the search: the main thread's records, the shared set-up, the
// level and the lines, then the helpers' start.
static void search_iterate_setup() {

   list_copy(Thread.root.moves, SearchInput.root_moves);
   board_copy(Thread.current.board, SearchInput.board);

   my_timer_reset(&Thread.current.timer);
   my_timer_start(&Thread.current.timer);

   // no legal move: the game is over, and this line says how. The
   // iterations still run as for any root (each counts its root node) but
   // have nothing to report.
   if (Thread.root.moves->size == 0) {
      bool mated = search_root_mated();
      char wdl[48];
      wdl_text(wdl, int(sizeof(wdl)), mated ? -ValueMate : ValueDraw, SearchInput.board, true);
      send("info depth 0 score %s 0%s", mated ? "mate" : "cp", wdl);
   }

   trans_inc_date(Trans);
   sort_init(Thread.sort);
   search_full_init(Thread.root.moves, Thread.current.board);

   // a limited rating, when the options ask for one: its budget, its lines
   // to choose from, and the main thread alone, so that more threads do not
   // make it stronger
   const bool level = strength_init();

   // the MultiPV lines: any value below 1 (or not a number) finds one, any
   // value beyond the root moves finds them all; a level finds at least its
   // own, and shows no more than were asked for
   int shown = option_get_int("MultiPV");
   if (shown > Thread.root.moves->size) shown = Thread.root.moves->size;
   if (shown < 1) shown = 1;

   int lines = shown;
   if (level && lines < Strength.lines) lines = Strength.lines;
   if (lines > Thread.root.moves->size) lines = Thread.root.moves->size;
   if (lines < 1) lines = 1;

   Thread.root.line_count = lines;
   SearchShownMax = shown;
   SearchShownCount = 0;

   // more threads than processors: the main thread looks at the input more often
   if (search_threads_count() > 1 && search_threads_crowded() && !level) {
      Thread.info.check_interval = CrowdedCheckInterval;
      if (Thread.info.check_countdown > CrowdedCheckInterval) Thread.info.check_countdown = CrowdedCheckInterval;
   }

   // the shared set-up is done: the helpers may start (and share a node limit)
   search_threads_start(!level);

   search_limit_countdown();
}

// Steps 4.1 to 4.5: one iteration at the depth, its further MultiPV lines
// and its summary.
static void search_iteration(int depth) {

   const bool terminal = Thread.root.moves->size == 0;

   // 4.1
   if (!terminal) send("info depth %d", depth);
   search_threads_set_depth(0, depth);

   // 4.2
   Thread.root.score_dropped = false;
   Thread.root.move_changed = false;

   // 4.3 a fresh copy: an abandoned iteration needs no clean-up
   board_copy(Thread.current.board, SearchInput.board);

   // 4.4 every root move gets an exact score at depth 1
   search_full_root(Thread.root.moves, Thread.current.board, depth, depth == 1);

   if (Thread.root.line_count > 1) search_multipv(depth);

   // 4.5 the iteration summary
   search_update_current();

   if (!terminal) {
      char tb_hits[32];
      search_tb_hits_text(tb_hits, sizeof(tb_hits));

      send("info depth %d seldepth %d time %.0f nodes %lld%s nps %.0f",
           depth,
           Thread.current.max_height,
           Thread.current.elapsed * 1000.0,
           (long long) search_node_count(),
           tb_hits,
           Thread.current.nodes_per_second);
   }
}

// The further MultiPV lines of an iteration, then the lines asked for, best first.
static void search_multipv(int depth) {

   for (int line = 1; line < Thread.root.line_count; line++) search_line(line, depth);

   search_sort_lines();

   for (int line = 0; line < SearchShownMax; line++) search_send_line(&SearchLines[line], line + 1);

   memcpy(SearchShown, SearchLines, size_t(SearchShownMax) * sizeof(SearchShown[0]));
   SearchShownCount = SearchShownMax;
}

// Steps 4.6 to 4.11: the end of a completed iteration at the depth; whether
// the search stops here.
static bool search_iteration_end(int depth) {

   // 4.6
   Thread.info.stop_allowed = true;

   // 4.7 an easy move: far better than any other at depth 1
   const list_t * moves = Thread.root.moves;
   if (depth == 1 && moves->size > 1 && moves->value[0] >= moves->value[1] + 150) {
      Thread.root.easy_move = true;
   }

   // 4.8
   if (depth > 1) {
      Thread.root.score_dropped_before = Thread.root.score_dropped;
      Thread.root.score_dropped = false;
   }

   // 4.9
   Thread.root.previous_value = Thread.best.value;

   // 4.10 stop conditions
   const search_limits_t * limits = &SearchInput.limits;

   if (limits->depth_limited && depth >= limits->depth_limit) {
      Thread.root.stop_pending = true;
   }

   if (limits->time_limited) {

      double elapsed = Thread.current.elapsed;
      double soft = limits->soft_time_limit;

      if (elapsed >= soft && !Thread.root.score_dropped_before) {
         Thread.root.stop_pending = true;
      }

      if (elapsed >= soft * 0.2 && Thread.root.easy_move) {
         Thread.root.stop_pending = true;
      }

      if (elapsed >= soft * 0.6 && !Thread.root.score_dropped_before && !Thread.root.move_changed) {
         Thread.root.stop_pending = true;
      }
   }

   if (search_nodes_up()) Thread.root.stop_pending = true;

   // a limited rating keeps the lines to choose from and puts its budget in force
   if (strength_iteration_end()) search_limit_countdown();

   // 4.11
   return Thread.info.stop_allowed
       && (Thread.info.stop_requested || (Thread.root.stop_pending && !limits->infinite));
}

void search_show_played(const search_best_t * played) {

   assert(search_is_main());

   static search_best_t lines[ListSize];
   int count = 0;

   lines[count++] = *played;

   for (int i = 0; i < SearchShownCount && count < SearchShownMax; i++) {
      if (SearchShown[i].move != played->move) lines[count++] = SearchShown[i];
   }

   // the played line last: a reader of the last PV line before bestmove
   // (a match runner, an evaluation bar) reads the move played
   for (int i = 1; i < count; i++) search_send_line(&lines[i], i + 1);
   search_send_line(&lines[0], 1);
}

// A first iteration stopped before any root move was searched answers with
// the move it would have searched first: the root list's first move, in the
// order the first iteration gave it (no root move has been scored to change it).
static void search_fall_back() {

   if (Thread.best.move != MoveNone || Thread.root.moves->size == 0) return;

   Thread.best.move = Thread.root.moves->move[0];
   Thread.best.pv[0] = uint16_t(Thread.best.move);
   Thread.best.pv[1] = MoveNone;
}

// One further MultiPV line of an iteration: the root search of the moves
// behind the lines before it, which the list holds first. The search puts
// the line's best move at the front of what it searched, behind those lines.
static void search_line(int line, int depth) {

   list_t * moves = Thread.root.moves;

   list_t rest[1];
   rest->size = moves->size - line;
   memcpy(rest->move, &moves->move[line], size_t(rest->size) * sizeof(rest->move[0]));
   memcpy(rest->value, &moves->value[line], size_t(rest->size) * sizeof(rest->value[0]));

   Thread.root.line = line;
   search_full_root(rest, Thread.current.board, depth, depth == 1);
   Thread.root.line = 0;

   memcpy(&moves->move[line], rest->move, size_t(rest->size) * sizeof(rest->move[0]));
   memcpy(&moves->value[line], rest->value, size_t(rest->size) * sizeof(rest->value[0]));
}

// Orders the lines of a finished iteration by score, keeping the order of
// equal scores, and the front of the root list with them. A later line can
// score above an earlier one when the table gives its move a better score
// than the earlier search did; the best first keeps bestmove on line 0.
static void search_sort_lines() {

   int count = Thread.root.line_count;
   list_t * moves = Thread.root.moves;

   SearchLines[0] = Thread.best;

   int order[ListSize];

   for (int i = 0; i < count; i++) {
      int j = i;
      while (j > 0 && SearchLines[order[j - 1]].value < SearchLines[i].value) {
         order[j] = order[j - 1];
         j--;
      }
      order[j] = i;
   }

   static search_best_t sorted[ListSize];

   for (int i = 0; i < count; i++) sorted[i] = SearchLines[order[i]];

   for (int i = 0; i < count; i++) {
      SearchLines[i] = sorted[i];
      moves->move[i] = uint16_t(sorted[i].move);
      moves->value[i] = int16_t(sorted[i].value);
   }

   Thread.best = SearchLines[0];
}

// Keeps only the root moves the interface allows; a list of which none is
// legal here allows all.
static void search_restrict_root(list_t * list, const list_t * allowed) {

   if (list_is_empty(allowed)) return;

   int size = 0;

   for (int i = 0; i < list->size; i++) {
      if (list_contains(allowed, list->move[i])) {
         list->move[size] = list->move[i];
         list->value[size] = list->value[i];
         size++;
      }
   }

   if (size > 0) list->size = size;
}

// Keeps the board's key stack low enough for the search's deepest line.
// When the stack is nearly full, only its newest keys are kept: the ones the
// repetition test can still read from this position or any position the
// search reaches from it (at most the reversible plies, and never more than
// RepetitionLookBack). Older keys are never looked at again.
static void search_make_room(board_t * board) {

   if (board->stack_size <= StackSize - SearchStackRoom) return;

   int keep = board->reversible_plies;
   if (keep > RepetitionLookBack) keep = RepetitionLookBack;
   if (keep > board->stack_size) keep = board->stack_size;
   if (keep < 0) keep = 0;

   memmove(&board->key_stack[0], &board->key_stack[board->stack_size - keep], size_t(keep) * sizeof(board->key_stack[0]));
   board->ply_base += board->stack_size - keep; // the game's ply stays
   board->stack_size = keep;
}
