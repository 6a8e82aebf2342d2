// report.h: the periodic check of input, clocks and limits that the search
// makes every few thousand nodes, the node counts of a search, and its info
// reports. Below the searches that call them: it calls only the pool, the
// tables and the records.

#ifndef QUORVIL_SEARCH_REPORT_H
#define QUORVIL_SEARCH_REPORT_H

#include <cstdint>

#include "search/record.h"

// Nodes searched so far in this search by all threads, what go nodes limits
// and the reports show (main thread; exact once the helpers have stopped).
int64_t search_node_count();
// The endgame-table hits of the current search by all threads (the tbhits of the info lines).
int64_t search_tb_hits();
// Refreshes elapsed time, nodes per second and CPU usage.
void search_update_current();
// " tbhits N" for the info lines while endgame tables are loaded, else "".
void search_tb_hits_text(char text[], int size);
// Sends "info currmove ... currmovenumber ..." once a second has passed.
void search_update_root();
// Sends the PV line of Thread.best and watches for a score drop.
void search_update_best();
// Periodic check: report, serve input, apply limits; may jump to the abort point.
void search_check();
// Before each root move: jumps to the abort point once the node limit is
// reached and a searched move can be reported.
void search_check_nodes();
// Whether the main thread's root has no legal move and its side is in check
// (the search reports "score mate 0"; without a move and not in check, "cp 0").
bool search_root_mated();
// The record the root search fills: Thread.best for line 0, its own for a further MultiPV line.
search_best_t * search_line_best();
// Whether the go command's node limit has been reached: with one thread its
// own count, with several the budget they share.
bool search_nodes_up();
// Brings the next check forward to the node limit (several threads: draws
// the nodes up to the next check from the budget they share).
void search_limit_countdown();
// Starts a search's MultiPV display: no line shown yet, at most shown lines
// (what "MultiPV" asks for within the root moves).
void search_shown_clear(int shown);
// Sends the lines of a finished MultiPV iteration that are shown, best first
// (SearchLines), and keeps them as the lines the interface shows.
void search_show_lines();
// Sends a line as the last PV line of the search, numbered multipv 1, after
// the lines still shown, moved down behind it, up to "MultiPV" (a level's played line).
void search_show_played(const search_best_t * played);

#endif // !defined QUORVIL_SEARCH_REPORT_H
