// test_position.cpp: squares, pieces, keys, geometry and attacks, board
// set-up, move words and move lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "base/option.h"
#include "eval/pst.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/hash.h"
#include "position/list.h"
#include "position/move.h"
#include "position/move_do.h"
#include "position/piece.h"
#include "position/random.h"
#include "position/square.h"
#include "position/vector.h"
#include "tests/support/board_check.h"
#include "tests/support/dialogue.h"
#include "tests/support/random_play.h"

namespace {

// GoogleTest calls SetUp once, before the first test runs, so whatever board_check_setup prepares
// is there for every test below. A test needs no set-up of its own beyond loading a position.
class PositionEnv : public ::testing::Environment {
public:
   void SetUp() override { board_check_setup(); }
};

// The initialiser runs while the program starts, before main can run the tests, and that registers
// the environment. GoogleTest takes ownership of the object, so nothing here may delete it. The
// constant exists only to give the call a place to run.
const ::testing::Environment * const Env = ::testing::AddGlobalTestEnvironment(new PositionEnv);

// Shared by the tests that use fen_board or name it directly. Each load overwrites it, so a test
// must not expect a position to survive from an earlier one.
board_t Board; // large: keep it off the stack

// Returns the address of the one shared board, so a second call changes what an earlier returned
// pointer shows. Copy out whatever must outlive the next call. It reads through board_from_fen,
// which ends the process on a bad FEN, so a mistyped position cannot pass unnoticed.
board_t * fen_board(const char fen[]) {
   board_from_fen(&Board, fen);
   return &Board;
}

} // namespace

// ---------------------------------------------------------------- squares and pieces

TEST(Square, TextAndTables) {
   // Squares are numbered with 16 to a rank and a1 at 68, so e4 is 68 + 3 * 16 + 4 = 120 = 0x78.
   EXPECT_EQ(square_from_string("e4"), 0x78);
   // The whole text must be one lower-case file letter and one rank digit. A trailing character,
   // even a blank, makes it no square.
   for (const char * bad : { "e9", "i1", "e", "e4x", "e4 ", "", "E4", "a0" }) {
      EXPECT_EQ(square_from_string(bad), SquareNone) << bad;
   }
   char text[3] = { 'x', 'x', 'x' };
   // Two characters and the terminator need three bytes. With a size of 2 the call fails and must
   // leave the buffer as it was, which the 'x' shows.
   EXPECT_FALSE(square_to_string(A1, text, 2));
   EXPECT_EQ(text[0], 'x');
   ASSERT_TRUE(square_to_string(A1, text, 3));
   EXPECT_STREQ(text, "a1");

   // The corners of the mapping: a1 is 68 and becomes 0, h8 is 68 + 7 * 16 + 7 = 187 and becomes
   // 63. Cells off the board hold -1, so they cannot be mistaken for a1.
   EXPECT_EQ(SquareTo64[68], 0);
   EXPECT_EQ(SquareTo64[187], 63);
   EXPECT_EQ(SquareTo64[0], -1);
   int promote = 0;
   // Walks all 256 cells, border included, and checks each table against the square functions.
   // Going to the 64 numbering and back must give the same square.
   for (int sq = 0; sq < 256; sq++) {
      bool expected = square_is_ok(sq) && (square_rank(sq) == Rank1 || square_rank(sq) == Rank8);
      EXPECT_EQ(SquareIsPromote[sq], expected ? 1 : 0) << sq;
      promote += SquareIsPromote[sq];
      if (square_is_ok(sq)) EXPECT_EQ(SquareFrom64[SquareTo64[sq]], sq);
      else EXPECT_EQ(SquareTo64[sq], -1) << sq;
   }
   // Eight squares on each of the two end ranks. The sum would also show an entry that is neither
   // 0 nor 1.
   EXPECT_EQ(promote, 16);
   EXPECT_FALSE(square_is_ok(-1));
   // 0xBC is 188, one past h8, and 0x43 is 67, one before a1: the nearest misses at both ends of
   // the board.
   EXPECT_FALSE(square_is_ok(0xBC));
   EXPECT_FALSE(square_is_ok(0x43));
   // Ranks are counted from the given side's own edge, so e8 is the first rank for Black.
   EXPECT_EQ(square_rank_relative(E8, Black), Rank1);
   EXPECT_EQ(square_rank_relative(E2, White), Rank2);
}

// Checks that the piece codes, their letters and the 0 to 11 numbering agree in both directions.
TEST(Piece, CodesAndLetters) {
   EXPECT_EQ(piece_from_char('K'), 129);
   EXPECT_EQ(piece_from_char('p'), 10);
   for (int c : { 'x', '1', '\0', ' ' }) EXPECT_EQ(piece_from_char(c), Empty) << c;
   for (int bad : { 0, 16, 256, -1 }) EXPECT_FALSE(piece_is_ok(bad)) << bad;
   // The 12 numbering alternates colours within a kind: index 7 is kind 7 / 2 = 3 with colour 7 %
   // 2 = 1. The hash tests below build table offsets from this order, so changing it changes the
   // keys.
   for (int i = 0; i < 12; i++) {
      int piece = PieceFrom12[i];
      EXPECT_TRUE(piece_is_ok(piece));
      EXPECT_EQ(PieceTo12[piece], i);
      EXPECT_EQ(piece_from_char(piece_to_char(piece)), piece);
      EXPECT_EQ(PieceOrder[piece], i / 2);
      EXPECT_EQ(piece_colour(piece), i % 2);
      // Only the two pawn entries, 0 and 1, have no list of move steps. Code that walks PieceInc
      // must handle pawns apart.
      EXPECT_EQ(PieceInc[piece] == nullptr, i < 2);
   }
   EXPECT_EQ(piece_to_char(98), 'q');
   // The border code must fail the knight and colour tests, so a lookup that lands off the board
   // is not taken for a man of either side.
   EXPECT_FALSE(piece_is_knight(Edge));
   EXPECT_FALSE(piece_is_colour(Edge, White) || piece_is_colour(Edge, Black));
   EXPECT_TRUE(piece_is_knight(WhiteKnight));
   // The queen's code is 98 = 64 + 32 + 2 and carries both slider bits, so the exact-kind tests
   // must not answer yes for a rook or a bishop merely because one of those bits is set.
   EXPECT_TRUE(piece_is_queen(BlackQueen) && !piece_is_rook(BlackQueen) && !piece_is_bishop(BlackQueen));
   EXPECT_EQ(piece_pawn_opp(WhitePawn), BlackPawn);
}

// ---------------------------------------------------------------- keys

