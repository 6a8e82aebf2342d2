// test_syzygy.cpp: the Syzygy endgame tables: win/draw/loss and the root
// ranking against Debian's fathom command on random positions of three and
// four men, the search's use of the tables (scores, tbhits, exact table
// entries), and loading: bad folders, empty, cut and damaged tables, the
// folder of links to the sound files, a changed path.
// Built without the probing library, only the absence of the options is checked.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/option.h"
#include "eval/recog.h"
#include "movegen/move_legal.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/list.h"
#include "position/move.h"
#include "position/piece.h"
#include "position/square.h"
#include "search/search.h"
#include "search/search_full.h"
#include "search/syzygy.h"
#include "search/trans.h"
#include "search/value.h"
#include "tests/support/dialogue.h"
#include "tests/support/engine.h"
#include "tests/support/random_play.h"

namespace {

const std::string TableDir = std::string(QUORVIL_DATA_DIR) + "/syzygy";

#if defined(QUORVIL_SYZYGY)

const char FathomBin[] = "/usr/games/fathom";

// The test data tables loaded into this process, the probe options at their defaults.
void load_test_tables() {

   engine_setup();
   option_init();
   quiet_t quiet;
   syzygy_load(TableDir.c_str());
   syzygy_search_init();
}

// The standard notation of a legal move, without check marks: what fathom prints.
std::string move_san(int move, board_t * board) {

   int from = move_from(move);
   int to = move_to(move);
   int piece = board->square[from];
   bool capture = board->square[to] != Empty || move_is_en_passant(move);

   char square[3];
   square_to_string(to, square, sizeof(square));

   std::string san;

   if (piece_is_pawn(piece)) {
      if (capture) {
         san += file_to_char(square_file(from));
         san += 'x';
      }
      san += square;
      if (move_is_promote(move)) {
         san += '=';
         san += "NBRQ"[move_promote_kind(move)];
      }
      return san;
   }

   san += char(PieceString[piece_to_12(piece) & ~1]);

   // another man of the kind that can go to the same square
   list_t legal[1];
   gen_legal_moves(legal, board);
   bool other = false, same_file = false, same_rank = false;
   for (int i = 0; i < legal->size; i++) {
      int m = legal->move[i];
      if (m == move || move_to(m) != to || move_from(m) == from || board->square[move_from(m)] != piece) continue;
      other = true;
      if (square_file(move_from(m)) == square_file(from)) same_file = true;
      if (square_rank(move_from(m)) == square_rank(from)) same_rank = true;
   }
   if (other) {
      if (!same_file) {
         san += file_to_char(square_file(from));
      } else if (!same_rank) {
         san += rank_to_char(square_rank(from));
      } else {
         san += file_to_char(square_file(from));
         san += rank_to_char(square_rank(from));
      }
   }

   if (capture) san += 'x';
   san += square;
   return san;
}

// What fathom prints about a position.
struct fathom_t {
   std::string wdl; // "Win", "CursedWin", "Draw", "BlessedLoss" or "Loss"
   std::set<std::string> moves[3]; // winning, drawing and losing moves
};

// The text between the quotes of the tag line "[Tag "text"]", or false.
bool tag_value(const std::string & line, const std::string & tag, std::string * text) {

   std::string start = "[" + tag + " \"";
   if (line.compare(0, start.size(), start) != 0) return false;
   size_t end = line.rfind('"');
   if (end == std::string::npos || end < start.size()) return false;
   *text = line.substr(start.size(), end - start.size());
   return true;
}

// Runs fathom on the FEN with the test tables; false when it cannot probe.
bool fathom_probe(const std::string & fen, fathom_t * result) {

   std::string command = std::string(FathomBin) + " --path=" + TableDir + " '" + fen + "' 2>/dev/null";
   FILE * pipe = popen(command.c_str(), "r");
   if (pipe == nullptr) return false;

   std::string output;
   char buffer[4096];
   size_t n;
   while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) output.append(buffer, n);
   if (pclose(pipe) != 0) return false;

   static const char * const Tags[3] = { "WinningMoves", "DrawingMoves", "LosingMoves" };
   bool wdl_found = false;
   size_t start = 0;

   while (start < output.size()) {
      size_t end = output.find('\n', start);
      if (end == std::string::npos) end = output.size();
      std::string line = output.substr(start, end - start);
      start = end + 1;

      std::string text;
      if (tag_value(line, "WDL", &text)) {
         result->wdl = text;
         wdl_found = true;
      }
      for (int k = 0; k < 3; k++) {
         if (!tag_value(line, Tags[k], &text)) continue;
         size_t p = 0;
         while (p < text.size()) {
            size_t q = text.find(", ", p);
            if (q == std::string::npos) q = text.size();
            std::string san = text.substr(p, q - p);
            while (!san.empty() && (san.back() == '+' || san.back() == '#')) san.pop_back();
            if (!san.empty()) result->moves[k].insert(san);
            p = q + 2;
         }
      }
   }

   return wdl_found;
}

