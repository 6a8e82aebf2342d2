// sort.h: move ordering: the staged move pickers of the full-width and
// quiescence searches, and the killer, history and history hit-rate tables
// they order by.

#ifndef QUORVIL_MOVEGEN_SORT_H
#define QUORVIL_MOVEGEN_SORT_H

#include <cstdint>

#include "position/attack.h"
#include "position/board.h"
#include "position/list.h"

// Size of the three history tables: 12 piece kinds x 64 destinations.
constexpr int HistorySize = 12 * 64;

// Stage codes, as stored in Code.
constexpr int GenEvasion = 1; // legal evasions, made at initialisation
constexpr int GenTrans = 2; // the transposition-table move
constexpr int GenGoodCapture = 3; // captures and promotions; good ones handed out
constexpr int GenBadCapture = 4; // the captures set aside by GenGoodCapture
constexpr int GenKiller = 5; // the two killers of the height
constexpr int GenQuiet = 6; // quiet moves by history
constexpr int GenEvasionQS = 7; // pseudo-legal evasions (quiescence)
constexpr int GenCaptureQS = 8; // captures and promotions (quiescence)
constexpr int GenCheckQS = 9; // quiet checks (quiescence)
constexpr int GenEnd = 10; // no more moves

// Test codes: the filter a stage applies to each move before handing it out.
constexpr int TestNone = 1;
constexpr int TestLegal = 2;
constexpr int TestGoodCapture = 3;
constexpr int TestBadCapture = 4;
constexpr int TestKiller = 5;
constexpr int TestQuiet = 6;
constexpr int TestCaptureQS = 7;
constexpr int TestCheckQS = 8;

// List values; the ranges of the move kinds never overlap.
constexpr int TransScore = +32766; // the transposition move
constexpr int GoodScore = +4000; // added to the MVV/LVA score of a good capture
constexpr int BadScore = -28000; // added to the MVV/LVA score of a bad capture
constexpr int KillerScore = 4; // killer 1; killer 2 gets KillerScore - 1
constexpr int HistoryScore = -24000; // added to the history entry of a quiet move
constexpr int HistoryMax = 16384; // history overflow limit and unit of the hit rate

// The killer and history tables of one searching thread (a part of its
// thread record; the search hands it to the pickers and the updates).
struct sort_tables_t {
   uint16_t killer[MaxHeight][2]; // per height, killer 1 (most recent) and killer 2; MoveNone when empty
   uint16_t history[HistorySize]; // depth-weighted success of quiet moves, by history index
   uint16_t hist_hit[HistorySize]; // cut-offs produced, by history index; starts at 1
   uint16_t hist_tot[HistorySize]; // times tried, by history index; starts at 1
};

// One picker, on the stack of the node that uses it.
struct sort_t {
   int depth; // remaining depth of the node
   int height; // plies from the root; row of tables->killer
   int trans_killer; // the transposition-table move, or MoveNone
   int killer_1; // tables->killer[height][0] at initialisation
   int killer_2; // tables->killer[height][1] at initialisation
   int gen; // index into Code of the next stage
   int test; // test code of the current stage
   int pos; // index in list of the next move to consider
   int value; // last move handed out: its hit rate (of HistoryMax) if quiet, else HistoryMax
   const sort_tables_t * tables; // the searching thread's killers and history (not owned)
   board_t * board; // the node's position (not owned)
   const attack_t * attack; // the node's checkers (not owned)
   list_t list[1]; // moves of the current stage
   list_t bad[1]; // captures set aside by the good-capture stage
};

// The stage sequences and where each starts: fixed, one table for every thread.
constexpr int PosLegalEvasion = 0;
constexpr int PosSEE = 2;
constexpr int PosEvasionQS = 8;
constexpr int PosCheckQS = 10;
constexpr int PosCaptureQS = 13;
inline constexpr int Code[256] = {
   GenEvasion, GenEnd, // PosLegalEvasion
   GenTrans, GenGoodCapture, GenKiller, GenQuiet, GenBadCapture, GenEnd, // PosSEE
   GenEvasionQS, GenEnd, // PosEvasionQS
   GenCaptureQS, GenCheckQS, GenEnd, // PosCheckQS
   GenCaptureQS, GenEnd, // PosCaptureQS
};

// Clears a thread's killers and history; run at the start of every search.
void sort_init(sort_tables_t * tables);
// Prepares a picker for a full-width node; attack must be the checkers of board.
void sort_init(sort_t * sort, const sort_tables_t * tables, board_t * board, const attack_t * attack, int depth, int height, int trans_killer);
// The next legal move of the node, or MoveNone; sets sort->value for it.
int sort_next(sort_t * sort);
// Prepares a picker for a quiescence node; check asks for quiet checks after the captures.
void sort_init_qs(sort_t * sort, board_t * board, const attack_t * attack, bool check);
// The next legal quiescence move, or MoveNone.
int sort_next_qs(sort_t * sort);

// Records the best (quiet) move of a node: killers and history.
void good_move(sort_tables_t * tables, int move, const board_t * board, int depth, int height);
// Counts a try of a quiet move that produced a cut-off.
void history_good(sort_tables_t * tables, int move, const board_t * board);
// Counts a try of a quiet move that did not.
void history_bad(sort_tables_t * tables, int move, const board_t * board);

// Gives every move of a list of two or more its ordering value.
void note_moves(list_t * list, const sort_tables_t * tables, const board_t * board, int height, int trans_killer);
// The ordering value of one move.
int move_value(int move, const sort_tables_t * tables, const board_t * board, int height, int trans_killer);
// Whether the capture or promotion does not lose material.
bool capture_is_good(int move, const board_t * board);
// The MVV/LVA score of a capture or promotion.
int mvv_lva(int move, const board_t * board);
// The index of a move in the history tables: moving piece kind x 64 + destination.
int history_index(int move, const board_t * board);

#endif // !defined QUORVIL_MOVEGEN_SORT_H
