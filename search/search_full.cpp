// search_full.cpp: the full-width principal-variation search with its
// refinements (null move with verification, internal iterative deepening,
// check and single-reply extensions, history reductions, futility pruning),
// the verification search and the quiescence search.

#include "search/search_full.h"

#include <cassert>

#include "base/option.h"
#include "base/util.h"
#include "eval/eval.h"
#include "eval/recog.h"
#include "movegen/move_check.h"
#include "movegen/move_legal.h"
#include "movegen/rules.h"
#include "movegen/sort.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/list.h"
#include "position/move.h"
#include "position/move_do.h"
#include "position/piece.h"
#include "position/square.h"
#include "search/pv.h"
#include "search/record.h"
#include "search/report.h"
#include "search/syzygy.h"
#include "search/trans.h"
#include "search/value.h"

// Shared by every thread: written by the main thread before the helpers
// start, only read while they search.
bool UseNull;
bool UseNullEval;
int NullReduction;
bool UseVer;
bool UseVerEndgame;
int VerReduction;
bool ExtendSingleReply;
bool UseHistory;
int HistoryMoveNb;
int HistoryValue;
bool UseFutility;
int FutilityMargin;
bool UseDelta;
int DeltaMargin;
int CheckNb;
int CheckDepth;

// The depth of the stores that only place a move (no bound, no real depth).
static constexpr int PvFillDepth = -127;

// Largest futility and delta margins either way worth keeping: twice the
// score range. Beyond it a margin prunes every move it may or none, as at
// the bound, while the sums with it would leave the int range.
static constexpr int MarginMax = 2 * ValueInf;
// The lowest depth the search and the table know.
static constexpr int DepthMin = DepthNone + 1;
// Most quiescence plies that try checks, either way. A line of checks can
// run to the height limit, so the quiescence depth is held at DepthMin; from
// this bound on (CheckDepth = DepthMin) every quiescence node out of check
// tries checks, as at any larger value, and at -CheckNbMax and below, as at
// 0, none does; 1 - CheckNb stays well inside the int range.
static constexpr int CheckNbMax = 1 - DepthMin;
// Largest null-move reduction: the shallowest null move, at depth 2, leaves
// its child depth 1 - NullReduction, which must not fall below DepthMin.
static constexpr int NullReductionMax = 1 - DepthMin;

// Moves a node keeps for the history update: more than any list holds.
static constexpr int PlayedSize = 256;

// Node bookkeeping: count the node and, every check_interval nodes, look at
// input, clocks and limits (which may abandon the search from here).
static inline void full_node(int height) {

   // 1. count
   Thread.current.node_count++;

   // 2. countdown to the next check
   if (--Thread.info.check_countdown <= 0) {
      Thread.info.check_countdown += Thread.info.check_interval;
      search_check();
   }

   // 3. selective depth
   if (height > Thread.current.max_height) Thread.current.max_height = height;
}

// Whether a node must be evaluated instead of searched: too far from the
// root for a PV or a killer row, or too close to the end of the key stack
// for the moves it would make and test.
static inline bool full_is_leaf(const board_t * board, int height) {

   return height > MaxHeight - 2 || board->stack_size > StackSize - SearchStackMargin;
}

// Mate-distance pruning: narrows the window to the scores still possible
// this far from the root; true when it closes, with the score to return in *bound.
static inline bool full_mate_distance(board_t * board, int * alpha, int * beta, int height, int * bound) {

   // 4.1 lower bound: mated now, or at the earliest after the next move
   if (*alpha < -ValueMate + height + 2) {

      *bound = board_is_mate(board) ? -ValueMate + height : -ValueMate + height + 2;

      if (*bound > *alpha) {
         *alpha = *bound;
         if (*bound >= *beta) return true;
      }
   }

   // 4.2 upper bound: mate with the next move at best
   *bound = ValueMate - height - 1;

   if (*bound < *beta) {
      *beta = *bound;
      if (*bound <= *alpha) return true;
   }

   return false;
}

// Whether the side to move has a man other than its king and pawns.
static inline bool full_has_piece(const board_t * board) {

   return board->piece_count[board->turn] >= 2;
}

// Whether the move is a pawn move to the mover's relative rank seven.
static bool full_pawn_to_seventh(int move, const board_t * board) {

   int from = move_from(move);
   int to = move_to(move);

   return piece_is_pawn(board->square[from]) && square_rank_relative(to, board->turn) == Rank7;
}

