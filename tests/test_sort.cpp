// test_sort.cpp: move ordering: the full-width and quiescence pickers,
// MVV/LVA, capture classification, killers and history.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "movegen/move_check.h"
#include "movegen/move_gen.h"
#include "movegen/move_legal.h"
#include "movegen/see.h"
#include "movegen/sort.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/list.h"
#include "position/move.h"
#include "position/move_do.h"
#include "position/piece.h"
#include "position/square.h"
#include "search/value.h"
#include "tests/support/board_check.h"
#include "tests/support/engine.h"
#include "tests/support/random_play.h"
#include "search/search.h"

namespace {

struct Sort : ::testing::Test {
   static void SetUpTestSuite() { engine_setup(); }
   void SetUp() override { sort_init(Thread.sort); }
};

const char * const SeedFens[] = {
   "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
   "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
   "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
   "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
   "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
   "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
   "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
   "4k3/8/8/3q4/8/2N5/PPP5/1K1R4 b - - 0 1",
};

constexpr int Games = QUORVIL_SLOW_BUILD ? 3 : 10;
constexpr int Plies = 80;

board_t Board[1];
board_t Saved[1];

bool contains(const std::vector<int> & moves, int move) {
   for (int m : moves) if (m == move) return true;
   return false;
}

std::vector<int> legal_moves(board_t * board) {
   list_t list[1];
   gen_legal_moves(list, board);
   std::vector<int> moves;
   for (int i = 0; i < list->size; i++) moves.push_back(list->move[i]);
   return moves;
}

// Position of a move in a generator's list (its generation order), -1 if absent.
int index_in(const list_t * list, int move) {
   for (int i = 0; i < list->size; i++) if (list->move[i] == move) return i;
   return -1;
}

// Random history statistics within the ranges the update rules keep.
void randomise_history(prng_t * rng) {
   for (int i = 0; i < HistorySize; i++) {
      Thread.sort->history[i] = uint16_t(rng->below(4) == 0 ? 0 : rng->below(HistoryMax));
      Thread.sort->hist_tot[i] = uint16_t(1 + rng->below(HistoryMax - 1));
      Thread.sort->hist_hit[i] = uint16_t(1 + rng->below(Thread.sort->hist_tot[i]));
   }
}

// The stage in which the full-width picker must hand out a legal move.
enum { StageTrans, StageGood, StageKiller, StageQuiet, StageBad };

int expected_stage(int move, const board_t * board, int trans, int killer_1, int killer_2) {
   if (move == trans) return StageTrans;
   if (move_is_tactical(move, board)) return capture_is_good(move, board) ? StageGood : StageBad;
   if (move == killer_1 || move == killer_2) return StageKiller;
   return StageQuiet;
}

int stage_of_test(int test) {
   switch (test) {
   case TestNone: return StageTrans;
   case TestGoodCapture: return StageGood;
   case TestKiller: return StageKiller;
   case TestQuiet: return StageQuiet;
   case TestBadCapture: return StageBad;
   default: return -1;
   }
}

// Runs the full-width picker on the current Board and checks everything it hands out.
void check_full_picker(board_t * board, int height, int trans, int killer_1, int killer_2, const char * where) {

   SCOPED_TRACE(where);

   Thread.sort->killer[height][0] = uint16_t(killer_1);
   Thread.sort->killer[height][1] = uint16_t(killer_2);

   attack_t attack[1];
   attack_set(attack, board);

   std::vector<int> legal = legal_moves(board);

   board_copy(Saved, board);

   sort_t sort[1];
   sort_init(sort, Thread.sort, board, attack, 5, height, trans);

   std::vector<int> got;
   std::vector<int> stages;
   std::vector<int> values;

   for (int move; (move = sort_next(sort)) != MoveNone;) {
      ASSERT_LE(got.size(), legal.size()) << "too many moves";
      got.push_back(move);
      stages.push_back(stage_of_test(sort->test));
      values.push_back(sort->value);
   }

   ASSERT_TRUE(board_same(Saved, board)) << "the picker changed the board";

   // every legal move exactly once, and nothing else
   ASSERT_EQ(got.size(), legal.size());
   for (size_t i = 0; i < got.size(); i++) {
      ASSERT_TRUE(contains(legal, got[i])) << "not a legal move: " << got[i];
      for (size_t j = 0; j < i; j++) ASSERT_NE(got[i], got[j]) << "handed out twice";
   }

   if (attack->count != 0) {

      // in check: the legal evasions by move_value, the transposition move first
      for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(values[i], HistoryMax);
      if (trans != MoveNone && got.size() > 1) { EXPECT_EQ(got[0], trans); }
      for (size_t i = 1; i < got.size(); i++) {
         ASSERT_GE(move_value(got[i - 1], Thread.sort, board, height, trans), move_value(got[i], Thread.sort, board, height, trans));
      }
      return;
   }

   // outside check: the stages in order, and the order inside each stage
   list_t captures[1];
   list_t quiets[1];
   gen_captures(captures, board);
   gen_quiet_moves(quiets, board);

   for (size_t i = 0; i < got.size(); i++) {

      int move = got[i];
      int stage = expected_stage(move, board, trans, killer_1, killer_2);
      ASSERT_EQ(stages[i], stage) << "move " << move << " at " << i;

      if (i > 0) { ASSERT_GE(stage, expected_stage(got[i - 1], board, trans, killer_1, killer_2)); }

      if (stage == StageQuiet) {
         int index = history_index(move, board);
         EXPECT_EQ(values[i], Thread.sort->hist_hit[index] * HistoryMax / Thread.sort->hist_tot[index]);
      } else {
         EXPECT_EQ(values[i], HistoryMax);
      }

      if (i == 0) continue;
      int prev = got[i - 1];
      if (expected_stage(prev, board, trans, killer_1, killer_2) != stage) continue;

      switch (stage) {
      case StageGood:
      case StageBad:
         // MVV/LVA, generation order among equals
         ASSERT_GE(mvv_lva(prev, board), mvv_lva(move, board));
         if (mvv_lva(prev, board) == mvv_lva(move, board)) { ASSERT_LT(index_in(captures, prev), index_in(captures, move)); }
         break;
      case StageKiller:
         ASSERT_EQ(prev, killer_1);
         ASSERT_EQ(move, killer_2);
         break;
      case StageQuiet: {
         int h_prev = Thread.sort->history[history_index(prev, board)];
         int h_move = Thread.sort->history[history_index(move, board)];
         ASSERT_GE(h_prev, h_move);
         if (h_prev == h_move) { ASSERT_LT(index_in(quiets, prev), index_in(quiets, move)); }
         break;
      }
      default:
         FAIL() << "two transposition moves";
      }
   }
}

// Runs the quiescence picker and checks that it hands out exactly what it should.
void check_qs_picker(board_t * board, bool check, const char * where) {

   SCOPED_TRACE(where);

   attack_t attack[1];
   attack_set(attack, board);

   std::vector<int> legal = legal_moves(board);

   board_copy(Saved, board);

   sort_t sort[1];
   sort_init_qs(sort, board, attack, check);

   std::vector<int> got;
   for (int move; (move = sort_next_qs(sort)) != MoveNone;) {
      ASSERT_LE(got.size(), legal.size() + 1) << "too many moves";
      got.push_back(move);
   }

   ASSERT_TRUE(board_same(Saved, board)) << "the picker changed the board";

   for (size_t i = 0; i < got.size(); i++) {
      ASSERT_TRUE(contains(legal, got[i])) << "not a legal move: " << got[i];
      for (size_t j = 0; j < i; j++) ASSERT_NE(got[i], got[j]) << "handed out twice";
   }

   if (attack->count != 0) {
      // in check: every legal move is an evasion, and all of them come
      ASSERT_EQ(got.size(), legal.size());
      return;
   }

   // the good captures first, by MVV/LVA, then (when asked) the quiet checks that lose nothing
   std::vector<int> good;
   for (int move : legal) {
      if (move_is_tactical(move, board) && capture_is_good(move, board)) good.push_back(move);
   }

   ASSERT_GE(got.size(), good.size());
   for (size_t i = 0; i < good.size(); i++) {
      ASSERT_TRUE(contains(good, got[i])) << "at " << i;
      if (i > 0) { ASSERT_GE(mvv_lva(got[i - 1], board), mvv_lva(got[i], board)); }
   }

   std::vector<int> checks;
   if (check) {
      list_t list[1];
      gen_quiet_checks(list, board);
      for (int i = 0; i < list->size; i++) {
         int move = list->move[i];
         if (contains(legal, move) && see_move(move, board) >= 0) checks.push_back(move);
      }
   }

   ASSERT_EQ(got.size(), good.size() + checks.size());
   for (size_t i = 0; i < checks.size(); i++) {
      int move = got[good.size() + i];
      ASSERT_EQ(move, checks[i]) << "quiet checks come in generation order";
      ASSERT_FALSE(move_is_tactical(move, board));
      ASSERT_TRUE(move_is_check(move, board));
      ASSERT_GE(see_move(move, board), 0);
   }
}

// A move of the same side's legal list to use as a killer: a quiet one, a capture, or anything.
int pick(prng_t * rng, const std::vector<int> & moves, const board_t * board, int kind) {
   std::vector<int> chosen;
   for (int m : moves) {
      bool tactical = move_is_tactical(m, board);
      if (kind == 0 && !tactical) chosen.push_back(m);
      if (kind == 1 && tactical) chosen.push_back(m);
      if (kind == 2) chosen.push_back(m);
   }
   if (chosen.empty()) return MoveNone;
   return chosen[rng->below(int(chosen.size()))];
}

} // namespace

