// test_move_do.cpp: making and unmaking every kind of move keeps every
// incremental field equal to its from-scratch value and restores the board
// exactly, list order and key stack included.

#include <gtest/gtest.h>

#include <string>

#include "position/board.h"
#include "position/fen.h"
#include "position/hash.h"
#include "position/move.h"
#include "position/move_do.h"
#include "position/piece.h"
#include "position/random.h"
#include "position/square.h"
#include "tests/support/board_check.h"

namespace {

// Runs board_check_setup once, before the first test, because googletest calls SetUp on registered
// environments ahead of the tests. The boards below are loaded and compared only after that.
class MoveDoEnv : public ::testing::Environment {
public:
   void SetUp() override { board_check_setup(); }
};

// Registration happens during static initialisation, so it is in place before RUN_ALL_TESTS.
// Googletest takes ownership of the object and deletes it, so it must not be freed here.
const ::testing::Environment * const Env = ::testing::AddGlobalTestEnvironment(new MoveDoEnv);

// Shared by the tests below. Each test loads Board from a FEN before using it, and check_move
// overwrites Before.
board_t Board, Before;

struct move_case_t {
   const char * fen;
   const char * move;
   // The en passant field is filled only when an enemy pawn stands ready to capture: e2e4 from the
   // start position gives "-", but with a black pawn on d4 it gives "e3". The halfmove clock
   // returns to 0 on captures and pawn moves, and the move number rises after Black's move.
   const char * after; // FEN after the move ("" = not checked)
};

// One case of every kind: quiet, capture, double pushes, en passant,
// promotions with and without capture for both colours, castles.
const move_case_t Cases[] = {
   { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1" },
   { "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 3 2", "e4d5", "rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2" },
   { "r1bqkbnr/pppppppp/2n5/8/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2", "f3e5", "" },
   { "r1bqkbnr/pppppppp/8/4n3/8/5N2/PPPPPPPP/RNBQKB1R w KQkq - 2 2", "f3e5", "r1bqkbnr/pppppppp/8/4N3/8/8/PPPPPPPP/RNBQKB1R b KQkq - 0 2" },
   { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1" },
   { "rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1" },
   { "rnbqkbnr/ppp1pppp/8/8/3p4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "c2c4", "rnbqkbnr/ppp1pppp/8/8/2Pp4/8/PP1PPPPP/RNBQKBNR b KQkq c3 0 1" },
   { "rnbqkbnr/pppppppp/8/4P3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "d7d5", "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2" },
   { "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "d4e3", "rnbqkbnr/ppp1pppp/8/8/8/4p3/PPPP1PPP/RNBQKBNR w KQkq - 0 2" },
   { "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1", "e5f6", "rnbqkbnr/ppp1p1pp/5P2/3p4/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1" },
   { "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 1", "e5e6", "" }, // ep square expires
   { "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", "Q3k3/8/8/8/8/8/8/4K3 b - - 0 1" },
   { "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8r", "R3k3/8/8/8/8/8/8/4K3 b - - 0 1" },
   { "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8b", "B3k3/8/8/8/8/8/8/4K3 b - - 0 1" },
   { "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", "N3k3/8/8/8/8/8/8/4K3 b - - 0 1" },
   { "1r2k3/P7/8/8/8/8/8/4K3 w - - 5 1", "a7b8q", "1Q2k3/8/8/8/8/8/8/4K3 b - - 0 1" },
   { "1r2k3/P7/8/8/8/8/8/4K3 w - - 5 1", "a7b8r", "" },
   { "1r2k3/P7/8/8/8/8/8/4K3 w - - 5 1", "a7b8b", "" },
   { "1r2k3/P7/8/8/8/8/8/4K3 w - - 5 1", "a7b8n", "" },
   { "r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1", "b7a8q", "Q3k3/8/8/8/8/8/8/4K3 b - - 0 1" }, // capture on a8 clears q
   { "4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1q", "4k3/8/8/8/8/8/8/q3K3 w - - 0 2" },
   { "4k3/8/8/8/8/8/p7/1R2K3 b - - 0 1", "a2b1n", "4k3/8/8/8/8/8/8/1n2K3 w - - 0 2" },
   { "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 7 1", "e1g1", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 b kq - 8 1" },
   { "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 7 1", "e1c1", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/2KR3R b kq - 8 1" },
   { "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 7 1", "e8g8", "r4rk1/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQ - 8 2" },
   { "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 7 1", "e8c8", "2kr3r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQ - 8 2" },
   { "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", "h1g1", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K1R1 b Qkq - 1 1" },
   { "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", "a1b1", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/1R2K2R b Kkq - 1 1" },
   { "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", "e1f1", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R4K1R b kq - 1 1" },
   { "r3k2r/1ppppppp/8/8/8/8/1PPPPPPP/R3K2R w KQkq - 0 1", "a1a8", "R3k2r/1ppppppp/8/8/8/8/1PPPPPPP/4K2R b Kk - 0 1" },
   { "r3k2r/ppppppp1/8/8/8/8/PPPPPPP1/R3K2R b KQkq - 0 1", "h8h1", "r3k3/ppppppp1/8/8/8/8/PPPPPPP1/R3K2r w Qq - 0 2" },
};

// Makes the move, checks the board against from-scratch values, unmakes it
// and checks that the board is exactly as before.
void check_move(board_t * board, int move, const char * after) {
   // The snapshot has to be taken before move_do, which changes the board in place. Its stack_size
   // and key also tell the checks below where the pushed key must lie.
   board_copy(&Before, board);
   undo_t undo[1];
   move_do(board, move, undo);
   EXPECT_EQ(board_check(board), "");
   EXPECT_EQ(board->stack_size, Before.stack_size + 1);
   // The key of the position being left goes into the first free slot, at the old stack_size.
   EXPECT_EQ(board->key_stack[Before.stack_size], Before.key);
   // A null or empty text skips only this comparison. The from-scratch check above and the
   // unmaking below still run.
   if (after != nullptr && after[0] != '\0') {
      EXPECT_EQ(board_fen(board), after);
   }
   // The checks above are EXPECT, not ASSERT, so the move is still unmade when one fails. The same
   // move and undo record must be passed as to move_do.
   move_undo(board, move, undo);
   EXPECT_EQ(board_diff(&Before, board), "");
}

} // namespace

TEST(MoveDo, EveryKindOfMove) {
   for (const auto & c : Cases) {
      // The expectations sit inside check_move and report the same lines for each case, so the
      // trace is what names the failing one.
      SCOPED_TRACE(std::string(c.fen) + " " + c.move);
      board_from_fen(&Board, c.fen);
      int move = move_from_string(c.move, &Board);
      // Keeps MoveNone from reaching move_do. It ends the whole test, so later cases do not run.
      ASSERT_NE(move, MoveNone);
      check_move(&Board, move, c.after);
   }
}

TEST(MoveDo, EnPassantRestoresPawnListOrder) {
   // the captured d5 pawn sits in the middle of Black's pawn list (a4, d5, h6)
   board_from_fen(&Board, "4k3/8/7p/3pP3/p7/8/8/4K3 w - d6 9 1");
   ASSERT_EQ(Board.ep_square, D6);
   // Precondition for the test: with the pawn in the middle slot, putting it back at the end of
   // the list would be noticed.
   ASSERT_EQ(Board.list_index[D5], 1);
   board_copy(&Before, &Board);
   undo_t undo[1];
   int move = move_from_string("e5d6", &Board);
   // Makes sure the parser recognised the capture as en passant, since the captured pawn is on d5
   // and not on the target square d6.
   ASSERT_EQ(move & MoveFlags, MoveEnPassant);
   move_do(&Board, move, undo);
   EXPECT_EQ(Board.square[D5], Empty);
   EXPECT_EQ(Board.square[D6], WhitePawn);
   EXPECT_EQ(Board.pawn_count[Black], 2);
   // Removing slot 1 turns a4, d5, h6 into a4, h6, so h6 now has index 1. Undo must move it back
   // to index 2 to make room for d5.
   EXPECT_EQ(Board.pawn_list[Black][1], H6);
   EXPECT_EQ(Board.reversible_plies, 0);
   EXPECT_EQ(board_check(&Board), "");
   move_undo(&Board, move, undo);
   EXPECT_EQ(Board.list_index[D5], 1);
   EXPECT_EQ(board_diff(&Before, &Board), "");
}

TEST(MoveDo, PromotionPlacesPieceByKind) {
   // white list: king e1, queen d1, rook a1, bishop c1
   board_from_fen(&Board, "4k3/1P6/8/8/8/8/8/R1BQK3 w - - 0 1");
   ASSERT_EQ(Board.piece_list[White][0], E1);
   ASSERT_EQ(Board.piece_list[White][1], D1);
   ASSERT_EQ(Board.piece_list[White][2], A1);
   ASSERT_EQ(Board.piece_list[White][3], C1);
   // pos is the slot the new piece takes, behind White's last piece of its own or a higher kind.
   // The queen follows d1 into slot 2, the rook follows a1 into 3 and the bishop follows c1 into
   // 4. White has no knight, so a knight also goes to the end, slot 4.
   struct { const char * move; int pos; } cases[] = { { "b7b8q", 2 }, { "b7b8r", 3 }, { "b7b8b", 4 }, { "b7b8n", 4 } };
   for (const auto & c : cases) {
      // Board is not reloaded between cases, so each one starts from what the previous undo left.
      board_copy(&Before, &Board);
      int move = move_from_string(c.move, &Board);
      undo_t undo[1];
      move_do(&Board, move, undo);
      EXPECT_EQ(Board.list_index[B8], c.pos) << c.move;
      EXPECT_EQ(Board.piece_list[White][c.pos], B8) << c.move;
      EXPECT_EQ(board_check(&Board), "") << c.move;
      move_undo(&Board, move, undo);
      EXPECT_EQ(board_diff(&Before, &Board), "") << c.move;
   }
}

TEST(MoveDo, NullMove) {
   board_from_fen(&Board, "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 3 1");
   board_copy(&Before, &Board);
   undo_t undo[1];
   move_do_null(&Board, undo);
   EXPECT_EQ(Board.turn, White);
   EXPECT_EQ(Board.ep_square, SquareNone);
   // The clock drops from the FEN's 3 to 0 instead of rising to 4, although nothing was captured
   // and no pawn moved. Undo has to bring the 3 back, along with the e3 square.
   EXPECT_EQ(Board.reversible_plies, 0);
   EXPECT_EQ(Board.stack_size, Before.stack_size + 1);
   EXPECT_EQ(Board.key_stack[Before.stack_size], Before.key);
   EXPECT_EQ(Board.key, hash_key(&Board));
   EXPECT_EQ(board_check(&Board), "");
   move_undo_null(&Board, undo);
   EXPECT_EQ(board_diff(&Before, &Board), "");
}

TEST(MoveDo, NestedSequenceUnwinds) {
   // a short game touching castling, en passant and promotion, unwound in reverse
   const char * const moves[] = {
      "e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "g8f6", "g1f3", "b8c6", "f1c4", "c8g4",
      "e1g1", "d8d7", "d2d4", "e8c8", "c4d5", "f6d5", "h2h4", "g7g5", "h4g5", "h7h5",
      "g5h6", "h8g8", "h6h7", "d5f4", "h7g8q", "f4g2", "g8f8", "g2e1",
   };
   constexpr int Count = int(sizeof(moves) / sizeof(moves[0]));
   // Static storage keeps these full boards, key stacks included, off the call stack. Entry i
   // holds the position before move i.
   static board_t history[Count + 1];
   // One record per ply, because all the moves are outstanding at once until the unwinding starts.
   undo_t undo[Count];
   int played[Count];
   board_from_fen(&Board, StartFen);
   for (int i = 0; i < Count; i++) {
      SCOPED_TRACE(moves[i]);
      board_copy(&history[i], &Board);
      played[i] = move_from_string(moves[i], &Board);
      ASSERT_NE(played[i], MoveNone);
      move_do(&Board, played[i], &undo[i]);
      // ASSERT stops at the first ply that breaks a field, before later moves build on it.
      ASSERT_EQ(board_check(&Board), "");
   }
   // After 28 plies from move 1 it is White's turn at move 15. The clock is 1 because g8f8
   // captured the bishop and g2e1 took nothing.
   EXPECT_EQ(board_fen(&Board), "2kr1Q2/pppqp3/2n5/8/3P2b1/5N2/PPP2P2/RNBQnRK1 w - - 1 15");
   // Last move first, since each undo record fits only the position its own move produced.
   for (int i = Count - 1; i >= 0; i--) {
      move_undo(&Board, played[i], &undo[i]);
      ASSERT_EQ(board_diff(&history[i], &Board), "") << moves[i];
   }
}

TEST(MoveDo, KeyStackRoomAfterHugeClock) {
   // the largest clock a FEN may give still leaves the guaranteed room for play
   board_from_fen(&Board, "4k1n1/8/8/8/8/8/8/1N2K3 w - - 99999999999 1");
   // The oversized clock is capped at SetupClockMax, and the key stack starts out with that many
   // entries.
   EXPECT_EQ(Board.stack_size, SetupClockMax);
   EXPECT_EQ(board_stack_room(&Board), StackRoomMin);
   // Four knight moves that lead back to the starting position, so the cycle can repeat
   // indefinitely. With no capture or pawn move, the clock never resets.
   const char * const shuffle[] = { "b1c3", "g8f6", "c3b1", "f6g8" };
   // A single record is overwritten on each ply, as these moves are never unmade.
   undo_t undo[1];
   for (int i = 0; i < StackRoomMin - 1; i++) {
      int move = move_from_string(shuffle[i % 4], &Board);
      move_do(&Board, move, undo);
   }
   // Each move pushes one key, so StackRoomMin - 1 moves on top of SetupClockMax leave exactly one
   // slot free.
   EXPECT_EQ(Board.stack_size, StackSize - 1);
   EXPECT_GT(Board.reversible_plies, 100);
   EXPECT_EQ(board_check(&Board), "");
}
