// board_check.cpp: from-scratch recomputation of a board's derived fields.

#include "tests/support/board_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/option.h"
#include "eval/pst.h"
#include "position/attack.h"
#include "position/bitboard.h"
#include "position/fen.h"
#include "position/hash.h"
#include "position/move_do.h"
#include "position/piece.h"
#include "position/pst.h"
#include "position/random.h"
#include "position/square.h"
#include "position/vector.h"

// Recomputes a board's stored counts, lists, bits, sums and keys from its mailbox, and compares
// two boards with each other. One pass over the mailbox in board_check() gathers the expected
// values; the sections after it compare them in turn, and the first mismatch leaves through
// fail(), which adds the position as FEN. That pass reads shared tables such as PieceTo12,
// SquareTo64, Pst and Random64, so board_check_setup() or an equal start-up must come first.
// board_same() answers yes or no from raw memory, while board_diff() walks the fields to name the
// one that differs.
void board_check_setup() {
   static bool done = false;
   if (done) return;
   done = true;
   // The options come before pst_init(), which fills the piece-square table at their values.
   option_init();
   square_init();
   piece_init();
   vector_init();
   attack_init();
   bitboard_init();
   random_init();
   hash_init();
   pst_init();
}

// A board that cannot be written as FEN gives "?", so a failure message still carries the name of
// the failed check.
std::string board_fen(const board_t * board) {
   char fen[256];
   if (!board_to_fen(board, fen, int(sizeof(fen)))) return "?";
   return fen;
}

static std::string fail(const board_t * board, const std::string & what) {
   return what + " [" + board_fen(board) + "]";
}