// Whether a man of the colour attacks the square of the 8 x 8 board of FEN
// letters ('.' and '#' empty): the board set-up refuses a position whose
// side that has just moved is in check, so the draw must not make one.
bool square_attacked(const char board[64], int sq, int colour) {

   auto own = [&](int s, const char * letters) {
      char c = board[s];
      if (c == '.' || c == '#') return false;
      bool white = c >= 'A' && c <= 'Z';
      if (white != (colour == White)) return false;
      return strchr(letters, char(c | 0x20)) != nullptr;
   };

   int file = sq % 8, rank = sq / 8;

   for (int df = -2; df <= 2; df++) {
      for (int dr = -2; dr <= 2; dr++) {
         int f = file + df, r = rank + dr;
         if (f < 0 || f > 7 || r < 0 || r > 7 || (df == 0 && dr == 0)) continue;
         int a = std::abs(df), b = std::abs(dr);
         if (a + b == 3 && a != 0 && b != 0 && own(r * 8 + f, "n")) return true;
         if (a <= 1 && b <= 1 && own(r * 8 + f, "k")) return true;
         // a pawn takes towards the enemy side
         if (a == 1 && dr == ((colour == White) ? -1 : 1) && own(r * 8 + f, "p")) return true;
      }
   }

   static const int Lines[8][2] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 }, { 1, 1 }, { 1, -1 }, { -1, 1 }, { -1, -1 } };
   for (int i = 0; i < 8; i++) {
      const char * sliders = (i < 4) ? "rq" : "bq";
      for (int f = file + Lines[i][0], r = rank + Lines[i][1]; f >= 0 && f <= 7 && r >= 0 && r <= 7; f += Lines[i][0], r += Lines[i][1]) {
         char c = board[r * 8 + f];
         if (c == '.' || c == '#') continue;
         if (own(r * 8 + f, sliders)) return true;
         break;
      }
   }

   return false;
}

// A random legal position of the material (white's men, then black's, kings
// aside, letters as in a FEN), the side to move and fifty-move counter
// given; a pawn just advanced two squares next to an enemy pawn when
// en_passant and the material allows. Empty when the draw gave no legal position.
std::string random_position(prng_t * prng, const std::string & white, const std::string & black, int turn, int counter, bool en_passant) {

   char board[64];
   for (char & c : board) c = '.';

   auto place = [&](char man, int lowest, int highest) -> int {
      for (int tries = 0; tries < 100; tries++) {
         int sq = prng->below(64);
         int rank = sq / 8;
         if (rank < lowest || rank > highest || board[sq] != '.') continue;
         board[sq] = man;
         return sq;
      }
      return -1;
   };

   std::string ep = "-";

   // a double step of the side that has just moved, next to a pawn of the side to move
   if (en_passant && white.find('P') != std::string::npos && black.find('P') != std::string::npos) {
      int file = prng->below(8);
      int side_file = (file == 0) ? 1 : (file == 7) ? 6 : file + (prng->below(2) ? 1 : -1);
      int rank = (turn == White) ? 4 : 3; // the pawn that moved: rank 5 (black) or 4 (white)
      int from_rank = (turn == White) ? 6 : 1;
      int behind = (turn == White) ? 5 : 2;
      board[rank * 8 + file] = (turn == White) ? 'p' : 'P';
      board[rank * 8 + side_file] = (turn == White) ? 'P' : 'p';
      if (board[behind * 8 + file] != '.' || board[from_rank * 8 + file] != '.') return "";
      board[behind * 8 + file] = '#'; // kept empty
      board[from_rank * 8 + file] = '#';
      ep = std::string(1, char('a' + file)) + char('1' + behind);
   }

   bool pawns_placed = ep != "-";

   int white_king = place('K', 0, 7);
   int black_king = place('k', 0, 7);
   if (white_king < 0 || black_king < 0) return "";
   if (std::abs(white_king / 8 - black_king / 8) <= 1 && std::abs(white_king % 8 - black_king % 8) <= 1) return "";
   for (char man : white) {
      if (man == 'P' && pawns_placed) continue;
      if (place(man, man == 'P' ? 1 : 0, man == 'P' ? 6 : 7) < 0) return "";
   }
   for (char man : black) {
      if (man == 'P' && pawns_placed) continue;
      if (place(char(man + ('a' - 'A')), man == 'P' ? 1 : 0, man == 'P' ? 6 : 7) < 0) return "";
   }

   std::string fen;
   for (int rank = 7; rank >= 0; rank--) {
      int empty = 0;
      for (int file = 0; file < 8; file++) {
         char c = board[rank * 8 + file];
         if (c == '.' || c == '#') {
            empty++;
            continue;
         }
         if (empty > 0) fen += char('0' + empty);
         empty = 0;
         fen += c;
      }
      if (empty > 0) fen += char('0' + empty);
      if (rank > 0) fen += '/';
   }
   fen += (turn == White) ? " w - " : " b - ";
   fen += ep + " " + std::to_string(counter) + " 1";

   // the side that has just moved may not be in check
   if (square_attacked(board, (turn == White) ? black_king : white_king, turn)) return "";

   return fen;
}

// The verdict's class as fathom names it, by whether the fifty-move rule counts.
int wdl_class(const std::string & wdl, bool rule50) {
   if (wdl == "Win") return +1;
   if (wdl == "Loss") return -1;
   if (wdl == "CursedWin") return rule50 ? 0 : +1;
   if (wdl == "BlessedLoss") return rule50 ? 0 : -1;
   return 0;
}

// The class of a score: +1 a table win, -1 a table loss, 0 a draw.
int value_class(int value) { return (value > 0) ? +1 : (value < 0) ? -1 : 0; }

