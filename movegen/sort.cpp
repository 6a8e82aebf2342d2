// sort.cpp: the staged move pickers and the killer and history tables.

#include "movegen/sort.h"

#include <cassert>

#include "movegen/move_check.h"
#include "movegen/move_evasion.h"
#include "movegen/move_gen.h"
#include "movegen/move_legal.h"
#include "movegen/see.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/list.h"
#include "position/move.h"
#include "position/piece.h"
#include "position/square.h"
#include "position/value.h"

// Whether a picker's fields are in range (assertions only).
[[maybe_unused]] static bool sort_is_ok(const sort_t * sort) {

   if (sort == nullptr) return false;
   if (sort->board == nullptr || sort->attack == nullptr) return false;
   // The bound is the length of Code, since gen is used directly as an index into it.
   if (sort->gen < 0 || sort->gen >= 256) return false;
   // pos equal to size is allowed: it is the state of a drained list, and also of a staged picker
   // before its first stage.
   if (sort->pos < 0 || sort->pos > sort->list->size) return false;

   return true;
}

// The captures and promotions ordered by MVV/LVA, generation order among
// equals; the generator writes each move's mvv_lva score as its value.
static void gen_captures_sorted(list_t * list, const board_t * board) {

   gen_captures_scored(list, board);
   if (list->size > 1) list_sort(list);
}

// Halves both counters of an entry whose tries reach the limit, rounding up.
static void hist_overflow(sort_tables_t * tables, int index) {

   if (tables->hist_tot[index] >= HistoryMax) {
      // Both counters shrink together, so the hit rate barely moves, and rounding up keeps each at
      // 1 or more, so the division in sort_next never meets a zero. With 16384 tries and 101 hits
      // the entry becomes 8192 and 51. Hits never exceed tries, before or after.
      tables->hist_tot[index] = uint16_t((tables->hist_tot[index] + 1) / 2);
      tables->hist_hit[index] = uint16_t((tables->hist_hit[index] + 1) / 2);
   }
}

int history_index(int move, const board_t * board) {

   assert(move_is_ok(move));
   assert(board != nullptr);

   // The man is read from the origin square, so the index must be taken while the board still
   // shows the position before the move.
   int piece = board->square[move_from(move)];
   assert(piece_is_ok(piece));

   // the destination's 64-index is the word's low six bits (SquareTo64 of move_to)
   int index = 64 * PieceTo12[piece] + move_to_64(move);
   assert(index >= 0 && index < HistorySize);

   return index;
}

void sort_init(sort_tables_t * tables) {

   assert(tables != nullptr);

   // killers and history
   for (int height = 0; height < MaxHeight; height++) {
      tables->killer[height][0] = MoveNone;
      tables->killer[height][1] = MoveNone;
   }

   for (int i = 0; i < HistorySize; i++) {
      tables->history[i] = 0;
      // Starting at 1 out of 1 gives an untried move the full hit rate of HistoryMax and keeps the
      // divisor from being zero.
      tables->hist_hit[i] = 1;
      tables->hist_tot[i] = 1;
   }

}

void sort_init(sort_t * sort, const sort_tables_t * tables, board_t * board, const attack_t * attack, int depth, int height, int trans_killer) {

   assert(sort != nullptr);
   assert(tables != nullptr);
   assert(board != nullptr);
   assert(attack != nullptr);
   assert(height >= 0 && height < MaxHeight);
   assert(trans_killer == MoveNone || move_is_ok(trans_killer));

   // 1. the node
   sort->tables = tables;
   // Only the pointer is kept, and the later stages generate and test moves on it. A caller that
   // plays a move on this board must take it back before asking for the next one.
   sort->board = board;
   sort->attack = attack;

   sort->depth = depth;
   sort->height = height;

   sort->trans_killer = trans_killer;
   // The killers are copied because the killer stage hands them out and the quiet stage skips
   // them. Read afresh from the table each time, a killer replaced between the two stages could
   // make a move come twice or not at all.
   sort->killer_1 = tables->killer[height][0];
   sort->killer_2 = tables->killer[height][1];

   sort->value = HistoryMax;
   sort->bad->size = 0;

   if (attack->count != 0) {

      // 2. in check: every legal evasion, ordered once and for all
      gen_legal_evasions(sort->list, board, attack);
      note_moves(sort->list, tables, board, height, trans_killer);
      list_sort(sort->list);

      // The evasions are already in the list, so the GenEvasion entry is stepped over. The next
      // code read is GenEnd, which ends the picker once the list is drained.
      sort->gen = PosLegalEvasion + 1;
      sort->test = TestNone;

   } else {

      // 3. the stages start with the transposition move
      sort->list->size = 0;
      sort->gen = PosSEE;
      sort->test = TestNone;
   }

   // 4.
   sort->pos = 0;
}