// The order of the sections matters: later ones use squares and counts as indices that earlier
// ones have already proved to be in range.
std::string board_check(const board_t * board) {

   if (board->turn != White && board->turn != Black) return fail(board, "turn");

   // mailbox: frame and contents
   int men[2] = { 0, 0 };
   int pawns[2] = { 0, 0 };
   int kinds[12] = {};
   // 16 entries a side, one for each mailbox column; columns outside FileA to FileH get no bits
   // here, so the board's entries for them must be 0 too.
   int file_bits[2][16] = {};
   uint64_t colour_bits[2] = { 0, 0 };
   uint64_t kind_bits[12] = {};
   int opening = 0, endgame = 0;
   uint64_t key = 0, pawn_key = 0;
   for (int sq = 0; sq < 256; sq++) {
      int piece = board->square[sq];
      if (!square_is_ok(sq)) {
         if (piece != Edge) return fail(board, "frame square " + std::to_string(sq));
         if (board->list_index[sq] != -1) return fail(board, "list_index off board " + std::to_string(sq));
         continue;
      }
      if (piece == Empty) {
         if (board->list_index[sq] != -1) return fail(board, "list_index of empty square " + std::to_string(sq));
         continue;
      }
      // Must stay ahead of the PieceTo12 lookup, which is indexed by the content of the square.
      if (!piece_is_ok(piece)) return fail(board, "bad content on " + std::to_string(sq));
      int colour = piece_colour(piece);
      int k = PieceTo12[piece];
      int s = SquareTo64[sq];
      kinds[k]++;
      colour_bits[colour] |= uint64_t(1) << s;
      kind_bits[k] |= uint64_t(1) << s;
      opening += Pst[k][s][Opening];
      endgame += Pst[k][s][Endgame];
      // One number per kind and square: kind 2 on square 10 takes entry 64 * 2 + 10 = 138.
      key ^= Random64[64 * k + s];
      int pos = board->list_index[sq];
      if (piece_is_pawn(piece)) {
         if (square_is_promote(sq)) return fail(board, "pawn on a back rank");
         pawns[colour]++;
         // One bit per rank, counted from the pawn's own side: on its second rank it sets 1 << 1 =
         // 2, on its seventh 1 << 6 = 64. Doubled pawns thus show as two bits of the same entry.
         file_bits[colour][square_file(sq)] |= 1 << (square_rank_relative(sq, colour) - Rank1);
         pawn_key ^= Random64[64 * k + s];
         // The range test guards the list read after it. Since the entry at pos must name this
         // very square, no two pawns can share a pos; with the count compared below, the list
         // holds each pawn exactly once.
         if (pos < 0 || pos >= board->pawn_count[colour] || board->pawn_list[colour][pos] != sq) return fail(board, "pawn list_index " + std::to_string(sq));
      } else {
         men[colour]++;
         if (pos < 0 || pos >= board->piece_count[colour] || board->piece_list[colour][pos] != sq) return fail(board, "piece list_index " + std::to_string(sq));
      }
   }

   // lists: counts, terminators, kings first
   int total = 0;
   for (int colour = 0; colour < 2; colour++) {
      if (board->piece_count[colour] != men[colour]) return fail(board, "piece_count");
      if (board->pawn_count[colour] != pawns[colour]) return fail(board, "pawn_count");
      if (board->piece_list[colour][men[colour]] != SquareNone) return fail(board, "piece_list terminator");
      if (board->pawn_list[colour][pawns[colour]] != SquareNone) return fail(board, "pawn_list terminator");
      // The membership checks above have shown that entry 0 is an occupied square once there is at
      // least one man, so the lookup is in range.
      if (men[colour] < 1 || !piece_is_king(board->square[board->piece_list[colour][0]])) return fail(board, "king not first");
      // the capture generator walks the list kind by kind: queens, rooks, bishops, knights
      for (int i = 1; i < men[colour]; i++) {
         // Neighbours of equal order pass, so two rooks may stand either way round; only a rise in
         // PieceOrder along the list fails.
         if (PieceOrder[board->square[board->piece_list[colour][i - 1]]] < PieceOrder[board->square[board->piece_list[colour][i]]]) {
            return fail(board, "piece_list not by kind");
         }
      }
      for (int file = 0; file < 16; file++) {
         if (board->pawn_file_bits[colour][file] != file_bits[colour][file]) return fail(board, "pawn_file_bits");
      }
      total += men[colour] + pawns[colour];
      if (board->colour_bits[colour] != colour_bits[colour]) return fail(board, "colour_bits");
   }
   if (board->total_count != total) return fail(board, "total_count");
   for (int k = 0; k < 12; k++) {
      if (board->kind_count[k] != kinds[k]) return fail(board, "kind_count " + std::to_string(k));
      if (board->kind_bits[k] != kind_bits[k]) return fail(board, "kind_bits " + std::to_string(k));
   }

   // sums
   if (board->pst_opening != opening) return fail(board, "pst_opening");
   if (board->pst_endgame != endgame) return fail(board, "pst_endgame");
   if (board->pst_opening != board_opening(board)) return fail(board, "board_opening");
   if (board->pst_endgame != board_endgame(board)) return fail(board, "board_endgame");

   // game state the position must support
   int flags = board->castle_flags;
   if ((flags & ~15) != 0) return fail(board, "castle_flags range");
   // The fixed home squares hold for standard chess only; in Chess960 the king and rook may start
   // on other files, which the loop below allows for.
   if (!board->chess960) {
      if ((flags & CastleWhiteKingSide) && (board->square[E1] != WhiteKing || board->square[H1] != WhiteRook)) return fail(board, "right K");
      if ((flags & CastleWhiteQueenSide) && (board->square[E1] != WhiteKing || board->square[A1] != WhiteRook)) return fail(board, "right Q");
      if ((flags & CastleBlackKingSide) && (board->square[E8] != BlackKing || board->square[H8] != BlackRook)) return fail(board, "right k");
      if ((flags & CastleBlackQueenSide) && (board->square[E8] != BlackKing || board->square[A8] != BlackRook)) return fail(board, "right q");
   }
   // every right, in both forms: the king on its first rank, the right's rook
   // on the rank on its side; and the masks and crossed squares from scratch
   for (int index = 0; index < CastleNb; index++) {
      if ((flags & (1 << index)) == 0) continue;
      int colour = index < 2 ? White : Black;
      int rank = colour == White ? Rank1 : Rank8;
      int king = board->piece_list[colour][0];
      int rook = board->castle_rook[index];
      // The rook's square is proved to be on the board before it is used as an index. Even indices
      // are king side: with the king on E1 and the rook on H1, index 0 needs rook > king, and as
      // both share a rank this compares their files.
      if (square_rank(king) != rank || !square_is_ok(rook) || square_rank(rook) != rank
       || board->square[rook] != (RookFlag | (colour + 1)) || ((index & 1) == 0) != (rook > king)) {
         return fail(board, "right " + std::to_string(index));
      }
      // The mask at the king's square must have both rights of its side off, 3 << 2 = 12 for
      // colour 1; the mask at the rook's square needs just its own right off.
      if ((board->castle_mask[king] & (3 << (colour * 2))) != 0) return fail(board, "castle_mask of the king");
      if ((board->castle_mask[rook] & (1 << index)) != 0) return fail(board, "castle_mask of the rook");
      int king_to = square_make((index & 1) == 0 ? FileG : FileC, rank);
      int rook_to = square_make((index & 1) == 0 ? FileF : FileD, rank);
      uint64_t empty = 0;
      for (int file = FileA; file <= FileH; file++) {
         int sq = square_make(file, rank);
         bool king_path = (sq >= king && sq <= king_to) || (sq <= king && sq >= king_to);
         bool rook_path = (sq >= rook && sq <= rook_to) || (sq <= rook && sq >= rook_to);
         // Everything either piece crosses or lands on, less the two themselves. With king E1 and
         // rook H1 this leaves F1 and G1; with the rook on A1 it leaves B1, C1 and D1, B1 being
         // crossed by the rook alone.
         if ((king_path || rook_path) && sq != king && sq != rook) empty |= uint64_t(1) << SquareTo64[sq];
      }
      if (board->castle_empty[index] != empty) return fail(board, "castle_empty " + std::to_string(index));
   }
   if (board->ep_square != SquareNone) {
      int ep = board->ep_square;
      int me = board->turn;
      // Flipping bit 4 steps one rank, from the mover's sixth to its fifth, where the pawn that
      // has just advanced two squares stands.
      int pawn = ep ^ 16;
      if (!square_is_ok(ep) || square_rank_relative(ep, me) != Rank6) return fail(board, "ep rank");
      if (board->square[ep] != Empty || board->square[pawn] != PawnMake[colour_opp(me)]) return fail(board, "ep pawn");
      // An en-passant square is kept only if a pawn of the side to move stands beside the pawn. On
      // an edge file one neighbour is off the board and reads as Edge, which the mailbox pass has
      // checked, so it cannot pass for a taker.
      if (board->square[pawn - 1] != PawnMake[me] && board->square[pawn + 1] != PawnMake[me]) return fail(board, "ep without a taker");
   }

   // keys
   key ^= hash_castle_key(flags);
   if (board->ep_square != SquareNone) key ^= hash_ep_key(board->ep_square);
   key ^= hash_turn_key(board->turn);
   uint64_t material_key = 0;
   for (int k = 0; k < 12; k++) {
      // Depends on the counts alone: two men of kind 3 give entries 48 and 49, wherever they
      // stand.
      for (int n = 0; n < kinds[k]; n++) material_key ^= Random64[16 * k + n];
   }
   if (board->key != key) return fail(board, "key");
   if (board->pawn_key != pawn_key) return fail(board, "pawn_key");
   if (board->material_key != material_key) return fail(board, "material_key");
   // A second opinion: the stored key must also match the engine's own hash_key(), so a
   // disagreement between that function and the sum above shows up here.
   if (board->key != hash_key(board)) return fail(board, "hash_key");

   // clocks and stack
   if (board->reversible_plies < 0 || board->reversible_plies > board->stack_size) return fail(board, "reversible_plies");
   if (board->stack_size < 0 || board->stack_size >= StackSize) return fail(board, "stack_size");
   // every ply passes the turn: an even ply is White's
   const int ply = board_game_ply(board);
   if (ply < 0 || ply % 2 != (board->turn == Black ? 1 : 0)) return fail(board, "ply_base");

   return "";
}

