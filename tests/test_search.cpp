// test_search.cpp: the search records, the full-width search and the
// iterative deepening: mates found with the right distance under every
// search refinement, the exact mate lines of the built engine, fixed node
// counts, terminal nodes, the lone cornered king, PV filling, the periodic
// check's stop rules, the key-stack room, the legality test of table
// moves and the PV lines of every score kind and bound.

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/option.h"
#include "eval/eval.h"
#include "movegen/move_evasion.h"
#include "movegen/move_gen.h"
#include "movegen/move_legal.h"
#include "movegen/rules.h"
#include "movegen/sort.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/list.h"
#include "position/move.h"
#include "position/move_do.h"
#include "position/piece.h"
#include "position/square.h"
#include "search/search.h"
#include "search/search_full.h"
#include "search/trans.h"
#include "search/value.h"
#include "tests/support/dialogue.h"
#include "tests/support/engine.h"

namespace {

// The move of a UCI text on the board (MoveNone if malformed).
int move_of(const char text[], const board_t * board) {
   return move_from_string(text, board);
}

std::string text_of(int move) {
   char string[MoveStringSize + 10];
   move_to_string(move, string, sizeof(string));
   return string;
}

// Ready records for calling the search functions directly.
void prepare_direct_search() {

   engine_setup();

   trans_clear(Trans);
   search_clear();
   Thread.info.poll_input = false;
   sort_init(Thread.sort); // the stage table and clean killers and history, as search() has them

   quiet_t quiet;
   board_from_fen(Thread.current.board, StartFen);
   list_t list[1];
   gen_legal_moves(list, Thread.current.board);
   search_full_init(list, Thread.current.board); // reads the option globals
}

// Mates with the moves to mate and the mating first moves; an empty key list
// means any first move after which the other side is mated in N - 1.
struct mate_case_t {
   const char * fen;
   int mate; // moves to mate, negative when the side to move is mated
   int depth; // a modest depth that finds it
   std::vector<std::string> keys;
};

const std::vector<mate_case_t> & mate_cases() {
   static const std::vector<mate_case_t> cases = {
      { "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, 3, { "a1a8" } }, // back rank
      { "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 1, 3, { "a8a1" } }, // back rank, Black mates
      { "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", 1, 3, { "d8h4" } }, // fool's mate
      { "5r1k/6pp/7N/3Q4/8/8/6PP/6K1 w - - 0 1", 2, 4, { "d5g8" } }, // queen sacrifice, smothered mate
      { "8/8/1k6/6R1/8/8/8/K6R w - - 0 1", 3, 6, { "h1h6" } }, // rook ladder
      { "8/8/1k5R/6R1/8/8/8/K7 b - - 0 1", -2, 5, {} }, // the ladder from the mated side
   };
   return cases;
}

// Search settings the mates must not depend on.
struct option_case_t {
   const char * name;
   std::vector<std::pair<const char *, const char *>> settings;
};

const std::vector<option_case_t> & option_cases() {
   static const std::vector<option_case_t> cases = {
      { "defaults", {} },
      { "no null move, no history, no extension",
        { { "NullMove Pruning", "Never" }, { "History Pruning", "false" }, { "SingleReply Extension", "false" } } },
      { "null move always, verified always",
        { { "NullMove Pruning", "Always" }, { "Verification Search", "Always" }, { "Verification Reduction", "1" } } },
      { "futility and delta pruning, two check plies",
        { { "Futility Pruning", "true" }, { "Delta Pruning", "true" }, { "Quiescence Check Plies", "2" } } },
      { "out-of-range values",
        { { "NullMove Reduction", "-4" }, { "Verification Reduction", "-2" }, { "Futility Pruning", "true" },
          { "Futility Margin", "-40000" }, { "Delta Pruning", "true" }, { "Delta Margin", "-40000" },
          { "History Threshold", "150" }, { "Quiescence Check Plies", "4" } } },
      { "values far out of range",
        { { "NullMove Reduction", "99999999999" }, { "Futility Pruning", "true" },
          { "Futility Margin", "99999999999" }, { "Delta Pruning", "true" }, { "Delta Margin", "2147483647" },
          { "History Threshold", "99999999999" }, { "Quiescence Check Plies", "-99999999999" } } },
   };
   return cases;
}

// Puts every option back to its value at start-up.
void restore_options() {
   for (int i = 0; Option[i].name != nullptr; i++) option_set(Option[i].name, Option[i].initial);
}

} // namespace

// Each mate is found with its distance and a mating first move, whatever
// refinements are switched on or off (and with nonsense values, which must
// neither deepen the search without end nor leave the score range).
TEST(Search, FindsMatesUnderEverySetting) {

   engine_setup();

   for (const option_case_t & options : option_cases()) {

      SCOPED_TRACE(options.name);
      restore_options();
      for (const auto & setting : options.settings) option_set(setting.first, setting.second);

      for (const mate_case_t & c : mate_cases()) {

         SCOPED_TRACE(c.fen);
         engine_search_fen(c.fen, c.depth);

         EXPECT_EQ(value_to_mate(Thread.best.value), c.mate) << "value " << Thread.best.value;
         EXPECT_EQ(Thread.best.bound, SearchExact);
         EXPECT_EQ(Thread.best.pv[0], Thread.best.move);

         std::string best = text_of(Thread.best.move);

         if (!c.keys.empty()) {
            EXPECT_NE(std::find(c.keys.begin(), c.keys.end(), best), c.keys.end()) << best;
         }

         // the PV plays out to mate (when the side to move mates) on a copy of the root
         if (c.mate > 0) {
            board_t board[1];
            board_copy(board, SearchInput.board);
            int plies = 0;
            for (int i = 0; Thread.best.pv[i] != MoveNone; i++, plies++) {
               list_t legal[1];
               gen_legal_moves(legal, board);
               ASSERT_TRUE(list_contain(legal, Thread.best.pv[i])) << "ply " << i;
               undo_t undo[1];
               move_do(board, Thread.best.pv[i], undo);
            }
            EXPECT_EQ(plies, 2 * c.mate - 1);
            EXPECT_TRUE(board_is_mate(board));
         }

         // after a key move the other side is mated in one move fewer
         if (c.mate > 1 && c.keys.empty()) {
            char fen[FenSize];
            board_t board[1];
            board_copy(board, SearchInput.board);
            undo_t undo[1];
            move_do(board, Thread.best.move, undo);
            board_to_fen(board, fen, sizeof(fen));
            engine_search_fen(fen, c.depth);
            EXPECT_EQ(value_to_mate(Thread.best.value), -(c.mate - 1));
         }
      }
   }

   restore_options();
}

// The built engines report the mates in their exact text: the last PV line
// says "score mate N" and its PV starts with the move that is played.
TEST(Search, ReportsMateLines) {

   for (const std::string & engine : dialogue_engines()) {

      SCOPED_TRACE(engine);

      for (const mate_case_t & c : mate_cases()) {

         SCOPED_TRACE(c.fen);

         dialogue_t d;
         ASSERT_TRUE(d.start(engine));
         d.send_line(std::string("position fen ") + c.fen);
         d.send_line("go depth " + std::to_string(c.depth));

         bool found = false;
         std::vector<std::string> lines = d.read_until("bestmove", DialogueTimeout, &found);
         ASSERT_TRUE(found);
         d.send_line("quit");
         EXPECT_EQ(d.wait_exit(DialogueTimeout), 0);
         EXPECT_EQ(d.stderr_text(), "");

         std::string pv_line;
         std::string best_line;
         for (const std::string & line : lines) {
            if (line.rfind("info depth ", 0) == 0 && line.find(" pv ") != std::string::npos) pv_line = line;
            if (line.rfind("bestmove ", 0) == 0) best_line = line;
         }

         ASSERT_FALSE(best_line.empty());
         ASSERT_FALSE(pv_line.empty());

         std::string score = " score mate " + std::to_string(c.mate) + " time ";
         EXPECT_NE(pv_line.find(score), std::string::npos) << pv_line;

         std::string best = best_line.substr(9, best_line.find(' ', 9) - 9);
         EXPECT_NE(pv_line.find(" pv " + best), std::string::npos) << pv_line << " / " << best_line;

         if (!c.keys.empty()) {
            EXPECT_NE(std::find(c.keys.begin(), c.keys.end(), best), c.keys.end()) << best_line;
         }
      }
   }
}

// The same fixed-depth search gives the same nodes, move and score every time.
TEST(Search, NodeCountIsDeterministic) {

   constexpr int Depth = QUORVIL_SLOW_BUILD ? 5 : 7;

   const char * const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
   };

   for (const char * fen : fens) {

      SCOPED_TRACE(fen);

      engine_search_fen(fen, Depth);
      int64_t nodes = Thread.current.node_count;
      int move = Thread.best.move;
      int value = Thread.best.value;

      EXPECT_GT(nodes, 0);
      EXPECT_EQ(Thread.best.depth, Depth);

      engine_search_fen(fen, Depth);
      EXPECT_EQ(Thread.current.node_count, nodes);
      EXPECT_EQ(Thread.best.move, move);
      EXPECT_EQ(Thread.best.value, value);
   }
}

// A root with one legal move is searched to depth 4 at most; one without any
// leaves no move.
TEST(Search, RootsWithFewMoves) {

   struct case_t { const char * fen; int move_count; };
   const case_t cases[] = {
      { "k7/8/1QK5/8/8/8/8/8 b - - 0 1", 0 }, // stalemated
      { "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 0 }, // mated
      { "7k/8/8/8/8/7P/2q5/K7 w - - 0 1", 1 }, // only h3h4
   };

   for (const case_t & c : cases) {

      SCOPED_TRACE(c.fen);
      engine_setup();

      trans_clear(Trans);
      search_clear();
      board_from_fen(SearchInput.board, c.fen);
      Thread.info.poll_input = false; // no depth limit: the search sets its own

      {
         quiet_t quiet;
         search();
      }

      ASSERT_EQ(SearchInput.root_moves->size, c.move_count);
      EXPECT_TRUE(SearchInput.limits.depth_limited);
      EXPECT_EQ(SearchInput.limits.depth_limit, 4);

      if (c.move_count == 0) {
         EXPECT_EQ(Thread.best.move, MoveNone);
      } else {
         EXPECT_EQ(Thread.best.move, SearchInput.root_moves->move[0]);
         EXPECT_EQ(Thread.best.depth, 4);
      }
   }
}

// Terminal nodes: mated scores by height, stalemate and repetition draw.
TEST(Search, TerminalNodes) {

   struct case_t { const char * fen; const char * moves; int height; int value; };
   const case_t cases[] = {
      { "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "", 3, -ValueMate + 3 },
      { "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", 5, -ValueMate + 5 },
      { "k7/8/1QK5/8/8/8/8/8 b - - 0 1", "", 2, ValueDraw },
      { StartFen, "g1f3 g8f6 f3g1 f6g8", 4, ValueDraw }, // the start position again
   };

   for (const case_t & c : cases) {

      SCOPED_TRACE(c.fen);
      prepare_direct_search();

      board_t board[1];
      board_from_fen(board, c.fen);

      std::string moves = c.moves;
      size_t pos = 0;
      while (pos < moves.size()) {
         std::string text = moves.substr(pos, moves.find(' ', pos) - pos);
         pos += text.size() + 1;
         undo_t undo[1];
         move_do(board, move_of(text.c_str(), board), undo);
      }

      uint16_t pv[MaxHeight];
      quiet_t quiet;

      for (int depth : { 1, 3 }) {
         EXPECT_EQ(full_search(board, -ValueInf, +ValueInf, depth, c.height, pv, NodePV), c.value) << "depth " << depth;
         EXPECT_EQ(pv[0], MoveNone);
      }

      EXPECT_EQ(full_quiescence(board, -ValueInf, +ValueInf, 0, c.height, pv), c.value);
   }
}

// The lone cornered king: only a king in a corner whose every flight square
// (empty or holding an enemy man) is attacked.
TEST(Search, SimpleStalemate) {

   struct case_t { const char * fen; bool stalemate; };
   const case_t cases[] = {
      { "k7/8/1Q6/8/8/8/8/7K b - - 0 1", true }, // a7, b7, b8 covered by the queen
      { "k7/1R6/2K5/8/8/8/8/8 b - - 0 1", true }, // the rook on b7 is defended
      { "k7/1R6/8/8/8/8/8/7K b - - 0 1", false }, // the rook on b7 can be taken
      { "k7/8/1Q6/8/8/8/7p/7K b - - 0 1", false }, // a pawn besides the king
      { "kn6/8/1Q6/8/8/8/8/7K b - - 0 1", false }, // a knight besides the king
      { "1k6/8/1Q6/8/8/8/8/7K b - - 0 1", false }, // not in a corner
      { "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", true }, // h8
      { "8/8/8/8/8/6q1/8/K6k w - - 0 1", false }, // a1: b2 is free
      { "8/8/8/8/8/1q6/8/K6k w - - 0 1", true }, // a1: a2, b1, b2 covered
      { "7K/5q2/8/8/8/8/8/k7 w - - 0 1", true }, // h8 white king
   };

   engine_setup();

   for (const case_t & c : cases) {
      SCOPED_TRACE(c.fen);
      board_t board[1];
      board_from_fen(board, c.fen);
      EXPECT_EQ(simple_stalemate(board), c.stalemate);
   }
}

// pv_fill places every PV move at its position, leaves the board as it was,
// and does not replace a move stored by a real search.
TEST(Search, PvFill) {

   engine_setup();
   trans_clear(Trans);

   board_t board[1];
   board_from_fen(board, StartFen);

   const char * const texts[] = { "e2e4", "e7e5", "g1f3", "b8c6" };
   constexpr int Length = 4;

   // the positions along the PV and their moves
   uint16_t pv[Length + 1];
   uint64_t keys[Length];
   {
      board_t line[1];
      board_copy(line, board);
      for (int i = 0; i < Length; i++) {
         keys[i] = line->key;
         pv[i] = uint16_t(move_of(texts[i], line));
         undo_t undo[1];
         move_do(line, pv[i], undo);
      }
      pv[Length] = MoveNone;
   }

   // a searched result for the third position, whose move must survive
   int searched = move_of("b1c3", board); // legal there too (White to move)
   trans_store(Trans, keys[2], searched, 5, -ValueInf, 40, 0);

   uint64_t key = board->key;
   int stack_size = board->stack_size;

   pv_fill(pv, board);

   EXPECT_EQ(board->key, key);
   EXPECT_EQ(board->stack_size, stack_size);

   for (int i = 0; i < Length; i++) {
      SCOPED_TRACE(i);
      int move = MoveNone, min_depth = 0, max_depth = 0, min_value = 0, max_value = 0;
      ASSERT_TRUE(trans_retrieve(Trans, keys[i], &move, &min_depth, &max_depth, &min_value, &max_value));
      EXPECT_EQ(move, (i == 2) ? searched : pv[i]);
   }

   // an empty PV stores nothing
   trans_clear(Trans);
   uint16_t empty[1] = { MoveNone };
   pv_fill(empty, board);
   int move = MoveNone, min_depth = 0, max_depth = 0, min_value = 0, max_value = 0;
   EXPECT_FALSE(trans_retrieve(Trans, keys[0], &move, &min_depth, &max_depth, &min_value, &max_value));
}

// search_check: limits set stop_pending, but only an allowed stop jumps (once
// an iteration is complete, or, in a first iteration past its give-way node
// count, a stop or the hard limit, with or without a searched root move), and
// infinite holds back every stop but the interface's.
TEST(Search, CheckStopRules) {

   struct case_t {
      const char * name;
      bool stop_allowed;
      bool infinite;
      bool stop_requested;
      bool time_limited; // hard limit 0: already past
      bool soft_only; // with time_limited: the soft limit past, the hard one far off
      bool depth_over; // iteration deeper than the depth limit
      bool has_best; // a root move has been searched
      bool past_give_way; // the nodes searched have reached the give-way count
      bool jumps;
      bool pending;
   };
   const case_t cases[] = {
      { "hard limit before the first iteration ends", false, false, false, true, false, false, false, false, false, true },
      { "hard limit", true, false, false, true, false, false, false, true, true, true },
      { "hard limit while infinite", true, true, false, true, false, false, false, true, false, true },
      { "stop while infinite", true, true, true, false, false, false, false, true, true, false },
      { "stop before the first iteration ends", false, false, true, false, false, false, false, false, false, false },
      { "past the depth limit", true, false, false, false, false, true, false, true, true, true },
      { "nothing to stop for", true, false, false, false, false, false, false, true, false, false },
      { "soft limit", true, false, false, true, true, false, false, true, true, true },
      // a long first iteration gives way, whether or not it has a searched move
      { "hard limit in the first iteration, a move searched", false, false, false, true, false, false, true, true, true, true },
      { "hard limit in the first iteration, no move searched", false, false, false, true, false, false, false, true, true, true },
      { "stop in the first iteration, a move searched", false, false, true, false, false, false, true, true, true, false },
      { "stop in the first iteration, no move searched", false, false, true, false, false, false, false, true, true, false },
      { "hard limit in the first iteration while infinite", false, true, false, true, false, false, true, true, false, true },
      // but not one node before the give-way count, and never to the soft or a depth limit
      { "hard limit in the first iteration, before the give-way count", false, false, false, true, false, false, true, false, false, true },
      { "stop in the first iteration, before the give-way count", false, false, true, false, false, false, false, false, false, false },
      { "soft limit in the first iteration", false, false, false, true, true, false, true, true, false, true },
      { "depth limit in the first iteration, a move searched", false, false, false, false, false, true, true, true, false, true },
      { "depth limit in the first iteration while infinite", false, true, false, false, false, true, true, true, false, true },
   };

   engine_setup();

   for (const case_t & c : cases) {

      SCOPED_TRACE(c.name);

      search_clear();
      Thread.info.poll_input = false;
      my_timer_reset(&Thread.current.timer);
      my_timer_start(&Thread.current.timer);

      Thread.info.stop_allowed = c.stop_allowed;
      Thread.info.stop_requested = c.stop_requested;
      if (c.has_best) Thread.best.move = move_make(E2, E4);
      ASSERT_EQ(Thread.info.give_way_nodes, GiveWayNodes);
      Thread.current.node_count = c.past_give_way ? GiveWayNodes : GiveWayNodes - 1;
      SearchInput.limits.infinite = c.infinite;
      SearchInput.limits.time_limited = c.time_limited;
      SearchInput.limits.soft_time_limit = c.time_limited ? 0.0 : 1000.0;
      SearchInput.limits.hard_time_limit = (c.time_limited && !c.soft_only) ? 0.0 : 1000.0;
      SearchInput.limits.depth_limited = true;
      SearchInput.limits.depth_limit = 5;
      Thread.root.depth = c.depth_over ? 6 : 5;
      Thread.root.move_index = c.soft_only ? 0 : 3; // the soft limit applies to the first move only
      Thread.info.last_report_time = 1e9; // no periodic report

      volatile bool jumped = false;

      if (setjmp(Thread.info.abort_point) == 0) {
         search_check();
      } else {
         jumped = true;
      }

      EXPECT_EQ(jumped, c.jumps);
      EXPECT_EQ(Thread.root.stop_pending, c.pending);
   }
}

// Positions so rich in captures and checks that depth 1 alone searches
// millions of nodes (in the second, with checks at every quiescence ply, its
// first root move alone does): with no time at all the search must not wait
// for the whole first iteration, yet it still answers with a legal move and
// a PV that starts with it, the first move of the root list when no root move
// was searched to its end. The search gives way at its first check past the
// give-way count (0, or the engine's own), the same on every run.
TEST(Search, LongFirstIterationGivesWay) {

   struct case_t { const char * fen; const char * check_plies; int64_t give_way_nodes; bool searched; };
   const case_t cases[] = {
      { "r3k2r/p1ppqpb1/bn2pnp1/3PN3/12pR3/2N2Q1p/PPBPBQPP/R3K2R w KQkq - 82 1", "1", 0, false },
      { "r3k2r/p1ppqpb1/bn2pnp1/3PN3/12pR3/2N2Q1p/PPBPBQPP/R3K2R w KQkq - 82 1", "1", GiveWayNodes, true },
      { "4b1k1/2Q4R/8/B1p3pP/2p4P/6K1/Pq4r1/R5N1 w - - 2 38", "100000", 0, false },
      { "4b1k1/2Q4R/8/B1p3pP/2p4P/6K1/Pq4r1/R5N1 w - - 2 38", "100000", GiveWayNodes, false },
   };

   engine_setup();

   for (const case_t & c : cases) {

      SCOPED_TRACE(c.fen);
      option_set("Quiescence Check Plies", c.check_plies);

      trans_clear(Trans);
      search_clear();
      board_from_fen(SearchInput.board, c.fen);
      SearchInput.limits.time_limited = true; // as "go wtime 0": both limits 0
      SearchInput.limits.soft_time_limit = 0.0;
      SearchInput.limits.hard_time_limit = 0.0;
      Thread.info.poll_input = false;
      Thread.info.give_way_nodes = c.give_way_nodes;
      search();

      // stopped at the first check past the give-way count, well inside depth 1
      EXPECT_FALSE(Thread.info.stop_allowed);
      EXPECT_GE(Thread.current.node_count, c.give_way_nodes);
      EXPECT_LT(Thread.current.node_count, c.give_way_nodes + 2 * int64_t(Thread.info.check_interval));

      list_t legal[1];
      gen_legal_moves(legal, SearchInput.board);
      EXPECT_TRUE(list_contain(legal, Thread.best.move));
      EXPECT_EQ(Thread.best.pv[0], Thread.best.move);
      EXPECT_EQ(Thread.best.depth == 1, c.searched);
      if (!c.searched) {
         EXPECT_EQ(Thread.best.move, Thread.root.moves->move[0]);
         EXPECT_EQ(Thread.best.pv[1], MoveNone);
      }
   }

   option_set("Quiescence Check Plies", "1");
}

// The soft limit stops during the first root move only, and not while the
// score has dropped.
TEST(Search, CheckSoftLimit) {

   struct case_t { int move_index; bool dropped; bool dropped_before; bool pending; };
   const case_t cases[] = {
      { 0, false, false, true },
      { 1, false, false, false },
      { 0, true, false, false },
      { 0, false, true, false },
   };

   engine_setup();

   for (const case_t & c : cases) {

      SCOPED_TRACE(testing::Message() << c.move_index << c.dropped << c.dropped_before);

      search_clear();
      Thread.info.poll_input = false;
      my_timer_reset(&Thread.current.timer);
      my_timer_start(&Thread.current.timer);

      SearchInput.limits.time_limited = true;
      SearchInput.limits.soft_time_limit = 0.0;
      SearchInput.limits.hard_time_limit = 1000.0;
      Thread.info.stop_allowed = false; // record only
      Thread.info.last_report_time = 1e9;
      Thread.root.move_index = c.move_index;
      Thread.root.score_dropped = c.dropped;
      Thread.root.score_dropped_before = c.dropped_before;

      search_check();
      EXPECT_EQ(Thread.root.stop_pending, c.pending);
   }
}

// A best move that falls 50 or more below the last iteration withdraws a
// pending stop and an easy move; a held score clears the drop again.
TEST(Search, ScoreDropWatch) {

   struct case_t { int depth; int value; bool dropped; bool pending; bool easy; };
   const case_t cases[] = {
      { 2, 50, true, false, false }, // 100 - 50
      { 2, 51, false, true, true },
      { 1, -500, false, true, true }, // depth 1 is not watched
   };

   engine_setup();

   for (const case_t & c : cases) {

      SCOPED_TRACE(testing::Message() << c.depth << " " << c.value);

      search_clear();
      my_timer_reset(&Thread.current.timer);
      my_timer_start(&Thread.current.timer);

      Thread.root.previous_value = 100;
      Thread.root.stop_pending = true;
      Thread.root.easy_move = true;
      Thread.root.score_dropped = false;

      board_t board[1];
      board_from_fen(board, StartFen);
      Thread.best.move = move_of("e2e4", board);
      Thread.best.pv[0] = uint16_t(Thread.best.move);
      Thread.best.pv[1] = MoveNone;
      Thread.best.value = c.value;
      Thread.best.bound = SearchExact;
      Thread.best.depth = c.depth;

      {
         quiet_t quiet;
         search_update_best();
      }

      EXPECT_EQ(Thread.root.score_dropped, c.dropped);
      EXPECT_EQ(Thread.root.stop_pending, c.pending);
      EXPECT_EQ(Thread.root.easy_move, c.easy);
   }
}

// A game board whose key stack is nearly full: the search trims the keys no
// repetition test can read, and a node without room is evaluated, so that
// nothing is written past the stack.
TEST(Search, KeyStackRoom) {

   engine_setup();

   // the root: a stack filled almost to the end, with the recent plies kept
   trans_clear(Trans);
   search_clear();
   board_from_fen(SearchInput.board, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 6 3");
   board_t * root = SearchInput.board;
   uint64_t recent[6];
   for (int i = 0; i < 6; i++) recent[i] = root->key_stack[root->stack_size - 6 + i] = 0x1234 + i;
   root->stack_size = StackSize - 2;
   for (int i = 0; i < 6; i++) root->key_stack[root->stack_size - 6 + i] = recent[i];

   SearchInput.limits.depth_limited = true;
   SearchInput.limits.depth_limit = 5;
   Thread.info.poll_input = false;
   {
      quiet_t quiet;
      search();
   }

   EXPECT_EQ(SearchInput.board->stack_size, 6); // the six reversible plies
   for (int i = 0; i < 6; i++) EXPECT_EQ(SearchInput.board->key_stack[i], recent[i]);
   EXPECT_EQ(Thread.best.depth, 5);
   EXPECT_TRUE(list_contain(SearchInput.root_moves, Thread.best.move));

   // a node whose board has no room left is a leaf: its static evaluation
   prepare_direct_search();
   board_t board[1];
   board_from_fen(board, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3");
   board->stack_size = StackSize - SearchStackMargin + 1;

   uint16_t pv[MaxHeight];
   EXPECT_EQ(full_search(board, -ValueInf, +ValueInf, 4, 1, pv, NodePV), eval(board, Thread.cache));
   EXPECT_EQ(board->stack_size, StackSize - SearchStackMargin + 1);
}

// The legality test of a table move against the move lists it stands for:
// out of check a move gen_moves writes that pseudo_is_legal accepts, in
// check a move gen_legal_evasions writes. Over random game positions and
// move words (every word of the position with each kind bits, words from
// each man of the side to move to every square, words of other positions
// and random words) both must agree.
TEST(Search, TableMoveLegality) {

   engine_setup();

   const char * const starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "4k3/1P6/8/3pP3/8/8/6p1/4K3 w - d6 0 1",
   };

   uint32_t seed = 12345;
   auto next = [&seed]() { seed = seed * 1103515245u + 12345u; return (seed >> 8) & 0xFFFF; };

   std::vector<int> pool;
   int legal_count = 0;
   int check_count = 0;
   int check_legal_count = 0;

   for (int game = 0; game < 60; game++) {

      board_t board[1];
      board_from_fen(board, starts[game % 6]);

      for (int ply = 0; ply < 80; ply++) {

         list_t moves[1];
         gen_moves(moves, board);

         attack_t attack[1];
         attack_set(attack, board);

         list_t evasions[1];
         evasions->size = 0;
         if (attack->count != 0) gen_legal_evasions(evasions, board, attack);

         std::vector<int> words;
         for (int i = 0; i < moves->size; i++) {
            int move = moves->move[i];
            words.push_back(move);
            pool.push_back(move);
            for (int flags = 0x1000; flags <= 0xF000; flags += 0x1000) words.push_back((move & 0x0FFF) | flags);
         }
         // from every man of the side to move to every square, under each kind
         for (int from_64 = 0; from_64 < 64; from_64++) {
            if (!piece_is_colour(board->square[SquareFrom64[from_64]], board->turn)) continue;
            for (int to_64 = 0; to_64 < 64; to_64++) {
               for (int flags : { MoveNormal, MoveCastle, MovePromoteKnight, MovePromoteQueen, MoveEnPassant }) {
                  words.push_back((from_64 << 6) | to_64 | flags);
               }
            }
         }
         for (int i = 0; i < 40 && !pool.empty(); i++) words.push_back(pool[next() % pool.size()]);
         for (int i = 0; i < 40; i++) words.push_back(int(next()));

         for (int move : words) {

            bool expected;
            if (!move_is_ok(move)) {
               expected = false;
            } else if (attack->count != 0) {
               expected = list_contain(evasions, move);
            } else {
               expected = list_contain(moves, move) && pseudo_is_legal(move, board);
            }

            const uint64_t key = board->key;
            ASSERT_EQ(move_is_legal(move, board, attack), expected) << text_of(move) << " word " << move << " in game " << game << " ply " << ply;
            ASSERT_EQ(board->key, key);

            if (expected) {
               legal_count++;
               if (attack->count != 0) check_legal_count++;
            }
         }
         if (attack->count != 0) check_count++;

         // a random legal move on, or the next game when there is none
         list_t legal[1];
         gen_legal_moves(legal, board);
         if (legal->size == 0) break;

         undo_t undo[1];
         move_do(board, legal->move[next() % legal->size], undo);
      }
   }

   // the cases the test is about all occurred
   EXPECT_GT(legal_count, 10000);
   EXPECT_GT(check_count, 50);
   EXPECT_GT(check_legal_count, 100);
}

// The PV line of the best move for each kind of score and bound; a bound
// code outside the three sends nothing.
TEST(Search, PvLineKinds) {

   engine_setup();
   search_clear();
   my_timer_reset(&Thread.current.timer);
   my_timer_start(&Thread.current.timer);

   board_t board[1];
   board_from_fen(board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");

   struct case_t { int value; int bound; const char * head; };
   const case_t cases[] = {
      { 37, SearchExact, "info depth 1 seldepth 3 score cp 37 time " },
      { 37, SearchLower, "info depth 1 seldepth 3 score cp 37 lowerbound time " },
      { -37, SearchUpper, "info depth 1 seldepth 3 score cp -37 upperbound time " },
      { ValueMate - 3, SearchExact, "info depth 1 seldepth 3 score mate 2 time " },
      { ValueMate - 3, SearchLower, "info depth 1 seldepth 3 score mate 2 lowerbound time " },
      { -ValueMate + 4, SearchUpper, "info depth 1 seldepth 3 score mate -2 upperbound time " },
      { 37, 0, nullptr },
   };

   for (const case_t & c : cases) {

      Thread.best.value = c.value;
      Thread.best.bound = c.bound;
      Thread.best.depth = 1;
      Thread.best.pv[0] = uint16_t(move_of("e2e4", board));
      Thread.best.pv[1] = MoveNone;
      Thread.current.max_height = 3;
      Thread.current.node_count = 1234;

      // the line, read back from a file standing in for standard output
      char path[] = "/tmp/test_search_pv_XXXXXX";
      int file = mkstemp(path);
      ASSERT_GE(file, 0);
      fflush(stdout);
      int saved = dup(STDOUT_FILENO);
      dup2(file, STDOUT_FILENO);
      search_update_best();
      fflush(stdout);
      dup2(saved, STDOUT_FILENO);
      close(saved);

      std::string line;
      char buffer[256];
      lseek(file, 0, SEEK_SET);
      for (ssize_t n; (n = read(file, buffer, sizeof(buffer))) > 0;) line.append(buffer, size_t(n));
      close(file);
      unlink(path);

      if (c.head == nullptr) {
         EXPECT_EQ(line, "");
      } else {
         EXPECT_EQ(line.substr(0, std::string(c.head).size()), c.head);
         EXPECT_NE(line.find(" nodes 1234 pv e2e4\n"), std::string::npos) << line;
      }
   }
}