TEST_F(Sort, PickersOverRandomPlay) {

   prng_t rng { 20240611 };

   int positions = 0;
   int in_check = 0;
   std::vector<int> foreign; // moves of earlier positions, mostly illegal here

   for (const char * fen : SeedFens) {
      for (int game = 0; game < Games; game++) {

         board_from_fen(Board, fen);
         undo_t undo[Plies];

         for (int ply = 0; ply < Plies; ply++) {

            std::vector<int> legal = legal_moves(Board);
            if (legal.empty()) break;

            positions++;
            attack_t attack[1];
            attack_set(attack, Board);
            if (attack->count != 0) in_check++;

            randomise_history(&rng);
            int height = rng.below(MaxHeight - 1);

            // no trans move, no killers
            check_full_picker(Board, height, MoveNone, MoveNone, MoveNone, "plain");
            if (HasFatalFailure()) return;

            // a trans move of any kind, a quiet killer and a foreign killer
            int trans = pick(&rng, legal, Board, 2);
            int killer_1 = pick(&rng, legal, Board, 0);
            int killer_2 = foreign.empty() ? MoveNone : foreign[rng.below(int(foreign.size()))];
            if (killer_2 == killer_1) killer_2 = MoveNone;
            check_full_picker(Board, height, trans, killer_1, killer_2, "trans and killers");
            if (HasFatalFailure()) return;

            // killers that are now captures, or equal to the trans move
            int capture = pick(&rng, legal, Board, 1);
            int quiet = pick(&rng, legal, Board, 0);
            check_full_picker(Board, height, quiet, quiet, capture == quiet ? MoveNone : capture, "killer is the trans move");
            if (HasFatalFailure()) return;
            check_full_picker(Board, height, capture, capture, MoveNone, "killer is a capture");
            if (HasFatalFailure()) return;

            check_qs_picker(Board, false, "captures");
            if (HasFatalFailure()) return;
            check_qs_picker(Board, true, "captures and checks");
            if (HasFatalFailure()) return;

            foreign.assign(legal.begin(), legal.end());

            int move = legal[rng.below(int(legal.size()))];
            move_do(Board, move, &undo[ply]);
         }
      }
   }

   RecordProperty("positions", positions);
   RecordProperty("in_check", in_check);
   EXPECT_GT(positions, 200);
   EXPECT_GT(in_check, 10);
}

