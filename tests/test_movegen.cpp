// test_movegen.cpp: move generation, evasions, legality, checking moves and
// the rule tests: exact generation orders on hand-made positions, and
// properties over many positions reached by seeded random play.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "movegen/move_check.h"
#include "movegen/move_evasion.h"
#include "movegen/move_gen.h"
#include "movegen/move_legal.h"
#include "movegen/rules.h"
#include "movegen/see.h"
#include "movegen/sort.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/list.h"
#include "position/move.h"
#include "position/move_do.h"
#include "position/value.h"
#include "tests/support/board_check.h"
#include "tests/support/random_play.h"

namespace {

// The six positions whose perft counts every generator must reproduce; the
// random walks start from them.
const char * const WalkStarts[] = {
   "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
   "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
   "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
   "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
   "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
   "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
};

constexpr int WalkGames = QUORVIL_SLOW_BUILD ? 8 : 16;
constexpr int WalkPlies = QUORVIL_SLOW_BUILD ? 60 : 80;

class MovegenEnvironment : public ::testing::Environment {
public:
   // the exchange tests need the piece values as well as the board's tables
   void SetUp() override { board_check_setup(); value_init(); }
};

const ::testing::Environment * const Environment = ::testing::AddGlobalTestEnvironment(new MovegenEnvironment);

std::string move_text(int move) {
   char string[MoveStringSize];
   move_to_string(move, string, MoveStringSize);
   return string;
}

// The moves of a list as UCI texts separated by single spaces.
std::string list_text(const list_t * list) {
   std::string text;
   for (int i = 0; i < list->size; i++) {
      if (i != 0) text += ' ';
      text += move_text(list->move[i]);
   }
   return text;
}

std::vector<int> list_vector(const list_t * list) {
   return std::vector<int>(list->move, list->move + list->size);
}

std::vector<int> sorted(std::vector<int> moves) {
   std::sort(moves.begin(), moves.end());
   return moves;
}

bool has_duplicates(const std::vector<int> & moves) {
   std::vector<int> copy = sorted(moves);
   return std::adjacent_find(copy.begin(), copy.end()) != copy.end();
}

// What making the move shows: is the mover's king safe, is the enemy king attacked.
struct made_t {
   bool legal;
   bool check;
};

made_t make_and_test(board_t * board, int move) {
   const int me = board->turn;
   undo_t undo[1];
   move_do(board, move, undo);
   made_t made;
   made.legal = !is_attacked(board, board_king(board, me), colour_opp(me));
   made.check = is_attacked(board, board_king(board, colour_opp(me)), me);
   move_undo(board, move, undo);
   return made;
}

// The legal moves by brute force: every pseudo-legal move that leaves the
// king safe (castling only when not in check), in no particular order.
std::vector<int> brute_legal_moves(board_t * board) {
   const bool check = board_is_check(board);
   list_t list[1];
   gen_moves(list, board);
   std::vector<int> legal;
   for (int i = 0; i < list->size; i++) {
      const int move = list->move[i];
      if (check && move_is_castle(move)) continue;
      if (make_and_test(board, move).legal) legal.push_back(move);
   }
   return legal;
}

// Calls visit on every position of the seeded random games from the walk
// starts (the start positions included); the board must come back unchanged.
void walk_positions(const std::function<void(board_t *)> & visit) {
   prng_t prng { 20240607 };
   for (const char * fen : WalkStarts) {
      for (int game = 0; game < WalkGames; game++) {
         board_t board[1];
         board_from_fen(board, fen);
         for (int ply = 0; ply < WalkPlies; ply++) {
            visit(board);
            list_t list[1];
            gen_legal_moves(list, board);
            if (list->size == 0 || board->reversible_plies > 100) break;
            const int move = list->move[prng.below(list->size)];
            undo_t undo[1];
            move_do(board, move, undo);
         }
      }
   }
}

board_t board_of(const char fen[]) {
   board_t board;
   board_from_fen(&board, fen);
   return board;
}

// Plays UCI moves (space separated) on the board.
void play(board_t * board, const std::string & moves) {
   std::istringstream stream(moves);
   std::string text;
   while (stream >> text) {
      const int move = move_from_string(text.c_str(), board);
      ASSERT_NE(move, MoveNone) << text;
      undo_t undo[1];
      move_do(board, move, undo);
   }
}

// ---------------------------------------------------------------------------
// generation orders

enum gen_kind_t { GenMoves, GenCaptures, GenQuiet, GenCastles, GenLegal, GenLegalEvasions, GenPseudoEvasions, GenQuietChecks };

struct order_case_t {
   const char * name;
   const char * fen;
   gen_kind_t kind;
   const char * expected;
};

const order_case_t OrderCases[] = {
   // start position: knights in piece-list order, then each pawn's push and double push
   { "start all", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", GenMoves,
     "b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4" },
   { "start captures", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", GenCaptures, "" },
   { "start quiet", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", GenQuiet,
     "b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4" },
   { "start legal", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", GenLegal,
     "b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4" },
   { "black start order", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", GenMoves,
     "b8a6 b8c6 g8f6 g8h6 a7a6 a7a5 b7b6 b7b5 c7c6 c7c5 d7d6 d7d5 e7e6 e7e5 f7f6 f7f5 g7g6 g7g5 h7h6 h7h5" },
   // capture-promotions in place of each capture (Q, N, R, B), then the push-promotion
   { "promotion captures", "r1r4k/1P6/8/8/8/8/8/4K3 w - - 0 1", GenCaptures,
     "b7a8q b7a8n b7a8r b7a8b b7c8q b7c8n b7c8r b7c8b b7b8q b7b8n b7b8r b7b8b" },
   { "promotion quiet", "r1r4k/1P6/8/8/8/8/8/4K3 w - - 0 1", GenQuiet, "e1d1 e1f1 e1d2 e1e2 e1f2" },
   { "black promotions", "4k3/8/8/8/8/8/6p1/4K2R b - - 0 1", GenCaptures,
     "g2h1q g2h1n g2h1r g2h1b g2g1q g2g1n g2g1r g2g1b" },
   // along each ray the quiet squares nearest first and the capture last
   { "rook rays", "4k3/8/3p4/8/3R4/8/8/4K3 w - - 0 1", GenMoves,
     "e1d1 e1f1 e1d2 e1e2 e1f2 d4d3 d4d2 d4d1 d4c4 d4b4 d4a4 d4e4 d4f4 d4g4 d4h4 d4d5 d4d6" },
   { "rook capture", "4k3/8/3p4/8/3R4/8/8/4K3 w - - 0 1", GenCaptures, "d4d6" },
   // en passant from the h-file side first, after every other move
   { "en passant", "4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1", GenMoves,
     "e1d1 e1f1 e1d2 e1e2 e1f2 c5c6 e5e6 e5d6 c5d6" },
   { "en passant captures", "4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1", GenCaptures, "e5d6 c5d6" },
   // castles: king side first; only f1/d1 attacks and the squares between count
   { "castles both", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", GenCastles, "e1g1 e1c1" },
   { "castles quiet", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", GenQuiet,
     "e1d1 e1f1 e1d2 e1e2 e1f2 a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 "
     "h1g1 h1f1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 e1g1 e1c1" },
   { "castles f1 attacked", "r3k2r/8/b7/8/8/8/8/R3K2R w KQkq - 0 1", GenCastles, "e1c1" },
   { "castles g1 attacked", "r3k2r/8/1b6/8/8/8/8/R3K2R w KQkq - 0 1", GenCastles, "e1g1 e1c1" },
   { "castles g1 attacked legal", "r3k2r/8/1b6/8/8/8/8/R3K2R w KQkq - 0 1", GenLegal,
     "e1d1 e1f1 e1d2 e1e2 a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 "
     "h1g1 h1f1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 e1c1" },
   { "castles b1 occupied", "r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", GenCastles, "e1g1" },
   { "castles black", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", GenCastles, "e8g8 e8c8" },
   // evasions: king steps, pawn and piece captures of the checker, then blocks from the king outwards
   { "evasions legal", "7k/8/8/8/K6r/3P4/2P3N1/1R2B3 w - - 0 1", GenLegalEvasions,
     "a4a3 a4b3 a4a5 a4b5 e1h4 g2h4 b1b4 e1b4 c2c4 d3d4 g2f4" },
   { "evasions pseudo", "7k/8/8/8/K6r/3P4/2P3N1/1R2B3 w - - 0 1", GenPseudoEvasions,
     "a4a3 a4b3 a4b4 a4a5 a4b5 e1h4 g2h4 b1b4 e1b4 c2c4 d3d4 g2f4" },
   { "evasions legal order", "7k/8/8/8/K6r/3P4/2P3N1/1R2B3 w - - 0 1", GenLegal,
     "a4a3 a4b3 a4a5 a4b5 e1h4 g2h4 b1b4 e1b4 c2c4 d3d4 g2f4" },
   // no step straight away from the rook: e4e3 is in neither list, e4e5 only in the pseudo one
   { "evasions away from slider", "4r2k/8/8/8/4K3/8/8/8 w - - 0 1", GenPseudoEvasions,
     "e4d3 e4f3 e4d4 e4f4 e4d5 e4e5 e4f5" },
   { "evasions away from slider legal", "4r2k/8/8/8/4K3/8/8/8 w - - 0 1", GenLegalEvasions,
     "e4d3 e4f3 e4d4 e4f4 e4d5 e4f5" },
   // promotions answer a check as captures and as blocks, queen first
   { "evasions promotions", "K6r/3P2P1/8/8/8/8/8/7k w - - 0 1", GenLegalEvasions,
     "a8a7 a8b7 g7h8q g7h8n g7h8r g7h8b d7d8q d7d8n d7d8r d7d8b g7g8q g7g8n g7g8r g7g8b" },
   // the en-passant capture of a checking pawn comes after the ordinary pawn captures
   { "evasions en passant", "7k/8/8/3pP3/2P1K3/8/8/8 w - d6 0 1", GenLegalEvasions,
     "e4d3 e4e3 e4f3 e4d4 e4f4 e4d5 e4f5 c4d5 e5d6" },
   // double check: king steps only, though the knight could take the rook
   { "evasions double check", "4r2k/8/8/8/8/3n4/8/1B2K3 w - - 0 1", GenPseudoEvasions,
     "e1d1 e1f1 e1d2 e1e2 e1f2" },
   { "evasions double check legal", "4r2k/8/8/8/8/3n4/8/1B2K3 w - - 0 1", GenLegalEvasions,
     "e1d1 e1f1 e1d2" },
   // a knight check cannot be blocked
   { "evasions knight", "7k/8/8/8/8/3n4/8/1B2K3 w - - 0 1", GenLegalEvasions,
     "e1d1 e1f1 e1d2 e1e2 b1d3" },
   // a pinned man that could take the checker is kept only in the pseudo list
   { "evasions pinned legal", "7k/8/8/8/8/1n6/8/KR5r w - - 0 1", GenLegalEvasions, "a1a2 a1b2" },
   { "evasions pinned pseudo", "7k/8/8/8/8/1n6/8/KR5r w - - 0 1", GenPseudoEvasions, "a1a2 a1b2 b1b3" },
   // set-up positions only: the en-passant capture that takes the checker but uncovers
   // a bishop is refused, and one that blocks a rook's check is found
   { "evasions en passant uncovering", "7k/5b2/8/3pP3/2K5/8/8/8 w - d6 0 1", GenLegalEvasions,
     "c4b3 c4c3 c4d3 c4b4 c4d4 c4b5 c4c5" },
   { "evasions en passant uncovering pseudo", "7k/5b2/8/3pP3/2K5/8/8/8 w - d6 0 1", GenPseudoEvasions,
     "c4b3 c4c3 c4d3 c4b4 c4d4 c4b5 c4c5 c4d5 e5d6" },
   { "evasions en passant block", "7k/8/K6r/3pP3/8/8/8/8 w - d6 0 1", GenLegalEvasions,
     "a6a5 a6b5 a6a7 a6b7 e5e6 e5d6" },
   // quiet checks: discovered checks first, then direct piece checks, pawn pushes, castles
   { "quiet checks discovered knight", "8/8/7k/8/8/8/3N4/2B1K3 w - - 0 1", GenQuietChecks,
     "d2b1 d2f1 d2b3 d2f3 d2c4 d2e4" },
   { "quiet checks pawn on the line", "k7/8/8/8/8/8/P7/R3K3 w - - 0 1", GenQuietChecks, "" },
   { "quiet checks pawn pushes", "8/5k2/8/4P1P1/8/8/8/4K3 w - - 0 1", GenQuietChecks, "g5g6 e5e6" },
   { "quiet checks double push", "8/8/8/3k4/8/8/4P3/4K3 w - - 0 1", GenQuietChecks, "e2e4" },
   { "quiet checks castle", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", GenQuietChecks, "h1f1 h1h8 e1g1" },
   { "quiet checks no captures or promotions", "1r2k3/P7/8/8/8/8/3Q4/4K3 w - - 0 1", GenQuietChecks,
     "d2e2 d2d7 d2d8 d2e3" },
};

TEST(Movegen, GenerationOrders) {
   for (const order_case_t & c : OrderCases) {
      board_t board = board_of(c.fen);
      list_t list[1];
      attack_t attack[1];
      attack_set(attack, &board);
      switch (c.kind) {
      case GenMoves: gen_moves(list, &board); break;
      case GenCaptures: gen_captures(list, &board); break;
      case GenQuiet: gen_quiet_moves(list, &board); break;
      case GenCastles: list->size = 0; add_castle_moves(list, &board); break;
      case GenLegal: gen_legal_moves(list, &board); break;
      case GenLegalEvasions: ASSERT_GT(attack->count, 0) << c.name; gen_legal_evasions(list, &board, attack); break;
      case GenPseudoEvasions: ASSERT_GT(attack->count, 0) << c.name; gen_pseudo_evasions(list, &board, attack); break;
      case GenQuietChecks: ASSERT_EQ(attack->count, 0) << c.name; gen_quiet_checks(list, &board); break;
      }
      EXPECT_EQ(list_text(list), c.expected) << c.name << " [" << c.fen << "]";
   }
}

TEST(Movegen, GeneratorsLeaveValuesAlone) {
   board_t board = board_of("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
   list_t list[1];
   for (int i = 0; i < ListSize; i++) list->value[i] = int16_t(1000 + i);
   gen_moves(list, &board);
   gen_captures(list, &board);
   gen_quiet_moves(list, &board);
   gen_quiet_checks(list, &board);
   gen_legal_moves(list, &board);
   for (int i = 0; i < ListSize; i++) ASSERT_EQ(list->value[i], 1000 + i) << i;
}

// Set-up positions with many promoted men come close to a list's capacity
// (fifteen queens reach about 240 pseudo-legal moves). Every appending
// generator keeps the first moves that fit, in order, and never writes past
// the last entry a list may hold, nor the sort sentinel's slot behind it.
TEST(Movegen, FullListKeepsItsBound) {
   const char * fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r1r4k/1P6/8/8/8/8/8/4K3 w - - 0 1",
      "8/8/7k/8/8/8/3N4/2B1K3 w - - 0 1",
      "5k2/8/8/8/8/8/8/4K2R w K - 0 1",
      "4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1",
   };
   typedef void (*append_t)(list_t * list, board_t * board);
   const append_t appends[] = {
      [](list_t * list, board_t * board) { add_moves(list, board); },
      [](list_t * list, board_t * board) { add_captures_unroll(list, board); },
      [](list_t * list, board_t * board) { add_quiet_moves_unroll(list, board); },
      [](list_t * list, board_t * board) { add_en_passant_captures(list, board); },
      [](list_t * list, board_t * board) { add_castle_moves(list, board); },
      [](list_t * list, board_t * board) { add_quiet_checks(list, board); },
      [](list_t * list, board_t * board) { add_castle_checks(list, board); },
   };
   for (const char * fen : fens) {
      board_t board = board_of(fen);
      for (append_t append : appends) {
         // what the generator appends to an empty list
         list_t alone[1];
         alone->size = 0;
         append(alone, &board);
         for (int start = ListSize - 1 - alone->size - 1; start <= ListSize - 1; start++) {
            if (start < 0) continue;
            list_t list[1];
            for (int i = 0; i < ListSize; i++) {
               list->move[i] = uint16_t(7000 + i);
               list->value[i] = int16_t(-7000 - i);
            }
            list->size = start;
            append(list, &board);
            const int kept = std::min(alone->size, ListSize - 1 - start);
            ASSERT_EQ(list->size, start + kept) << fen;
            for (int i = 0; i < start; i++) ASSERT_EQ(list->move[i], 7000 + i) << fen;
            for (int i = 0; i < kept; i++) ASSERT_EQ(list->move[start + i], alone->move[i]) << fen;
            for (int i = 0; i < ListSize; i++) ASSERT_EQ(list->value[i], -7000 - i) << fen;
         }
      }
      // a promotion's four words near the end
      list_t list[1];
      list->size = ListSize - 3;
      list->value[ListSize - 1] = 99;
      add_promote(list, move_make(B7, B8));
      EXPECT_EQ(list->size, ListSize - 1);
      EXPECT_EQ(move_text(list->move[ListSize - 3]), "b7b8q");
      EXPECT_EQ(move_text(list->move[ListSize - 2]), "b7b8n");
      EXPECT_EQ(list->value[ListSize - 1], 99);
   }
}

// ---------------------------------------------------------------------------
// properties over random play

TEST(Movegen, CapturesAndQuietMovesPartitionAllMoves) {
   int positions = 0;
   walk_positions([&](board_t * board) {
      if (board_is_check(board)) return;
      positions++;
      list_t all[1], captures[1], quiet[1];
      gen_moves(all, board);
      gen_captures(captures, board);
      gen_quiet_moves(quiet, board);
      std::vector<int> both = list_vector(captures);
      for (int i = 0; i < quiet->size; i++) both.push_back(quiet->move[i]);
      ASSERT_EQ(sorted(both), sorted(list_vector(all))) << board_fen(board);
      ASSERT_FALSE(has_duplicates(list_vector(all))) << board_fen(board);
      for (int i = 0; i < captures->size; i++) ASSERT_TRUE(move_is_tactical(captures->move[i], board)) << board_fen(board);
      for (int i = 0; i < quiet->size; i++) ASSERT_FALSE(move_is_tactical(quiet->move[i], board)) << board_fen(board);
   });
   EXPECT_GT(positions, 100);
}

// The capture generator reads attack sets from the bit sets; the plain walk
// of every move writes the same tactical moves in the same order, which the
// stable sort of the picker and so the search depend on. The scored
// generator writes the same moves, each with the score mvv_lva gives it from
// the board (the picker sorts by it).
TEST(Movegen, CapturesKeepTheOrderOfTheFullWalk) {
   int captures_seen = 0;
   int promotions = 0;
   int en_passant = 0;
   walk_positions([&](board_t * board) {
      if (board_is_check(board)) return;
      list_t all[1], captures[1], scored[1];
      gen_moves(all, board);
      gen_captures(captures, board);
      gen_captures_scored(scored, board);
      std::vector<int> expected;
      for (int i = 0; i < all->size; i++) {
         if (move_is_tactical(all->move[i], board)) expected.push_back(all->move[i]);
      }
      ASSERT_EQ(list_vector(captures), expected) << board_fen(board);
      ASSERT_EQ(list_vector(scored), expected) << board_fen(board);
      for (int i = 0; i < scored->size; i++) {
         const int move = scored->move[i];
         ASSERT_EQ(scored->value[i], mvv_lva(move, board)) << move_text(move) << " " << board_fen(board);
         promotions += move_is_promote(move);
         en_passant += move_is_en_passant(move);
      }
      captures_seen += captures->size;
   });
   EXPECT_GT(captures_seen, 1000);
   EXPECT_GT(promotions, 20);
   EXPECT_GT(en_passant, 5);
}

TEST(Movegen, LegalMovesMatchMakeAndTest) {
   int checks = 0;
   walk_positions([&](board_t * board) {
      const board_t before = *board;
      list_t legal[1];
      gen_legal_moves(legal, board);
      ASSERT_FALSE(has_duplicates(list_vector(legal))) << board_fen(board);
      ASSERT_EQ(sorted(list_vector(legal)), sorted(brute_legal_moves(board))) << board_fen(board);

      attack_t attack[1];
      attack_set(attack, board);
      const bool check = attack->count != 0;
      EXPECT_EQ(board_is_mate(board), check && legal->size == 0) << board_fen(board);
      EXPECT_EQ(board_is_stalemate(board), !check && legal->size == 0) << board_fen(board);

      if (check) {
         checks++;
         list_t pseudo[1], evasions[1];
         gen_pseudo_evasions(pseudo, board, attack);
         gen_legal_evasions(evasions, board, attack);
         ASSERT_FALSE(has_duplicates(list_vector(pseudo))) << board_fen(board);
         std::vector<int> passing;
         for (int i = 0; i < pseudo->size; i++) {
            if (make_and_test(board, pseudo->move[i]).legal) passing.push_back(pseudo->move[i]);
         }
         // legal evasions are the pseudo evasions that pass, in the same order
         ASSERT_EQ(list_vector(evasions), passing) << board_fen(board);
         EXPECT_EQ(legal_evasion_exist(board, attack), evasions->size != 0) << board_fen(board);
      }
      ASSERT_EQ(board_diff(board, &before), "");
   });
   EXPECT_GT(checks, 50);
}

TEST(Movegen, PseudoIsLegalAgreesWithMakeAndTest) {
   walk_positions([&](board_t * board) {
      const board_t before = *board;
      attack_t attack[1];
      attack_set(attack, board);
      list_t list[1];
      if (attack->count != 0) {
         gen_pseudo_evasions(list, board, attack);
      } else {
         gen_moves(list, board);
      }
      for (int i = 0; i < list->size; i++) {
         const int move = list->move[i];
         ASSERT_EQ(pseudo_is_legal(move, board), make_and_test(board, move).legal)
            << move_text(move) << " [" << board_fen(board) << "]";
      }
      ASSERT_EQ(board_diff(board, &before), "");
   });
}

// The pins found once per list are the men is_pinned calls pinned, and the
// list filters built on them keep what pseudo_is_legal keeps, in order.
TEST(Movegen, PinsFoundOnceAgreeWithIsPinned) {
   int pins = 0;
   int unpinned = 0;
   walk_positions([&](board_t * board) {
      if (board_is_check(board)) return;
      const board_t before = *board;
      const int me = board->turn;
      int pinned[8];
      const int pinned_nb = find_pinned(pinned, board);
      std::vector<int> expected;
      for (const int * ptr = board->piece_list[me]; *ptr != SquareNone; ptr++) {
         if (is_pinned(board, *ptr, me)) expected.push_back(*ptr);
      }
      for (const int * ptr = board->pawn_list[me]; *ptr != SquareNone; ptr++) {
         if (is_pinned(board, *ptr, me)) expected.push_back(*ptr);
      }
      pins += pinned_nb;
      ASSERT_EQ(sorted(std::vector<int>(pinned, pinned + pinned_nb)), sorted(expected)) << board_fen(board);

      list_t filtered[1], reference[1];
      gen_moves(filtered, board);
      list_copy(reference, filtered);
      legal_filter(filtered, board, pinned, pinned_nb);
      list_filter(reference, board, pseudo_is_legal, true);
      ASSERT_EQ(list_vector(filtered), list_vector(reference)) << board_fen(board);
      if (pinned_nb == 0) {
         unpinned++;
         gen_moves(filtered, board);
         legal_filter_unpinned(filtered, board);
         ASSERT_EQ(list_vector(filtered), list_vector(reference)) << board_fen(board);
      }
      ASSERT_EQ(board_diff(board, &before), "");
   });
   EXPECT_GT(pins, 20);
   EXPECT_GT(unpinned, 100);
}

TEST(Movegen, MoveIsCheckAgreesWithMakingTheMove) {
   int checking = 0;
   walk_positions([&](board_t * board) {
      const board_t before = *board;
      list_t list[1];
      gen_legal_moves(list, board);
      for (int i = 0; i < list->size; i++) {
         const int move = list->move[i];
         const bool check = make_and_test(board, move).check;
         checking += check;
         ASSERT_EQ(move_is_check(move, board), check) << move_text(move) << " [" << board_fen(board) << "]";
      }
      ASSERT_EQ(board_diff(board, &before), "");
   });
   EXPECT_GT(checking, 100);
}

// Every quiet check gives check, is quiet and is listed once; and the list
// holds every quiet checking move except the king's (discovered) ones.
TEST(Movegen, QuietChecksAreExactlyTheQuietCheckingMoves) {
   int total = 0;
   walk_positions([&](board_t * board) {
      if (board_is_check(board)) return;
      const board_t before = *board;
      list_t checks[1], quiet[1];
      gen_quiet_checks(checks, board);
      gen_quiet_moves(quiet, board);
      ASSERT_EQ(board_diff(board, &before), "");
      ASSERT_FALSE(has_duplicates(list_vector(checks))) << board_fen(board);
      for (int i = 0; i < checks->size; i++) {
         const int move = checks->move[i];
         ASSERT_TRUE(list_contain(quiet, move)) << move_text(move) << " [" << board_fen(board) << "]";
         ASSERT_TRUE(make_and_test(board, move).check) << move_text(move) << " [" << board_fen(board) << "]";
      }
      std::vector<int> expected;
      for (int i = 0; i < quiet->size; i++) {
         const int move = quiet->move[i];
         const bool king_step = piece_is_king(board->square[move_from(move)]) && !move_is_castle(move);
         if (!king_step && make_and_test(board, move).check) expected.push_back(move);
      }
      ASSERT_EQ(sorted(list_vector(checks)), sorted(expected)) << board_fen(board);
      total += checks->size;
   });
   EXPECT_GT(total, 100);
}

// The direct checks of each piece that uncovers nothing come in the order
// the quiet generator writes that piece's moves (rays in PieceInc order,
// nearest square first), whichever squares the checker walks.
TEST(Movegen, DirectChecksKeepTheQuietOrder) {
   int total = 0;
   walk_positions([&](board_t * board) {
      if (board_is_check(board)) return;
      list_t checks[1], quiet[1];
      gen_quiet_checks(checks, board);
      gen_quiet_moves(quiet, board);
      int candidates[CandidateSize];
      find_pins(candidates, board);
      // the entries past the terminator are not written
      const int * const candidates_end = std::find(candidates, candidates + CandidateSize, SquareNone);
      ASSERT_NE(candidates_end, candidates + CandidateSize);
      for (const int * ptr = &board->piece_list[board->turn][1]; *ptr != SquareNone; ptr++) {
         const int from = *ptr;
         if (std::find(static_cast<const int *>(candidates), candidates_end, from) != candidates_end) continue;
         std::vector<int> expected, listed;
         for (int i = 0; i < quiet->size; i++) {
            const int move = quiet->move[i];
            if (move_from(move) == from && make_and_test(board, move).check) expected.push_back(move);
         }
         for (int i = 0; i < checks->size; i++) {
            if (move_from(checks->move[i]) == from) listed.push_back(checks->move[i]);
         }
         ASSERT_EQ(listed, expected) << from << " [" << board_fen(board) << "]";
         total += int(listed.size());
      }
   });
   EXPECT_GT(total, 100);
}

// The pickers' shortcut of the exchange test answers as see_move does.
TEST(Movegen, SeeIsGoodAgreesWithSeeMove) {
   int bad = 0;
   walk_positions([&](board_t * board) {
      attack_t attack[1];
      attack_set(attack, board);
      list_t list[1];
      if (attack->count != 0) {
         gen_pseudo_evasions(list, board, attack);
      } else {
         gen_moves(list, board);
      }
      for (int i = 0; i < list->size; i++) {
         const int move = list->move[i];
         const bool good = see_move(move, board) >= 0;
         ASSERT_EQ(see_is_good(move, board), good) << move_text(move) << " [" << board_fen(board) << "]";
         bad += !good;
      }
   });
   EXPECT_GT(bad, 100);
}

// The exchange shortcut reads the enemy's cheapest attacker from the bit sets
// with the mover lifted off: on positions where an enemy slider waits behind
// the mover, or a battery stands behind an attacker, or the only defender is
// a knight or the king, every move it decides agrees with see_move.
TEST(Movegen, SeeIsGoodAgreesWithSeeMoveBehindTheMover) {
   const char * fens[] = {
      "4k3/8/8/4p3/8/8/4Q2K/4r3 w - - 0 1", // a rook behind the queen defends e5
      "4k3/8/8/4p3/8/8/4Q3/4R1K1 w - - 0 1", // our own rook behind it
      "4k3/8/8/3p4/2Q5/8/b7/4K3 w - - 0 1", // a bishop behind the queen on the diagonal
      "4k3/8/8/3p4/2B5/8/q7/4K3 w - - 0 1", // a queen behind the bishop
      "3rk3/3r4/8/8/3p4/8/3R4/3RK3 w - - 0 1", // batteries on the d-file
      "4k3/2n5/8/3p4/8/8/3Q4/4K3 w - - 0 1", // a knight defends
      "8/8/4k3/3p4/8/8/3Q4/4K3 w - - 0 1", // the king defends
      "4k3/8/8/3p4/8/8/3Q4/4K3 w - - 0 1", // nothing defends
      "2b1k3/8/8/5p2/3N4/8/8/4K3 w - - 0 1", // a bishop defends a knight's target
      "4k3/8/5q2/8/3B4/8/1Q6/4K3 b - - 0 1", // black to move into a battery
   };
   int moves = 0;
   for (const char * fen : fens) {
      board_t board = board_of(fen);
      list_t list[1];
      gen_moves(list, &board);
      for (int i = 0; i < list->size; i++) {
         const int move = list->move[i];
         ASSERT_EQ(see_is_good(move, &board), see_move(move, &board) >= 0) << move_text(move) << " [" << fen << "]";
         moves++;
      }
   }
   EXPECT_GT(moves, 100);
   // the rook behind the queen defends: the capture loses the queen for a pawn
   board_t board = board_of(fens[0]);
   ASSERT_NE(move_from_string("e2e5", &board), MoveNone);
   EXPECT_FALSE(see_is_good(move_from_string("e2e5", &board), &board));
   board = board_of(fens[1]);
   ASSERT_NE(move_from_string("e2e5", &board), MoveNone);
   EXPECT_TRUE(see_is_good(move_from_string("e2e5", &board), &board));
}

// A killer word is accepted exactly when it is one of the position's quiet moves.
TEST(Movegen, QuietIsPseudoMatchesTheQuietGenerator) {
   int visited = 0;
   walk_positions([&](board_t * board) {
      if (board_is_check(board) || visited++ % 3 != 0) return;
      const board_t before = *board;
      list_t quiet[1];
      gen_quiet_moves(quiet, board);
      for (int word = 1; word < 4096; word++) {
         if (word == MoveNull) continue;
         ASSERT_EQ(quiet_is_pseudo(word, board), list_contain(quiet, word)) << move_text(word) << " [" << board_fen(board) << "]";
      }
      for (int move : { move_make_flags(E1, G1, MoveCastle), move_make_flags(E1, C1, MoveCastle),
                        move_make_flags(E8, G8, MoveCastle), move_make_flags(E8, C8, MoveCastle) }) {
         ASSERT_EQ(quiet_is_pseudo(move, board), list_contain(quiet, move)) << move_text(move) << " [" << board_fen(board) << "]";
      }
      // a promotion or an en-passant word is never a quiet move
      list_t captures[1];
      gen_captures(captures, board);
      for (int i = 0; i < captures->size; i++) ASSERT_FALSE(quiet_is_pseudo(captures->move[i], board));
      ASSERT_EQ(board_diff(board, &before), "");
   });
}

TEST(Movegen, MoveDoKeepsIncrementalFields) {
   walk_positions([&](board_t * board) {
      const board_t before = *board;
      list_t list[1];
      gen_legal_moves(list, board);
      for (int i = 0; i < list->size; i++) {
         const int move = list->move[i];
         undo_t undo[1];
         move_do(board, move, undo);
         ASSERT_EQ(board_check(board), "") << "after " << move_text(move) << " from " << board_fen(&before);
         move_undo(board, move, undo);
         ASSERT_EQ(board_diff(board, &before), "") << "undo of " << move_text(move) << " from " << board_fen(&before);
      }
   });
}

// ---------------------------------------------------------------------------
// rule tests

struct rule_case_t {
   const char * name;
   const char * fen;
   const char * moves; // played before asking
   bool mate;
   bool stalemate;
   bool repetition;
};

const rule_case_t RuleCases[] = {
   { "start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "", false, false, false },
   { "fool's mate", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "f2f3 e7e5 g2g4 d8h4", true, false, false },
   { "stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "", false, true, false },
   { "check is not stalemate", "7k/8/6K1/8/8/8/8/7Q b - - 0 1", "", false, false, false },
   { "knights out and back", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3 g8f6 f3g1 f6g8", false, false, true },
   { "repeat after a pawn move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4 g8f6 g1f3 f6g8 f3g1", false, false, true },
   { "three plies do not repeat", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3 g8f6 f3g1", false, false, false },
   { "start reached after eight plies", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3 g8f6 f3g5 f6g8 g5f3 b8c6 f3g1 c6b8", false, false, true },
   { "lost castling right is another position", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1 e8f8 f1e1 f8e8", false, false, false },
   { "clock 99", "4k3/8/8/8/8/8/8/R3K3 w - - 99 60", "", false, false, false },
   { "clock 100", "4k3/8/8/8/8/8/8/R3K3 w - - 100 60", "", false, false, true },
   { "clock 101", "4k3/8/8/8/8/8/8/R3K3 w - - 101 60", "", false, false, true },
   { "clock 100 in check with an answer", "4k3/8/8/8/8/8/8/R3K3 w - - 99 60", "a1a8", false, false, true },
   { "mate on the hundredth ply stands", "7k/8/6K1/8/8/8/8/R7 w - - 99 60", "a1a8", true, false, false },
   { "mate after the hundredth ply is a draw", "7k/8/6K1/8/8/8/8/R7 w - - 100 60", "a1a8", true, false, true },
   { "clock reset by a capture", "4k3/8/8/8/8/8/4r3/R3K3 w - - 100 60", "e1e2", false, false, false },
};

TEST(Rules, MateStalemateRepetitionAndFiftyMoves) {
   for (const rule_case_t & c : RuleCases) {
      board_t board = board_of(c.fen);
      play(&board, c.moves);
      const board_t before = board;
      EXPECT_EQ(board_is_mate(&board), c.mate) << c.name;
      EXPECT_EQ(board_is_stalemate(&board), c.stalemate) << c.name;
      EXPECT_EQ(board_is_repetition(&board), c.repetition) << c.name;
      EXPECT_EQ(board_diff(&board, &before), "") << c.name;
   }
}

// A position that only a FEN can set up: a rook's check is blocked by taking
// en passant, so it is not mate.
TEST(Rules, EnPassantBlockIsNoMate) {
   board_t board = board_of("7k/8/K6r/3pP3/8/8/8/8 w - d6 0 1");
   EXPECT_FALSE(board_is_mate(&board));
   // with every king step covered, the push and the capture are the only answers
   board = board_of("7k/1r6/K6r/1r1pP3/8/8/8/8 w - d6 0 1");
   list_t list[1];
   gen_legal_moves(list, &board);
   EXPECT_EQ(list_text(list), "e5e6 e5d6");
   EXPECT_FALSE(board_is_mate(&board));
}

} // namespace