// The win/draw/loss probe and the root ranking against fathom: at least
// 500 random legal positions of three and four men, both sides to move,
// en passant captures and fifty-move counters near 100 among them.
TEST(Syzygy, ProbesAndRootRankingAgreeWithFathom) {

   if (access(FathomBin, X_OK) != 0) GTEST_SKIP() << "Debian's fathom is not installed";

   load_test_tables();
   ASSERT_EQ(syzygy_largest(), 4);

   struct { const char * white; const char * black; } const materials[] = {
      { "Q", "" }, { "R", "" }, { "P", "" }, { "RB", "" }, { "R", "B" }, { "P", "P" }, { "P", "P" }, { "P", "P" },
      { "", "Q" }, { "", "R" }, { "", "P" }, { "B", "R" },
   };

   prng_t prng { 0x5EED20 };
   int compared = 0, en_passant = 0, counters = 0, root_wins = 0, root_draws = 0, root_losses = 0;
   static board_t board[1];

   while (compared < 520) {

      const auto & material = materials[prng.below(int(sizeof(materials) / sizeof(materials[0])))];
      int turn = prng.below(2) ? White : Black;
      int counter = prng.below(3) == 0 ? 80 + prng.below(20) : 0;
      bool ep = prng.below(2) == 0;

      std::string fen = random_position(&prng, material.white, material.black, turn, counter, ep);
      if (fen.empty()) continue;

      board_from_fen(board, fen.c_str());
      list_t moves[1];
      gen_legal_moves(moves, board);
      if (moves->size == 0) continue; // mate or stalemate: nothing to rank

      fathom_t oracle;
      if (!fathom_probe(fen, &oracle)) continue; // the material of a table not copied (KRBvK)

      SCOPED_TRACE(fen);
      compared++;
      if (board->ep_square != SquareNone) en_passant++;
      if (counter != 0) counters++;

      // 1. win/draw/loss, whether the fifty-move rule counts or not
      if (counter == 0) {
         for (bool rule50 : { true, false }) {
            SyzygySearch.rule50 = rule50;
            int value = 12345;
            ASSERT_TRUE(syzygy_probe_wdl(board, 7, &value));
            EXPECT_EQ(value_class(value), wdl_class(oracle.wdl, rule50)) << oracle.wdl << " rule50 " << rule50;
            if (value != 0) {
               EXPECT_EQ(value > 0 ? value : -value, ValueTbWin - 7);
            }
         }
         SyzygySearch.rule50 = true;
      }

      // 2. the root moves kept: some of the best outcome that fathom names;
      // every one for a win with the counter at 0 (under the counter's
      // pressure only those that zero soonest enough, for a draw or a loss
      // those the distances rank first)
      int verdict = 12345;
      int64_t hits = 0;
      ASSERT_TRUE(syzygy_rank_root(moves, board, &verdict, &hits));
      EXPECT_GT(hits, 0);
      ASSERT_GT(moves->size, 0);

      int best = oracle.moves[0].empty() ? (oracle.moves[1].empty() ? 2 : 1) : 0;
      EXPECT_EQ(value_class(verdict), 1 - best);
      EXPECT_EQ(verdict, (best == 0) ? ValueTbWin : (best == 2) ? -ValueTbWin : ValueDraw);

      std::set<std::string> kept;
      for (int i = 0; i < moves->size; i++) kept.insert(move_san(moves->move[i], board));

      for (const std::string & san : kept) {
         EXPECT_TRUE(oracle.moves[best].count(san) == 1) << san << " is not among the best moves";
      }
      if (best == 0 && counter == 0) {
         EXPECT_EQ(kept, oracle.moves[0]);
      }

      if (best == 0) root_wins++;
      if (best == 1) root_draws++;
      if (best == 2) root_losses++;
   }

   // the draw covered what it should
   EXPECT_GE(en_passant, 20);
   EXPECT_GE(counters, 100);
   EXPECT_GE(root_wins, 50);
   EXPECT_GE(root_draws, 50);
   EXPECT_GE(root_losses, 20);
}

// A random legal position of three or four men that is neither mate nor
// stalemate, the fifty-move counter at 0; the material from the test tables.
std::string random_table_position(prng_t * prng) {

   static const char * const Materials[][2] = {
      { "Q", "" }, { "R", "" }, { "P", "" }, { "R", "B" }, { "P", "P" }, { "", "P" }, { "B", "R" },
   };

   static board_t board[1];

   while (true) {
      const auto & material = Materials[prng->below(int(sizeof(Materials) / sizeof(Materials[0])))];
      std::string fen = random_position(prng, material[0], material[1], prng->below(2) ? White : Black, 0, prng->below(2) == 0);
      if (fen.empty()) continue;
      board_from_fen(board, fen.c_str());
      list_t moves[1];
      gen_legal_moves(moves, board);
      if (moves->size != 0) return fen;
   }
}

// A node the tables know ends there (unless the engine recognises the draw
// itself): its score is the probe's at its
// height (a table win or loss, or a draw, never an evaluation or a mate),
// one hit is counted, and the table keeps it as an exact entry of its
// depth that reads back the same at that height.
TEST(Syzygy, SearchNodesInTheTablesEndWithTheirScore) {

   load_test_tables();
   trans_clear(Trans);
   search_clear();
   Thread.info.poll_input = false;

   static board_t board[1];
   list_t moves[1];
   board_from_fen(board, "8/8/8/3k4/8/8/1r6/KQ6 w - - 0 1");
   gen_legal_moves(moves, board);
   search_full_init(moves, board);

   prng_t prng { 0x7AB1E5 };

   for (int n = 0; n < 300; n++) {

      std::string fen = random_table_position(&prng);
      SCOPED_TRACE(fen);
      board_from_fen(board, fen.c_str());

      int height = 1 + prng.below(200);
      int depth = 1 + prng.below(8);

      int expected = 12345;
      ASSERT_TRUE(syzygy_probe_wdl(board, height, &expected));
      ASSERT_TRUE(expected == ValueDraw || value_is_tb(expected)) << expected;
      ASSERT_FALSE(value_is_mate(expected));

      int64_t hits = Thread.current.tb_hits;
      uint16_t pv[MaxHeight];
      int value = full_search(board, -ValueInf, +ValueInf, depth, height, pv, NodePV);

      EXPECT_EQ(value, expected);

      // the engine's own draw knowledge answers first (and agrees)
      if (recog_draw(board, Thread.cache->material)) {
         EXPECT_EQ(Thread.current.tb_hits, hits);
         continue;
      }

      EXPECT_EQ(Thread.current.tb_hits, hits + 1);
      EXPECT_EQ(pv[0], MoveNone);

      int move, min_depth, max_depth, min_value, max_value;
      ASSERT_TRUE(trans_retrieve(Trans, board->key, &move, &min_depth, &max_depth, &min_value, &max_value));
      EXPECT_EQ(min_value, max_value);
      EXPECT_EQ(min_depth, depth);
      EXPECT_EQ(max_depth, depth);
      EXPECT_EQ(value_from_trans(min_value, height), expected);
   }
}