void search_full_init(list_t * list, board_t * board) {

   const char * string;

   // null-move pruning: "Always", "FailHigh" (also any unknown text), "Never"
   string = option_get_string("NullMove Pruning");

   if (my_string_equal(string, "Always")) {
      UseNull = true;
      UseNullEval = false;
   } else if (my_string_equal(string, "FailHigh")) {
      UseNull = true;
      UseNullEval = true;
   } else if (my_string_equal(string, "Never")) {
      UseNull = false;
      UseNullEval = false;
   } else {
      UseNull = true;
      UseNullEval = true;
   }

   // a reduction below 0 would let null moves deepen the search without end
   // (at 0 the null move's child is still a ply shallower); every reduction
   // from 62 on already sends each null move straight to the quiescence
   // search, so holding at the maximum changes nothing else
   NullReduction = option_get_int("NullMove Reduction");
   if (NullReduction < 0) NullReduction = 0;
   if (NullReduction > NullReductionMax) NullReduction = NullReductionMax;

   // verification search: "Always", "Endgame" (also any unknown text), "Never"
   string = option_get_string("Verification Search");

   if (my_string_equal(string, "Always")) {
      UseVer = true;
      UseVerEndgame = false;
   } else if (my_string_equal(string, "Endgame")) {
      UseVer = true;
      UseVerEndgame = true;
   } else if (my_string_equal(string, "Never")) {
      UseVer = false;
      UseVerEndgame = false;
   } else {
      UseVer = true;
      UseVerEndgame = true;
   }

   // below 0 each verification would search deeper than its node, without
   // end; at 0 it searches at the node's depth, with no null move in it
   VerReduction = option_get_int("Verification Reduction");
   if (VerReduction < 0) VerReduction = 0;

   ExtendSingleReply = option_get_bool("SingleReply Extension");

   // history pruning; the threshold is a percentage of the 0 .. 16384 hit-rate scale
   UseHistory = option_get_bool("History Pruning");
   HistoryMoveNb = option_get_int("History Move Number");
   // in 64 bits, since a GUI may send any number; below 0 no move is
   // reduced and above 16384 every one is, so the clamp changes nothing else
   int64_t history_value = (int64_t(option_get_int("History Threshold")) * 16384 + 50) / 100;
   if (history_value < 0) history_value = 0;
   if (history_value > 16385) history_value = 16385;
   HistoryValue = int(history_value);

   // the margins, below 0 too (they prune more then)
   UseFutility = option_get_bool("Futility Pruning");
   FutilityMargin = option_get_int("Futility Margin");
   if (FutilityMargin < -MarginMax) FutilityMargin = -MarginMax;
   if (FutilityMargin > MarginMax) FutilityMargin = MarginMax;

   UseDelta = option_get_bool("Delta Pruning");
   DeltaMargin = option_get_int("Delta Margin");
   if (DeltaMargin < -MarginMax) DeltaMargin = -MarginMax;
   if (DeltaMargin > MarginMax) DeltaMargin = MarginMax;

   // quiescence checks at the first CheckNb plies
   CheckNb = option_get_int("Quiescence Check Plies");
   if (CheckNb < -CheckNbMax) CheckNb = -CheckNbMax;
   if (CheckNb > CheckNbMax) CheckNb = CheckNbMax;
   CheckDepth = 1 - CheckNb;

   search_full_order(list, board);
}

void search_full_order(list_t * list, board_t * board) {

   // the root list's starting order: a fixed order first, so that the
   // ordering below breaks ties the same way whatever the generation order
   list_note(list);
   list_sort(list);

   int trans_move = MoveNone;
   int trans_min_depth, trans_max_depth, trans_min_value, trans_max_value;
   trans_retrieve(Trans, board->key, &trans_move, &trans_min_depth, &trans_max_depth, &trans_min_value, &trans_max_value);

   note_moves(list, Thread.sort, board, 0, trans_move);
   list_sort(list);
}

int search_full_root(list_t * list, board_t * board, int depth, bool full_window) {

   assert(list_is_ok(list));
   assert(board_is_ok(board));
   assert(depth_is_ok(depth));

   return full_root(list, board, -ValueInf, +ValueInf, depth, 0, full_window);
}