TEST(Hash, RandomTable) {
   // A set drops duplicates, so equal sizes prove the keys distinct. Two equal keys would cancel
   // under exclusive or, and different positions could then share a hash.
   std::set<uint64_t> seen(Random64, Random64 + RandomSize);
   EXPECT_EQ(seen.size(), size_t(RandomSize));
   // Pins the ends of the table and the last two entries used, so that a shifted or reordered
   // table is noticed.
   EXPECT_EQ(Random64[0], 0x9D39247E33776D41ull);
   EXPECT_EQ(Random64[1], 0x2AF7398005AAA5C7ull);
   EXPECT_EQ(Random64[779], 0x67A34DAC4356550Bull);
   EXPECT_EQ(Random64[780], 0xF8D626AAAF278509ull);
   // well mixed: every bit position is set in roughly half of the keys
   for (int bit = 0; bit < 64; bit++) {
      // Counts how many keys have this bit set. A bit that is nearly constant over the table would
      // do little to tell positions apart.
      int ones = 0;
      for (int i = 0; i < RandomSize; i++) ones += int((Random64[i] >> bit) & 1);
      EXPECT_GT(ones, 300) << bit;
      EXPECT_LT(ones, 481) << bit;
   }
}

// Fixes where the small keys live after the 768 piece keys: castling from 768, en passant from 772
// and the turn at 780.
TEST(Hash, SmallKeys) {
   EXPECT_EQ(hash_turn_key(Black), 0xF8D626AAAF278509ull);
   // White to move adds nothing to a key. Changing sides is therefore one exclusive or with
   // Black's key, in either direction.
   EXPECT_EQ(hash_turn_key(White), 0u);
   EXPECT_EQ(hash_castle_key(0), 0u);
   uint64_t all = Random64[768] ^ Random64[769] ^ Random64[770] ^ Random64[771];
   // Each of the four castling flags owns one key, and a set of flags is the exclusive or of its
   // members. Castle64 holds the sixteen combinations ready made.
   EXPECT_EQ(hash_castle_key(15), all);
   for (int f = 0; f < 16; f++) EXPECT_EQ(Castle64[f], hash_castle_key(f));
   // Only the file counts: the e file is 772 + 4 = 776 for both e3 and e6. The side to move
   // already tells the two ranks apart.
   EXPECT_EQ(hash_ep_key(E3), Random64[776]);
   EXPECT_EQ(hash_ep_key(E6), Random64[776]);
}

// Recomputes the three keys of the start position straight from the random table, then checks that
// a move changes the full key by just the expected terms.
TEST(Hash, StartPositionAndFirstMove) {
   board_t * board = fen_board(StartFen);
   uint64_t key = 0, pawn_key = 0;
   for (int i = 0; i < 64; i++) {
      int sq = SquareFrom64[i];
      int piece = board->square[sq];
      if (piece == Empty) continue;
      // Each man takes the key at 64 times its 12 index plus its square from 0 to 63. A black pawn
      // on a7 has index 1 and square 48, so it uses entry 64 + 48 = 112.
      key ^= Random64[64 * PieceTo12[piece] + i];
      if (piece_is_pawn(piece)) pawn_key ^= Random64[64 * PieceTo12[piece] + i];
   }
   // Castling is the only other term: White to move adds zero and there is no en-passant square.
   key ^= hash_castle_key(15);
   EXPECT_EQ(board->key, key);
   EXPECT_EQ(board->pawn_key, pawn_key);
   uint64_t material = 0;
   const int counts[12] = { 8, 8, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1 };
   for (int k = 0; k < 12; k++) {
      // The n-th man of a kind takes slot n in that kind's block of 16, whatever square it stands
      // on. Two white knights, kind 2, use entries 32 and 33. The key so depends on counts alone.
      for (int n = 0; n < counts[k]; n++) material ^= Random64[16 * k + n];
   }
   EXPECT_EQ(board->material_key, material);

   undo_t undo[1];
   move_do(board, move_from_string("e2e4", board), undo);
   // The double step leaves no en-passant square because no black pawn stands on d4 or f4 to
   // capture. The key difference below thus has only the pawn's two squares and the change of
   // turn.
   EXPECT_EQ(board->ep_square, SquareNone);
   EXPECT_EQ(board->key ^ key, hash_piece_key(WhitePawn, E2) ^ hash_piece_key(WhitePawn, E4) ^ hash_turn_key(Black));
}

// A capture must give back the highest slot in use for that kind, not the slot of a particular
// man, or the same material could end up with different keys.
TEST(Hash, MaterialSlotsFollowCounts) {
   board_t * board = fen_board("4k3/8/8/8/8/2r5/8/1N2K1N1 b - - 0 1");
   uint64_t base = Random64[16 * WhiteKing12] ^ Random64[16 * BlackKing12] ^ Random64[16 * BlackRook12];
   // Two kings and one rook take slot 0 of their blocks, and the two white knights take 32 and 33.
   EXPECT_EQ(board->material_key, base ^ Random64[32] ^ Random64[33]);
   undo_t undo[1];
   move_do(board, move_from_string("c3c1", board), undo); // nothing taken yet
   // The word is read again from the board after the move. That gives the same word here because a
   // rook move carries no castling, en-passant or promotion flag, so it depends on the two squares
   // alone.
   move_undo(board, move_from_string("c3c1", board), undo);
   // Snapshot to compare with once the three moves below have been taken back.
   board_t before = *board;
   int move = move_from_string("c3g3", board);
   move_do(board, move, undo);
   // Each move needs its own undo record, since a later move_do into the same record would lose
   // what the earlier move needs to be taken back.
   undo_t undo2[1];
   move_do(board, move_from_string("e1f2", board), undo2);
   int take = move_from_string("g3g1", board);
   undo_t undo3[1];
   move_do(board, take, undo3);
   // One knight is left, so slot 32 stays and 33 goes, even though the knight taken stood on g1
   // and the one on b1 remains.
   EXPECT_EQ(board->material_key, base ^ Random64[32]);
   EXPECT_EQ(board_check(board), "");
   // Moves come back in reverse order, each with its own record. board_diff then has to find no
   // difference from the snapshot.
   move_undo(board, take, undo3);
   move_undo(board, move_from_string("e1f2", board), undo2);
   move_undo(board, move, undo);
   EXPECT_EQ(board_diff(&before, board), "");
}

// ---------------------------------------------------------------- geometry and attacks