TEST_F(Sort, QuietOrderWithoutHistory) {

   // no captures, no killers, History all 0: the quiet moves in generation order
   board_from_fen(Board, StartFen);

   attack_t attack[1];
   attack_set(attack, Board);

   list_t quiet[1];
   gen_quiet_moves(quiet, Board);
   ASSERT_EQ(quiet->size, 20);

   sort_t sort[1];
   sort_init(sort, Thread.sort, Board, attack, 3, 0, MoveNone);
   for (int i = 0; i < quiet->size; i++) {
      EXPECT_EQ(sort_next(sort), quiet->move[i]) << i;
      EXPECT_EQ(sort->value, HistoryMax);
   }
   EXPECT_EQ(sort_next(sort), MoveNone);

   // the trans move comes first and is not repeated
   int trans = move_from_string("g1f3", Board);
   sort_init(sort, Thread.sort, Board, attack, 3, 0, trans);
   EXPECT_EQ(sort_next(sort), trans);
   for (int i = 0; i < quiet->size; i++) {
      if (quiet->move[i] == trans) continue;
      EXPECT_EQ(sort_next(sort), quiet->move[i]) << i;
   }
   EXPECT_EQ(sort_next(sort), MoveNone);
}

TEST_F(Sort, LosingCaptureComesLast) {

   // Qxd5 is defended by the c6 pawn: after every quiet move; in the quiescence search not at all
   board_from_fen(Board, "4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1");
   int qxp = move_from_string("d2d5", Board);
   ASSERT_FALSE(capture_is_good(qxp, Board));

   attack_t attack[1];
   attack_set(attack, Board);

   sort_t sort[1];
   sort_init(sort, Thread.sort, Board, attack, 3, 0, MoveNone);
   std::vector<int> got;
   for (int move; (move = sort_next(sort)) != MoveNone;) got.push_back(move);
   ASSERT_FALSE(got.empty());
   EXPECT_EQ(got.back(), qxp);
   EXPECT_EQ(got.size(), legal_moves(Board).size());

   sort_init_qs(sort, Board, attack, false);
   EXPECT_EQ(sort_next_qs(sort), MoveNone);
}

