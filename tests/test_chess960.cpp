// test_chess960.cpp: Chess960 positions and castling. The castling field in
// both forms GUIs send, the castling rules on hand-picked positions (every
// way king and rook can meet), perft counts, make/unmake and keys over random
// Chess960 games, move text, an oracle sample against stockfish, and the
// UCI_Chess960 dialogue.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "movegen/move_check.h"
#include "movegen/move_gen.h"
#include "movegen/move_legal.h"
#include "movegen/perft.h"
#include "movegen/see.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/list.h"
#include "position/move.h"
#include "position/move_do.h"
#include "tests/support/board_check.h"
#include "tests/support/dialogue.h"
#include "tests/support/engine.h"
#include "tests/support/random_play.h"

namespace {

class Chess960Env : public ::testing::Environment {
public:
   void SetUp() override { board_check_setup(); }
};

const ::testing::Environment * const Env = ::testing::AddGlobalTestEnvironment(new Chess960Env);

// The back rank of start position n (0..959) in the standard numbering:
// light bishop, dark bishop, queen, knight pair, then rook, king, rook.
std::string start_rank(int n) {
   std::string rank(8, ' ');
   rank[2 * (n % 4) + 1] = 'B';
   n /= 4;
   rank[2 * (n % 4)] = 'B';
   n /= 4;
   auto place = [&rank](int nth, char piece) {
      for (int i = 0; i < 8; i++) {
         if (rank[i] == ' ' && nth-- == 0) {
            rank[i] = piece;
            return;
         }
      }
   };
   place(n % 6, 'Q');
   n /= 6;
   static const int Knights[10][2] = { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 }, { 1, 2 }, { 1, 3 }, { 1, 4 }, { 2, 3 }, { 2, 4 }, { 3, 4 } };
   place(Knights[n][1], 'N'); // the later one first, so the earlier index still counts the same squares
   place(Knights[n][0], 'N');
   place(0, 'R');
   place(0, 'K');
   place(0, 'R');
   return rank;
}

// Start position n as FEN, its castling field in X-FEN (KQkq) or Shredder-FEN.
std::string start_fen(int n, bool shredder) {
   std::string back = start_rank(n);
   std::string lower = back;
   for (char & c : lower) c = char(c - 'A' + 'a');
   std::string castle = "KQkq";
   if (shredder) {
      std::string files;
      for (int i = 7; i >= 0; i--) {
         if (back[i] == 'R') files += char('a' + i);
      }
      castle = std::string(1, char(files[0] - 'a' + 'A')) + char(files[1] - 'a' + 'A') + files;
   }
   return lower + "/pppppppp/8/8/8/8/PPPPPPPP/" + back + " w " + castle + " - 0 1";
}

board_t Board, Again;

// The legal moves of the board as UCI texts.
std::set<std::string> legal_texts(board_t * board) {
   list_t list[1];
   gen_legal_moves(list, board);
   std::set<std::string> texts;
   for (int i = 0; i < list->size; i++) {
      char text[MoveStringSize];
      move_to_uci(list->move[i], board, text, MoveStringSize);
      texts.insert(text);
   }
   return texts;
}

// The castles among the legal moves, as UCI texts in generation order.
std::string legal_castles(board_t * board) {
   list_t list[1];
   gen_legal_moves(list, board);
   std::string castles;
   for (int i = 0; i < list->size; i++) {
      if (!move_is_castle(list->move[i])) continue;
      char text[MoveStringSize];
      move_to_uci(list->move[i], board, text, MoveStringSize);
      if (!castles.empty()) castles += ' ';
      castles += text;
   }
   return castles;
}

std::string stockfish_path() {
   for (const char * path : { "/usr/games/stockfish", "/usr/bin/stockfish", "/usr/local/bin/stockfish" }) {
      if (access(path, X_OK) == 0) return path;
   }
   return "";
}

} // namespace