int full_root(list_t * list, board_t * board, int alpha, int beta, int depth, int height, bool full_window) {

   assert(list_is_ok(list));
   assert(board_is_ok(board));
   assert(range_is_ok(alpha, beta));
   assert(depth_is_ok(depth));
   assert(height_is_ok(height));

   // 1. node bookkeeping (count and countdown only: the root never checks)
   Thread.current.node_count++;
   Thread.info.check_countdown--;

   int old_alpha = alpha;
   int best = ValueNone;

   for (int i = 0; i < list->size; i++) list->value[i] = ValueNone;

   bool single_reply = ExtendSingleReply && list->size == 1 && board_is_check(board);

   // Thread.best, or the record of the MultiPV line being searched
   search_best_t * line_best = search_line_best();

   uint16_t new_pv[MaxHeight];

   // 2. every root move
   for (int i = 0; i < list->size; i++) {

      int move = list->move[i];

      // 2.1 report
      Thread.root.depth = depth;
      Thread.root.move = move;
      Thread.root.move_index = i;
      Thread.root.move_count = list->size;

      search_check_nodes();
      search_update_root();

      // 2.2 extensions
      int new_depth;

      if (single_reply) {
         new_depth = depth;
      } else if (move_is_check(move, board)) {
         new_depth = depth;
      } else {
         new_depth = depth - 1;
      }

      // 2.3 search
      undo_t undo[1];
      move_do(board, move, undo);

      int value;

      if (full_window || best == ValueNone) {

         value = -full_search(board, -beta, -alpha, new_depth, height + 1, new_pv, NodePV);

      } else {

         value = -full_search(board, -alpha - 1, -alpha, new_depth, height + 1, new_pv, NodeCut);

         if (value > alpha) { // the move beats the best so far: more time, and an exact score

            // the time management follows line 0 alone
            if (Thread.root.line == 0) {
               Thread.root.stop_pending = false;
               Thread.root.move_changed = true;
               Thread.root.easy_move = false;
            }

            search_update_root();

            value = -full_search(board, -beta, -alpha, new_depth, height + 1, new_pv, NodePV);
         }
      }

      move_undo(board, move, undo);

      // 2.4 sort value
      if (value <= alpha) {
         list->value[i] = int16_t(old_alpha);
      } else if (value >= beta) {
         list->value[i] = int16_t(beta);
      } else {
         list->value[i] = int16_t(value);
      }

      // 2.5 best move
      if (value > best) {

         if (best == ValueNone || value > alpha) {

            line_best->move = move;
            line_best->value = value;

            if (value <= alpha) {
               line_best->bound = SearchUpper;
            } else if (value >= beta) {
               line_best->bound = SearchLower;
            } else {
               line_best->bound = SearchExact;
            }

            line_best->depth = depth;
            pv_cat(line_best->pv, new_pv, move);

            search_update_best();
         }

         best = value;

         if (value > alpha) {
            if (!full_window) alpha = value;
            if (best >= beta) break;
         }
      }
   }

   // 3. re-sort: moves that failed low keep their order behind the scored ones
   list_sort(list);

   // 4. put the PV into the table, so that the next iteration tries it first
   if (old_alpha < best && best < beta) pv_fill(line_best->pv, board);

   // 5.
   return best;
}

