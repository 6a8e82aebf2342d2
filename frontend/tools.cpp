// tools.cpp: the command-line tools. Each reads its arguments, sets up what
// the dialogue would have set up by then, asks the engine module for its
// figures and prints them; none reads standard input. A command line they
// cannot use gets one line saying what is wrong, the tool's usage and exit
// status 2; a FEN the engine cannot play gets one line with the reason the
// position command would give, and exit status 1.

#include "frontend/tools.h"

#include <cassert>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/util.h"
#include "eval/eval.h"
#include "frontend/init.h"
#include "movegen/move_legal.h"
#include "movegen/perft.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/list.h"
#include "position/move.h"
#include "position/move_do.h"
#include "search/bench.h"
#include "search/search.h"
#include "search/value.h"

namespace {

// The exit status of a FEN the engine cannot play.
constexpr int FenStatus = 1;

// One tool of the command line: its first argument, the rest of its usage
// line, what it does (for --help) and the routine that runs it.
struct tool_t {
   const char * name;
   const char * arguments;
   const char * summary;
   int (*run)(int argc, char * argv[]);
};

int perft_command(int argc, char * argv[]);
int eval_command(int argc, char * argv[]);
int bench_command(int argc, char * argv[]);

const tool_t Tools[] = {
   { "perft", "[--chess960] DEPTH [FEN]", "leaves of the legal move tree per root move, DEPTH 1 to 20; --chess960: the FEN and the castles as under UCI_Chess960", perft_command },
   { "eval", "[FEN]", "the terms of the static evaluation and its total", eval_command },
   { "bench", "[DEPTH]", "a fixed-depth search of the built-in positions: the node-count signature; DEPTH 1 to 63, default 7", bench_command },
};

static_assert(PerftMaxDepth == 20 && MaxDepth - 1 == 63 && BenchDefaultDepth == 7, "the tool summaries name the depth ranges");

// The tool of that name, or nullptr.
const tool_t * tools_find(const char name[]) {
   for (const tool_t & tool : Tools) {
      if (strcmp(tool.name, name) == 0) return &tool;
   }
   return nullptr;
}

// Says on standard error what is wrong with the command line and how the tool
// is used; returns the usage status for the caller to exit with.
__attribute__((format(printf, 2, 3)))
int tools_usage_error(const tool_t * tool, const char format[], ...) {

   fprintf(stderr, "%s: ", tool != nullptr ? tool->name : "quorvil");

   va_list ap;
   va_start(ap, format);
   vfprintf(stderr, format, ap);
   va_end(ap);

   if (tool != nullptr) {
      fprintf(stderr, "\nusage: quorvil %s %s\n", tool->name, tool->arguments);
   } else {
      fprintf(stderr, "\nusage: quorvil [perft [--chess960] DEPTH [FEN] | eval [FEN] | bench [DEPTH] | --help | --version]\n");
   }

   return UsageStatus;
}

// The usage text of --help, on standard output.
int help_command() {

   printf("%s, a UCI chess engine by %s.\n\n", EngineName, EngineAuthor);
   printf("usage: %-40s%s\n", "quorvil", "the UCI dialogue on standard input and output, for a GUI or a match runner");
   for (const tool_t & tool : Tools) {
      std::string line = std::string("quorvil ") + tool.name + " " + tool.arguments;
      printf("       %-40s%s\n", line.c_str(), tool.summary);
   }
   printf("       %-40s%s\n", "quorvil --help | -h", "this text");
   printf("       %-40s%s\n", "quorvil --version", "the name and version of the engine");
   printf("\nA FEN is one quoted argument or its fields (missing trailing fields read as w - - 0 1);\n");
   printf("without one, the start position.\n");
   printf("Exit status: 0 when done, 1 when a FEN cannot be played, 2 on a usage error.\n");

   return EXIT_SUCCESS;
}

// The FEN given as one argument or as its fields; the start position when there are none.
std::string tools_fen(int argc, char * argv[]) {
   if (argc <= 0) return StartFen;
   std::string fen = argv[0];
   for (int i = 1; i < argc; i++) {
      fen += ' ';
      fen += argv[i];
   }
   return fen;
}

// The number of words of the text (blanks and tabs between them).
int tools_word_nb(const std::string & text) {
   int count = 0;
   bool in_word = false;
   for (char c : text) {
      const bool blank = my_is_blank(c);
      if (!blank && !in_word) count++;
      in_word = !blank;
   }
   return count;
}

// Sets the board from the FEN as the position command reads it; false, with
// one line on standard error saying why, for a board that cannot be played.
bool tools_read_fen(const tool_t * tool, board_t * board, const std::string & fen, bool chess960) {
   char error[FenErrorSize];
   if (board_read_fen(board, fen.c_str(), chess960, error)) return true;
   fprintf(stderr, "%s: the FEN cannot be played: %s\n", tool->name, error);
   return false;
}

// The score of a bench search's best move as a report shows it; a mated
// root reads "mate 0", as the search's own depth 0 line says.
void bench_score(const bench_result_t * result, char string[], int size) {

   int value = result->value;
   int mate = value_to_mate(value);

   if (result->mated) {
      snprintf(string, size_t(size), "mate 0");
   } else if (mate != 0) {
      snprintf(string, size_t(size), "mate %d", mate);
   } else {
      snprintf(string, size_t(size), "cp %d", value);
   }
}

int perft_command(int argc, char * argv[]) {

   const tool_t * tool = tools_find("perft");

   // Chess960: the castling field names the rooks, castles are king takes rook
   const bool chess960 = argc >= 1 && std::string(argv[0]) == "--chess960";
   if (chess960) {
      argc--;
      argv++;
   }

   // the depth
   const int depth = argc >= 1 ? tools_depth(argv[0], PerftMaxDepth) : 0;
   if (depth == 0) return tools_usage_error(tool, "the depth must be a number from 1 to %d", PerftMaxDepth);

   // the position: the start position, or a FEN as one argument or as its fields
   std::string fen = tools_fen(argc - 1, argv + 1);
   if (tools_word_nb(fen) > FenFieldNb) return tools_usage_error(tool, "too many arguments: a FEN has at most %d fields", FenFieldNb);

   static board_t board[1]; // large: kept off the stack
   if (!tools_read_fen(tool, board, fen, chess960)) return FenStatus;

   perft_divide(board, depth);

   return EXIT_SUCCESS;
}

int eval_command(int argc, char * argv[]) {

   // the FEN as one argument or as its fields
   std::string fen = tools_fen(argc, argv);
   const tool_t * tool = tools_find("eval");
   if (tools_word_nb(fen) > FenFieldNb) return tools_usage_error(tool, "too many arguments: a FEN has at most %d fields", FenFieldNb);

   // the weights and caches, as the first isready builds them
   init();

   static board_t board[1]; // large: kept off the stack
   if (!tools_read_fen(tool, board, fen, false)) return FenStatus;

   eval_terms_t terms[1];
   eval_terms(board, Thread.cache, terms);

   int total[2] = {
      terms->material[0] + terms->pst[0] + terms->pawn[0] + terms->mobility[0] + terms->king[0] + terms->passer[0] + terms->pattern[0],
      terms->material[1] + terms->pst[1] + terms->pawn[1] + terms->mobility[1] + terms->king[1] + terms->passer[1] + terms->pattern[1],
   };

   printf("FEN: %s\n", fen.c_str());
   printf("Terms from White's point of view:\n");
   printf("%-16s %8s %8s\n", "", "opening", "endgame");
   printf("%-16s %8d %8d\n", "Material", terms->material[0], terms->material[1]);
   printf("%-16s %8d %8d\n", "Piece-square", terms->pst[0], terms->pst[1]);
   printf("%-16s %8d %8d\n", "Pawn structure", terms->pawn[0], terms->pawn[1]);
   printf("%-16s %8d %8d\n", "Mobility", terms->mobility[0], terms->mobility[1]);
   printf("%-16s %8d %8d\n", "King shelter", terms->king[0], terms->king[1]);
   printf("%-16s %8d %8d\n", "Passed pawns", terms->passer[0], terms->passer[1]);
   printf("%-16s %8d %8d\n", "Patterns", terms->pattern[0], terms->pattern[1]);
   printf("%-16s %8d %8d\n", "Total", total[0], total[1]);
   printf("Phase: %d\n", terms->phase);
   printf("Draw flags: White %s, Black %s\n", terms->draw[White] ? "cannot win" : "can win", terms->draw[Black] ? "cannot win" : "can win");
   printf("Side to move: %s\n", board->turn == White ? "White" : "Black");
   printf("Final evaluation: %d\n", terms->value);

   return EXIT_SUCCESS;
}

int bench_command(int argc, char * argv[]) {

   const tool_t * tool = tools_find("bench");

   if (argc > 1) return tools_usage_error(tool, "too many arguments: only a depth may follow");

   int depth = BenchDefaultDepth;

   if (argc == 1) {
      depth = tools_depth(argv[0], MaxDepth - 1);
      if (depth == 0) return tools_usage_error(tool, "the depth must be a number from 1 to %d", MaxDepth - 1);
   }

   // the option-dependent tables, as the dialogue builds them at its first command
   init();

   tools_bench(depth);

   return EXIT_SUCCESS;
}

} // namespace