TEST(Chess960, StartPositionNumbering) {
   // 518 is the classical array; every number gives a distinct legal array
   EXPECT_EQ(start_rank(518), "RNBQKBNR");
   EXPECT_EQ(start_rank(0), "BBQNNRKR");
   std::set<std::string> seen;
   for (int n = 0; n < 960; n++) {
      std::string rank = start_rank(n);
      size_t r1 = rank.find('R'), k = rank.find('K'), r2 = rank.rfind('R'), b1 = rank.find('B'), b2 = rank.rfind('B');
      EXPECT_TRUE(r1 < k && k < r2 && (b1 + b2) % 2 == 1) << n << " " << rank;
      seen.insert(rank);
   }
   EXPECT_EQ(seen.size(), 960u);
}

TEST(Chess960, CastlingFieldForms) {
   // rooks: the squares named by the four rights (K Q k q order), "-" where not held
   struct field_case_t { const char * fen; const char * rooks; const char * written; };
   const field_case_t cases[] = {
      // the classical array, in both forms
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "h1 a1 h8 a8", "KQkq" },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", "h1 a1 h8 a8", "KQkq" },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w AHah - 0 1", "h1 a1 h8 a8", "KQkq" },
      // a Chess960 start, both forms, and rights of one side only
      { "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge - 0 1", "g1 e1 g8 e8", "KQkq" },
      { "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1", "g1 e1 g8 e8", "KQkq" },
      { "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN b Ge - 0 1", "g1 - - e8", "Kq" },
      // three rooks on a wing: K and Q take the outermost, a file letter any other
      { "4k3/8/8/8/8/8/8/RRR1K2R w KQ - 0 1", "h1 a1 - -", "KQ" },
      { "4k3/8/8/8/8/8/8/RRR1K2R w HB - 0 1", "h1 b1 - -", "KB" },
      { "4k3/8/8/8/8/8/8/RRR1K2R w HC - 0 1", "h1 c1 - -", "KC" },
      { "1k6/8/8/8/8/8/8/1K1R1RRR w KD - 0 1", "h1 - - -", "K" }, // one right per wing: the first letter holds
      { "1k6/8/8/8/8/8/8/1K1R1RRR w F - 0 1", "f1 - - -", "F" },
      // a right without its rook, or with the king off its first rank, is dropped
      { "4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "- - - -", "-" },
      { "4k3/8/8/8/8/8/8/R3K1N1 w GA - 0 1", "- a1 - -", "Q" },
      { "r3k2r/8/8/8/8/8/4K3/R6R w KQkq - 0 1", "- - h8 a8", "kq" },
      // a king that is not between its rooks: only the wing the rooks are on
      { "4k3/8/8/8/8/8/8/K2R3R w KQ - 0 1", "h1 - - -", "K" },
      { "4k3/8/8/8/8/8/8/K2R3R w DH - 0 1", "d1 - - -", "D" },
      { "4k3/8/8/8/8/8/8/R2R3K w KQ - 0 1", "- a1 - -", "Q" },
      // a letter naming the king's own file, or a black rook for White
      { "4k3/8/8/8/8/8/8/R3K2r w EH - 0 1", "- - - -", "-" },
   };
   const char * const names[CastleNb] = { "K", "Q", "k", "q" };
   for (const field_case_t & c : cases) {
      SCOPED_TRACE(c.fen);
      board_from_fen_chess960(&Board, c.fen);
      EXPECT_TRUE(Board.chess960);
      EXPECT_EQ(board_check(&Board), "");
      std::istringstream rooks(c.rooks);
      for (int index = 0; index < CastleNb; index++) {
         std::string want;
         rooks >> want;
         bool held = (Board.castle_flags & (1 << index)) != 0;
         char text[3] = "-";
         if (held) square_to_string(Board.castle_rook[index], text, 3);
         EXPECT_EQ(text, want) << names[index];
      }
      // written in X-FEN, read back to the same board
      std::string fen = board_fen(&Board);
      std::istringstream fields(fen);
      std::string placement, turn, castle;
      fields >> placement >> turn >> castle;
      EXPECT_EQ(castle, c.written);
      board_from_fen_chess960(&Again, fen.c_str());
      EXPECT_EQ(board_diff(&Board, &Again), "");
   }
}