TEST_F(Sort, KillerStage) {

   // killers: one quiet and legal, handed out right after the (absent) captures
   board_from_fen(Board, StartFen);
   attack_t attack[1];
   attack_set(attack, Board);

   int e2e4 = move_from_string("e2e4", Board);
   int d2d4 = move_from_string("d2d4", Board);
   Thread.sort->killer[7][0] = uint16_t(d2d4);
   Thread.sort->killer[7][1] = uint16_t(e2e4);

   sort_t sort[1];
   sort_init(sort, Thread.sort, Board, attack, 3, 7, MoveNone);
   EXPECT_EQ(sort_next(sort), d2d4);
   EXPECT_EQ(sort->test, TestKiller);
   EXPECT_EQ(sort_next(sort), e2e4);
   int count = 2;
   for (int move; (move = sort_next(sort)) != MoveNone; count++) {
      EXPECT_NE(move, d2d4);
      EXPECT_NE(move, e2e4);
   }
   EXPECT_EQ(count, 20);

   // killers that are a capture, a promotion, a move of a man that is gone,
   // a blocked slide, a move of an enemy man and a move of a pinned man
   struct { const char * fen; const char * text; } const bad_killers[] = {
      { "4k3/1P6/8/3p4/4P3/8/P7/R3K2R w KQ - 0 1", "e4d5" },
      { "4k3/1P6/8/3p4/4P3/8/P7/R3K2R w KQ - 0 1", "b7b8q" },
      { "4k3/1P6/8/3p4/4P3/8/P7/R3K2R w KQ - 0 1", "c2c3" },
      { "4k3/1P6/8/3p4/4P3/8/P7/R3K2R w KQ - 0 1", "a1a3" },
      { "4k3/1P6/8/3p4/4P3/8/P7/R3K2R w KQ - 0 1", "e8d8" },
      { "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3" },
   };
   for (const auto & k : bad_killers) {
      board_from_fen(Board, k.fen);
      attack_set(attack, Board);
      int killer = move_from_string(k.text, Board);
      ASSERT_NE(killer, MoveNone);
      Thread.sort->killer[3][0] = uint16_t(killer);
      Thread.sort->killer[3][1] = MoveNone;
      sort_init(sort, Thread.sort, Board, attack, 3, 3, MoveNone);
      int move;
      std::vector<int> got;
      while ((move = sort_next(sort)) != MoveNone) {
         EXPECT_NE(sort->test, TestKiller) << k.text << " handed out as a killer";
         got.push_back(move);
      }
      EXPECT_EQ(got.size(), legal_moves(Board).size()) << k.text;
   }

   // a castling killer is handed out only where castling is possible
   board_from_fen(Board, "4k3/1P6/8/3p4/4P3/8/P7/R3K2R w KQ - 0 1");
   attack_set(attack, Board);
   int castle = move_from_string("e1g1", Board);
   Thread.sort->killer[3][0] = uint16_t(castle);
   sort_init(sort, Thread.sort, Board, attack, 3, 3, MoveNone);
   int move;
   while ((move = sort_next(sort)) != MoveNone && sort->test != TestKiller) {}
   EXPECT_EQ(move, castle);

   board_from_fen(Board, "4k3/1P6/8/3p4/4P3/8/P7/R3K2R w Q - 0 1");
   attack_set(attack, Board);
   sort_init(sort, Thread.sort, Board, attack, 3, 3, MoveNone);
   while ((move = sort_next(sort)) != MoveNone) EXPECT_NE(move, castle);
}

