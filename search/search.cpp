// search.cpp: the one way into a search and the iterative deepening driver,
// of the main thread and of the helpers.

#include "search/search.h"

#include <cassert>
#include <csetjmp>
#include <cstring>

#include "base/option.h"
#include "base/util.h"
#include "movegen/move_legal.h"
#include "movegen/sort.h"
#include "position/board.h"
#include "position/list.h"
#include "position/move.h"
#include "search/record.h"
#include "search/report.h"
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

static void search_make_room(board_t * board);
static void search_restrict_root(list_t * list, const list_t * allowed);
static void search_iterate();
static void search_iterate_setup();
static void search_iteration(int depth);
static void search_multipv(int depth);
static bool search_iteration_end(int depth);
static void search_end(bool stopped);
static void search_fall_back();
static void search_helper();
static void search_helper_iterate();
static void search_line(int line, int depth);
static void search_sort_lines();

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

// A helper's part of the search: the same iterations on its own records until
// the main thread's search ends (search_threads_stop). The pool runs it on
// each helper, handed it at the start.
static void search_helper() {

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
// fill the shared table ahead of the main thread; each publishes the best of
// every iteration it completes.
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
      search_threads_publish_result(Thread.id, &Thread.best);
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
   search_shown_clear(shown);

   // more threads than processors: the main thread looks at the input more often
   if (search_threads_count() > 1 && search_threads_crowded() && !level) {
      Thread.info.check_interval = CrowdedCheckInterval;
      if (Thread.info.check_countdown > CrowdedCheckInterval) Thread.info.check_countdown = CrowdedCheckInterval;
   }

   // the shared set-up is done: the helpers may start (and share a node limit)
   search_threads_start(!level, search_helper);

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

   search_show_lines();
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