TEST(Attack, Tables) {
   // The tables are indexed by the difference of two squares plus 119, because differences run
   // from -119 to 119: h8 - a1 is 187 - 68 = 119 = 0x77.
   EXPECT_EQ(Distance[119], 0);
   EXPECT_EQ(Distance[119 + 0x77], 7);
   // No two board squares differ by 8. Seven files along a rank give 7, and one rank up with seven
   // files back gives 16 - 7 = 9. Such gaps hold -1.
   EXPECT_EQ(Distance[119 + 8], -1);
   EXPECT_EQ(square_distance(A1, H8), 7);
   // The distance is the larger of the file and rank differences: e4 to g5 is two files and one
   // rank, so 2.
   EXPECT_EQ(square_distance(E4, G5), 2);
   // A mask has the kind bits of the men that could cover the difference, the same bits as in the
   // piece codes. 17 is one step up and right: king 128, diagonal slider 32 and white pawn 4 make
   // 164. -15 is one step down and right, where the black pawn's 8 replaces the 4, making 168. 33
   // is a knight jump, 16, and 35 fits no man.
   struct { int delta, mask; } masks[] = {
      { 16, 192 }, { 17, 164 }, { -15, 168 }, { 33, 16 }, { 32, 64 }, { 34, 32 }, { 35, 0 }, { 0, 0 },
   };
   for (const auto & m : masks) EXPECT_EQ(DeltaMask[119 + m.delta], m.mask) << m.delta;
   // 31 is a knight jump, two ranks up and one file left. The table for all men gives the jump
   // itself, while the table for lines gives 0 because no slider goes that way.
   EXPECT_EQ(DeltaIncAll[119 + 31], 31);
   EXPECT_EQ(DeltaIncLine[119 + 31], 0);
   // On a line the entry is the single step towards the target: seven ranks down, -112, gives -16,
   // and 119 = 7 * 17 gives 17.
   EXPECT_EQ(DeltaIncLine[119 - 112], -16);
   EXPECT_EQ(DeltaIncLine[119 + 0x77], 17);
   // Indexed by a step plus 17, as steps on lines run from -17 to 17. 15 is diagonal and -16 runs
   // along a file. 14 is a knight jump, which no slider makes, so it has no flag.
   EXPECT_EQ(IncMask[17 + 15], BishopFlag);
   EXPECT_EQ(IncMask[17 - 16], RookFlag);
   EXPECT_EQ(IncMask[17 + 14], 0);
   // A valid difference must lie within -119 to 119 and also join two real squares, so 8 fails
   // although it is in range.
   EXPECT_FALSE(delta_is_ok(8));
   EXPECT_TRUE(delta_is_ok(7));
   EXPECT_TRUE(delta_is_ok(-119));
   EXPECT_FALSE(delta_is_ok(120));
   // Valid steps are the eight king directions: a knight jump such as 33 and the null step are
   // not.
   EXPECT_FALSE(inc_is_ok(33));
   EXPECT_FALSE(inc_is_ok(0));
   EXPECT_TRUE(inc_is_ok(-15));
}

// Each case asks whether the man on the square shields the king of the given colour from an enemy
// slider. The man may be of either colour, as the last case shows.
TEST(Attack, Pins) {
   struct { const char * fen; int square; int colour; bool pinned; } cases[] = {
      { "k3r3/8/8/8/8/8/4N3/4K3 w - - 0 1", E2, White, true },
      { "k3b3/8/8/8/8/8/4N3/4K3 w - - 0 1", E2, White, false }, // a bishop does not slide along a file
      { "k3r3/8/8/4p3/8/8/4N3/4K3 w - - 0 1", E2, White, false }, // another man beyond
      { "k3r3/8/8/8/8/8/4N3/4K3 w - - 0 1", E2, Black, false }, // not on a line with the black king
      { "k7/8/8/4R3/8/8/4N3/4K3 w - - 0 1", E2, White, false }, // own rook beyond
      { "k7/8/8/8/q7/8/2N5/3K4 w - - 0 1", C2, White, true }, // diagonal pin by a queen
      { "k7/8/8/8/r7/8/2N5/3K4 w - - 0 1", C2, White, false }, // a rook does not slide along a diagonal
      { "k7/8/8/8/8/8/4N3/4K3 w - - 0 1", E2, White, false }, // nothing beyond but the edge
      { "k7/8/8/8/8/8/8/2NRK2r w - - 0 1", D1, White, false }, // an own man beyond
      { "4k3/8/8/4N3/8/8/8/K3R3 w - - 0 1", E5, Black, true }, // a white man shielding the black king
   };
   for (const auto & c : cases) {
      // Every case loads the shared board afresh, so the order of the cases does not matter.
      board_t * board = fen_board(c.fen);
      EXPECT_EQ(is_pinned(board, c.square, c.colour), c.pinned) << c.fen;
   }
}

// Pawns attack only the two squares diagonally ahead, and which way is ahead depends on the
// colour. The kings stand in the a-file corners, too far away to attack the squares asked about.
TEST(Attack, PawnsAndPieces) {
   board_t * board = fen_board("k7/8/8/8/3P4/8/8/K7 w - - 0 1");
   EXPECT_TRUE(is_attacked(board, E5, White));
   EXPECT_TRUE(is_attacked(board, C5, White));
   EXPECT_FALSE(is_attacked(board, D5, White));
   board = fen_board("k7/8/8/3p4/8/8/8/K7 w - - 0 1");
   EXPECT_TRUE(is_attacked(board, C4, Black));
   EXPECT_TRUE(is_attacked(board, E4, Black));
   EXPECT_FALSE(is_attacked(board, D4, Black));
   EXPECT_FALSE(is_attacked(board, C6, Black));
   // sliders stop at the first man; own men count as attacked (protected)
   board = fen_board("7k/8/8/8/8/8/8/R2B2K1 w - - 0 1");
   // d1 holds White's own bishop. The rook on a1 reaches it over the empty b1 and c1, so the
   // answer is yes for a protected man too.
   EXPECT_TRUE(is_attacked(board, D1, White));
   EXPECT_TRUE(is_attacked(board, F1, White)); // the king
   EXPECT_FALSE(is_attacked(board, E2, Black));
   // Only the squares strictly between the two ends are looked at, so the men on a1 and d1
   // themselves do not count. From a1 to e1 the bishop on d1 is in between.
   EXPECT_TRUE(line_is_empty(board, A1, C1));
   EXPECT_FALSE(line_is_empty(board, A1, E1));
   // Neighbouring squares have nothing between them, and neither have the ends of a knight jump,
   // so both count as empty lines.
   EXPECT_TRUE(line_is_empty(board, A1, B1));
   EXPECT_TRUE(line_is_empty(board, B1, C3)); // a knight jump
   EXPECT_TRUE(piece_attack(board, WhiteRook, A1, D1));
   // The rook's line to e1 is right in geometry but blocked on d1. piece_attack has to check the
   // way as well as the direction.
   EXPECT_FALSE(piece_attack(board, WhiteRook, A1, E1));
}

