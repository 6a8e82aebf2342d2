// report.cpp: the periodic check of input, clocks and limits, the node
// counts, and the info reports of a search (the main thread's; a helper's
// check only publishes its count and follows the main thread's end).

#include "search/report.h"

#include <cassert>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "base/util.h"
#include "position/board.h"
#include "position/list.h"
#include "position/move.h"
#include "search/dialogue.h"
#include "search/pv.h"
#include "search/record.h"
#include "search/syzygy.h"
#include "search/thread.h"
#include "search/trans.h"
#include "search/value.h"
#include "search/wdl.h"

// The MultiPV lines as the interface shows them now (main thread, MultiPV
// above 1): the last block of lines sent, with line 1 replaced by each later
// multipv 1 line. Lines 2 and beyond keep the depth and score they were sent
// with until their iteration sends them anew.
static search_best_t SearchShown[ListSize];
static int SearchShownCount;
// The lines the interface asked for ("MultiPV" within the root moves): a
// level may find more to choose from, but shows no more than these.
static int SearchShownMax;

static void search_send_line(const search_best_t * best, int number);
static void search_show_best();
static void search_report_periodic();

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
bool search_nodes_up() {

   if (!SearchInput.limits.node_limited) return false;
   if (search_threads_searching() > 1) return Thread.info.budget_spent;

   return search_node_count() >= SearchInput.limits.node_limit;
}

// Brings the next check forward to the node limit, so that a fixed-node
// search stops right at it instead of up to a check interval later. With
// several threads each draws the nodes up to its next check from the budget
// they share, and no thread searches nodes it was not granted.
void search_limit_countdown() {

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

void search_shown_clear(int shown) {

   SearchShownMax = shown;
   SearchShownCount = 0;
}

void search_show_lines() {

   for (int line = 0; line < SearchShownMax; line++) search_send_line(&SearchLines[line], line + 1);

   memcpy(SearchShown, SearchLines, size_t(SearchShownMax) * sizeof(SearchShown[0]));
   SearchShownCount = SearchShownMax;
}