int full_search(board_t * board, int alpha, int beta, int depth, int height, uint16_t pv[], int node_type) {

   assert(board_is_ok(board));
   assert(range_is_ok(alpha, beta));
   assert(depth_is_ok(depth));
   assert(height_is_ok(height));
   assert(pv != NULL);
   assert(node_type == NodePV || node_type == NodeCut || node_type == NodeAll);

   // 1. horizon
   if (depth <= 0) return full_quiescence(board, alpha, beta, 0, height, pv);

   // 2. empty PV, node bookkeeping
   pv[0] = MoveNone;
   full_node(height);

   // 3. draws
   if (board_is_repetition(board) || recog_draw(board, Thread.cache->material)) return ValueDraw;

   // 4. mate-distance pruning: 4.1 the lower bound, 4.2 the upper bound
   int bound;
   if (full_mate_distance(board, &alpha, &beta, height, &bound)) return bound;

   // 5. transposition table
   int trans_move = MoveNone;
   int trans_min_depth = DepthNone;
   int trans_max_depth = DepthNone;
   int trans_min_value = -ValueInf;
   int trans_max_value = +ValueInf;

   if (trans_retrieve(Trans, board->key, &trans_move, &trans_min_depth, &trans_max_depth, &trans_min_value, &trans_max_value)
    && node_type != NodePV) {

      // 5.1 a proven mate holds at any depth
      if (trans_min_value > +ValueEvalInf && trans_min_depth < depth) trans_min_depth = depth;
      if (trans_max_value < -ValueEvalInf && trans_max_depth < depth) trans_max_depth = depth;

      // 5.2 lower bound
      int min = -ValueInf;

      if (trans_min_depth >= depth) {
         min = value_from_trans(trans_min_value, height);
         if (min >= beta) return min;
      }

      // 5.3 upper bound
      int max = +ValueInf;

      if (trans_max_depth >= depth) {
         max = value_from_trans(trans_max_value, height);
         if (max <= alpha) return max;
      }

      // 5.4 exact
      if (min == max) return min;
   }

   // 5.5 endgame tables: a position they know needs no search; the answer
   // holds whatever the depth and the window, so it is stored as exact
   if (syzygy_may_probe(board, depth)) {

      int value;

      if (syzygy_probe_wdl(board, height, &value)) {
         Thread.current.tb_hits++;
         int trans_value = value_to_trans(value, height);
         trans_store(Trans, board->key, MoveNone, depth, trans_value, trans_value, Thread.id);
         return value;
      }
   }

   // 6. too deep (or too little room left on the key stack): evaluate
   if (full_is_leaf(board, height)) return eval(board, Thread.cache);

   // 7. checkers and working data
   attack_t attack[1];
   attack_set(attack, board);
   bool in_check = attack->count != 0;

   // Two positions whose keys share the table lock are not told apart, so
   // the stored move may belong to another position; playing it would
   // corrupt the board.
   if (trans_move != MoveNone && !move_is_legal(trans_move, board, attack)) trans_move = MoveNone;

   int best = ValueNone;
   int old_alpha = alpha;
   int best_move = MoveNone;

   uint16_t played[PlayedSize];
   int played_nb = 0;

   uint16_t new_pv[MaxHeight];

   // 8. null move
   if (UseNull && depth > 1 && node_type != NodePV && !in_check && !value_is_mate(beta) && full_has_piece(board)) {

      bool try_null = true;

      if (UseNullEval && depth > NullReduction + 1 && eval(board, Thread.cache) < beta) try_null = false;

      if (try_null) {

         // 8.1
         undo_t undo[1];
         move_do_null(board, undo);
         int value = -full_search(board, -beta, -beta + 1, depth - NullReduction - 1, height + 1, new_pv, -node_type);
         move_undo_null(board, undo);

         // 8.2 no cut: go on with the moves
         if (value >= beta) {

            if (UseVer && depth > VerReduction && (!UseVerEndgame || board->piece_count[board->turn] <= 2)) {

               // 8.3 verification: the cut stands only if a real move confirms it
               int move;
               value = full_no_null(board, alpha, beta, depth - VerReduction, height, new_pv, NodeCut, trans_move, &move);

               if (value >= beta) {
                  best = value;
                  best_move = move;
                  if (move != MoveNone) played[played_nb++] = uint16_t(move);
                  pv_copy(pv, new_pv);
                  goto cut;
               }

            } else {

               // 8.4 a null-move cut never claims a mate
               best = (value < ValueEvalInf) ? value : ValueEvalInf;
               best_move = MoveNone;
               goto cut;
            }
         }
      }
   }

   // 9. internal iterative deepening: find a move to try first
   if (depth > 2 && node_type == NodePV && trans_move == MoveNone) {

      int value = full_search(board, alpha, beta, depth - 2, height, new_pv, node_type);

      if (value <= alpha) {
         full_search(board, -ValueInf, beta, depth - 2, height, new_pv, node_type);
      }

      trans_move = new_pv[0];
   }

   // 10. the move picker
   {
      sort_t sort[1];
      sort_init(sort, Thread.sort, board, attack, depth, height, trans_move);

      bool single_reply = in_check && sort->list->size == 1;

      int opt_value = +ValueInf;
      bool opt_value_known = false;

      // 11. the moves
      int move;

      while ((move = sort_next(sort)) != MoveNone) {

         // 11.1 extensions
         int new_depth;

         if (single_reply && ExtendSingleReply) {
            new_depth = depth;
         } else if (move_is_check(move, board)) {
            new_depth = depth;
         } else {
            new_depth = depth - 1;
         }

         // 11.2 history reduction of quiet moves that rarely cut
         if (UseHistory
          && depth > 2
          && node_type != NodePV
          && !in_check
          && played_nb >= HistoryMoveNb
          && new_depth < depth
          && sort->value < HistoryValue) {
            new_depth--;
         }

         // 11.3 futility pruning at the last ply
         if (UseFutility
          && depth == 1
          && node_type != NodePV
          && !in_check
          && new_depth == 0
          && !move_is_tactical(move, board)
          && !full_pawn_to_seventh(move, board)) {

            if (!opt_value_known) {
               opt_value = eval(board, Thread.cache) + FutilityMargin;
               // a negative margin may go below every evaluation: an estimate
               // must not pass for a mate (nor for no score at all)
               if (opt_value < -ValueEvalInf) opt_value = -ValueEvalInf;
               opt_value_known = true;
            }

            if (opt_value <= alpha) { // skipped: not played, not counted
               if (opt_value > best) {
                  best = opt_value;
                  pv[0] = MoveNone;
               }
               continue;
            }
         }

         // 11.4 search
         undo_t undo[1];
         move_do(board, move, undo);

         int value;

         if (node_type != NodePV || best == ValueNone) {

            value = -full_search(board, -beta, -alpha, new_depth, height + 1, new_pv, -node_type);

         } else { // a later move at a PV node: zero window first

            value = -full_search(board, -alpha - 1, -alpha, new_depth, height + 1, new_pv, NodeCut);

            if (value > alpha) {
               value = -full_search(board, -beta, -alpha, new_depth, height + 1, new_pv, NodePV);
            }
         }

         move_undo(board, move, undo);

         // 11.5
         if (played_nb < PlayedSize) played[played_nb++] = uint16_t(move);

         // 11.6
         if (value > best) {

            best = value;
            pv_cat(pv, new_pv, move);

            if (value > alpha) {
               alpha = value;
               best_move = move;
               if (value >= beta) goto cut;
            }
         }

         // 11.7 a cut node that has not cut yet is expected to fail low
         if (node_type == NodeCut) node_type = NodeAll;
      }

      // 12. no move: mate or stalemate
      if (best == ValueNone) return in_check ? -ValueMate + height : ValueDraw;
   }

cut:

   // 13. killers and history
   if (best_move != MoveNone) {

      good_move(Thread.sort, best_move, board, depth, height);

      if (best >= beta && !move_is_tactical(best_move, board)) {

         assert(played_nb > 0 && played[played_nb - 1] == best_move);

         for (int i = 0; i < played_nb - 1; i++) history_bad(Thread.sort, played[i], board);
         history_good(Thread.sort, best_move, board);
      }
   }

   // 14. store
   int min_value = (best > old_alpha) ? value_to_trans(best, height) : -ValueInf;
   int max_value = (best < beta) ? value_to_trans(best, height) : +ValueInf;

   trans_store(Trans, board->key, best_move, depth, min_value, max_value, Thread.id);

   return best;
}

