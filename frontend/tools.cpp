// tools.cpp: the command-line tools. Each reads its arguments, sets up what
// the dialogue would have set up by then, asks the engine module for its
// figures and prints them; none reads standard input.

#include "frontend/tools.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "eval/eval.h"
#include "frontend/protocol.h"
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

// The depth argument as a number from 1 to PerftMaxDepth, or 0 when it is anything else.
int perft_depth(const char string[]) {
   int depth = 0;
   int length = 0;
   for (const char * ptr = string; *ptr != '\0'; ptr++, length++) {
      if (*ptr < '0' || *ptr > '9' || length >= 3) return 0;
      depth = depth * 10 + (*ptr - '0');
   }
   if (depth < 1 || depth > PerftMaxDepth) return 0;
   return depth;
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

// The score of a bench search's best move as a report shows it.
void bench_score(int value, char string[], int size) {

   int mate = value_to_mate(value);

   if (mate != 0) {
      snprintf(string, size_t(size), "mate %d", mate);
   } else {
      snprintf(string, size_t(size), "cp %d", value);
   }
}

} // namespace

int perft_command(int argc, char * argv[]) {

   // Chess960: the castling field names the rooks, castles are king takes rook
   const bool chess960 = argc >= 1 && std::string(argv[0]) == "--chess960";
   if (chess960) {
      argc--;
      argv++;
   }

   // the depth
   const int depth = argc >= 1 ? perft_depth(argv[0]) : 0;
   if (depth == 0) {
      fprintf(stderr, "perft: the depth must be a number from 1 to %d\n", PerftMaxDepth);
      fprintf(stderr, "usage: quorvil perft [--chess960] DEPTH [FEN]\n");
      return 2;
   }

   // the position: the start position, or a FEN as one argument or as its fields
   std::string fen = tools_fen(argc - 1, argv + 1);

   board_t board[1];
   // a bad FEN or an illegal position ends the program here
   if (chess960) {
      board_from_fen_chess960(board, fen.c_str());
   } else {
      board_from_fen(board, fen.c_str());
   }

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
      printf("%s: %" PRIu64 "\n", string, count);
   }

   printf("\nNodes searched: %" PRIu64 "\n", total);
   fflush(stdout);

   return 0;
}

int eval_command(int argc, char * argv[]) {

   // the weights and caches, as the first isready builds them
   init();

   // the FEN as one argument or as its fields
   std::string fen = tools_fen(argc, argv);

   static board_t board[1]; // large: kept off the stack
   board_from_fen(board, fen.c_str());

   eval_terms_t terms[1];
   eval_terms(board, terms);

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

   return 0;
}

int bench_command(int argc, char * argv[]) {

   int depth = BenchDefaultDepth;

   if (argc >= 1) {
      char * end = nullptr;
      long value = strtol(argv[0], &end, 10);
      if (end == argv[0] || *end != '\0' || value < 1 || value >= MaxDepth) {
         fprintf(stderr, "bench_command(): depth must be a number from 1 to %d\n", MaxDepth - 1);
         return EXIT_FAILURE;
      }
      depth = int(value);
   }

   // the option-dependent tables, as the dialogue builds them at its first command
   init();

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
      move_to_string(result->move, move_string, sizeof(move_string));
      bench_score(result->value, score_string, sizeof(score_string));

      printf("Position %d/%d: bestmove %s score %s depth %d nodes %lld\n", i + 1, position_nb,
             move_string, score_string, result->depth, (long long) result->node_count);
   }

   double nps = time_total > 0.0 ? double(node_total) / time_total : 0.0;

   printf("\n");
   printf("Nodes searched: %lld\n", (long long) node_total);
   printf("%lld nodes %.0f nps\n", (long long) node_total, nps);

   return EXIT_SUCCESS;
}