// Checks the count, order and line steps of the men giving check to the side to move.
TEST(Attack, Checkers) {
   attack_t attack[1];
   // 4. Qxf7: the queen checks along a diagonal through its bishop bit
   board_t * board = fen_board("r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4");
   attack_set(attack, board);
   ASSERT_TRUE(attack_is_ok(attack));
   EXPECT_EQ(attack->count, 1);
   EXPECT_EQ(attack->checker[0], F7);
   // The step leads from the king towards the checker: f7 is 169 and e8 is 184, so 169 - 184 =
   // -15.
   EXPECT_EQ(attack->checker_inc[0], -15);
   EXPECT_TRUE(board_is_check(board));

   // double check by a bishop and a knight, in piece-list order (bishops before knights)
   board = fen_board("4k3/8/3N4/1B6/8/8/8/4K3 b - - 0 1");
   attack_set(attack, board);
   ASSERT_TRUE(attack_is_ok(attack));
   EXPECT_EQ(attack->count, 2);
   EXPECT_EQ(attack->checker[0], B5);
   // b5 is 133 and e8 is 184, a difference of -51, which is three steps of -17.
   EXPECT_EQ(attack->checker_inc[0], -17);
   EXPECT_EQ(attack->checker[1], D6);
   // A knight's check runs along no line, so there is no square on which to block it, and its step
   // is IncNone.
   EXPECT_EQ(attack->checker_inc[1], IncNone);
   // The list of checkers ends with SquareNone right after the last one, so it can be walked
   // without the count.
   EXPECT_EQ(attack->checker[2], SquareNone);

   // pawn checkers come first
   board = fen_board("8/8/8/3k4/4P3/8/8/1B2K3 b - - 0 1");
   attack_set(attack, board);
   // Only the pawn gives check. The bishop's diagonal from b1 runs through e4 to h7 and misses the
   // king on d5.
   EXPECT_EQ(attack->count, 1);
   EXPECT_EQ(attack->checker[0], E4);

   board = fen_board(StartFen);
   attack_set(attack, board);
   EXPECT_EQ(attack->count, 0);
   EXPECT_TRUE(attack_is_ok(attack));
   EXPECT_FALSE(board_is_check(board));
   EXPECT_TRUE(board_is_legal(board));
}

// ---------------------------------------------------------------- board set-up

TEST(Board, ClearAndCopy) {
   board_clear(&Board);
   // Cells outside the 64 squares must hold Edge rather than Empty, since scans rely on the border
   // to stop them.
   for (int sq = 0; sq < 256; sq++) EXPECT_EQ(Board.square[sq], square_is_ok(sq) ? Empty : Edge) << sq;
   // A cleared board belongs to neither side, so it is not yet a playable position.
   EXPECT_EQ(Board.turn, ColourNone);
   EXPECT_EQ(Board.castle_flags, 0);
   EXPECT_EQ(Board.ep_square, SquareNone);
   EXPECT_EQ(Board.reversible_plies, 0);

   // Static for the same reason the shared board is global: its size.
   static board_t copy;
   board_from_fen(&Board, "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 12 1");
   board_copy(&copy, &Board);
   EXPECT_EQ(board_diff(&Board, &copy), "");
   // The clock of 12 put twelve entries on the key stack, and the copy must take that size along.
   EXPECT_EQ(copy.stack_size, 12);
}

// The debug check of the bit sets holds on a set-up board and catches each
// kind of disagreement with the squares.
TEST(Board, BitsCheckSeesEveryDisagreement) {

   // The bit sets number the squares from 0 to 63, not by board cell: e2 is bit 12 and e4 is bit
   // 28.
   const uint64_t e2 = uint64_t(1) << SquareTo64[E2];
   const uint64_t e4 = uint64_t(1) << SquareTo64[E4];

   // Each case carries a function that damages a good board in one way. The lambdas capture
   // nothing, which lets them convert to a plain function pointer; that is why the two bits are
   // passed as arguments.
   struct case_t { const char * name; void (*spoil)(board_t * board, uint64_t e2, uint64_t e4); };
   const case_t cases[] = {
      { "a colour bit on an empty square", [](board_t * b, uint64_t, uint64_t e4) { b->colour_bits[White] |= e4; } },
      { "a man's kind bit missing", [](board_t * b, uint64_t e2, uint64_t) { b->kind_bits[WhitePawn12] &= ~e2; } },
      { "a man's bit under the other colour", [](board_t * b, uint64_t e2, uint64_t) { b->colour_bits[Black] |= e2; } },
      { "a man moved on the squares only", [](board_t * b, uint64_t, uint64_t) { b->square[E4] = b->square[E2]; b->square[E2] = Empty; } },
   };

   board_t * board = fen_board(StartFen);
   // The untouched board must pass first, otherwise the failures below would prove nothing.
   EXPECT_TRUE(board_bits_is_ok(board));

   for (const case_t & c : cases) {
      // Load a fresh board each time, as the damage of the previous case would still be there and
      // could hide that this one goes unnoticed.
      board = fen_board(StartFen);
      c.spoil(board, e2, e4);
      EXPECT_FALSE(board_bits_is_ok(board)) << c.name;
   }
}

TEST(Board, StartPosition) {
   board_t * board = fen_board(StartFen);
   EXPECT_EQ(board_check(board), "");
   // The piece list runs king, queen, rooks, bishops, knights, from the a file to the h file
   // within a kind, and ends with SquareNone. The loop covers nine entries to include that end
   // mark.
   const int white_pieces[] = { E1, D1, A1, H1, C1, F1, B1, G1, SquareNone };
   for (int i = 0; i < 9; i++) EXPECT_EQ(board->piece_list[White][i], white_pieces[i]) << i;
   const int black_pieces[] = { E8, D8, A8, H8, C8, F8, B8, G8, SquareNone };
   for (int i = 0; i < 9; i++) EXPECT_EQ(board->piece_list[Black][i], black_pieces[i]) << i;
   // Squares on a rank are consecutive, so the white pawns are a2 to a2 + 7.
   for (int i = 0; i < 8; i++) EXPECT_EQ(board->pawn_list[White][i], A2 + i);
   EXPECT_EQ(board->pawn_list[White][8], SquareNone);
   EXPECT_EQ(board->total_count, 32);
   EXPECT_EQ(board->kind_count[WhiteKnight12], 2);
   // One bit per rank, counted from each side's own edge: e2 for White and e7 for Black are both
   // rank index 1, hence 1 << 1 = 2.
   EXPECT_EQ(board->pawn_file_bits[White][FileE], 2);
   EXPECT_EQ(board->pawn_file_bits[Black][FileE], 2);
   EXPECT_EQ(board->castle_flags, 15);
   EXPECT_EQ(board->ep_square, SquareNone);
   EXPECT_EQ(board->reversible_plies, 0);
   EXPECT_EQ(board->stack_size, 0);
   EXPECT_EQ(board->pst_opening, 0); // symmetric
   EXPECT_EQ(board->pst_endgame, 0);
}

// A FEN gives a clock but not the positions that led to it. The stack is filled with one zero key
// per reversible ply, so its size still matches the clock.
TEST(Board, ClockFillsKeyStack) {
   board_t * board = fen_board("4k3/8/8/8/8/8/8/4K3 w - - 10 1");
   EXPECT_EQ(board->stack_size, 10);
   for (int i = 0; i < 10; i++) EXPECT_EQ(board->key_stack[i], 0u);
}