int full_no_null(board_t * board, int alpha, int beta, int depth, int height, uint16_t pv[], int node_type, int trans_move, int * best_move) {

   assert(board_is_ok(board));
   assert(range_is_ok(alpha, beta));
   assert(depth_is_ok(depth));
   assert(height_is_ok(height));
   assert(pv != NULL);
   assert(best_move != NULL);

   // 1. set-up
   pv[0] = MoveNone;
   full_node(height);

   attack_t attack[1];
   attack_set(attack, board);

   *best_move = MoveNone;

   sort_t sort[1];
   sort_init(sort, Thread.sort, board, attack, depth, height, trans_move);

   int best = ValueNone;

   uint16_t new_pv[MaxHeight];

   // 2. every move, extended only for checks
   int move;

   while ((move = sort_next(sort)) != MoveNone) {

      int new_depth = move_is_check(move, board) ? depth : depth - 1;

      undo_t undo[1];
      move_do(board, move, undo);
      int value = -full_search(board, -beta, -alpha, new_depth, height + 1, new_pv, -node_type);
      move_undo(board, move, undo);

      if (value > best) {

         best = value;
         pv_cat(pv, new_pv, move);

         if (value > alpha) {
            *best_move = move;
            alpha = value;
            if (value >= beta) return value;
         }
      }
   }

   // 3.
   return (best == ValueNone) ? ValueDraw : best;
}