// Which nodes the search probes: men within the limit and the tables, no
// castling rights, the counter at 0, and the probe depth unless fewer men
// than the largest tables.
TEST(Syzygy, NodesProbedByMenRightsCounterAndDepth) {

   load_test_tables();

   struct {
      const char * fen;
      int depth;
      const char * probe_depth;
      const char * probe_limit;
      bool probed;
   } const cases[] = {
      { "8/8/8/3k4/8/8/1r6/KQ6 w - - 0 1", 1, "1", "7", true },
      { "8/8/8/3k4/8/8/1r6/KQ6 w - - 1 1", 5, "1", "7", false }, // the counter
      { "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", 5, "1", "7", false }, // castling rights
      { "8/8/8/3k4/8/8/1r6/KQ6 w - - 0 1", 2, "3", "7", false }, // as many men as the largest tables, too shallow
      { "8/8/8/3k4/8/8/1r6/KQ6 w - - 0 1", 3, "3", "7", true },
      { "8/8/8/3k4/8/8/8/KQ6 w - - 0 1", 1, "100", "7", true }, // fewer men: any depth
      { "8/8/8/3k4/8/8/1r6/KQ6 w - - 0 1", 5, "1", "3", false }, // beyond the limit
      { "8/8/8/3k4/8/8/8/KQ6 w - - 0 1", 5, "1", "3", true },
      { "8/8/8/3k4/8/8/8/KQ6 w - - 0 1", 5, "1", "0", false },
      { "8/8/8/3k4/8/8/8/KQ6 w - - 0 1", 5, "1", "-5", false },
      { "8/8/8/3k4/8/8/8/KQ6 w - - 0 1", 5, "1", "1000", true },
      { "8/8/8/1n1k4/8/8/1r6/KQ6 w - - 0 1", 5, "1", "7", false }, // five men, no table
   };

   static board_t board[1];

   for (const auto & c : cases) {
      SCOPED_TRACE(c.fen);
      option_set("SyzygyProbeDepth", c.probe_depth);
      option_set("SyzygyProbeLimit", c.probe_limit);
      syzygy_search_init();
      board_from_fen(board, c.fen);
      EXPECT_EQ(syzygy_may_probe(board, c.depth), c.probed) << c.depth << " " << c.probe_depth << " " << c.probe_limit;
   }

   option_init();
   syzygy_search_init();
}

// From a root the tables know, the search plays a move that keeps their
// verdict, reports the verdict as its score and counts the root probes.
TEST(Syzygy, RootSearchKeepsTheVerdict) {

   load_test_tables();
   prng_t prng { 0x200700 };
   static board_t board[1];

   for (int n = 0; n < (QUORVIL_SLOW_BUILD ? 10 : 40); n++) {

      std::string fen = random_table_position(&prng);
      SCOPED_TRACE(fen);

      board_from_fen(board, fen.c_str());
      list_t ranked[1];
      gen_legal_moves(ranked, board);
      int verdict;
      int64_t hits = 0;
      ASSERT_TRUE(syzygy_rank_root(ranked, board, &verdict, &hits));

      trans_clear(Trans);
      search_clear();
      board_from_fen(SearchInput.board, fen.c_str());
      SearchInput.limits.depth_limited = true;
      SearchInput.limits.depth_limit = 4;
      Thread.info.poll_input = false;
      {
         quiet_t quiet;
         search();
      }

      EXPECT_TRUE(Thread.root.tb_root);
      EXPECT_EQ(Thread.root.tb_value, verdict);
      EXPECT_TRUE(list_contains(ranked, Thread.best.move));
      EXPECT_EQ(SearchInput.root_moves->size, ranked->size);
      EXPECT_GE(Thread.current.tb_hits, hits);
      // a mate the search sees agrees with the verdict
      if (value_is_mate(Thread.best.value)) {
         EXPECT_EQ(Thread.best.value > 0, verdict > 0);
      }
   }
}

// Generous bound for an answer that should come in well under a second.
constexpr double Answer = 20.0;

// A fresh folder under /tmp, removed with what it holds when the record goes.
struct temp_folder_t {

   std::string path;

   temp_folder_t() {
      char name[] = "/tmp/quorvil-syzygy-XXXXXX";
      if (mkdtemp(name) != nullptr) path = name;
   }

   ~temp_folder_t() {
      if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
   }

   // Writes a file of the folder: the first bytes of a test table, or all of them.
   void copy_table(const std::string & name, long bytes = -1) const {
      std::ifstream in(TableDir + "/" + name, std::ios::binary);
      std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (bytes >= 0 && bytes < long(data.size())) data.resize(size_t(bytes));
      std::ofstream out(path + "/" + name, std::ios::binary);
      out << data;
   }
};

// The lines up to readyok after setting the path.
std::vector<std::string> set_path(dialogue_t * d, const std::string & path) {
   d->send_line("setoption name SyzygyPath value " + path);
   d->send_line("isready");
   bool found = false;
   std::vector<std::string> lines = d->read_until("readyok", Answer, &found);
   EXPECT_TRUE(found) << "no readyok after SyzygyPath " << path;
   return lines;
}

