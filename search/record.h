// record.h: the search's records: the request all threads share (the
// position and the limits in force), the records each thread owns, and the
// lines of a MultiPV iteration. Records and constants only: every floor of
// the search reads them, and they call nothing.

#ifndef QUORVIL_SEARCH_RECORD_H
#define QUORVIL_SEARCH_RECORD_H

#include <csetjmp>
#include <cstdint>

#include "base/util.h"
#include "eval/eval.h"
#include "movegen/sort.h"
#include "position/board.h"
#include "position/list.h"

// Iterations run depths 1 .. MaxDepth - 1.
constexpr int MaxDepth = 64;

// Free key-stack entries a node needs for the moves it makes and tests
// (its children, a null move, the make/unmake inside the check and legality
// tests); a node with less room left is evaluated as a leaf.
constexpr int SearchStackMargin = 8;
// Free key-stack entries that let the search reach MaxHeight without ever
// meeting the rule above; a root with less room gets its key stack trimmed
// to the keys the repetition test can still read.
constexpr int SearchStackRoom = MaxHeight + SearchStackMargin;

// Nodes a first iteration searches before stop or the clock may cut it
// short: twenty times the busiest ordinary depth 1 we know (Kiwipete, 11104
// nodes), a few hundredths of a second on any machine. A node count, not a
// time, so that where a search gives way is the same on every machine.
constexpr int64_t GiveWayNodes = 20 * 11104;

// Whether a depth is in the range the search uses (assertions only).
inline bool depth_is_ok(int depth) { return depth >= -127 && depth < MaxDepth; }
// Whether a height is in the range the search uses (assertions only).
inline bool height_is_ok(int height) { return height >= 0 && height < MaxHeight; }

// The limits in force for one search: what the time management made of a
// go command's words (the clock turned into two time limits), a level's
// share of them, or what a tool asks for. Written only by search_start.
struct search_limits_t {
   bool infinite; // no stop by the search's own limits (infinite or ponder)
   bool depth_limited; // a depth limit applies
   int depth_limit; // the deepest iteration to complete
   bool time_limited; // the two time limits apply
   double soft_time_limit; // seconds: the normal budget, stops at a convenient point
   double hard_time_limit; // seconds: the absolute limit, stops at the next check
   bool node_limited; // a node limit applies
   int64_t node_limit; // nodes after which the search stops at the next check
   list_t search_moves[1]; // the legal root moves go searchmoves allows; empty: all
};

// What the search is asked for. Shared by every thread: written only while
// no search runs (and limits.infinite by ponderhit, read by the main thread alone).
struct search_input_t {
   board_t board[1]; // the current position of the dialogue
   list_t root_moves[1]; // the legal moves of board, generated at each search start
   search_limits_t limits; // the limits in force
};

// Run state of a search.
struct search_info_t {
   jmp_buf abort_point; // where a stopped search resumes: the start of search(),
                        // or of the helper's search (a jump never leaves its thread)
   bool stop_allowed; // at least one iteration has completed
   bool stop_requested; // the interface sent stop
   int check_countdown; // nodes left until the next search_check
   int check_interval; // nodes between two checks
   double last_report_time; // elapsed seconds at the last periodic report
   bool poll_input; // search_check serves standard input (true after search_clear;
                    // a tool such as bench clears it to search without reading input)
   bool budget_spent; // several threads under a node limit: no node of the shared budget is left
   int64_t budget_nodes; // several threads under a node limit: this thread's nodes the budget has accounted for
   int64_t give_way_nodes; // nodes before a first iteration gives way to stop or the hard
                           // time limit (GiveWayNodes after search_clear; a fuzz run sets
                           // 0, to stop at the first check)
};

// The root of the current iteration.
struct search_root_t {
   list_t moves[1]; // the root moves with the sort values of the last iteration
   int depth; // depth of the current iteration
   int move; // root move being searched
   int move_index; // its index in moves, from 0
   int move_count; // number of root moves
   int previous_value; // Thread.best.value at the end of the previous iteration
   bool score_dropped; // this iteration's best fell 50 or more below previous_value
   bool score_dropped_before; // score_dropped at the end of the previous iteration
   bool move_changed; // a root move other than the first beat the best in this iteration
   bool easy_move; // depth 1 found a move at least 150 better than any other
   bool stop_pending; // a depth, time or node limit has been reached
   int line_count; // lines each iteration finds: MultiPV within 1 .. the root moves
   int line; // line being searched, from 0 (line 0 is Thread.best)
   bool tb_root; // the endgame tables know the root: its moves are those that hold their verdict
   int tb_value; // that verdict as a score, reported in place of a score that is not a mate
};

// The working copy and statistics.
struct search_current_t {
   board_t * board; // the board the recursion plays on, the thread's own; held by pointer,
                    // as a board inside thread-local storage costs an address sum per access
   my_timer_t timer; // started when the search starts
   int max_height; // greatest height reached (seldepth)
   int64_t node_count; // nodes searched by this thread (search_node_count: all threads)
   int64_t tb_hits; // endgame-table probes that gave an answer, by this thread (search_tb_hits: all)
   double elapsed; // wall seconds since the start
   double nodes_per_second; // search_node_count() / elapsed, 0 until some time has passed
   double cpu_usage; // CPU time over wall time and threads, 0 .. 1 (1: every search thread busy)
};

// The best root move found so far.
struct search_best_t {
   int move; // the move
   int value; // its score
   int bound; // 1 upper bound, 2 lower bound, 3 exact
   int depth; // iteration depth at which it was found
   uint16_t pv[MaxHeight]; // its principal variation, ended by MoveNone
};

// Bound codes of Thread.best.bound.
constexpr int SearchUpper = 1;
constexpr int SearchLower = 2;
constexpr int SearchExact = 3;

// Everything one searching thread owns: no other thread reads or writes any
// of it. Each thread has its own (Thread is thread_local, so every path of
// the search reaches its own record the same way); the main thread's is the
// one the interface hears of. The parts the search hands down to the move
// pickers and the evaluation are arrays of one, so that they pass straight
// to the functions taking a pointer (eval(board, Thread.cache)).
struct thread_t {
   int id; // 0 for the main thread (the one that reads input and reports), 1 .. for the helpers
   search_info_t info; // run state: the jump buffer, the node countdown
   search_root_t root; // the root of the current iteration
   search_current_t current; // the working board (by pointer), the clock, this thread's node count
   search_best_t best; // the best root move found so far
   sort_tables_t sort[1]; // killers and history
   eval_cache_t cache[1]; // the material and pawn caches
   int cache_date; // a helper's: the pool's count of weight changes when it last emptied cache
};

// What every thread shares: SearchInput (written only while no search runs),
// the transposition table (trans.h), the pool (thread.h), and the option
// values and evaluation weights the search reads (set before a search starts).
// The board and lists inside SearchInput are arrays of one for the same reason
// as above (gen_legal_moves(SearchInput.root_moves, SearchInput.board)).
extern search_input_t SearchInput;
// The running thread's own record.
extern thread_local constinit thread_t Thread;

// Whether the running thread is the main thread.
inline bool search_is_main() { return Thread.id == 0; }
// The lines of a MultiPV iteration (the main thread's): line i is the best
// root move outside lines 0 .. i - 1 (line 0 is Thread.best); sorted, best
// first, and reported when all lines of the iteration are known.
extern search_best_t SearchLines[ListSize];

#endif // !defined QUORVIL_SEARCH_RECORD_H
