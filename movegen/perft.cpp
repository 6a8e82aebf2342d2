// perft.cpp: the perft tool. It counts the leaves of the legal move tree of
// a position and prints the count below each root move, so that a wrong
// count can be chased down move by move against a trusted generator.

#include "movegen/perft.h"

#include <cassert>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "movegen/move_legal.h"
#include "position/fen.h"
#include "position/list.h"
#include "position/move.h"
#include "position/move_do.h"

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

} // namespace

uint64_t perft_count(board_t * board, int depth) {

   assert(board_is_ok(board));
   assert(depth >= 0);

   if (depth == 0) return 1;

   list_t list[1];
   gen_legal_moves(list, board);

   // the last ply counts the legal moves without making them
   if (depth == 1) return uint64_t(list->size);

   uint64_t count = 0;
   for (int i = 0; i < list->size; i++) {
      const int move = list->move[i];
      undo_t undo[1];
      move_do(board, move, undo);
      count += perft_count(board, depth - 1);
      move_undo(board, move, undo);
   }

   return count;
}

int perft_command(int argc, char * argv[]) {

   // the depth
   const int depth = argc >= 1 ? perft_depth(argv[0]) : 0;
   if (depth == 0) {
      fprintf(stderr, "perft: the depth must be a number from 1 to %d\n", PerftMaxDepth);
      fprintf(stderr, "usage: quorvil perft DEPTH [FEN]\n");
      return 2;
   }

   // the position: the start position, or a FEN as one argument or as its fields
   std::string fen = StartFen;
   if (argc >= 2) {
      fen = argv[1];
      for (int i = 2; i < argc; i++) {
         fen += ' ';
         fen += argv[i];
      }
   }

   board_t board[1];
   board_from_fen(board, fen.c_str()); // a bad FEN or an illegal position ends the program here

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
      move_to_string(move, string, MoveStringSize);
      printf("%s: %" PRIu64 "\n", string, count);
   }

   printf("\nNodes searched: %" PRIu64 "\n", total);
   fflush(stdout);

   return 0;
}