// Drains the current list through the stage's test, then fetches the next stage from Code and
// starts again. MoveNone ends the picker for good: gen has by then moved past GenEnd, and a
// further call would read into the sequence that follows in Code.
int sort_next(sort_t * sort) {

   assert(sort_is_ok(sort));

   board_t * board = sort->board;
   list_t * list = sort->list;

   while (true) {

      // 1. the moves of the current stage
      while (sort->pos < list->size) {

         // pos advances before the test, so a rejected move needs only a continue to reach the
         // next one.
         int move = list->move[sort->pos++];
         sort->value = HistoryMax;

         switch (sort->test) {

         case TestNone:

            // Nothing is checked here. Evasions were generated legal, and the transposition move
            // is taken as given, so whoever passes it to sort_init must know it to be legal in
            // this position.
            return move;

         case TestGoodCapture:

            if (move == sort->trans_killer) continue;

            if (capture_is_good(move, board)) {
               if (pseudo_is_legal(move, board)) return move;
            } else {
               // set aside for the bad-capture stage; its value is never read
               assert(sort->bad->size < ListSize - 1);
               // Legality is left to the bad-capture stage, so a node that is cut off earlier
               // never pays for it. The transposition move has been filtered out above and needs
               // no second comparison there.
               list_add(sort->bad, move);
            }
            continue;

         case TestBadCapture:

            if (pseudo_is_legal(move, board)) return move;
            continue;

         case TestKiller:

            if (move == sort->trans_killer) continue;
            // A killer is a bare move word remembered from another position at this height. Here
            // its man may be gone, its path blocked or its target occupied, so it must first prove
            // to be a possible quiet move.
            if (quiet_is_pseudo(move, board) && pseudo_is_legal(move, board)) return move;
            continue;

         case TestQuiet:

            // Killers are skipped even if the killer stage turned them down, so quiet_is_pseudo
            // must accept whatever gen_quiet_moves can produce, or such a move would be lost.
            if (move == sort->trans_killer || move == sort->killer_1 || move == sort->killer_2) continue;

            if (pseudo_is_legal(move, board)) {
               int index = history_index(move, board);
               // Multiplying first keeps the fraction: 3 hits in 4 tries give 3 * 16384 / 4 =
               // 12288, where dividing first would give 0. Both counters stay below HistoryMax
               // between updates, so the product fits an int.
               sort->value = (sort->tables->hist_hit[index] * HistoryMax) / sort->tables->hist_tot[index];
               return move;
            }
            continue;

         default:

            assert(false);
            return MoveNone;
         }
      }

      // 2. the next stage
      int gen = Code[sort->gen++];

      // A stage's moves are generated only when the previous list has run out, so an early cut-off
      // saves the work of the later stages. A stage that yields nothing simply falls through to
      // the next turn of the loop.
      switch (gen) {

      case GenTrans:

         list->size = 0;
         if (sort->trans_killer != MoveNone) list_add(list, sort->trans_killer);
         sort->test = TestNone;
         break;

      case GenGoodCapture:

         gen_captures_sorted(list, board);
         sort->bad->size = 0;
         sort->test = TestGoodCapture;
         break;

      case GenBadCapture:

         list_copy(list, sort->bad);
         sort->test = TestBadCapture;
         break;

      case GenKiller:

         list->size = 0;
         if (sort->killer_1 != MoveNone) list_add(list, sort->killer_1);
         if (sort->killer_2 != MoveNone) list_add(list, sort->killer_2);
         sort->test = TestKiller;
         break;

      case GenQuiet:

         gen_quiet_moves(list, board);
         if (list->size > 1) {
            for (int i = 0; i < list->size; i++) {
               // The order comes from the depth-weighted history, not from the hit rate reported
               // in value. An entry of 900 gives -23100, and entries below HistoryMax stay well
               // inside int16_t.
               list->value[i] = int16_t(sort->tables->history[history_index(list->move[i], board)] + HistoryScore);
            }
            list_sort(list);
         }
         sort->test = TestQuiet;
         break;

      default:

         assert(gen == GenEnd);
         return MoveNone;
      }

      sort->pos = 0;
   }
}