// The lines of a fixed-depth search of the FEN, up to bestmove.
std::vector<std::string> search_lines(dialogue_t * d, const std::string & fen, int depth) {
   d->send_line("position fen " + fen);
   d->send_line("go depth " + std::to_string(depth));
   bool found = false;
   std::vector<std::string> lines = d->read_until("bestmove ", Answer, &found);
   EXPECT_TRUE(found) << "no bestmove for " << fen;
   return lines;
}

// Whether a line is the text or contains it.
bool any_line_has(const std::vector<std::string> & lines, const std::string & text) {
   return std::any_of(lines.begin(), lines.end(), [&](const std::string & line) { return line.find(text) != std::string::npos; });
}

// The move of the bestmove line, "" if none.
std::string best_move(const std::vector<std::string> & lines) {
   if (lines.empty() || !lines.back().starts_with("bestmove ")) return "";
   std::string rest = lines.back().substr(9);
   return rest.substr(0, rest.find(' '));
}

// Bad folders and bad table files: each gets a clear info string, the
// sound tables beside them are used, and the engine plays on without the
// others. Without tables no line carries tbhits.
TEST(Syzygy, BadFoldersAndTablesAreReportedAndLeftOut) {

   temp_folder_t folder;
   ASSERT_FALSE(folder.path.empty());

   folder.copy_table("KRvK.rtbw");
   folder.copy_table("KRvK.rtbz");
   folder.copy_table("KQvK.rtbz");
   folder.copy_table("KQvK.rtbw", 0); // empty
   folder.copy_table("KPvK.rtbz");
   folder.copy_table("KPvK.rtbw", 1000); // cut short
   folder.copy_table("KBvK.rtbz");
   { std::ofstream out(folder.path + "/KBvK.rtbw", std::ios::binary); out << std::string(80, 'x'); } // not a table
   { std::ofstream out(folder.path + "/README.txt"); out << "not a table name\n"; }

   for (const std::string & bin : dialogue_engines()) {

      SCOPED_TRACE(bin);
      dialogue_t d;
      ASSERT_TRUE(d.start(bin));

      // no tables yet: the lines are what they always were
      std::vector<std::string> lines = search_lines(&d, "8/8/8/3k4/8/8/8/KR6 w - - 0 1", 3);
      EXPECT_FALSE(any_line_has(lines, "tbhits"));

      // a folder that does not exist, and a file given as a folder
      lines = set_path(&d, "/nonexistent/syzygy");
      EXPECT_TRUE(any_line_has(lines, "info string Syzygy folder /nonexistent/syzygy cannot be read"));
      EXPECT_TRUE(any_line_has(lines, "info string Syzygy tables: none found in /nonexistent/syzygy"));
      lines = set_path(&d, folder.path + "/README.txt");
      EXPECT_TRUE(any_line_has(lines, "cannot be read"));

      // the folder with bad files beside sound ones
      lines = set_path(&d, folder.path + ":/nonexistent");
      EXPECT_TRUE(any_line_has(lines, "info string Syzygy table KQvK.rtbw in " + folder.path + " is empty: not used"));
      EXPECT_TRUE(any_line_has(lines, "info string Syzygy table KPvK.rtbw in " + folder.path + " is not a whole table (cut short or padded): not used"));
      EXPECT_TRUE(any_line_has(lines, "info string Syzygy table KBvK.rtbw in " + folder.path + " is not a Syzygy table: not used"));
      EXPECT_TRUE(any_line_has(lines, "info string Syzygy folder /nonexistent cannot be read"));
      EXPECT_TRUE(any_line_has(lines, "info string Syzygy tables: 5 files found in " + folder.path + ":/nonexistent, up to 3 men"));

      // a sound table is probed; the positions of the bad ones are searched as before
      lines = search_lines(&d, "8/8/8/3k4/8/8/8/KR6 w - - 0 1", 3);
      EXPECT_TRUE(any_line_has(lines, "score cp 29743"));
      EXPECT_NE(best_move(lines), "");
      for (const char * fen : { "8/8/8/3k4/8/8/8/KQ6 w - - 0 1", "8/8/8/3k4/8/8/4P3/K7 w - - 0 1", "8/8/8/3k4/8/8/8/KB6 w - - 0 1" }) {
         SCOPED_TRACE(fen);
         lines = search_lines(&d, fen, 4);
         EXPECT_NE(best_move(lines), "");
         EXPECT_TRUE(any_line_has(lines, " tbhits 0"));
         EXPECT_FALSE(any_line_has(lines, "29743"));
      }

      // after a search has used them, another path takes effect at once (its
      // four-men tables are probed), an empty one turns the probes off, the
      // same one on again
      lines = set_path(&d, TableDir);
      EXPECT_TRUE(any_line_has(lines, "info string Syzygy tables: 22 files found in " + TableDir + ", up to 4 men"));
      lines = search_lines(&d, "8/8/8/4k3/8/2b5/2KR4/8 w - - 0 1", 3);
      EXPECT_TRUE(any_line_has(lines, "score cp 29743 "));
      EXPECT_FALSE(any_line_has(lines, " tbhits 0 "));
      lines = set_path(&d, "<empty>");
      EXPECT_TRUE(any_line_has(lines, "info string Syzygy tables off: SyzygyPath is empty"));
      lines = search_lines(&d, "8/8/8/3k4/8/8/8/KR6 w - - 0 1", 3);
      EXPECT_FALSE(any_line_has(lines, "tbhits"));
      // a folder without tables gives none, used or not
      lines = set_path(&d, "/nonexistent");
      EXPECT_TRUE(any_line_has(lines, "info string Syzygy tables: none found in /nonexistent"));
      lines = search_lines(&d, "8/8/8/3k4/8/8/8/KR6 w - - 0 1", 3);
      EXPECT_FALSE(any_line_has(lines, "tbhits"));
      lines = set_path(&d, folder.path + ":/nonexistent");
      EXPECT_TRUE(any_line_has(lines, "5 files found"));
      lines = search_lines(&d, "8/8/8/3k4/8/8/8/KR6 w - - 0 1", 3);
      EXPECT_TRUE(any_line_has(lines, "score cp 29743"));

      d.send_line("quit");
      EXPECT_EQ(d.wait_exit(Answer), 0);
      EXPECT_EQ(d.stderr_text().find("ERROR"), std::string::npos) << d.stderr_text();
   }
}