TEST(Chess960, CastlingFieldErrorsAndStandardReading) {
   // the Chess960 field drops text that is no right at all, and keeps the rest
   const struct { const char * fen; int flags; } odd[] = {
      { "4k3/8/8/8/8/8/8/R3K2R w KX - 0 1", CastleWhiteKingSide },
      { "4k3/8/8/8/8/8/8/R3K2R w K1 - 0 1", CastleWhiteKingSide },
      { "4k3/8/8/8/8/8/8/R3K2R w I - 0 1", 0 },
      { "4k3/8/8/8/8/8/8/R3K2R w -Q - 0 1", CastleWhiteQueenSide },
   };
   for (const auto & c : odd) {
      board_from_fen_chess960(&Board, c.fen);
      EXPECT_EQ(Board.castle_flags, c.flags) << c.fen;
   }
   // the standard reader keeps its rules: KQkq only with king and rooks on
   // their classical squares; the files of the corner rooks read as the same
   // rights, and other file letters are dropped
   board_from_fen(&Board, "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1");
   EXPECT_EQ(Board.castle_flags, 0);
   EXPECT_FALSE(Board.chess960);
   board_from_fen(&Board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1");
   EXPECT_EQ(Board.castle_flags, CastleAll);
   board_from_fen(&Board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w GBgb - 0 1");
   EXPECT_EQ(Board.castle_flags, 0);
}

TEST(Chess960, CastlingRules) {
   // the castles the position allows, as the king taking its rook, and the
   // position after each
   struct rule_case_t { const char * name; const char * fen; const char * castles; const char * after; };
   const rule_case_t cases[] = {
      { "classical squares", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1 e1a1", "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1" },
      { "king and rook swap squares", "4k3/8/8/8/8/8/8/5KR1 w K - 0 1", "f1g1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1" },
      { "king stays, rook crosses", "4k3/8/8/8/8/8/8/6KR w K - 0 1", "g1h1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1" },
      { "rook stays, king crosses", "4k3/8/8/8/8/8/8/4KR2 w K - 0 1", "e1f1", "4k3/8/8/8/8/8/8/5RK1 b - - 1 1" },
      { "king on b1 crosses to g1", "4k3/8/8/8/8/8/8/RK3R2 w KQ - 0 1", "b1f1 b1a1", "4k3/8/8/8/8/8/8/R4RK1 b - - 1 1" },
      { "queen side moves the king away from the corner", "4k3/8/8/8/8/8/8/RK6 w Q - 0 1", "b1a1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1" },
      { "queen side rook crosses the king's target", "4k3/8/8/8/8/8/8/1R1K4 w Q - 0 1", "d1b1", "4k3/8/8/8/8/8/8/2KR4 b - - 1 1" },
      // a man on any square the king or rook crosses or reaches blocks
      { "rook's target occupied", "4k3/8/8/8/8/8/8/5NKR w K - 0 1", "", "" },
      { "rook's path occupied", "4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", "", "" },
      { "king's path occupied", "4k3/8/8/8/8/8/8/1K1N3R w K - 0 1", "", "" },
      { "king's target occupied", "4k3/8/8/8/8/8/8/4K1NR w K - 0 1", "", "" },
      // attacks: the king's squares count, the rook's do not
      { "crossed square attacked", "4k3/8/8/8/8/8/2r5/1K3R2 w K - 0 1", "", "" },
      { "target attacked", "4k3/8/8/8/8/8/6r1/1K3R2 w K - 0 1", "", "" },
      { "only the rook's path attacked", "4k3/8/8/8/8/8/1r6/R3K3 w Q - 0 1", "e1a1", "4k3/8/8/8/8/8/1r6/2KR4 b - - 1 1" },
      { "in check", "4k3/8/8/8/8/8/4r3/4KR2 w K - 0 1", "", "" },
      // the rook leaving b1 would uncover the king on c1 to a rook or queen on a1
      { "uncovered by the rook, rook", "4k3/8/8/8/8/8/8/rR1K4 w Q - 0 1", "", "" },
      { "uncovered by the rook, queen", "4k3/8/8/8/8/8/8/qRK5 w Q - 0 1", "", "" },
      { "uncovered by the rook, bishop only", "4k3/8/8/8/8/8/8/bRK5 w Q - 0 1", "c1b1", "4k3/8/8/8/8/8/8/b1KR4 b - - 1 1" },
      { "black, both wings", "rk5r/8/8/8/8/8/8/4K3 b ha - 0 1", "b8h8 b8a8", "r4rk1/8/8/8/8/8/8/4K3 w - - 1 2" },
   };
   for (const rule_case_t & c : cases) {
      SCOPED_TRACE(std::string(c.name) + ": " + c.fen);
      board_from_fen_chess960(&Board, c.fen);
      ASSERT_EQ(Board.castle_flags != 0, true);
      EXPECT_EQ(legal_castles(&Board), c.castles);
      if (c.after[0] == '\0') continue;
      std::string first = std::string(c.castles).substr(0, 4);
      const int move = move_from_string(first.c_str(), &Board);
      ASSERT_TRUE(move_is_castle(move));
      board_copy(&Again, &Board);
      undo_t undo[1];
      move_do(&Board, move, undo);
      EXPECT_EQ(board_check(&Board), "");
      EXPECT_EQ(board_fen(&Board), c.after);
      move_undo(&Board, move, undo);
      EXPECT_EQ(board_diff(&Again, &Board), "");
   }
}

TEST(Chess960, CastlesThatCheck) {
   // the rook gives check on the rank or up its file, the king never does;
   // the quiet-check generator, move_is_check and making the move agree
   struct check_case_t { const char * fen; const char * castle; bool check; };
   const check_case_t cases[] = {
      { "5k2/8/8/8/8/8/8/1K5R w K - 0 1", "b1h1", true }, // rook to f1, up the f-file
      { "3k4/8/8/8/8/8/8/1RK5 w Q - 0 1", "c1b1", true }, // rook to d1, the king stays
      { "8/8/8/8/8/8/8/RK4k1 w Q - 0 1", "b1a1", true }, // rook to d1, along the rank
      { "4rkr1/4p1p1/8/8/8/8/8/6KR w K - 0 1", "g1h1", true }, // and mates
      { "6k1/8/8/8/8/8/8/1R2K3 w Q - 0 1", "e1b1", false },
   };
   for (const check_case_t & c : cases) {
      SCOPED_TRACE(c.fen);
      board_from_fen_chess960(&Board, c.fen);
      const int move = move_from_string(c.castle, &Board);
      ASSERT_TRUE(move_is_castle(move));
      ASSERT_EQ(legal_castles(&Board).find(c.castle), 0u);
      EXPECT_EQ(move_is_check(move, &Board), c.check);
      list_t checks[1];
      gen_quiet_checks(checks, &Board);
      EXPECT_EQ(list_contain(checks, move), c.check);
      EXPECT_FALSE(move_is_tactical(move, &Board));
      EXPECT_FALSE(move_is_capture(move, &Board));
      EXPECT_EQ(see_move(move, &Board), 0);
   }
}

TEST(Chess960, PerftTable) {
   // counts from Debian's stockfish; positions where castles of every shape
   // stay possible for several plies
   struct perft_case_t { const char * fen; uint64_t counts[5]; };
   const perft_case_t cases[] = {
      { "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", { 21, 528, 12189, 326672, 8146062 } },
      { "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1", { 25, 625, 15131, 366277, 8672978 } },
      { "r4kr1/ppp2ppp/8/3pp3/8/8/PPPPPPPP/R4KR1 w GAga - 0 1", { 24, 554, 13042, 305389, 7099303 } },
      { "rk5r/p6p/8/8/8/8/P6P/RK5R w HAha - 0 1", { 14, 186, 3310, 56147, 1098845 } },
      { "4k3/8/8/8/8/8/8/qRK4R w BH - 0 1", { 16, 265, 5087, 106265, 2181698 } },
      { "4rkr1/4p1p1/8/8/8/8/8/6KR w H - 0 1", { 12, 111, 1838, 26097, 424858 } },
      { "2r1kr2/8/8/8/8/8/8/1R2K1R1 w GBfc - 0 1", { 22, 501, 11459, 264663, 6236222 } },
      { "rkr5/8/8/8/8/8/8/5RKR b HFca - 0 1", { 22, 442, 10206, 231664, 5615476 } },
   };
   const uint64_t limit = QUORVIL_SLOW_BUILD ? 20000 : 2000000;
   for (const perft_case_t & c : cases) {
      board_from_fen_chess960(&Board, c.fen);
      for (int depth = 1; depth <= 5 && c.counts[depth - 1] <= limit; depth++) {
         EXPECT_EQ(perft_count(&Board, depth), c.counts[depth - 1]) << c.fen << " depth " << depth;
      }
   }
}

TEST(Chess960, RandomGamesKeepEveryField) {
   // over random games from random starts: every move made keeps the
   // incremental fields equal to their values from scratch and unmaking
   // restores the board exactly; a legal move leaves the king safe, its
   // check answer is the made one's, and its text reads back as itself
   const int games = QUORVIL_SLOW_BUILD ? 12 : 120;
   prng_t prng { 960 };
   for (int game = 0; game < games; game++) {
      const std::string fen = start_fen(prng.below(960), prng.below(2) == 0);
      board_from_fen_chess960(&Board, fen.c_str());
      for (int ply = 0; ply < 80; ply++) {
         ASSERT_EQ(board_check(&Board), "") << fen << " ply " << ply;
         list_t list[1];
         gen_legal_moves(list, &Board);
         if (list->size == 0 || Board.reversible_plies > 100) break;
         for (int i = 0; i < list->size; i++) {
            const int move = list->move[i];
            char text[MoveStringSize];
            move_to_uci(move, &Board, text, MoveStringSize);
            ASSERT_EQ(move_from_string(text, &Board), move) << text << " in " << board_fen(&Board);
            const bool check = move_is_check(move, &Board);
            board_copy(&Again, &Board);
            undo_t undo[1];
            move_do(&Board, move, undo);
            ASSERT_TRUE(board_is_legal(&Board)) << text << " in " << board_fen(&Again);
            ASSERT_EQ(board_is_check(&Board), check) << text << " in " << board_fen(&Again);
            ASSERT_EQ(board_check(&Board), "") << text << " in " << board_fen(&Again);
            move_undo(&Board, move, undo);
            ASSERT_EQ(board_diff(&Again, &Board), "") << text << " in " << board_fen(&Board);
         }
         // castles are what the games are about: played whenever there is one
         int chosen = list->move[prng.below(list->size)];
         for (int i = 0; i < list->size; i++) {
            if (move_is_castle(list->move[i]) && prng.below(2) == 0) chosen = list->move[i];
         }
         undo_t undo[1];
         move_do(&Board, chosen, undo);
      }
   }
}

TEST(Chess960, MoveText) {
   // under Chess960 a castle is written and read as the king taking its own
   // rook; the two-file step is a plain king move, legal only where it is one
   board_from_fen_chess960(&Board, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
   const std::set<std::string> legal = legal_texts(&Board);
   EXPECT_EQ(legal.count("e1h1"), 1u);
   EXPECT_EQ(legal.count("e1a1"), 1u);
   EXPECT_EQ(legal.count("e1g1"), 0u);
   EXPECT_EQ(legal.count("e1c1"), 0u);
   const int standard = move_from_string("e1g1", &Board);
   EXPECT_FALSE(move_is_castle(standard));
   list_t list[1];
   gen_legal_moves(list, &Board);
   EXPECT_FALSE(list_contain(list, standard));
   // the king onto a rook without a right, or with a promotion letter, is no castle
   board_from_fen_chess960(&Board, "r3k2r/8/8/8/8/8/8/R3K2R w Q - 0 1");
   EXPECT_FALSE(move_is_castle(move_from_string("e1h1", &Board)));
   EXPECT_FALSE(move_is_castle(move_from_string("e1a1q", &Board)));
   EXPECT_TRUE(move_is_castle(move_from_string("e1a1", &Board)));
   // the standard text stays for standard boards
   board_from_fen(&Board, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
   EXPECT_EQ(legal_texts(&Board).count("e1g1"), 1u);
   EXPECT_TRUE(move_is_castle(move_from_string("e1g1", &Board)));
}

TEST(Chess960, PerftAgainstStockfish) {
   // a sample of the start positions and of positions after a few moves,
   // move for move in the divide, through the perft tool; the full proof is
   // tests/chess960/perft-proof
   const std::string stockfish = stockfish_path();
   if (stockfish.empty()) GTEST_SKIP() << "stockfish is not installed";
   const int depth = QUORVIL_SLOW_BUILD ? 2 : 3;
   const std::string engine = dialogue_engines().front();
   std::vector<std::string> fens;
   for (int n : { 0, 105, 212, 333, 451, 518, 587, 694, 777, 959 }) fens.push_back(start_fen(n, n % 2 == 0));
   fens.push_back("bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9");
   fens.push_back("2r1kr2/8/8/8/8/8/8/1R2K1R1 w GBfc - 0 1");
   fens.push_back("4k3/8/8/8/8/8/8/qRK4R w BH - 0 1");
   for (const std::string & fen : fens) {
      SCOPED_TRACE(fen);
      dialogue_result_t ours = dialogue_run(engine, { "perft", "--chess960", std::to_string(depth), fen }, {});
      ASSERT_EQ(ours.status, 0) << ours.err;
      dialogue_result_t theirs = dialogue_run(stockfish, {}, { "setoption name UCI_Chess960 value true", "position fen " + fen, "go perft " + std::to_string(depth), "isready" });
      auto divide = [](const std::vector<std::string> & lines) {
         std::set<std::string> moves;
         for (const std::string & line : lines) {
            size_t colon = line.find(": ");
            if (colon >= 4 && colon <= 5 && line.compare(0, 5, "Nodes") != 0) moves.insert(line);
         }
         return moves;
      };
      EXPECT_EQ(divide(ours.out), divide(theirs.out));
      EXPECT_FALSE(divide(ours.out).empty());
   }
}

TEST(Chess960, Dialogue) {
   // the option is off by default; on, positions read the Chess960 field and
   // castles travel as the king taking its rook, both ways
   auto best_move = [](const dialogue_result_t & r) {
      for (const std::string & line : r.out) {
         if (line.compare(0, 9, "bestmove ") == 0) return line.substr(9);
      }
      return std::string();
   };
   for (const std::string & engine : dialogue_engines()) {
      SCOPED_TRACE(engine);
      // a mate in one that only the castle gives (the rook passes its own king)
      const std::string mate = "position fen 4rkr1/4p1p1/8/8/8/8/8/6KR w K - 0 1";
      dialogue_result_t on = dialogue_run(engine, {}, { "setoption name UCI_Chess960 value true", mate, "go depth 3", "isready" });
      ASSERT_EQ(on.status, 0) << on.err;
      EXPECT_EQ(best_move(on), "g1h1");
      // off, the same FEN has no right (the king is not on e1)
      dialogue_result_t off = dialogue_run(engine, {}, { mate, "go depth 3", "isready" });
      ASSERT_EQ(off.status, 0) << off.err;
      EXPECT_NE(best_move(off), "");
      EXPECT_NE(best_move(off), "g1h1");
      // castles in the move list: written as the king taking its rook they are
      // played; written as the king's two-file step they are not, and nor is
      // anything after them. The side to move shows which: White's men stand
      // on ranks 1 to 4 here, Black's on 5 to 8.
      const std::string start = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6";
      const struct { const char * moves; bool black; } lists[] = {
         { " e1h1", true }, { " e1g1", false }, { " e1g1 f6e4", false }, { " e1h1 f6e4", false },
      };
      for (const auto & list : lists) {
         SCOPED_TRACE(list.moves);
         dialogue_result_t r = dialogue_run(engine, {}, { "setoption name UCI_Chess960 value true", start + list.moves, "go depth 2", "isready" });
         ASSERT_EQ(r.status, 0) << r.err;
         const std::string best = best_move(r);
         ASSERT_GE(best.size(), 4u);
         EXPECT_EQ(best[1] >= '5', list.black) << best;
      }
   }
}