// Sixteen men are the limit and must still be accepted. The piece count includes the king: eight
// pieces and eight pawns.
TEST(Board, SixteenMenAccepted) {
   board_t * board = fen_board("4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1");
   EXPECT_EQ(board_check(board), "");
   EXPECT_EQ(board->piece_count[White] + board->pawn_count[White], 16);
   // two bishops on one colour and a promoted queen: lists sorted by kind, scan order within
   board = fen_board("4k3/8/8/8/8/8/8/QNBQKBBR w - - 0 1");
   const int expected[] = { E1, A1, D1, H1, C1, F1, G1, B1, SquareNone };
   for (int i = 0; i < 9; i++) EXPECT_EQ(board->piece_list[White][i], expected[i]) << i;
   EXPECT_EQ(board_check(board), "");
}

// A board that cannot be played is refused with the reason; the fatal reader
// used inside the engine stops on it with that reason in one line.
TEST(Board, IllegalPositionsAreRefused) {
   // Each text is well formed but breaks one rule of play, and the exact reason is compared. Where
   // a position breaks several rules, the reason listed is the one that must be reported.
   struct { const char * fen; const char * reason; } cases[] = {
      { "8/8/8/8/8/8/8/8 w - - 0 1", "White has no king" }, // no kings: reaches set-up, not the reader
      { "8/8/8/8/8/8/8/4K3 w - - 0 1", "Black has no king" },
      { "4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "White has more than one king" },
      { "3kk3/8/8/8/8/8/8/4K3 w - - 0 1", "Black has more than one king" },
      { "4k2P/8/8/8/8/8/8/4K3 w - - 0 1", "a white pawn stands on the first or last rank" }, // pawn on h8
      { "4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "a black pawn stands on the first or last rank" }, // pawn on a1
      { "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1", "White has more than 8 pawns" },
      { "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", "the side not to move is in check" },
      { "4k3/8/8/8/8/N7/PPPPPPPP/RNBQKBNR w - - 0 1", "White has more than 16 men" }, // seventeen white men
      { "4k3/8/8/8/8/NNNNNNNN/NNNNNNNN/NNNK4 w - - 0 1", "White has more than 16 men" }, // more than sixteen pieces
      { "4k3/8/3N4/1B6/8/8/4R3/K7 b - - 0 1", "the side to move is in check from more than two men" },
   };
   for (const auto & c : cases) {
      char error[FenErrorSize];
      // Both values of the third argument must refuse the position with the same reason.
      EXPECT_FALSE(board_read_fen(&Board, c.fen, false, error)) << c.fen;
      EXPECT_STREQ(error, c.reason) << c.fen;
      EXPECT_FALSE(board_read_fen(&Board, c.fen, true, error)) << c.fen;
      EXPECT_STREQ(error, c.reason) << c.fen;
   }
   // EXPECT_EXIT runs the statement in a child process, so the exit does not end the test run or
   // change this process's board. The pattern is matched against standard error and needs the
   // function name, the reason and a line end, with nothing around them.
   EXPECT_EXIT(board_from_fen(&Board, cases[0].fen), ::testing::ExitedWithCode(1), "^board_from_fen\\(\\): White has no king\n$");
}

// ---------------------------------------------------------------- FEN

// Texts whose board field is broken, or whose side to move is no side, are
// refused with the reason; the rest of a FEN is read leniently (below).
TEST(Fen, BrokenTextsAreRefused) {
   // Ranks are named as on the board, starting at 8, so the third group of the field is rank 6.
   // Digits add up: "45" makes 9 squares and is too long. An unprintable byte is reported as a hex
   // number rather than copied into the message.
   struct { const char * fen; const char * reason; } cases[] = {
      { "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "the FEN board field has '9' on rank 6, neither a man nor a count of empty squares" },
      { "rnbqkbnr/pppppppp/0/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "the FEN board field has '0' on rank 6, neither a man nor a count of empty squares" },
      { "rnbqkbnr/pppppppp/45/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "rank 6 of the FEN board field has more than 8 squares" },
      { "rnbqkbnr/pppppppp/7/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "rank 6 of the FEN board field has fewer than 8 squares" },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1", "rank 1 of the FEN board field has more than 8 squares" },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq - 0 1", "the FEN board field has more than 8 ranks" },
      { "rnbqkbnr/ppp", "rank 7 of the FEN board field has fewer than 8 squares" },
      { "rnbqkbnr//8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "rank 7 of the FEN board field has fewer than 8 squares" },
      { "rnbqkbnr/pppppppp/8/8", "the FEN board field has 4 ranks, not 8" },
      { "", "the FEN has no board field" },
      { " \t ", "the FEN has no board field" },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", "the FEN board field has 'X' on rank 1, neither a man nor a count of empty squares" },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN\x01 w KQkq - 0 1", "the FEN board field has the byte 0x01 on rank 1, neither a man nor a count of empty squares" },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "the FEN side to move is \"x\", not w or b" },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR wKQkq - 0 1", "the FEN side to move is \"wKQkq\", not w or b" },
   };
   for (const auto & c : cases) {
      char error[FenErrorSize];
      EXPECT_FALSE(board_read_fen(&Board, c.fen, false, error)) << c.fen;
      EXPECT_STREQ(error, c.reason) << c.fen;
   }
   // The fatal reader must pass on the parser's reason word for word, just as it does for illegal
   // positions.
   EXPECT_EXIT(board_from_fen(&Board, cases[0].fen), ::testing::ExitedWithCode(1), "^board_from_fen\\(\\): the FEN board field has '9' on rank 6, neither a man nor a count of empty squares\n$");
}

// Lenient reading: missing trailing fields take "w - - 0 1", any run of
// blanks and tabs separates the fields, castling letters come in any order,
// and text of the castling and en-passant fields that names nothing playable
// is dropped; each reads as the FEN written beside it.
TEST(Fen, LenientTextsReadAsTheUsualFen) {
   // Left is the text as given, right the FEN the board must write back. A missing castling field
   // means no rights, not all of them. An en-passant square is dropped when its rank does not fit
   // the side to move or no pawn could capture there.
   struct { const char * fen; const char * read; } cases[] = {
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1" },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b - - 0 1" },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq", StartFen },
      { "  rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR \t w  KQkq\t- 0   1  ", StartFen },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w qkQK - 0 1", StartFen },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KK - 0 1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w K - 0 1" },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w -- - 0 1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1" },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqx - 0 1", StartFen },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", StartFen }, // the files of the corner rooks
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e6 0 1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1" },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", StartFen },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq i6 0 1", StartFen },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e", StartFen },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq ", StartFen },
      { "rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 1", "rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 1" },
      { "rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e3 0 1", "rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq - 0 1" }, // the wrong rank
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 12 40 extra words", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 12 40" },
   };
   for (const auto & c : cases) {
      char error[FenErrorSize];
      // ASSERT rather than EXPECT, because after a refusal the board and the text below would mean
      // nothing.
      ASSERT_TRUE(board_read_fen(&Board, c.fen, false, error)) << c.fen << ": " << error;
      // Success must leave an empty error text, not old buffer contents.
      EXPECT_STREQ(error, "") << c.fen;
      char text[FenSize];
      ASSERT_TRUE(board_to_fen(&Board, text, FenSize));
      EXPECT_STREQ(text, c.read) << c.fen;
      EXPECT_EQ(board_check(&Board), "") << c.fen;
   }
}