// Damaged table files a user may put in the folder, each made here from the
// good tables beside a sound pair (KNvK) so that the tables are on: the file
// is left out with an info string naming it and why, and a position of its
// material is searched without tables (no table verdict, no hit), with a
// legal move, and the engine goes on. Before the check, the first three
// ended the engine in the probing library and the fourth reported a draw
// for a position the tables call a win; before every count was checked, a
// symbol count past the pair tree's room wrote past the check's own
// buffers, and the index entry walking off the blocks (found by the fuzz
// target) ended the engine in the library at its first probe. The KBNvK case is made from the tables in
// ../shared/syzygy beside the repository (the file of that report) and is
// skipped when that folder is absent; the same fault in KRvK is made from
// the test data.
TEST(Syzygy, DamagedTableFilesAreLeftOut) {

   const std::string shared = std::string(QUORVIL_DATA_DIR) + "/../../../shared/syzygy";
   const bool shared_found = access((shared + "/KBNvK.rtbz").c_str(), R_OK) == 0;

   auto read_from = [](const std::string & folder, const std::string & name) {
      std::ifstream in(folder + "/" + name, std::ios::binary);
      return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
   };
   auto read = [&](const std::string & name) { return read_from(TableDir, name); };
   // the bytes with the ones from the offset on replaced
   auto patch = [](std::string data, size_t at, std::initializer_list<uint8_t> bytes) {
      for (uint8_t b : bytes) {
         if (at < data.size()) data[at] = char(b);
         at++;
      }
      return data;
   };
   auto scramble = [](std::string data, size_t from, size_t to) {
      uint32_t x = 0x2545F491u;
      for (size_t i = from; i < to && i < data.size(); i++) {
         x ^= x << 13; x ^= x >> 17; x ^= x << 5;
         data[i] = char(x);
      }
      return data;
   };

   const std::string pawns = read("KPvKP.rtbw");
   const std::string rook = read("KRvK.rtbw");

   struct case_t {
      const char * what;
      const char * name; // the damaged file
      std::string data; // its bytes; "/" makes a folder of the name
      const char * beside; // a good file: of the other kind, or for a damaged distance table one of other men
      const char * fault; // the info string's reason
      const char * fen; // a position of the name's material
      bool from_shared = false; // made from ../shared/syzygy
   };
   const case_t cases[] = {
      { "another table's file", "KRvK.rtbw", read("KQvK.rtbw"), "KRvK.rtbz", "holds other men than its name says", "8/8/8/4k3/8/8/2KR4/8 w - - 0 1" },
      { "a pawn table renamed", "KRvKB.rtbw", pawns, "KRvKB.rtbz", "holds other men than its name says", "8/8/8/4k3/8/2b5/2KR4/8 w - - 0 1" },
      { "random bytes after a good magic", "KRvK.rtbw", scramble(rook, 4, rook.size()), "KRvK.rtbz", "", "8/8/8/4k3/8/8/2KR4/8 w - - 0 1" },
      { "cut at a 64-byte boundary plus 16", "KPvKP.rtbw", pawns.substr(0, pawns.size() / 2 / 64 * 64 + 16), "KPvKP.rtbz", "is cut short", "8/3p4/8/8/8/8/5P2/K6k b - - 0 1" },
      { "random bytes in the data blocks", "KPvKP.rtbw", scramble(pawns, pawns.size() - 40000, pawns.size() - 16), "KPvKP.rtbz", "has a broken data block", "8/3p4/8/8/8/8/5P2/K6k b - - 0 1" },
      { "a distance table as win/draw/loss", "KRvK.rtbw", read("KRvK.rtbz"), "KRvK.rtbz", "is a distance-to-zero table", "8/8/8/4k3/8/8/2KR4/8 w - - 0 1" },
      { "an empty file", "KRvK.rtbw", "", "KRvK.rtbz", "is empty", "8/8/8/4k3/8/8/2KR4/8 w - - 0 1" },
      { "a folder named like a table", "KRvK.rtbw", "/", "KRvK.rtbz", "is not a file", "8/8/8/4k3/8/8/2KR4/8 w - - 0 1" },
      // bytes 40-41: the symbol count of the pair tree, at most 4096 in a sound file
      { "a symbol count of 65535 (KBNvK)", "KBNvK.rtbz", shared_found ? patch(read_from(shared, "KBNvK.rtbz"), 40, { 0xFF, 0xFF }) : "",
        "KQvK.rtbz", "has broken code tables", "8/8/8/4k3/8/8/2KBN3/8 w - - 0 1", true },
      { "a symbol count of 65535 (KRvK)", "KRvK.rtbz", patch(read("KRvK.rtbz"), 36, { 0xFF, 0xFF }), "KQvK.rtbz", "has broken code tables", "8/8/8/4k3/8/8/2KR4/8 w - - 0 1" },
      // a leaf of white's pair tree (byte 57) made the value 5: no outcome
      { "a stored value past a win", "KRvK.rtbw", patch(rook, 57, { 5 }), "KRvK.rtbz", "has broken code tables", "8/8/8/4k3/8/8/2KR4/8 w - - 0 1" },
      // the sparse index entry of black's part (bytes 90-95) puts the middle
      // of its span at the start of the first block: the walk leaves the blocks
      { "an index entry that walks off the blocks", "KQvK.rtbw", patch(read("KQvK.rtbw"), 95, { 0 }), "KQvK.rtbz", "has a broken index", "8/8/8/8/7Q/8/5K2/1k6 w - - 0 1" },
      // a leaf of the a-file part (byte 204) past its maps, the longest of three entries
      { "a distance past its value maps", "KBvKP.rtbz", patch(read("KBvKP.rtbz"), 204, { 3 }), "KQvK.rtbz", "has broken value maps", "8/4p3/8/4k3/8/8/2KB4/8 w - - 0 1" },
   };

   for (const std::string & bin : dialogue_engines()) {

      SCOPED_TRACE(bin);
      dialogue_t d;
      ASSERT_TRUE(d.start(bin));

      for (const case_t & c : cases) {

         SCOPED_TRACE(c.what);
         if (c.from_shared && !shared_found) {
            std::printf("skipped \"%s\": no tables in %s\n", c.what, shared.c_str());
            continue;
         }
         temp_folder_t folder;
         ASSERT_FALSE(folder.path.empty());
         folder.copy_table("KNvK.rtbw");
         folder.copy_table("KNvK.rtbz");
         folder.copy_table(c.beside);
         if (c.data == "/") {
            ASSERT_EQ(mkdir((folder.path + "/" + c.name).c_str(), 0755), 0);
         } else {
            std::ofstream out(folder.path + "/" + c.name, std::ios::binary);
            out << c.data;
         }

         std::vector<std::string> lines = set_path(&d, folder.path);
         std::string report = "info string Syzygy table " + std::string(c.name) + " in " + folder.path + " " + c.fault;
         EXPECT_TRUE(any_line_has(lines, report)) << report;
         EXPECT_TRUE(any_line_has(lines, ": not used"));
         EXPECT_TRUE(any_line_has(lines, "info string Syzygy tables: 3 files found in " + folder.path + ", up to 3 men"));

         lines = search_lines(&d, c.fen, 5);
         EXPECT_TRUE(engine_is_legal_text(c.fen, best_move(lines))) << best_move(lines);
         EXPECT_FALSE(any_line_has(lines, "29743"));
         EXPECT_TRUE(any_line_has(lines, " tbhits 0 "));
         for (const std::string & line : lines) {
            if (line.find(" tbhits ") != std::string::npos) {
               EXPECT_NE(line.find(" tbhits 0 "), std::string::npos) << line;
            }
         }

         // the next path is another folder: nothing of this one stays
         set_path(&d, "<empty>");
      }

      d.send_line("quit");
      EXPECT_EQ(d.wait_exit(Answer), 0);
      EXPECT_EQ(d.stderr_text(), "");
   }
}