int tools_command(int argc, char * argv[]) {

   if (argc < 1) return EXIT_SUCCESS;

   if (strcmp(argv[0], "--help") == 0 || strcmp(argv[0], "-h") == 0) {
      if (argc > 1) return tools_usage_error(nullptr, "--help takes no arguments");
      return help_command();
   }

   if (strcmp(argv[0], "--version") == 0) {
      if (argc > 1) return tools_usage_error(nullptr, "--version takes no arguments");
      printf("%s\n", EngineName);
      return EXIT_SUCCESS;
   }

   const tool_t * tool = tools_find(argv[0]);
   if (tool == nullptr) return tools_usage_error(nullptr, "unknown argument \"%s\"", argv[0]);

   // the static tables the dialogue builds at start-up; the tools print no banner
   init_tables();

   return tool->run(argc - 1, argv + 1);
}

void tools_bench(int depth) {

   const int position_nb = bench_position_nb();

   int64_t node_total = 0;
   double time_total = 0.0;

   for (int i = 0; i < position_nb; i++) {

      bench_result_t result[1];
      bench_position(i, depth, result);

      node_total += result->node_count;
      time_total += result->time;

      char move_string[256];
      char score_string[64];
      // no legal move: the UCI null move, as the dialogue's bestmove says it
      if (result->move == MoveNone) {
         snprintf(move_string, sizeof(move_string), "0000");
      } else {
         move_to_string(result->move, move_string, sizeof(move_string));
      }
      bench_score(result, score_string, sizeof(score_string));

      send("Position %d/%d: bestmove %s score %s depth %d nodes %lld", i + 1, position_nb,
             move_string, score_string, result->depth, (long long) result->node_count);
   }

   double nps = time_total > 0.0 ? double(node_total) / time_total : 0.0;

   send("%s", "");
   send("Nodes searched: %lld", (long long) node_total);
   send("%lld nodes %.0f nps", (long long) node_total, nps);
}

