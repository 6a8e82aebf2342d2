// search_full.h: the full-width principal-variation search, its
// verification search and the quiescence search below it.

#ifndef QUORVIL_SEARCH_SEARCH_FULL_H
#define QUORVIL_SEARCH_SEARCH_FULL_H

#include <cstdint>

#include "position/board.h"
#include "position/list.h"

// Node types passed down the recursion; a child normally gets the negated type.
constexpr int NodePV = 0; // open window, on the principal variation
constexpr int NodeCut = 1; // expected to fail high
constexpr int NodeAll = -1; // expected to fail low

// The search options, read at the start of every search by search_full_init;
// shared by every thread (written only before the helpers start).
extern bool UseNull;
extern bool UseNullEval;
extern int NullReduction;
extern bool UseVer;
extern bool UseVerEndgame;
extern int VerReduction;
extern bool ExtendSingleReply;
extern bool UseHistory;
extern int HistoryMoveNb;
extern int HistoryValue;
extern bool UseFutility;
extern int FutilityMargin;
extern bool UseDelta;
extern int DeltaMargin;
extern int CheckNb;
extern int CheckDepth;

// Reads the search options and gives the root list its starting order (main thread).
void search_full_init(list_t * list, board_t * board);
// Gives the root list its starting order from this thread's tables and the shared table.
void search_full_order(list_t * list, board_t * board);
// Searches the root list with the full window -ValueInf .. +ValueInf; returns the best score.
int search_full_root(list_t * list, board_t * board, int depth, bool full_window);

// The root search: every root move, Thread.root/Thread.best updates, re-sorted list; the best score.
int full_root(list_t * list, board_t * board, int alpha, int beta, int depth, int height, bool full_window);
// The score of the position within the window; pv gets the principal variation found.
int full_search(board_t * board, int alpha, int beta, int depth, int height, uint16_t pv[], int node_type);
// The verification search: the node again without a null move here; best_move gets the move that raised alpha.
int full_no_null(board_t * board, int alpha, int beta, int depth, int height, uint16_t pv[], int node_type, int trans_move, int * best_move);
// The quiescence search (depth 0 at its first ply, decreasing).
int full_quiescence(board_t * board, int alpha, int beta, int depth, int height, uint16_t pv[]);

// Stores every move of the PV, in its position, into the transposition table.
void pv_fill(const uint16_t pv[], board_t * board);
// Whether the side to move has a lone king in a corner with every flight square attacked.
bool simple_stalemate(const board_t * board);

#endif // !defined QUORVIL_SEARCH_SEARCH_FULL_H