// The library is given a folder of links to the sound files only when some
// file of the path is refused (a name found twice is no reason: the first
// is listed and the library reads the folders themselves). When that folder
// cannot be made the engine says where and why, removes what it made and
// keeps the probes off: TMPDIR a regular file (refused by the system for
// anyone, root included), or a folder so deep that the folder of links
// still fits a path but a link in it does not. With every file sound the
// same TMPDIR does not matter.
TEST(Syzygy, NoFolderOfLinksIsReportedAndProbesStayOff) {

   temp_folder_t folder, other, work;
   ASSERT_FALSE(folder.path.empty() || other.path.empty() || work.path.empty());
   folder.copy_table("KRvK.rtbw");
   folder.copy_table("KRvK.rtbz");
   other.copy_table("KRvK.rtbw"); // the same name again
   const std::string sound_only = folder.path + ":" + other.path;

   temp_folder_t damaged;
   ASSERT_FALSE(damaged.path.empty());
   damaged.copy_table("KRvK.rtbw");
   damaged.copy_table("KRvK.rtbz");
   damaged.copy_table("KQvK.rtbw", 0); // refused: empty

   const std::string plain = work.path + "/plain-file";
   { std::ofstream out(plain); out << "not a folder\n"; }

   // a path of 4070 bytes: the folder of links (22 more) fits in PATH_MAX,
   // a link in it (10 more again) does not
   std::string deep = work.path + "/deep";
   while (deep.size() < 4070) deep += "/" + std::string(std::min<size_t>(200, 4070 - deep.size() - 1), 'd');
   ASSERT_EQ(deep.size(), 4070u);
   std::error_code error;
   std::filesystem::create_directories(deep, error);
   ASSERT_FALSE(error) << error.message();

   struct {
      const char * what;
      std::string path; // SyzygyPath
      std::string tmpdir; // TMPDIR of the engine
      std::string refusal; // the start of the info string, "" when the tables load
      std::string rest; // the rest: the system's reason and the folder (the start of it: a line is cut at 4 KB)
   } const cases[] = {
      { "TMPDIR a regular file", damaged.path, plain,
        "info string Syzygy tables: no folder of links to the sound files can be made in ", plain + ": " + strerror(ENOTDIR) },
      { "a link longer than a path", damaged.path, deep,
        "info string Syzygy tables: no link to " + damaged.path + "/KRvK.rtb", std::string(" can be made (") + strerror(ENAMETOOLONG) + ") in " + deep.substr(0, 1000) },
      { "every file sound, a name twice", sound_only, plain, "", "" },
   };

   const char * saved = getenv("TMPDIR");
   const std::string saved_tmpdir = (saved != nullptr) ? saved : "";

   for (const std::string & bin : dialogue_engines()) {
      for (const auto & c : cases) {

         SCOPED_TRACE(bin + ": " + c.what);
         dialogue_t d;
         setenv("TMPDIR", c.tmpdir.c_str(), 1);
         bool started = d.start(bin);
         if (saved != nullptr) setenv("TMPDIR", saved_tmpdir.c_str(), 1); else unsetenv("TMPDIR");
         ASSERT_TRUE(started);

         std::vector<std::string> lines = set_path(&d, c.path);
         std::vector<std::string> searched = search_lines(&d, "8/8/8/4k3/8/8/2KR4/8 w - - 0 1", 3);

         if (c.refusal.empty()) {
            EXPECT_TRUE(any_line_has(lines, "info string Syzygy tables: 2 files found in " + c.path + ", up to 3 men"));
            EXPECT_FALSE(any_line_has(lines, "no folder of links") || any_line_has(lines, "no link to"));
            EXPECT_TRUE(any_line_has(searched, "score cp 29743"));
         } else {
            bool reported = std::any_of(lines.begin(), lines.end(), [&](const std::string & line) {
               return line.starts_with(c.refusal) && line.find(c.rest, c.refusal.size()) != std::string::npos;
            });
            EXPECT_TRUE(reported) << c.refusal << " ... " << c.rest;
            EXPECT_TRUE(any_line_has(lines, "info string Syzygy tables: none found in " + c.path));
            EXPECT_FALSE(any_line_has(searched, "tbhits"));
            EXPECT_NE(best_move(searched), "");
         }

         d.send_line("quit");
         EXPECT_EQ(d.wait_exit(Answer), 0);
         EXPECT_EQ(d.stderr_text(), "");

         // nothing is left of a folder half made
         if (c.tmpdir == deep) {
            EXPECT_TRUE(std::filesystem::is_empty(deep));
         }
      }
   }
}