int tools_depth(const char string[], int max) {

   // at most three digits, so that no long text of digits can overflow
   int depth = 0;
   int length = 0;
   for (const char * ptr = string; *ptr != '\0'; ptr++, length++) {
      if (*ptr < '0' || *ptr > '9' || length >= 3) return 0;
      depth = depth * 10 + (*ptr - '0');
   }

   if (depth < 1 || depth > max) return 0;

   return depth;
}

void perft_divide(board_t * board, int depth) {

   assert(depth >= 1);

   // one line per legal root move, in generation order
   list_t list[1];
   gen_legal_moves(list, board);

   uint64_t total = 0;
   for (int i = 0; i < list->size; i++) {
      const int move = list->move[i];
      undo_t undo[1];
      move_do(board, move, undo);
      const uint64_t count = perft_count(board, depth - 1);
      move_undo(board, move, undo);
      total += count;

      char string[MoveStringSize];
      move_to_uci(move, board, string, MoveStringSize);
      send("%s: %" PRIu64, string, count);
   }

   send("%s", "");
   send("Nodes searched: %" PRIu64, total);
}

void tools_display(const board_t * board) {

   // the ranks from the eighth down, White's men in capitals
   for (int rank = Rank8; rank >= Rank1; rank--) {
      char row[32];
      int pos = 0;
      row[pos++] = rank_to_char(rank);
      row[pos++] = ' ';
      for (int file = FileA; file <= FileH; file++) {
         const int piece = board->square[square_make(file, rank)];
         row[pos++] = ' ';
         row[pos++] = piece == Empty ? '.' : piece_to_char(piece);
      }
      row[pos] = '\0';
      send("%s", row);
   }
   send("   a b c d e f g h");

   char fen[FenSize];
   board_to_fen(board, fen, FenSize);
   send("Fen: %s", fen);
   send("Key: %016" PRIX64, board->key);
}