bool board_same(const board_t * a, const board_t * b) {
   // Covers whatever board_t lays out before key_stack, padding included; a new field has to be
   // declared ahead of key_stack to be compared here.
   if (memcmp(a, b, offsetof(board_t, key_stack)) != 0) return false;
   return memcmp(a->key_stack, b->key_stack, sizeof(uint64_t) * size_t(a->stack_size)) == 0;
}

std::string board_diff(const board_t * a, const board_t * b) {
// Returns from the enclosing function with the field's source text, so a mismatch reads
// "square[i]" with the letter, not the index.
#define DIFF(field) do { if (!(a->field == b->field)) return #field; } while (false)
   for (int i = 0; i < 256; i++) {
      DIFF(square[i]);
      DIFF(list_index[i]);
   }
   for (int c = 0; c < 2; c++) {
      DIFF(piece_count[c]);
      DIFF(pawn_count[c]);
      // Runs up to and including the terminator. The counts were found equal just before, so a's
      // count serves for both boards; what lies beyond the terminator is ignored.
      for (int i = 0; i <= a->piece_count[c] && i < 32; i++) DIFF(piece_list[c][i]);
      for (int i = 0; i <= a->pawn_count[c] && i < 16; i++) DIFF(pawn_list[c][i]);
      for (int f = 0; f < 16; f++) DIFF(pawn_file_bits[c][f]);
      DIFF(colour_bits[c]);
   }
   DIFF(total_count);
   for (int k = 0; k < 12; k++) DIFF(kind_count[k]);
   for (int k = 0; k < 12; k++) DIFF(kind_bits[k]);
   DIFF(turn);
   DIFF(castle_flags);
   for (int i = 0; i < CastleNb; i++) DIFF(castle_rook[i]);
   for (int i = 0; i < CastleNb; i++) DIFF(castle_empty[i]);
   for (int i = 0; i < 256; i++) DIFF(castle_mask[i]);
   DIFF(chess960);
   DIFF(ply_base);
   DIFF(ep_square);
   DIFF(reversible_plies);
   DIFF(stack_size);
   DIFF(pst_opening);
   DIFF(pst_endgame);
   DIFF(key);
   DIFF(pawn_key);
   DIFF(material_key);
   // Equal stack sizes are already established by the DIFF above, so a's size bounds both stacks.
   for (int i = 0; i < a->stack_size && i < StackSize; i++) DIFF(key_stack[i]);
#undef DIFF
   return "";
}