TEST(Fen, FieldsReadAndDropped) {
   // The castling flags are 1 and 2 for White's king and queen side and 4 and 8 for Black's. A
   // right is kept only with king and rook at home: without the h1 rook 15 becomes 14, and without
   // a white king on e1 it becomes 12. An en-passant square stays only if the pawn that moved is
   // there and an enemy pawn can take it. The clock is read from its leading digits, so "7abc" is
   // 7.
   struct { const char * fen; int castle; int ep; int clock; } cases[] = {
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 15, SquareNone, 0 },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1", 14, SquareNone, 0 }, // no h1 rook
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQBKNR w KQkq - 0 1", 12, SquareNone, 0 }, // no white king at home
      { "r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", 9, SquareNone, 0 },
      { "r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", 9, SquareNone, 0 },
      { "r3k2r/8/8/8/8/8/8/R3K2R w k - 0 1", 4, SquareNone, 0 },
      { "r3k2r/8/8/8/8/8/8/R3K2R w  - 0 1", 0, SquareNone, 1 }, // extra blanks change nothing: castling "-", en passant "0", clock 1
      { "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 15, SquareNone, 0 },
      { "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 15, E3, 0 },
      { "rnbqkbnr/ppp1pppp/8/8/4Pp2/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 15, E3, 0 },
      { "rnbqkbnr/ppp1pppp/8/8/3p4/4P3/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 15, SquareNone, 0 }, // no pawn on e4
      { "rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 1", 15, E6, 0 },
      { "rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq d6 0 1", 15, SquareNone, 0 }, // d6 is not behind a black pawn
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 15, SquareNone, 0 },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - ", 15, SquareNone, 0 },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x", 15, SquareNone, 0 },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 37 80", 15, SquareNone, 37 },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 100 1", 15, SquareNone, 100 },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 7abc", 15, SquareNone, 7 },
      // clocks above 100 already mean a draw; large ones are capped to leave room on the key stack
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 1024 1", 15, SquareNone, SetupClockMax },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 4095 1", 15, SquareNone, SetupClockMax },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 4096 1", 15, SquareNone, SetupClockMax },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 99999999999 1", 15, SquareNone, SetupClockMax },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 99999999999999999999999999999 1", 15, SquareNone, SetupClockMax },
      { "rnbqkbnr/pppppppp/44/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 15, SquareNone, 0 },
   };
   for (const auto & c : cases) {
      board_t * board = fen_board(c.fen);
      EXPECT_EQ(board->castle_flags, c.castle) << c.fen;
      EXPECT_EQ(board->ep_square, c.ep) << c.fen;
      EXPECT_EQ(board->reversible_plies, c.clock) << c.fen;
      // The stack size must equal the clock after capping, not the number written in the FEN.
      EXPECT_EQ(board->stack_size, c.clock) << c.fen;
      // Capping must not bring a clock of over 100 down to 100 or less, or a position that counts
      // as a draw would stop doing so.
      EXPECT_EQ(board->reversible_plies > 100, c.clock > 100) << c.fen;
      EXPECT_EQ(board_check(board), "") << c.fen;
   }
}

// Two texts for the same playable position must hash alike, otherwise a repetition could be missed
// merely because one of them names an en-passant square nobody can use.
TEST(Fen, DroppedEnPassantGivesTheSameKey) {
   // The key is copied out at once because the next fen_board call overwrites the board.
   uint64_t with = fen_board("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1")->key;
   uint64_t without = fen_board("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1")->key;
   EXPECT_EQ(with, without);
}

TEST(Fen, RoundTrips) {
   // These are already in the usual form, so reading and writing must give back the identical
   // text, including a move number of nine digits and a clock of 1024.
   const char * const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 42 1",
      "4k3/8/8/8/8/8/8/4K3 w - - 100 1",
      "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 42 57", // the move number as given
      "4k3/8/8/8/8/8/8/4K3 w - - 1024 999999999",
   };
   char text[FenSize];
   for (const char * fen : fens) {
      board_t * board = fen_board(fen);
      ASSERT_TRUE(board_to_fen(board, text, FenSize));
      EXPECT_STREQ(text, fen);
   }
   // One byte less than FenSize is refused. A caller should pass a buffer of the full size,
   // whatever the position.
   EXPECT_FALSE(board_to_fen(fen_board(StartFen), text, FenSize - 1));

   // after 1. e4 e5 2. Nf3 the clock is 1 and the move number 2
   board_t * board = fen_board(StartFen);
   // move_do needs a record for each move even though nothing is taken back here.
   undo_t undo[3];
   const char * const moves[] = { "e2e4", "e7e5", "g1f3" };
   // Each text is turned into a word only after the earlier moves are on the board, as the flags
   // depend on the current position.
   for (int i = 0; i < 3; i++) move_do(board, move_from_string(moves[i], board), &undo[i]);
   ASSERT_TRUE(board_to_fen(board, text, FenSize));
   EXPECT_STREQ(text, "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
}

// ---------------------------------------------------------------- move words

