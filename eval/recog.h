// recog.h: draw knowledge: the per-colour cannot-win flags of the static
// evaluation (eval_draw and its ending rules) and the dead-draw recogniser
// the search asks at every node (recog_draw).

#ifndef QUORVIL_EVAL_RECOG_H
#define QUORVIL_EVAL_RECOG_H

#include "eval/material.h"
#include "eval/pawn.h"
#include "position/board.h"

// Room of a square list: every man on the board and the SquareNone end.
constexpr int DrawListSize = 33;

// The colour flags the general draw rules need, one each.
constexpr int DrawRuleFlags = BishopPawnsFlag | BlockadeFlag | KnightPawnFlag;

// Steps 2 and 3 of eval_draw: the general rules and the ending rules, which may set more of draw[].
void draw_rules(const board_t * board, const material_info_t * mat_info, const pawn_info_t * pawn_info, bool draw[2]);

// Fills draw[colour]: true when that colour cannot win.
inline void eval_draw(const board_t * board, const material_info_t * mat_info, const pawn_info_t * pawn_info, bool draw[2]) {

   // 1. the cannot-win flags of the material
   draw[White] = (mat_info->colour_flags[White] & CannotWinFlag) != 0;
   draw[Black] = (mat_info->colour_flags[Black] & CannotWinFlag) != 0;

   // 2. and 3. the rules, when a rule's flag is set or the ending has rules of its own
   if (mat_info->ending != EndingNone || ((mat_info->colour_flags[White] | mat_info->colour_flags[Black]) & DrawRuleFlags) != 0) {
      draw_rules(board, mat_info, pawn_info, draw);
   }
}

// The squares of the pawn side's men then the other side's, normalised so the
// pawn side plays up the board with its first pawn on files a to d.
void draw_init_list(int list[], const board_t * board, int pawn_colour);

// Whether king and pawn hold king and queen: list [K, P, k, q], t = 1 with the queen side to move.
bool draw_kpkq(const int list[], int t);
// Whether king and pawn hold king and rook: list [K, P, k, r], t = 1 with the rook side to move.
bool draw_kpkr(const int list[], int t);
// Whether the bishop stops the pawn: list [K, P, k, b].
bool draw_kpkb(const int list[], int t);
// Whether the knight stops the pawn: list [K, P, k, n].
bool draw_kpkn(const int list[], int t);
// Whether king and rook hold king, rook and pawn: list [K, R, P, k, r].
bool draw_krpkr(const int list[], int t);
// Whether the opposite-coloured bishop stops the pawn: list [K, B, P, k, b].
bool draw_kbpkb(const int list[], int t);

// Whether the position is a dead draw whatever is played (at most four men).
bool recog_draw(const board_t * board, material_t * cache);

// Whether king and pawn against king is drawn on normalised squares (pawn on
// files a to d, moving up); t = 1 when the defender is to move.
bool kpk_draw(int pawn, int king, int defending_king, int t);

#endif // !defined QUORVIL_EVAL_RECOG_H