// A picker prepared here must be read with sort_next_qs, as sort_next has no case for these
// stages. Being in check overrides the check argument: evasions are then the only stage.
void sort_init_qs(sort_t * sort, board_t * board, const attack_t * attack, bool check) {

   assert(sort != nullptr);
   assert(board != nullptr);
   assert(attack != nullptr);

   sort->board = board;
   sort->attack = attack;

   if (attack->count != 0) {
      sort->gen = PosEvasionQS;
   } else if (check) {
      sort->gen = PosCheckQS;
   } else {
      sort->gen = PosCaptureQS;
   }

   // the fields the quiescence picker does not use are still given values
   sort->depth = 0;
   sort->height = 0;
   sort->trans_killer = MoveNone;
   sort->killer_1 = MoveNone;
   sort->killer_2 = MoveNone;
   sort->test = TestNone;
   sort->value = HistoryMax;
   sort->bad->size = 0;

   sort->list->size = 0;
   sort->pos = 0;
}

int sort_next_qs(sort_t * sort) {

   assert(sort_is_ok(sort));

   board_t * board = sort->board;
   list_t * list = sort->list;

   while (true) {

      // 1. the moves of the current stage
      while (sort->pos < list->size) {

         int move = list->move[sort->pos++];

         switch (sort->test) {

         case TestLegal:

            // Evasions are filtered for legality alone. Even a losing one is handed out, since it
            // may be the only way out of check.
            if (pseudo_is_legal(move, board)) return move;
            continue;

         case TestCaptureQS:

            // a losing capture is dropped, not deferred
            if (capture_is_good(move, board) && pseudo_is_legal(move, board)) return move;
            continue;

         case TestCheckQS:

            // A quiet check captures nothing, so the exchange asks whether the man that moves can
            // be won on its new square.
            if (see_is_good(move, board) && pseudo_is_legal(move, board)) return move;
            continue;

         default:

            assert(false);
            return MoveNone;
         }
      }

      // 2. the next stage
      int gen = Code[sort->gen++];

      switch (gen) {

      case GenEvasionQS:

         gen_pseudo_evasions(list, board, sort->attack);
         if (list->size > 1) {
            for (int i = 0; i < list->size; i++) {
               int move = list->move[i];
               // Captures are not split into good and bad here. Quiet evasions all share one value
               // and so stay in generation order behind the captures.
               list->value[i] = int16_t(move_is_tactical(move, board) ? mvv_lva(move, board) : HistoryScore);
            }
            list_sort(list);
         }
         sort->test = TestLegal;
         break;

      case GenCaptureQS:

         gen_captures_sorted(list, board);
         sort->test = TestCaptureQS;
         break;

      case GenCheckQS:

         gen_quiet_checks(list, board); // in generation order
         sort->test = TestCheckQS;
         break;

      default:

         assert(gen == GenEnd);
         return MoveNone;
      }

      sort->pos = 0;
   }
}

void good_move(sort_tables_t * tables, int move, const board_t * board, int depth, int height) {

   assert(tables != nullptr);
   assert(move_is_ok(move));
   assert(board != nullptr);
   assert(height >= 0 && height < MaxHeight);

   // 1. only quiet moves
   if (move_is_tactical(move, board)) return;

   // 2. killers
   if (tables->killer[height][0] != move) {
      // Comparing with the first slot alone is enough to keep the two different. With killers A
      // and B, a success of B gives B and A, while a repeated A changes nothing; without the test,
      // A would fill both slots and push B out.
      tables->killer[height][1] = tables->killer[height][0];
      tables->killer[height][0] = uint16_t(move);
   }

   // 3. history; on overflow the whole table is halved, keeping the proportions
   int index = history_index(move, board);

   // Squaring lets one deep success outweigh many shallow ones: depth 8 adds 64, depth 2 adds 4.
   // Up to depth 127 a single halving brings the entry back under the limit, as 16383 + 16129 =
   // 32512 becomes 16256.
   tables->history[index] = uint16_t(tables->history[index] + depth * depth);

   // These entries are compared with one another, so all must shrink together. The hit-rate
   // counters matter only as a ratio within one entry, which is why hist_overflow halves just that
   // one.
   if (tables->history[index] >= HistoryMax) {
      for (int i = 0; i < HistorySize; i++) tables->history[i] = uint16_t((tables->history[i] + 1) / 2);
   }
}