TEST(Move, FromString) {
   board_t * board = fen_board(StartFen);
   // A word holds the origin in the bits above the low six and the target in the low six, both
   // from 0 to 63: e2 is 12 and e4 is 28, so 12 * 64 + 28 = 796.
   EXPECT_EQ(move_from_string("e2e4", board), 796);
   EXPECT_EQ(move_from_string("e2e4extra", board), MoveNone); // the fifth character must be a promotion letter
   EXPECT_EQ(move_from_string("e2e4 more", board), MoveNone);
   for (const char * bad : { "", "e2", "e2e", "e2e9", "i2e4", "e7e8k", "E2E4" }) {
      EXPECT_EQ(move_from_string(bad, board), MoveNone) << bad;
   }
   board = fen_board("4k3/4P3/8/8/8/8/8/R3K2R w KQ - 0 1");
   // The black king stands on e8, so this is no legal move. The word is built from the text and a
   // few facts of the board, without a test of legality.
   EXPECT_EQ(move_from_string("e7e8q", board), (52 << 6) | 60 | MovePromoteQueen);
   // Reading stops after the promotion letter, so text behind a valid fifth character is ignored.
   EXPECT_EQ(move_from_string("e7e8qq", board), (52 << 6) | 60 | MovePromoteQueen);
   // Without a letter no promotion is assumed, and the word carries no flag.
   EXPECT_EQ(move_from_string("e7e8", board), (52 << 6) | 60);
   // A king going two files is marked as castling, while the single step to f1 is a plain move.
   EXPECT_EQ(move_from_string("e1g1", board), (4 << 6) | 6 | MoveCastle);
   EXPECT_EQ(move_from_string("e1c1", board), (4 << 6) | 2 | MoveCastle);
   EXPECT_EQ(move_from_string("e1f1", board), (4 << 6) | 5);
   board = fen_board("k7/8/8/8/8/8/8/4R1K1 w - - 0 1");
   EXPECT_EQ(move_from_string("e1g1", board), (4 << 6) | 6); // a rook, not a king
   board = fen_board("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
   // The flag comes from the board: a pawn moving to the current en-passant square.
   EXPECT_EQ(move_from_string("d4e3", board), move_make(D4, E3) | MoveEnPassant);
}

TEST(Move, TextAndPredicates) {
   // Five characters, the last for a promotion, and the terminator.
   char text[6];
   ASSERT_TRUE(move_to_string(MoveNull, text, 6));
   EXPECT_STREQ(text, "null");
   ASSERT_TRUE(move_to_string(MoveNone, text, 6));
   // MoveNone has both square fields at zero, which print as a1. The text alone does not tell it
   // from a real word.
   EXPECT_STREQ(text, "a1a1");
   ASSERT_TRUE(move_to_string(move_make_flags(B7, A8, MovePromoteKnight), text, 6));
   EXPECT_STREQ(text, "b7a8n");
   ASSERT_TRUE(move_to_string(move_make_flags(H2, H1, MovePromoteQueen), text, 6));
   EXPECT_STREQ(text, "h2h1q");
   ASSERT_TRUE(move_to_string(move_make(E2, E4), text, 6));
   EXPECT_STREQ(text, "e2e4");
   // Five bytes would hold "e2e4", but the size must fit the longest move, so the call fails.
   EXPECT_FALSE(move_to_string(move_make(E2, E4), text, 5));

   // The word does not store a colour. It follows from the squares: a pawn reaching the first rank
   // is black, one reaching the eighth is white.
   EXPECT_EQ(move_promote(move_make_flags(H2, H1, MovePromoteQueen)), BlackQueen);
   EXPECT_EQ(move_promote(move_make_flags(A7, A8, MovePromoteRook)), WhiteRook);
   EXPECT_EQ(move_order(0xB000 + 5), 23);
   EXPECT_EQ(move_order(MovePromoteKnight + 5), 20);
   EXPECT_TRUE(move_is_ok(796));
   // Both special words fail the test, and so does anything that does not fit in 16 bits, such as
   // 0x10000 or a negative number.
   EXPECT_FALSE(move_is_ok(MoveNone));
   EXPECT_FALSE(move_is_ok(MoveNull));
   EXPECT_FALSE(move_is_ok(0x10000));
   EXPECT_FALSE(move_is_ok(-1));
   EXPECT_TRUE(move_is_under_promote(MovePromoteRook | 5));
   EXPECT_FALSE(move_is_under_promote(MovePromoteQueen | 5));
   // En passant has a flag of its own, which must not be read as a promotion.
   EXPECT_FALSE(move_is_under_promote(MoveEnPassant | 5));

   board_t * board = fen_board("rnbqkbnr/pppp1ppp/8/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 1");
   int ep = move_make_flags(D5, E6, MoveEnPassant);
   // The target e6 is empty, so the man taken has to come from the flag and not from the target
   // square.
   EXPECT_EQ(move_capture(ep, board), BlackPawn);
   EXPECT_TRUE(move_is_capture(ep, board));
   EXPECT_TRUE(move_is_tactical(ep, board));
   EXPECT_FALSE(move_is_capture(move_make(D5, D6), board));
   EXPECT_EQ(move_capture(move_make(D5, D6), board), Empty);
   board = fen_board("4k3/P7/8/8/8/8/8/R3K3 w Q - 0 1");
   // Tactical means a capture or a promotion. Promoting on the empty a8 is the second without
   // being the first, and castling is neither.
   EXPECT_TRUE(move_is_tactical(move_make_flags(A7, A8, MovePromoteQueen), board));
   EXPECT_FALSE(move_is_capture(move_make_flags(A7, A8, MovePromoteQueen), board));
   EXPECT_FALSE(move_is_tactical(move_make_flags(E1, C1, MoveCastle), board));
}

// ---------------------------------------------------------------- move lists

namespace {

// Test function for list_filter, which passes the board as well. This one needs only the origin
// square.
bool origin_is_e2(int move, board_t *) { return move_from(move) == E2; }

} // namespace

// Equal values must keep the order in which they were added: 101 comes before 104 and 100 before
// 102. The moves are plain numbers, as sorting looks only at the values.
TEST(List, SortIsStableWithSentinel) {
   list_t list[1];
   list_clear(list);
   const int values[] = { 5, 9, 5, -32768, 9 };
   for (int i = 0; i < 5; i++) list_add_value(list, 100 + i, values[i]);
   list_sort(list);
   const int moves[] = { 101, 104, 100, 102, 103 };
   const int sorted[] = { 9, 9, 5, 5, -32768 };
   for (int i = 0; i < 5; i++) {
      EXPECT_EQ(list->move[i], moves[i]) << i;
      EXPECT_EQ(list->value[i], sorted[i]) << i;
   }
   // No entries and one entry are the sizes at which a sort has nothing to move.
   list_clear(list);
   list_sort(list);
   EXPECT_EQ(list->size, 0);
   list_add_value(list, 7, 3);
   list_sort(list);
   EXPECT_EQ(list->size, 1);
   EXPECT_EQ(list->move[0], 7);
   EXPECT_EQ(list->value[0], 3);

   // a full list of 255 moves with descending-by-index values reverses
   list_clear(list);
   // Values rise from 0 to 254, so every entry is out of place, the worst case for an insertion
   // sort. Move 255 has the highest value and must come first.
   for (int i = 0; i < ListSize - 1; i++) list_add_value(list, i + 1, i);
   ASSERT_TRUE(list_is_ok(list));
   list_sort(list);
   for (int i = 0; i < ListSize - 1; i++) EXPECT_EQ(list->move[i], ListSize - 1 - i);
}

// The insertion sort skips the moves already in place; over random lists of
// every size, with few or many distinct values (so with many ties or few),
// it gives the order of a stable sort by value, highest first.
TEST(List, SortMatchesAStableSort) {
   // A fixed seed makes every run use the same lists, so a failing round can be repeated.
   prng_t rng { 20261225 };
   for (int round = 0; round < 2000; round++) {
      // The first 256 rounds go through each size from 0 to 255 once. Later rounds pick a size at
      // random.
      const int size = round < 256 ? round % ListSize : rng.below(ListSize);
      // Even rounds draw from at most four distinct values, so ties are plenty. Odd rounds may use
      // up to 65536.
      const int spread = 1 + rng.below(round % 2 == 0 ? 4 : 65536);
      list_t list[1];
      list_clear(list);
      std::vector<std::pair<int, int>> expected; // (value, move)
      for (int i = 0; i < size; i++) {
         // Both forms stay within 16 bits: -32768 + 65535 is 32767, and the few-valued form goes
         // no higher than -32768 + 3 * 10000 = -2768.
         const int value = -32768 + (spread > 4 ? rng.below(spread) : rng.below(spread) * 10000);
         list_add_value(list, i + 1, value);
         expected.push_back({ value, i + 1 });
      }
      // The comparison looks at the value alone, so ties stay in the order of insertion, which
      // list_sort has to match.
      std::stable_sort(expected.begin(), expected.end(), [](const auto & a, const auto & b) { return a.first > b.first; });
      list_sort(list);
      ASSERT_EQ(list->size, size);
      for (int i = 0; i < size; i++) {
         ASSERT_EQ(list->move[i], expected[size_t(i)].second) << "round " << round << " at " << i;
         ASSERT_EQ(list->value[i], expected[size_t(i)].first) << "round " << round << " at " << i;
      }
   }
}

// Runs the list operations on three real moves. The copy taken early serves to restore the list
// between steps, since sorting, filtering and removing all change it in place.
TEST(List, RemoveCopyContainFilterNote) {
   board_t * board = fen_board(StartFen);
   list_t list[1], copy[1];
   list_clear(list);
   int e2e4 = move_from_string("e2e4", board);
   int e2e3 = move_from_string("e2e3", board);
   int g1f3 = move_from_string("g1f3", board);
   list_add_value(list, e2e4, 1);
   list_add_value(list, g1f3, 2);
   list_add_value(list, e2e3, 3);

   list_copy(copy, list);
   EXPECT_EQ(copy->size, 3);
   EXPECT_TRUE(list_contain(copy, g1f3));
   EXPECT_FALSE(list_contain(copy, MoveNone));

   // list_note replaces the values given above. Had 1, 2 and 3 stayed, e2e3 would come first after
   // the sort, not g1f3.
   list_note(list);
   list_sort(list);
   EXPECT_EQ(list->move[0], g1f3);
   EXPECT_EQ(list->move[1], e2e3);
   EXPECT_EQ(list->move[2], e2e4);

   list_copy(list, copy);
   // The last argument is the answer of the test that a move needs in order to stay. With false
   // only g1f3 remains, with true the two moves from e2. Order and values are kept.
   list_filter(list, board, origin_is_e2, false);
   ASSERT_EQ(list->size, 1);
   EXPECT_EQ(list->move[0], g1f3);
   EXPECT_EQ(list->value[0], 2);
   list_copy(list, copy);
   list_filter(list, board, origin_is_e2, true);
   ASSERT_EQ(list->size, 2);
   EXPECT_EQ(list->move[0], e2e4);
   EXPECT_EQ(list->move[1], e2e3);
   EXPECT_EQ(list->value[1], 3);

   list_copy(list, copy);
   // The argument is an index, not a move. Entries behind it move down one place with their
   // values, so after index 0 is removed g1f3 stands first and still has the value 2.
   list_remove(list, 2);
   EXPECT_EQ(list->size, 2);
   EXPECT_EQ(list->move[1], g1f3);
   list_remove(list, 0);
   EXPECT_EQ(list->size, 1);
   EXPECT_EQ(list->move[0], g1f3);
   EXPECT_EQ(list->value[0], 2);

   list->size = -1;
   EXPECT_FALSE(list_is_ok(list));
   // A list holds at most ListSize - 1 = 255 moves, so a size of 256 is already out of range.
   list->size = 256;
   EXPECT_FALSE(list_is_ok(list));
   EXPECT_FALSE(list_is_ok(nullptr));
}

// ---------------------------------------------------------------- through both executables

// A FEN the engine cannot play is refused with an info string naming the
// fault, and the dialogue goes on; castling letters in any order are read.
TEST(PositionDialogue, BadAndIllegalFensAreRefused) {
   // A null message marks a FEN that must be accepted without any output about it.
   struct { const char * fen; const char * message; } cases[] = {
      { "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "the FEN board field has '9' on rank 6, neither a man nor a count of empty squares" },
      { "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w qk - 0 1", nullptr },
      { "8/8/8/8/8/8/8/8 w - - 0 1", "White has no king" },
      { "4k3/8/3N4/1B6/8/8/4R3/K7 b - - 0 1", "the side to move is in check from more than two men" },
   };
   for (const std::string & engine : dialogue_engines()) {
      for (const auto & c : cases) {
         // isready follows the position command, so the readyok in the output shows that the
         // engine went on reading after a refusal.
         dialogue_result_t result = dialogue_run(engine, {}, { std::string("position fen ") + c.fen, "isready" });
         EXPECT_EQ(result.status, 0) << engine << " " << c.fen;
         EXPECT_EQ(result.err, "") << engine << " " << c.fen;
         const std::string refusal = c.message != nullptr ? std::string("info string position refused: ") + c.message + "; go answers bestmove 0000 until a position is set" : "";
         std::vector<std::string> expected = { "Quorvil 2.0 UCI by Brannoch" };
         if (c.message != nullptr) expected.push_back(refusal);
         expected.push_back("readyok");
         // The whole output is compared, line by line and in order: banner, the refusal if one is
         // expected, then readyok. An extra line fails the test as well.
         EXPECT_EQ(result.out, expected) << engine << " " << c.fen;
      }
   }
}

// The clock in the FEN is capped on reading, and the moves that follow are all reversible, so
// nothing resets the clock during the game.
TEST(PositionDialogue, HugeClockAndLongGameStayWithinTheKeyStack) {
   // a clock far beyond the key stack, then more moves than the stack could hold
   std::string line = "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 99999999999 1 moves";
   const char * const shuffle[] = { " g1f3", " g8f6", " f3g1", " f6g8" };
   // The four knight moves lead back to the start position, so the cycle can be repeated without
   // end and each move stays legal. 5000 plies are 1250 rounds.
   for (int i = 0; i < 5000; i++) line += shuffle[i % 4];
   for (const std::string & engine : dialogue_engines()) {
      dialogue_result_t result = dialogue_run(engine, {}, { line, "isready", "go depth 3", "isready" });
      EXPECT_EQ(result.status, 0) << engine << result.err;
      bool best = false;
      // rfind with position 0 can only match at the start of the line, so this asks whether the
      // line begins with "bestmove ". Any move will do; the point is that the engine still
      // answers.
      for (const std::string & out : result.out) best = best || out.rfind("bestmove ", 0) == 0;
      EXPECT_TRUE(best) << engine;
   }
}
