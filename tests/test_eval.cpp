// test_eval.cpp: the static evaluation: its terms on small fixtures, colour
// symmetry over positions from seeded random play, the evaluation weights,
// and the "quorvil eval" tool.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/option.h"
#include "base/util.h"
#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/pst.h"
#include "eval/recog.h"
#include "frontend/init.h"
#include "movegen/move_legal.h"
#include "position/bitboard.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/list.h"
#include "position/move.h"
#include "position/move_do.h"
#include "position/piece.h"
#include "position/square.h"
#include "search/search.h"
#include "search/value.h"
#include "tests/support/cache_pairs.h"
#include "tests/support/dialogue.h"
#include "tests/support/engine.h"

namespace {

struct Eval : ::testing::Test {
   static void SetUpTestSuite() { engine_setup(); }
};

// One term of the evaluation as it adds to zeroed totals.
struct pair_t {
   int opening = 0;
   int endgame = 0;
};

board_t * fixture_board(const char fen[]) {
   static board_t board[1];
   board_from_fen(board, fen);
   return board;
}

pair_t piece_term(const char fen[]) {
   board_t * board = fixture_board(fen);
   pawn_info_t pawn_info[1];
   *pawn_info = *pawn_get_info(Thread.cache->pawn, board);
   pair_t pair;
   eval_piece(board, pawn_info, &pair.opening, &pair.endgame);
   return pair;
}

pair_t king_term(const char fen[]) {
   board_t * board = fixture_board(fen);
   material_info_t mat_info[1];
   *mat_info = *material_get_info(Thread.cache->material, board);
   pawn_info_t pawn_info[1];
   *pawn_info = *pawn_get_info(Thread.cache->pawn, board);
   pair_t pair;
   eval_king(board, mat_info, pawn_info, &pair.opening, &pair.endgame);
   return pair;
}

pair_t passer_term(const char fen[]) {
   board_t * board = fixture_board(fen);
   pawn_info_t pawn_info[1];
   *pawn_info = *pawn_get_info(Thread.cache->pawn, board);
   pair_t pair;
   eval_passer(board, pawn_info, &pair.opening, &pair.endgame);
   return pair;
}

pair_t pattern_term(const char fen[]) {
   board_t * board = fixture_board(fen);
   pair_t pair;
   eval_pattern(board, &pair.opening, &pair.endgame);
   return pair;
}

struct term_case_t {
   const char * name;
   pair_t (*term)(const char fen[]);
   const char * fen;
   int opening;
   int endgame;
};

const term_case_t TermCases[] = {
   // mobility: only the white man is counted, the kings are not
   { "knight in the corner, two free jumps", piece_term, "7k/8/8/8/8/8/8/N3K3 w - - 0 1", -8, -8 },
   { "centralised knight, eight free or enemy squares", piece_term, "7k/8/4p3/8/3N4/8/8/4K3 w - - 0 1", 16, 16 },
   { "knight whose jumps hold its own men", piece_term, "7k/8/8/8/8/1P6/2P5/N3K3 w - - 0 1", -16, -16 },
   { "bishop in the corner of the long diagonal", piece_term, "6k1/8/8/8/8/8/8/B3K3 w - - 0 1", 5, 5 },
   { "bishop hemmed in by its own pawn", piece_term, "7k/8/8/8/8/8/1P6/B3K3 w - - 0 1", -30, -30 },
   { "rook on an open board", piece_term, "7k/8/8/8/3R4/8/8/4K3 w - - 0 1", 14, 28 },
   { "queen attacking a rook that attacks it", piece_term, "6k1/8/8/r7/8/8/8/Q3K3 w - - 0 1", 1 - 14, 2 - 28 },
   // the seventh rank counts with an enemy pawn on its second rank or its king on the back rank
   { "rook on the seventh, enemy pawn on its second rank", piece_term, "7k/R5p1/8/8/8/8/8/4K3 w - - 0 1", 32, 64 },
   { "rook on the seventh, enemy king on the eighth", piece_term, "7k/R7/8/8/8/8/8/4K3 w - - 0 1", 34, 68 },
   { "rook on the seventh, no target", piece_term, "8/R7/7k/8/8/8/8/4K3 w - - 0 1", 14, 28 },
   { "black queen on its seventh", piece_term, "4k3/8/8/8/8/8/q7/7K w - - 0 1", -18, -36 },
   // king shelter, opening only, while the enemy has a queen and another piece
   { "bare king against queen and rook", king_term, "r2qk3/8/8/8/8/8/8/4K3 w - - 0 1", -108, 0 },
   { "king behind three unmoved pawns", king_term, "r2qk3/8/8/8/8/8/5PPP/6K1 w - - 0 1", -8, 0 },
   { "bare king against a lone queen", king_term, "3qk3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0 },
   { "castling to a sheltered wing", king_term, "r2qk3/8/8/8/8/8/5PPP/4K2R w K - 0 1", -44, 0 },
   { "black king in the open", king_term, "4k3/8/8/8/8/8/8/R2QK3 b - - 0 1", 108, 0 },
   // passed pawns
   { "free passer on the sixth", passer_term, "6k1/8/3P4/5K2/8/8/8/r7 w - - 0 1", 46, 158 },
   { "passer on the third", passer_term, "6k1/8/8/8/8/3P1K2/8/r7 w - - 0 1", 10, 20 },
   { "blocked passer on the sixth", passer_term, "6k1/3r4/3P4/5K2/8/8/8/8 w - - 0 1", 46, 20 + 102 },
   // v = 920 - 5 * 5 + 20 * 3, quad(0, v, fifth rank) = 287
   { "unstoppable passer against a bare king", passer_term, "8/8/8/3P4/k7/8/8/4K3 w - - 0 1", 28, 20 + 287 },
   // the tempo lets the king catch it: v = 180 - 5 * 5 + 20 * 3, quad = 65
   { "the same passer with the king to move", passer_term, "8/8/8/3P4/k7/8/8/4K3 b - - 0 1", 28, 20 + 65 },
   // v = 920 - 5 * 1 + 20 * 2 on the seventh rank
   { "king escorting its passer", passer_term, "1k6/3PK3/8/8/8/8/8/8 b - - 0 1", 70, 20 + 955 },
   { "black passer on its sixth", passer_term, "R7/8/8/8/5k2/3p4/8/6K1 w - - 0 1", -46, -158 },
   // fixed patterns
   { "trapped white bishop on a7", pattern_term, "4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", -100, -100 },
   { "trapped black bishop on h3", pattern_term, "4k3/8/8/8/6P1/7b/8/4K3 w - - 0 1", 50, 50 },
   { "bishop behind a blocked centre pawn", pattern_term, "4k3/8/8/8/8/3N4/3P4/2B1K3 w - - 0 1", -50, 0 },
   { "rook shut in by the king, both alternatives once", pattern_term, "4k3/8/8/8/8/8/R7/RK6 w - - 0 1", -50, 0 },
   { "black rook shut in on the king side", pattern_term, "5k1r/8/8/8/8/8/8/4K3 w - - 0 1", 50, 0 },
};

TEST_F(Eval, TermsOnFixtures) {

   for (const term_case_t & c : TermCases) {
      pair_t pair = c.term(c.fen);
      EXPECT_EQ(pair.opening, c.opening) << c.name;
      EXPECT_EQ(pair.endgame, c.endgame) << c.name;
   }
}

TEST_F(Eval, TermsAddToTheirTotals) {

   board_t * board = fixture_board("r2qk3/8/8/8/3P4/8/5PP1/R5K1 w - - 0 1");

   material_info_t mat_info[1];
   pawn_info_t pawn_info[1];
   *mat_info = *material_get_info(Thread.cache->material, board);
   *pawn_info = *pawn_get_info(Thread.cache->pawn, board);

   pair_t alone;
   eval_piece(board, pawn_info, &alone.opening, &alone.endgame);
   eval_king(board, mat_info, pawn_info, &alone.opening, &alone.endgame);
   eval_passer(board, pawn_info, &alone.opening, &alone.endgame);
   eval_pattern(board, &alone.opening, &alone.endgame);

   pair_t added;
   added.opening = 1000;
   added.endgame = -1000;
   eval_piece(board, pawn_info, &added.opening, &added.endgame);
   eval_king(board, mat_info, pawn_info, &added.opening, &added.endgame);
   eval_passer(board, pawn_info, &added.opening, &added.endgame);
   eval_pattern(board, &added.opening, &added.endgame);

   EXPECT_EQ(added.opening, alone.opening + 1000);
   EXPECT_EQ(added.endgame, alone.endgame - 1000);
}

TEST_F(Eval, DrawFlags) {

   // both sides cannot win: 0 before any positional term
   EXPECT_EQ(eval(fixture_board("4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1"), Thread.cache), 0);
   EXPECT_EQ(eval(fixture_board("4k3/8/8/8/8/8/8/1N2K1N1 b - - 0 1"), Thread.cache), 0);

   // the knight cannot win: its advantage is clipped, the pawns' passes
   EXPECT_EQ(eval(fixture_board("4k3/4p3/8/8/8/8/8/1N2K3 w - - 0 1"), Thread.cache), 0);
   EXPECT_LT(eval(fixture_board("4k3/8/8/1ppp4/8/8/8/1N2K3 w - - 0 1"), Thread.cache), 0);
   EXPECT_GT(eval(fixture_board("4k3/8/8/1ppp4/8/8/8/1N2K3 b - - 0 1"), Thread.cache), 0);

   // the blockade of Black's pawns scores 0 although Black is ahead, and so does its mirror image
   EXPECT_EQ(eval(fixture_board("7k/2b1p3/4p3/4p3/4K3/8/8/1N6 w - - 0 1"), Thread.cache), 0);
   EXPECT_EQ(eval(fixture_board("1n6/8/8/4k3/4P3/4P3/2B1P3/7K b - - 0 1"), Thread.cache), 0);
}

// The value eval() gives, rebuilt from the terms it is made of.
int value_from_terms(const board_t * board, const eval_terms_t * terms) {

   int opening = terms->material[0] + terms->pst[0] + terms->pawn[0] + terms->mobility[0] + terms->king[0] + terms->passer[0] + terms->pattern[0];
   int endgame = terms->material[1] + terms->pst[1] + terms->pawn[1] + terms->mobility[1] + terms->king[1] + terms->passer[1] + terms->pattern[1];

   int value = (opening * (256 - terms->phase) + endgame * terms->phase) / 256;
   return board->turn == White ? value : -value;
}

// The whole evaluation rebuilt from the terms by eval's own steps (draw
// flags, blend, opposite bishops, a side that cannot win, clamp): what eval()
// must give, found without calling it.
int eval_from_terms(const board_t * board, const eval_terms_t * terms) {

   if (terms->draw[White] && terms->draw[Black]) return ValueDraw;

   int64_t opening = 0, endgame = 0;
   for (const int * term : { terms->material, terms->pst, terms->pawn, terms->mobility, terms->king, terms->passer, terms->pattern }) {
      opening += term[0];
      endgame += term[1];
   }

   int value = int((opening * (256 - terms->phase) + endgame * terms->phase) / 256);

   material_info_t mat_info[1];
   material_comp_info(mat_info, board);
   if ((mat_info->flags & OppositeBishopsFlag) != 0
    && square_colour(board->piece_list[White][1]) != square_colour(board->piece_list[Black][1])) {
      value /= 2;
   }

   if (value > 0 && terms->draw[White]) value = 0;
   if (value < 0 && terms->draw[Black]) value = 0;

   value = std::clamp(value, -ValueEvalInf, +ValueEvalInf);

   return board->turn == White ? value : -value;
}

TEST_F(Eval, OppositeBishopsHalveTowardZero) {

   eval_terms_t terms[1];
   bool odd_negative = false;

   // opposite colours: halved toward zero
   const char * const opposite[] = {
      "4k3/3b1p2/8/8/8/8/2PP4/2B1K3 w - - 0 1",
      "4k3/3bpp2/8/8/8/8/3P4/2B1K3 w - - 0 1",
      "4k3/3bpp2/8/8/8/8/3P4/2B1K3 b - - 0 1",
      "4k3/1p1b1p2/8/8/8/8/3P4/2B1K3 w - - 0 1",
      "4k3/1p1b1p2/8/8/8/8/3P2P1/2B1K3 b - - 0 1",
      "4k3/1p1bp3/8/8/8/8/3P4/2B1K3 w - - 0 1",
   };

   for (const char * fen : opposite) {
      board_t * board = fixture_board(fen);
      eval_terms(board, Thread.cache, terms);
      ASSERT_FALSE(terms->draw[White] || terms->draw[Black]) << fen;
      int white = value_from_terms(board, terms) * (board->turn == White ? 1 : -1);
      if (white < 0 && white % 2 != 0) odd_negative = true;
      int expected = white / 2;
      EXPECT_EQ(eval(board, Thread.cache), board->turn == White ? expected : -expected) << fen;
   }

   EXPECT_TRUE(odd_negative) << "no fixture shows the rounding toward zero";

   // same colour: not halved
   board_t * board = fixture_board("4k3/2b2p2/8/8/8/8/2PP4/2B1K3 w - - 0 1");
   eval_terms(board, Thread.cache, terms);
   EXPECT_EQ(eval(board, Thread.cache), value_from_terms(board, terms));
}

// The pieces of a text between the separators.
std::vector<std::string> split(const std::string & text, char separator) {

   std::vector<std::string> pieces;
   size_t start = 0;
   while (start <= text.size()) {
      size_t end = text.find(separator, start);
      if (end == std::string::npos) end = text.size();
      pieces.push_back(text.substr(start, end - start));
      start = end + 1;
   }
   return pieces;
}

// Mirrors a FEN: ranks reversed, colours swapped, side to move swapped,
// castling rights and en-passant square mirrored; the clocks are kept.
std::string fen_mirror(const std::string & fen) {

   std::vector<std::string> fields = split(fen, ' ');

   auto swap_case = [](std::string text) {
      for (char & c : text) c = char(isupper(c) ? tolower(c) : toupper(c));
      return text;
   };

   std::vector<std::string> ranks = split(fields[0], '/');

   std::string placement;
   for (size_t i = ranks.size(); i-- > 0;) {
      placement += swap_case(ranks[i]);
      if (i > 0) placement += '/';
   }

   std::string castle = "-";
   if (fields[2] != "-") {
      castle.clear();
      for (char c : std::string("KQkq")) {
         char from = char(isupper(c) ? tolower(c) : toupper(c));
         if (fields[2].find(from) != std::string::npos) castle += c;
      }
   }

   std::string ep = fields[3];
   if (ep != "-") ep[1] = char('1' + '8' - ep[1]);

   return placement + " " + (fields[1] == "w" ? "b" : "w") + " " + castle + " " + ep + " " + fields[4] + " " + fields[5];
}

TEST_F(Eval, FenMirror) {

   EXPECT_EQ(fen_mirror("rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b Kq d3 0 3"),
             "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w Qk d6 0 3");
}

// Whether the side to move enters the evaluation of this position: a passer
// against a bare king (the race) or the king-and-pawn against queen or rook rules.
bool turn_enters_eval(const board_t * board) {

   material_info_t mat_info[1];
   pawn_info_t pawn_info[1];
   *mat_info = *material_get_info(Thread.cache->material, board);
   *pawn_info = *pawn_get_info(Thread.cache->pawn, board);

   for (int me = 0; me < 2; me++) {
      if (pawn_info->passed_files[me] != 0 && board->piece_count[me ^ 1] < 2) return true;
   }

   int ending = mat_info->ending;
   return ending == EndingKPKQ || ending == EndingKQKP || ending == EndingKPKR || ending == EndingKRKP;
}

// Positions from seeded random games: captures are preferred a quarter of the
// time, so that the games reach endings with few men.
std::vector<std::string> random_positions(int games, int max_plies) {

   std::vector<std::string> fens;
   std::mt19937 random(20240611);

   const char * const starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "4k3/pp3ppp/8/8/8/8/PP3PPP/4K3 w - - 0 1",
      "2b1k3/4p3/8/8/8/8/3P4/2B1K3 w - - 0 1",
      "4k3/8/8/3r4/8/8/3P1R2/4K3 w - - 0 1",
   };
   const int start_count = sizeof(starts) / sizeof(starts[0]);

   static board_t board[1];
   char fen[FenSize];

   for (int game = 0; game < games; game++) {

      board_from_fen(board, starts[game % start_count]);

      for (int ply = 0; ply < max_plies; ply++) {

         list_t list[1];
         gen_legal_moves(list, board);
         if (list->size == 0 || board->reversible_plies >= 100) break;

         list_t captures[1];
         captures->size = 0;
         for (int i = 0; i < list->size; i++) {
            if (move_is_capture(list->move[i], board)) list_add(captures, list->move[i]);
         }

         const list_t * pick = (captures->size != 0 && random() % 4 == 0) ? captures : list;
         int move = pick->move[random() % uint32_t(pick->size)];

         undo_t undo[1];
         move_do(board, move, undo);

         board_to_fen(board, fen, FenSize);
         fens.push_back(fen);
      }
   }

   return fens;
}

TEST_F(Eval, ColourSymmetryOverRandomPositions) {

   constexpr int Games = QUORVIL_SLOW_BUILD ? 20 : 100;
   const std::vector<std::string> fens = random_positions(Games, 300);

   static board_t board[1], mirror[1], turned[1];
   int set_apart = 0, flipped = 0, endings = 0, middle = 0;

   for (const std::string & fen : fens) {

      board_from_fen(board, fen.c_str());
      board_from_fen(mirror, fen_mirror(fen).c_str());

      int value = eval(board, Thread.cache);
      ASSERT_GE(value, -ValueEvalInf) << fen;
      ASSERT_LE(value, +ValueEvalInf) << fen;

      // the mirror image plays the same game with the colours exchanged
      ASSERT_EQ(eval(mirror, Thread.cache), value) << fen;
      ASSERT_EQ(recog_draw(mirror, Thread.cache->material), recog_draw(board, Thread.cache->material)) << fen;

      if (board->total_count <= 6) endings++;
      if (board->total_count >= 20) middle++;

      // the same position with the other side to move: the opposite value,
      // unless the side to move is part of a term
      if (board_is_check(board)) continue; // the other side could not be to move

      std::vector<std::string> fields = split(fen, ' ');
      std::string other = fields[0] + (fields[1] == "w" ? " b " : " w ") + fields[2] + " - " + fields[4] + " " + fields[5];

      board_from_fen(turned, other.c_str());

      if (turn_enters_eval(board)) {
         set_apart++;
         continue;
      }

      ASSERT_EQ(eval(turned, Thread.cache), -value) << fen;
      flipped++;
   }

   // the sample reaches endings and holds positions of both kinds
   EXPECT_GT(endings, 50);
   EXPECT_GT(set_apart, 10);
   EXPECT_GT(flipped, 1000);
}

// The count the mobility term is defined by, walked over the mailbox: along
// each increment the empty squares and the stopper if it is an enemy man,
// for a knight the squares one jump away that are empty or hold an enemy man.
int walk_mobility(const board_t * board, int from) {

   int piece = board->square[from];
   int me = piece_colour(piece);
   bool slider = piece_is_slider(piece);
   int mob = 0;

   for (const int * inc = PieceInc[piece]; *inc != 0; inc++) {
      int to = from + *inc;
      while (slider && board->square[to] == Empty) {
         mob++;
         to += *inc;
      }
      int stop = board->square[to];
      if (stop == Empty || (stop != Edge && !piece_is_colour(stop, me))) mob++;
   }

   return mob;
}

// The same count from the attack tables and the colour bits.
int table_mobility(const board_t * board, int from) {

   int piece = board->square[from];
   int index = SquareTo64[from];
   uint64_t occupied = board->colour_bits[White] | board->colour_bits[Black];
   uint64_t attacks = 0;

   if (piece_is_knight(piece)) attacks = KnightAttack64[index];
   if (piece_is_bishop_slider(piece)) attacks |= bitboard_bishop(index, occupied);
   if (piece_is_rook_slider(piece)) attacks |= bitboard_rook(index, occupied);

   return bitboard_count(attacks & ~board->colour_bits[piece_colour(piece)]);
}

TEST_F(Eval, SliderTablesMatchTheWalk) {

   for (int index = 0; index < 64; index++) {
      for (bool diagonal : { true, false }) {

         const magic_t * m = diagonal ? &BishopMagic[index] : &RookMagic[index];
         uint64_t outside = 0x9E3779B97F4A7C15ULL & ~m->mask;

         // every occupancy of the lines, with and without men off them
         uint64_t occupied = 0;
         do {
            uint64_t walked = bitboard_walk(index, occupied, diagonal);
            uint64_t table = diagonal ? bitboard_bishop(index, occupied) : bitboard_rook(index, occupied);
            uint64_t crowded = diagonal ? bitboard_bishop(index, occupied | outside) : bitboard_rook(index, occupied | outside);
            ASSERT_EQ(table, walked) << index << " " << diagonal << " " << occupied;
            ASSERT_EQ(crowded, walked) << index << " " << diagonal << " " << occupied;
            occupied = (occupied - m->mask) & m->mask;
         } while (occupied != 0);
      }
   }
}

TEST_F(Eval, MobilityMatchesTheMailboxWalk) {

   constexpr int Games = QUORVIL_SLOW_BUILD ? 6 : 30;
   std::vector<std::string> fens = random_positions(Games, 200);

   // men on the edges and in the corners, shut in and open
   for (const char * fen : {
      "Q6q/8/8/8/8/8/8/1k4KB w - - 0 1",
      "N6n/8/8/3Qq3/3rR3/8/8/n1k3KN b - - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "8/1B1b4/2R5/1pQr4/1P6/1N6/k6K/7b w - - 0 1",
   }) fens.push_back(fen);

   static board_t board[1];
   int men = 0;

   for (const std::string & fen : fens) {
      board_from_fen(board, fen.c_str());
      for (int colour = 0; colour < 2; colour++) {
         for (const int * ptr = &board->piece_list[colour][1]; *ptr != SquareNone; ptr++) {
            ASSERT_EQ(table_mobility(board, *ptr), walk_mobility(board, *ptr)) << fen << " " << *ptr;
            men++;
         }
      }
   }

   EXPECT_GT(men, Games * 50); // the sample holds many men to count
}

// The caches give what a fresh computation gives, on every random position.
TEST_F(Eval, CachesAgreeWithComputation) {

   constexpr int Games = QUORVIL_SLOW_BUILD ? 6 : 30;
   const std::vector<std::string> fens = random_positions(Games, 200);

   static board_t board[1];

   for (const std::string & fen : fens) {

      board_from_fen(board, fen.c_str());

      material_info_t mat_cached[1], mat_fresh[1];
      *mat_cached = *material_get_info(Thread.cache->material, board);
      material_comp_info(mat_fresh, board);
      ASSERT_EQ(mat_cached->ending, mat_fresh->ending) << fen;
      ASSERT_EQ(mat_cached->flags, mat_fresh->flags) << fen;
      ASSERT_EQ(mat_cached->colour_flags[White], mat_fresh->colour_flags[White]) << fen;
      ASSERT_EQ(mat_cached->colour_flags[Black], mat_fresh->colour_flags[Black]) << fen;
      ASSERT_EQ(mat_cached->phase, mat_fresh->phase) << fen;
      ASSERT_EQ(mat_cached->opening, mat_fresh->opening) << fen;

      pawn_info_t pawn_cached[1], pawn_fresh[1];
      *pawn_cached = *pawn_get_info(Thread.cache->pawn, board);
      pawn_comp_info(pawn_fresh, board);
      ASSERT_EQ(pawn_cached->opening, pawn_fresh->opening) << fen;
      ASSERT_EQ(pawn_cached->endgame, pawn_fresh->endgame) << fen;
      for (int colour = 0; colour < 2; colour++) {
         ASSERT_EQ(pawn_cached->pawn_flags[colour], pawn_fresh->pawn_flags[colour]) << fen;
         ASSERT_EQ(pawn_cached->passed_files[colour], pawn_fresh->passed_files[colour]) << fen;
         ASSERT_EQ(pawn_cached->front_square[colour], pawn_fresh->front_square[colour]) << fen;
         // the first-rank shelters are what shelter_square counts
         for (int file = FileA; file <= FileH; file++) {
            int square = square_make(file, Rank1 ^ (colour == White ? 0 : 15));
            ASSERT_EQ(pawn_shelter(pawn_cached, colour, file), shelter_square(board, square, colour)) << fen << " " << file;
            ASSERT_EQ(pawn_shelter(pawn_fresh, colour, file), shelter_square(board, square, colour)) << fen << " " << file;
         }
      }

      // and eval is what its terms make
      eval_terms_t terms[1];
      eval_terms(board, Thread.cache, terms);
      ASSERT_EQ(eval(board, Thread.cache), eval_from_terms(board, terms)) << fen;
   }
}

// Two positions whose pawn keys share the cache index and the upper half of
// their bits: evaluated one after the other, each gets the record and the
// score a fresh cache gives it.
TEST_F(Eval, CacheSlotSharersAreToldApart) {

   static board_t first[1], second[1];

   for (const auto & pair : CacheSlotPairs) {
      for (int order = 0; order < 2; order++) {

         SCOPED_TRACE(testing::Message() << pair[order] << " then " << pair[1 - order]);

         board_from_fen(first, pair[order]);
         board_from_fen(second, pair[1 - order]);

         // the pair really shares the slot and the upper half, and nothing more
         constexpr uint64_t SharedBits = 0xFFFFFFFF00000000ull;
         ASSERT_EQ(first->pawn_key & (SharedBits | Thread.cache->pawn->index_mask), second->pawn_key & (SharedBits | Thread.cache->pawn->index_mask));
         ASSERT_NE(first->pawn_key, second->pawn_key);

         pawn_clear(Thread.cache->pawn);
         material_clear(Thread.cache->material);
         const int fresh = eval(second, Thread.cache);

         pawn_clear(Thread.cache->pawn);
         material_clear(Thread.cache->material);
         eval(first, Thread.cache);
         eval_cache_clear(Thread.cache); // the score comes from the pawn record, not the score cache
         EXPECT_EQ(eval(second, Thread.cache), fresh);

         pawn_info_t cached[1], computed[1];
         *cached = *pawn_get_info(Thread.cache->pawn, second);
         pawn_comp_info(computed, second);
         EXPECT_EQ(cached->passed_files[White], computed->passed_files[White]);
         EXPECT_EQ(cached->passed_files[Black], computed->passed_files[Black]);
         EXPECT_EQ(cached->opening, computed->opening);
         EXPECT_EQ(cached->endgame, computed->endgame);
      }
   }
}

// Rebuilds every option-dependent evaluation table with the given option value.
void rebuild_tables(const char name[], const char value[]) {

   option_set(name, value);
   init_eval();
}

// The evaluation cache answers what eval_comp computes: over random positions
// met twice (the second time from the cache, or from a slot another position
// has taken since), and after a weight change, which makes every stored score stale.
TEST_F(Eval, CacheGivesTheComputedScore) {

   constexpr int Games = QUORVIL_SLOW_BUILD ? 10 : 60;
   const std::vector<std::string> fens = random_positions(Games, 200);

   static board_t board[1];
   int hits = 0;

   ASSERT_NE(Thread.cache->score->table, nullptr);

   for (const char * weight : { "100", "37", "100" }) {

      rebuild_tables("Piece Activity", weight);

      for (int pass = 0; pass < 2; pass++) {
         for (const std::string & fen : fens) {
            board_from_fen(board, fen.c_str());
            const eval_entry_t * entry = &Thread.cache->score->table[uint32_t(board->key) & (EvalEntryCount - 1)];
            if (entry->key == board->key) hits++;
            ASSERT_EQ(eval(board, Thread.cache), eval_comp(board, Thread.cache)) << weight << " " << fen;
         }
      }
   }

   // entries of the same position were met, fresh ones in the second passes
   // and stale ones after each change: more than the positions one pass can
   // leave in the table's slots
   EXPECT_GT(hits, int(std::min<size_t>(fens.size(), EvalEntryCount)));
   eval_cache_clear(Thread.cache);
}

struct weight_case_t {
   const char * option;
   bool material, pst, pawn, mobility, king, passer; // the terms the option weights
};

const weight_case_t WeightCases[] = {
   { "Material", true, false, false, false, false, false },
   { "Piece Activity", false, true, false, true, false, false },
   { "King Safety", false, true, false, false, true, false },
   { "Pawn Structure", false, true, true, false, false, false },
   { "Passed Pawns", false, false, false, false, false, true },
};

TEST_F(Eval, WeightsChangeExactlyTheirTerms) {

   // every term is non-zero here: material, placement, pawns, mobility,
   // an exposed white king, a passer on d5 and a trapped bishop on a7
   const char * const fen = "2rq2k1/B4ppp/1p6/3P4/8/8/P4PP1/3QR2K w - - 0 1";

   static board_t board[1];
   eval_terms_t base[1], zero[1], full[1];

   board_from_fen(board, fen);
   eval_terms(board, Thread.cache, base);

   for (int stage = 0; stage < 2; stage++) {
      ASSERT_NE(base->material[stage], 0);
      ASSERT_NE(base->pawn[stage], 0);
      ASSERT_NE(base->mobility[stage], 0);
      ASSERT_NE(base->passer[stage], 0);
      ASSERT_NE(base->pattern[stage], 0);
   }
   ASSERT_NE(base->king[0], 0);

   for (const weight_case_t & c : WeightCases) {

      rebuild_tables(c.option, "0");
      board_from_fen(board, fen);
      eval_terms(board, Thread.cache, zero);

      rebuild_tables(c.option, "400");
      board_from_fen(board, fen);
      eval_terms(board, Thread.cache, full);

      rebuild_tables(c.option, "100");

      // a weighted term scales exactly: 0 at 0 %, four times at 400 %; the others stay
      auto check = [&](const char * term, const int * b, const int * z, const int * f, bool weighted) {
         for (int stage = 0; stage < 2; stage++) {
            if (weighted) {
               EXPECT_EQ(z[stage], 0) << c.option << " 0: " << term << " stage " << stage;
               EXPECT_EQ(f[stage], 4 * b[stage]) << c.option << " 400: " << term << " stage " << stage;
            } else {
               EXPECT_EQ(z[stage], b[stage]) << c.option << " 0: " << term << " stage " << stage;
               EXPECT_EQ(f[stage], b[stage]) << c.option << " 400: " << term << " stage " << stage;
            }
         }
      };

      check("material", base->material, zero->material, full->material, c.material);
      check("pawn", base->pawn, zero->pawn, full->pawn, c.pawn);
      check("mobility", base->mobility, zero->mobility, full->mobility, c.mobility);
      check("king", base->king, zero->king, full->king, c.king);
      check("passer", base->passer, zero->passer, full->passer, c.passer);
      check("pattern", base->pattern, zero->pattern, full->pattern, false);

      // the placement sums weight only the share of the men the option covers
      bool pst_changed = false;
      for (int stage = 0; stage < 2; stage++) {
         EXPECT_EQ(full->pst[stage] - base->pst[stage], 3 * (base->pst[stage] - zero->pst[stage])) << c.option << " stage " << stage;
         if (zero->pst[stage] != base->pst[stage]) pst_changed = true;
      }
      EXPECT_EQ(pst_changed, c.pst) << c.option;

      EXPECT_EQ(zero->phase, base->phase) << c.option;
      EXPECT_EQ(full->phase, base->phase) << c.option;
   }

   // back to the defaults
   board_from_fen(board, fen);
   eval_terms(board, Thread.cache, zero);
   EXPECT_EQ(zero->value, base->value);
}

// At 400 % the material of many promoted queens exceeds the 16-bit record
// fields; it saturates, and eval clamps to the largest non-mate score.
TEST_F(Eval, ClampAtTheLargestNonMateScore) {

   rebuild_tables("Material", "400");

   static board_t board[1];
   board_from_fen(board, "QQQQQQQQ/QRRBB3/8/8/8/8/6NN/K6k w - - 0 1");
   int white = eval(board, Thread.cache);
   board_from_fen(board, "QQQQQQQQ/QRRBB3/8/8/8/8/6NN/K6k b - - 0 1");
   int black = eval(board, Thread.cache);

   material_info_t mat_info[1];
   *mat_info = *material_get_info(Thread.cache->material, board);

   rebuild_tables("Material", "100");

   EXPECT_EQ(white, +ValueEvalInf);
   EXPECT_EQ(black, -ValueEvalInf);
   EXPECT_EQ(mat_info->opening, INT16_MAX);
}

// An option value outside its declared range is used by the formula
// (percent * 256 + 50) / 100 as far as that stays within an int, and acts as
// the nearer bound beyond; each term weighs its unweighted value with it, the
// 16-bit material and pawn fields held at their bounds.
TEST_F(Eval, OutOfRangeWeightsFollowTheFormula) {

   const char * const fen = "2rq2k1/B4ppp/1p6/3P4/8/8/P4PP1/3QR2K w - - 0 1";
   static board_t board[1];

   struct value_case_t { const char * percent; int weight; };
   const value_case_t values[] = {
      { "500", 1280 },
      { "1000", 2560 },
      { "-1", -2 }, // -206 / 100 toward zero
      { "-100", -255 },
      { "200000", 512000 }, // past the 16-bit fields for material and pawns
      { "8388607", 21474834 }, // the largest percentage the formula takes
      { "8388608", 21474834 },
      { "99999999999", 21474834 },
      { "-8388608", -21474835 }, // the smallest
      { "-99999999999", -21474835 },
   };

   // at 100 % (weight 256) every term shows its unweighted value
   eval_terms_t base[1];
   board_from_fen(board, fen);
   eval_terms(board, Thread.cache, base);

   auto weigh = [](int value, int weight) { return int64_t(value) * weight / 256; };
   auto weigh16 = [&](int value, int weight) { return std::clamp<int64_t>(weigh(value, weight), INT16_MIN, INT16_MAX); };

   for (const weight_case_t & c : WeightCases) {
      for (const value_case_t & v : values) {

         SCOPED_TRACE(testing::Message() << c.option << " " << v.percent);

         rebuild_tables(c.option, v.percent);
         board_from_fen(board, fen);
         eval_terms_t terms[1];
         eval_terms(board, Thread.cache, terms);

         for (int stage = 0; stage < 2; stage++) {
            EXPECT_EQ(terms->material[stage], c.material ? weigh16(base->material[stage], v.weight) : base->material[stage]);
            EXPECT_EQ(terms->pawn[stage], c.pawn ? weigh16(base->pawn[stage], v.weight) : base->pawn[stage]);
            EXPECT_EQ(terms->mobility[stage], c.mobility ? weigh(base->mobility[stage], v.weight) : base->mobility[stage]);
            EXPECT_EQ(terms->king[stage], c.king ? weigh(base->king[stage], v.weight) : base->king[stage]);
            EXPECT_EQ(terms->passer[stage], c.passer ? weigh(base->passer[stage], v.weight) : base->passer[stage]);
         }

         EXPECT_GE(terms->value, -ValueEvalInf);
         EXPECT_LE(terms->value, +ValueEvalInf);
      }
      rebuild_tables(c.option, "100");
   }
}

// All five weights at the ends of their range at once: every evaluation
// stays defined (the sanitized build checks) and within the score range,
// and is what its terms make.
TEST_F(Eval, ExtremeWeightsStayInRange) {

   const char * const options[] = { "Material", "Piece Activity", "King Safety", "Pawn Structure", "Passed Pawns" };
   const std::vector<std::string> fens = random_positions(QUORVIL_SLOW_BUILD ? 4 : 20, 200);
   static board_t board[1];

   for (const char * percent : { "2147483647", "-2147483648" }) {

      for (const char * option : options) option_set(option, percent);
      rebuild_tables(options[0], percent);

      for (const std::string & fen : fens) {
         board_from_fen(board, fen.c_str());
         eval_terms_t terms[1];
         eval_terms(board, Thread.cache, terms);
         ASSERT_GE(terms->value, -ValueEvalInf) << percent << " " << fen;
         ASSERT_LE(terms->value, +ValueEvalInf) << percent << " " << fen;
         ASSERT_EQ(eval(board, Thread.cache), eval_from_terms(board, terms)) << percent << " " << fen;
      }
   }

   for (const char * option : options) option_set(option, "100");
   rebuild_tables(options[0], "100");
}

// The command-line tool, on both executables.
TEST(EvalCommand, PrintsTheTermsAndTheFinalEvaluation) {

   for (const std::string & engine : dialogue_engines()) {

      dialogue_result_t start = dialogue_run(engine, { "eval" }, {});
      ASSERT_EQ(start.status, 0) << engine << start.err;
      ASSERT_FALSE(start.out.empty()) << engine;
      EXPECT_EQ(start.out.back(), "Final evaluation: 0") << engine;

      const std::string fen = "2rq2k1/B4ppp/1p6/3P4/8/8/P4PP1/3QR2K b - - 0 1";
      dialogue_result_t one = dialogue_run(engine, { "eval", fen }, {});
      dialogue_result_t six = dialogue_run(engine, { "eval", "2rq2k1/B4ppp/1p6/3P4/8/8/P4PP1/3QR2K", "b", "-", "-", "0", "1" }, {});
      ASSERT_EQ(one.status, 0) << engine << one.err;
      EXPECT_EQ(one.out, six.out) << engine;

      // the terms are printed, each with its opening and endgame value
      std::string text;
      for (const std::string & line : one.out) text += line + "\n";
      for (const char * term : { "Material", "Piece-square", "Pawn structure", "Mobility", "King shelter", "Passed pawns", "Patterns", "Phase", "Draw flags" }) {
         EXPECT_NE(text.find(term), std::string::npos) << engine << ": " << term;
      }

      // the last line is eval() of the position, from the side to move
      engine_setup();
      static board_t board[1];
      board_from_fen(board, fen.c_str());
      EXPECT_EQ(one.out.back(), "Final evaluation: " + std::to_string(eval(board, Thread.cache))) << engine;
   }

   // both builds print the same thing
   std::vector<std::string> engines = dialogue_engines();
   for (const char * fen : { "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1" }) {
      dialogue_result_t generic = dialogue_run(engines.front(), { "eval", fen }, {});
      dialogue_result_t avx2 = dialogue_run(engines.back(), { "eval", fen }, {});
      EXPECT_EQ(generic.status, 0);
      EXPECT_EQ(generic.out, avx2.out) << fen;
   }
}

// A FEN the engine cannot play: one line with the reason, status 1.
TEST(EvalCommand, BadFenIsRefused) {

   for (const std::string & engine : dialogue_engines()) {
      dialogue_result_t result = dialogue_run(engine, { "eval", "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1" }, {});
      EXPECT_EQ(result.status, 1) << engine;
      EXPECT_EQ(result.err, "eval: the FEN cannot be played: the FEN board field has '9' on rank 6, neither a man nor a count of empty squares\n") << engine;
      EXPECT_TRUE(result.out.empty()) << engine;

      dialogue_result_t illegal = dialogue_run(engine, { "eval", "8/8/8/8/8/8/8/8 w - - 0 1" }, {});
      EXPECT_EQ(illegal.status, 1) << engine;
      EXPECT_EQ(illegal.err, "eval: the FEN cannot be played: White has no king\n") << engine;
   }
}

} // namespace