// A new path replaces the old one as long as no search has probed it.
TEST(Syzygy, PathChangesBeforeTheFirstSearch) {

   for (const std::string & bin : dialogue_engines()) {

      SCOPED_TRACE(bin);
      dialogue_t d;
      ASSERT_TRUE(d.start(bin));

      std::vector<std::string> lines = set_path(&d, "/nonexistent");
      EXPECT_TRUE(any_line_has(lines, "none found"));
      lines = set_path(&d, TableDir);
      EXPECT_TRUE(any_line_has(lines, "info string Syzygy tables: 22 files found in " + TableDir + ", up to 4 men"));
      lines = set_path(&d, TableDir); // unchanged: nothing to say
      EXPECT_EQ(lines.size(), 1u);

      // the tables choose among the moves of go searchmoves: the one asked
      // for gives the rook away, the other two keep the win
      d.send_line("position fen 8/8/8/8/8/2k5/8/KR6 w - - 0 1");
      d.send_line("go depth 3 searchmoves b1b3");
      bool found = false;
      lines = d.read_until("bestmove ", Answer, &found);
      EXPECT_TRUE(found);
      EXPECT_EQ(best_move(lines), "b1b3");
      EXPECT_TRUE(any_line_has(lines, "score cp 0 "));
      d.send_line("go depth 3 searchmoves b1b3 b1b4 a1a2 b1h1");
      lines = d.read_until("bestmove ", Answer, &found);
      EXPECT_TRUE(found);
      EXPECT_TRUE(best_move(lines) == "a1a2" || best_move(lines) == "b1h1") << best_move(lines);
      EXPECT_TRUE(any_line_has(lines, "score cp 29743 "));

      // pawn endings, the verdicts as Debian's fathom gives them: a draw
      // (the defending king reaches the pawn's path) and a win for White;
      // hits, and a move that keeps the verdict
      struct { const char * fen; const char * score; const char * kept[4]; } const endings[] = {
         { "8/8/8/4k3/8/8/3KP3/8 b - - 0 1", "score cp 0 ", { "e5d4", "e5e4", "e5d6", "e5e6" } },
         { "8/8/4k3/8/8/4K3/4P3/8 w - - 0 1", "score cp 29743 ", { "e3d4", "e3e4", "e3f4", "" } },
      };
      for (const auto & ending : endings) {
         SCOPED_TRACE(ending.fen);
         lines = search_lines(&d, ending.fen, 5);
         EXPECT_TRUE(any_line_has(lines, ending.score));
         if (std::string(ending.score) == "score cp 0 ") {
            EXPECT_FALSE(any_line_has(lines, "29743"));
         }
         EXPECT_TRUE(any_line_has(lines, " tbhits "));
         std::string move = best_move(lines);
         EXPECT_TRUE(std::find(std::begin(ending.kept), std::end(ending.kept), move) != std::end(ending.kept) && move != "") << move;
         // the search stops at the tables, which give the reply to ponder on
         EXPECT_NE(lines.back().find(" ponder "), std::string::npos) << lines.back();
      }

      d.send_line("quit");
      EXPECT_EQ(d.wait_exit(Answer), 0);
   }
}

#else // !defined(QUORVIL_SYZYGY)

// Without the library the engine lists no table option and loads nothing.
TEST(Syzygy, WithoutTheLibraryNothingIsProbed) {

   engine_setup();
   EXPECT_FALSE(syzygy_available());
   syzygy_load(TableDir.c_str());
   EXPECT_EQ(syzygy_largest(), 0);
   EXPECT_FALSE(option_set("SyzygyPath", TableDir.c_str()));
}

#endif

} // namespace