int full_quiescence(board_t * board, int alpha, int beta, int depth, int height, uint16_t pv[]) {

   assert(board_is_ok(board));
   assert(range_is_ok(alpha, beta));
   assert(depth_is_ok(depth));
   assert(height_is_ok(height));
   assert(pv != NULL);

   // 1. empty PV, node bookkeeping
   pv[0] = MoveNone;
   full_node(height);

   // 2. draws and mate-distance pruning, as in the full-width search
   if (board_is_repetition(board) || recog_draw(board, Thread.cache->material)) return ValueDraw;

   int bound;
   if (full_mate_distance(board, &alpha, &beta, height, &bound)) return bound;

   // 3. checkers; evasions do not use up quiescence depth
   attack_t attack[1];
   attack_set(attack, board);
   bool in_check = attack->count != 0;

   if (in_check) depth++;

   if (full_is_leaf(board, height)) return eval(board, Thread.cache);

   // 4. stand pat
   int best = ValueNone;
   int opt_value = +ValueInf;
   int old_alpha = alpha;

   if (!in_check) {

      // 4.1 a lone cornered king without a move
      if (simple_stalemate(board)) return ValueDraw;

      // 4.2
      int value = eval(board, Thread.cache);
      best = value;

      if (value > alpha) {
         alpha = value;
         if (value >= beta) return value;
      }

      // 4.3
      if (UseDelta) opt_value = value + DeltaMargin;
   }

   // 5. the picker: evasions in check, else captures (and quiet checks near the horizon)
   sort_t sort[1];
   sort_init_qs(sort, board, attack, depth >= CheckDepth);

   uint16_t new_pv[MaxHeight];

   // 6. the moves
   int move;

   while ((move = sort_next_qs(sort)) != MoveNone) {

      // 6.1 delta pruning: a capture that cannot bring the score up to alpha
      if (UseDelta && beta == old_alpha + 1 && !in_check && !move_is_check(move, board)) {

         int me = board->turn;
         int from = move_from(move);
         int to = move_to(move);
         int piece = board->square[from];
         int capture = board->square[to];

         bool exempt = false;

         if (piece_is_pawn(piece)) {
            int rank = square_rank_relative(to, me);
            if (rank == Rank7 || rank == Rank8) exempt = true;
         }

         if (piece_is_queen(capture)) exempt = true;

         if (piece_is_pawn(capture)) {
            int rank = square_rank_relative(to, me);
            if (rank == Rank1 || rank == Rank2) exempt = true;
         }

         if (!exempt) {

            int gain = ValuePiece[capture];
            if (move_is_en_passant(move)) gain = ValuePawn;
            if (move_is_promote(move)) gain += ValueQueen - ValuePawn;

            int value = opt_value + gain;

            if (value <= alpha) {
               if (value > best) {
                  best = value;
                  pv[0] = MoveNone;
               }
               continue;
            }
         }
      }

      // 6.2 search; below DepthMin the depth would decide nothing more (see CheckNbMax)
      undo_t undo[1];
      move_do(board, move, undo);
      int value = -full_quiescence(board, -beta, -alpha, (depth > DepthMin) ? depth - 1 : DepthMin, height + 1, new_pv);
      move_undo(board, move, undo);

      // 6.3
      if (value > best) {

         best = value;
         pv_cat(pv, new_pv, move);

         if (value > alpha) {
            alpha = value;
            if (value >= beta) return value;
         }
      }
   }

   // 7. no move in check: mated
   return (best == ValueNone) ? -ValueMate + height : best;
}

void pv_fill(const uint16_t pv[], board_t * board) {

   assert(board_is_ok(board));

   int move = pv[0];

   if (move != MoveNone && move != MoveNull) {

      undo_t undo[1];
      move_do(board, move, undo);
      pv_fill(&pv[1], board);
      move_undo(board, move, undo);

      trans_store(Trans, board->key, move, PvFillDepth, -ValueInf, +ValueInf, Thread.id);
   }
}

bool simple_stalemate(const board_t * board) {

   assert(board_is_ok(board));

   int me = board->turn;
   int opp = colour_opp(me);

   // only the king
   if (board->piece_count[me] != 1 || board->pawn_count[me] != 0) return false;

   // in a corner
   int king = board->piece_list[me][0];
   if (king != A1 && king != H1 && king != A8 && king != H8) return false;

   // every flight square attacked
   for (int i = 0; KingInc[i] != IncNone; i++) {

      int to = king + KingInc[i];
      int piece = board->square[to];

      if (piece == Edge) continue;

      if ((piece == Empty || colour_has(piece_colour_flags(piece), opp)) && !is_attacked(board, to, opp)) return false;
   }

   return true;
}