void history_good(sort_tables_t * tables, int move, const board_t * board) {

   assert(tables != nullptr);
   assert(move_is_ok(move));
   assert(board != nullptr);

   if (move_is_tactical(move, board)) return;

   int index = history_index(move, board);

   tables->hist_tot[index]++;
   tables->hist_hit[index]++;

   hist_overflow(tables, index);
}

void history_bad(sort_tables_t * tables, int move, const board_t * board) {

   assert(tables != nullptr);
   assert(move_is_ok(move));
   assert(board != nullptr);

   if (move_is_tactical(move, board)) return;

   int index = history_index(move, board);

   // Only the tries grow, so the rate falls: a first failure takes an entry from 1 of 1 to 1 of 2,
   // a value of 8192 in sort_next.
   tables->hist_tot[index]++;

   hist_overflow(tables, index);
}

void note_moves(list_t * list, const sort_tables_t * tables, const board_t * board, int height, int trans_killer) {

   assert(list != nullptr);
   assert(tables != nullptr);
   assert(board != nullptr);
   assert(height >= 0 && height < MaxHeight);

   if (list->size > 1) {
      for (int i = 0; i < list->size; i++) {
         list->value[i] = int16_t(move_value(list->move[i], tables, board, height, trans_killer));
      }
   }
}

// Gives evasions in one sort the order the stages give other nodes: transposition move, good
// captures, killers, quiet moves, bad captures. Captures are tested before killers because a
// remembered killer word may be a capture in this position.
int move_value(int move, const sort_tables_t * tables, const board_t * board, int height, int trans_killer) {

   assert(move_is_ok(move));
   assert(tables != nullptr);
   assert(board != nullptr);
   assert(height >= 0 && height < MaxHeight);

   // 1. the transposition move
   if (move == trans_killer) return TransScore;

   // 2. captures and promotions
   if (move_is_tactical(move, board)) {
      return mvv_lva(move, board) + (capture_is_good(move, board) ? GoodScore : BadScore);
   }

   // 3. killers
   if (move == tables->killer[height][0]) return KillerScore;
   if (move == tables->killer[height][1]) return KillerScore - 1;

   // 4. quiet moves by history
   return tables->history[history_index(move, board)] + HistoryScore;
}

int mvv_lva(int move, const board_t * board) {

   assert(move_is_ok(move));
   assert(board != nullptr);

   // 1. en passant: a pawn takes a pawn
   if (move_is_en_passant(move)) return 5;

   // The destination of an en passant capture is empty, so that case had to leave before the
   // lookup, or it would be taken for a promotion push.
   int to = move_to(move);
   int victim = board->square[to];

   // 2. a promotion push: below every capture, the queen first
   if (victim == Empty) {
      assert(move_is_promote(move));
      return PieceOrder[move_promote(move)] - 5;
   }

   // 3. most valuable victim, then least valuable attacker
   int attacker = board->square[move_from(move)];
   // The factor 6 puts the victim first as long as piece orders differ by at most 5. A victim of
   // order 3 scores 22 against an attacker of order 1 and 19 against one of order 4, both above
   // the 17 of a victim of order 2 taken by an attacker of order 0.
   return PieceOrder[victim] * 6 - PieceOrder[attacker] + 5;
}

bool capture_is_good(int move, const board_t * board) {

   assert(move_is_ok(move));
   assert(board != nullptr);

   // 1. en passant wins a pawn for a pawn at worst
   if (move_is_en_passant(move)) return true;

   // 2. under-promotions come last, capturing or not
   if (move_is_under_promote(move)) return false;

   // 3. a queen promotion with capture, or a capture of a man worth at least the capturer
   int victim = board->square[move_to(move)];

   if (victim != Empty) {
      if (move_is_promote(move)) return true;
      // Even if the capturer is lost at once, the victim has paid for it, so the costlier exchange
      // is needed only when a dearer man takes a cheaper one, or for a queen promotion without
      // capture.
      if (ValuePiece[victim] >= ValuePiece[board->square[move_from(move)]]) return true;
   }

   // 4. the rest by static exchange
   return see_is_good(move, board);
}