TEST_F(Sort, MvvLva) {

   struct { const char * fen; const char * move; int value; } const cases[] = {
      { "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 29 }, // pawn takes queen
      { "4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 1 }, // queen takes pawn
      { "4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2", 0 }, // king takes pawn
      { "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 5 }, // pawn takes pawn
      { "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 5 }, // en passant
      { "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", -1 },
      { "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8r", -2 },
      { "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8b", -3 },
      { "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", -4 },
      { "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", 23 }, // promotion with capture: a pawn takes a rook
      { "4k3/8/8/3r4/8/2N5/8/4K3 w - - 0 1", "c3d5", 22 }, // knight takes rook
   };

   for (const auto & c : cases) {
      board_from_fen(Board, c.fen);
      int move = move_from_string(c.move, Board);
      EXPECT_EQ(mvv_lva(move, Board), c.value) << c.fen << " " << c.move;
   }
}

TEST_F(Sort, CaptureIsGood) {

   struct { const char * fen; const char * move; bool good; } const cases[] = {
      { "4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1", "d2d5", false }, // queen takes a defended pawn
      { "4k3/8/8/3p4/8/8/3Q4/4K3 w - - 0 1", "d2d5", true }, // queen takes an undefended pawn
      { "4k3/8/2p5/3q4/8/8/3R4/4K3 w - - 0 1", "d2d5", true }, // cheaper takes dearer
      { "4k3/8/2p5/3n4/8/8/3R4/4K3 w - - 0 1", "d2d5", false }, // rook takes a defended knight
      { "4k3/8/2p5/3n4/8/1B6/8/4K3 w - - 0 1", "b3d5", true }, // equal values: always good
      { "r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8n", false }, // under-promotion that wins a rook
      { "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8r", false }, // under-promotion push
      { "rr2k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", true }, // queen promotion with capture, recaptured
      { "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", true }, // safe queen promotion
      { "1r2k3/2P5/8/8/8/8/8/4K3 w - - 0 1", "c7c8q", false }, // queen promotion onto a defended square
      { "4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", true }, // en passant, even when recaptured
   };

   for (const auto & c : cases) {
      board_from_fen(Board, c.fen);
      int move = move_from_string(c.move, Board);
      EXPECT_EQ(capture_is_good(move, Board), c.good) << c.fen << " " << c.move;
   }
}

TEST_F(Sort, MoveValueRanges) {

   board_from_fen(Board, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
   prng_t rng { 7 };
   randomise_history(&rng);

   std::vector<int> legal = legal_moves(Board);
   int trans = legal[3];
   int killer_1 = MoveNone, killer_2 = MoveNone;
   for (int m : legal) {
      if (move_is_tactical(m, Board) || m == trans) continue;
      if (killer_1 == MoveNone) killer_1 = m;
      else if (killer_2 == MoveNone) killer_2 = m;
   }
   Thread.sort->killer[9][0] = uint16_t(killer_1);
   Thread.sort->killer[9][1] = uint16_t(killer_2);

   for (int m : legal) {
      int v = move_value(m, Thread.sort, Board, 9, trans);
      if (m == trans) {
         EXPECT_EQ(v, TransScore);
      } else if (move_is_tactical(m, Board) && capture_is_good(m, Board)) {
         EXPECT_GE(v, GoodScore - 4);
         EXPECT_LE(v, GoodScore + 29);
      } else if (move_is_tactical(m, Board)) {
         EXPECT_GE(v, BadScore - 4);
         EXPECT_LE(v, BadScore + 29);
      } else if (m == killer_1) {
         EXPECT_EQ(v, 4);
      } else if (m == killer_2) {
         EXPECT_EQ(v, 3);
      } else {
         EXPECT_EQ(v, Thread.sort->history[history_index(m, Board)] + HistoryScore);
      }
   }

   // note_moves gives those values, but leaves a one-move list alone
   list_t list[1];
   gen_legal_moves(list, Board);
   note_moves(list, Thread.sort, Board, 9, trans);
   for (int i = 0; i < list->size; i++) EXPECT_EQ(list->value[i], move_value(list->move[i], Thread.sort, Board, 9, trans));

   list->size = 1;
   list->value[0] = 1234;
   note_moves(list, Thread.sort, Board, 9, trans);
   EXPECT_EQ(list->value[0], 1234);
}

TEST_F(Sort, HistoryHitRate) {

   board_from_fen(Board, StartFen);
   attack_t attack[1];
   attack_set(attack, Board);

   int e2e4 = move_from_string("e2e4", Board);
   int g1f3 = move_from_string("g1f3", Board);

   history_good(Thread.sort, e2e4, Board);
   history_bad(Thread.sort, e2e4, Board);

   sort_t sort[1];
   sort_init(sort, Thread.sort, Board, attack, 3, 0, MoveNone);
   bool seen_e2e4 = false, seen_g1f3 = false;
   for (int move; (move = sort_next(sort)) != MoveNone;) {
      if (move == e2e4) {
         EXPECT_EQ(sort->value, HistoryMax * 2 / 3); // one success in two tries, over one and one at the start
         seen_e2e4 = true;
      }
      if (move == g1f3) {
         EXPECT_EQ(sort->value, HistoryMax); // never tried
         seen_g1f3 = true;
      }
   }
   EXPECT_TRUE(seen_e2e4 && seen_g1f3);
   EXPECT_EQ(HistoryMax * 2 / 3, 10922);

   // tactical moves are not counted
   board_from_fen(Board, "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
   int exd5 = move_from_string("e4d5", Board);
   int index = history_index(exd5, Board);
   history_good(Thread.sort, exd5, Board);
   history_bad(Thread.sort, exd5, Board);
   EXPECT_EQ(Thread.sort->hist_tot[index], 1);
   EXPECT_EQ(Thread.sort->hist_hit[index], 1);

   // an entry that passes the limit halves its two counters, rounding up
   board_from_fen(Board, StartFen);
   index = history_index(e2e4, Board);
   Thread.sort->hist_tot[index] = HistoryMax - 1;
   Thread.sort->hist_hit[index] = 100;
   history_bad(Thread.sort, e2e4, Board);
   EXPECT_EQ(Thread.sort->hist_tot[index], 8192);
   EXPECT_EQ(Thread.sort->hist_hit[index], 50);

   Thread.sort->hist_tot[index] = HistoryMax - 1;
   Thread.sort->hist_hit[index] = 100;
   history_good(Thread.sort, e2e4, Board);
   EXPECT_EQ(Thread.sort->hist_tot[index], 8192);
   EXPECT_EQ(Thread.sort->hist_hit[index], 51);

   // below the limit nothing is halved
   Thread.sort->hist_tot[index] = HistoryMax - 2;
   Thread.sort->hist_hit[index] = 9;
   history_bad(Thread.sort, e2e4, Board);
   EXPECT_EQ(Thread.sort->hist_tot[index], HistoryMax - 1);
   EXPECT_EQ(Thread.sort->hist_hit[index], 9);
}

TEST_F(Sort, GoodMoveKillersAndHistory) {

   board_from_fen(Board, StartFen);
   int a = move_from_string("e2e4", Board);
   int b = move_from_string("d2d4", Board);
   int c = move_from_string("g1f3", Board);

   good_move(Thread.sort, a, Board, 2, 5);
   EXPECT_EQ(Thread.sort->killer[5][0], a);
   EXPECT_EQ(Thread.sort->killer[5][1], MoveNone);
   good_move(Thread.sort, b, Board, 2, 5);
   EXPECT_EQ(Thread.sort->killer[5][0], b);
   EXPECT_EQ(Thread.sort->killer[5][1], a);
   good_move(Thread.sort, b, Board, 2, 5); // already first: nothing moves
   EXPECT_EQ(Thread.sort->killer[5][0], b);
   EXPECT_EQ(Thread.sort->killer[5][1], a);
   good_move(Thread.sort, a, Board, 2, 5); // second moves to first
   EXPECT_EQ(Thread.sort->killer[5][0], a);
   EXPECT_EQ(Thread.sort->killer[5][1], b);
   EXPECT_EQ(Thread.sort->killer[4][0], MoveNone); // other heights untouched

   EXPECT_EQ(Thread.sort->history[history_index(a, Board)], 2 * 2 * 2);
   EXPECT_EQ(Thread.sort->history[history_index(b, Board)], 2 * 2 * 2);

   // a capture changes neither killers nor history
   board_from_fen(Board, "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
   int exd5 = move_from_string("e4d5", Board);
   good_move(Thread.sort, exd5, Board, 10, 5);
   EXPECT_EQ(Thread.sort->killer[5][0], a);
   EXPECT_EQ(Thread.sort->history[history_index(exd5, Board)], 0);

   // an entry at HistoryMax - 84 that gains 100 halves the whole table, rounding up
   board_from_fen(Board, StartFen);
   int ia = history_index(a, Board);
   int ic = history_index(c, Board);
   for (int i = 0; i < HistorySize; i++) Thread.sort->history[i] = uint16_t(i % 7);
   Thread.sort->history[ia] = HistoryMax - 84;
   Thread.sort->history[ic] = 5;
   int zero = (ia + 7 - ia % 7) % HistorySize; // an entry holding 0
   if (zero == ia || zero == ic) zero = (zero + 7) % HistorySize;
   ASSERT_EQ(Thread.sort->history[zero], 0);

   good_move(Thread.sort, a, Board, 10, 6);
   EXPECT_EQ(Thread.sort->history[ia], (HistoryMax - 84 + 100 + 1) / 2);
   EXPECT_EQ(Thread.sort->history[ic], 3);
   EXPECT_EQ(Thread.sort->history[zero], 0);
   for (int i = 0; i < HistorySize; i++) {
      if (i == ia || i == ic) continue;
      ASSERT_EQ(Thread.sort->history[i], (i % 7 + 1) / 2) << i;
   }

   // reaching HistoryMax - 1 does not halve, reaching HistoryMax does
   Thread.sort->history[ic] = HistoryMax - 1 - 4;
   good_move(Thread.sort, c, Board, 2, 6);
   EXPECT_EQ(Thread.sort->history[ic], HistoryMax - 1);
   EXPECT_EQ(Thread.sort->history[ia], (HistoryMax - 84 + 100 + 1) / 2);

   Thread.sort->history[ic] = HistoryMax - 4;
   good_move(Thread.sort, c, Board, 2, 6);
   EXPECT_EQ(Thread.sort->history[ic], HistoryMax / 2);
   EXPECT_EQ(Thread.sort->history[ia], ((HistoryMax - 84 + 100 + 1) / 2 + 1) / 2);
}

TEST_F(Sort, StageTable) {

   // Code and the sequence starts, and the reset of the tables
   Thread.sort->killer[12][1] = 77;
   Thread.sort->history[5] = 99;
   Thread.sort->hist_hit[5] = 3;
   Thread.sort->hist_tot[5] = 4;
   sort_init(Thread.sort);
   EXPECT_EQ(Thread.sort->killer[12][1], MoveNone);
   EXPECT_EQ(Thread.sort->history[5], 0);
   EXPECT_EQ(Thread.sort->hist_hit[5], 1);
   EXPECT_EQ(Thread.sort->hist_tot[5], 1);

   const int expected[15] = { GenEvasion, GenEnd,
                              GenTrans, GenGoodCapture, GenKiller, GenQuiet, GenBadCapture, GenEnd,
                              GenEvasionQS, GenEnd,
                              GenCaptureQS, GenCheckQS, GenEnd,
                              GenCaptureQS, GenEnd };
   for (int i = 0; i < 15; i++) EXPECT_EQ(Code[i], expected[i]) << i;
   for (int i = 15; i < 256; i++) EXPECT_EQ(Code[i], 0) << i;
   EXPECT_EQ(PosLegalEvasion, 0);
   EXPECT_EQ(PosSEE, 2);
   EXPECT_EQ(PosEvasionQS, 8);
   EXPECT_EQ(PosCheckQS, 10);
   EXPECT_EQ(PosCaptureQS, 13);
}
