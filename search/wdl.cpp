// wdl.cpp: the win-draw-loss figures of "UCI_ShowWDL". What a score is worth
// depends on the material left: with few men many an advantage is a draw,
// with all of them the game is still open both ways, so the model's centre
// (the score that wins as often as not) and width follow the material. The constants are the
// output of tools/wdl/fit.py on positions of the engine's self-play; re-fit
// them there and paste its lines here (a test compares the two).

#include "search/wdl.h"

#include <cmath>
#include <cstdio>

#include "base/option.h"
#include "position/board.h"
#include "position/piece.h"
#include "search/value.h"

// fitted on 10,661 games of self-play at 15,000 to 27,000 nodes a move (tools/wdl/counts.txt)
constexpr double WdlA[4] = { 394.139, -953.485, 923.256, -292.993 };
constexpr double WdlB[4] = { 55.390, 161.443, -223.199, 114.071 };

// The material worth of each 12-index, as the model counts it.
static constexpr int WdlPieceWorth[PieceNb12] = { 1, 1, 3, 3, 3, 3, 5, 5, 9, 9, 0, 0 };

// A score beyond this is as good as won for the model (and keeps exp() small).
static constexpr int WdlValueMax = 4000;

int wdl_material(const board_t * board) {

   int material = 0;
   for (int i = 0; i < PieceNb12; i++) material += board->kind_count[i] * WdlPieceWorth[i];

   return material;
}

// c0 + c1 x + c2 x^2 + c3 x^3.
static constexpr double wdl_cubic(const double c[4], double x) {

   return ((c[3] * x + c[2]) * x + c[1]) * x + c[0];
}

// The model's centre and width for each material, worked out by the
// compiler: at run time a cubic would be fused into multiply-adds on
// quorvil-avx2 and not on quorvil, and the last bit of a centre may move a
// figure by one per mille; what is left to run has no product to fuse.
struct wdl_shape_t {
   double centre[WdlMaterialMax + 1];
   double width[WdlMaterialMax + 1];
};

static constexpr wdl_shape_t WdlShape = [] {
   wdl_shape_t shape {};
   for (int material = WdlMaterialMin; material <= WdlMaterialMax; material++) {
      double m = double(material) / WdlMaterialUnit;
      double a = wdl_cubic(WdlA, m);
      double b = wdl_cubic(WdlB, m);
      // a centre below 0 would give wins and losses more than 1000 together, a
      // width near 0 a step: a fit gone astray at the edge of the range stays a chance
      shape.centre[material] = (a < 0.0) ? 0.0 : a;
      shape.width[material] = (b < 1.0) ? 1.0 : b;
   }
   return shape;
}();

wdl_t wdl_model(int value, int material) {

   if (material < WdlMaterialMin) material = WdlMaterialMin;
   if (material > WdlMaterialMax) material = WdlMaterialMax;
   if (value > WdlValueMax) value = WdlValueMax;
   if (value < -WdlValueMax) value = -WdlValueMax;

   const double a = WdlShape.centre[material];
   const double b = WdlShape.width[material];
   const double v = double(value);

   wdl_t wdl;
   wdl.win = int(std::lround(1000.0 / (1.0 + std::exp((a - v) / b))));
   wdl.loss = int(std::lround(1000.0 / (1.0 + std::exp((a + v) / b))));

   // a centre a above 0 keeps the two below 1000 together; rounding may not
   if (wdl.win + wdl.loss > 1000) {
      if (value >= 0) wdl.loss = 1000 - wdl.win; else wdl.win = 1000 - wdl.loss;
   }
   wdl.draw = 1000 - wdl.win - wdl.loss;

   return wdl;
}

wdl_t wdl_of_score(int value, const board_t * board, bool decided) {

   // a mate or a table verdict is certain (cursed wins and blessed losses
   // score as draws under the fifty-move rule, and so count as draws here)
   if (value_is_mate(value) || value_is_tb(value) || (decided && value == ValueDraw)) {
      if (value > 0) return { 1000, 0, 0 };
      if (value < 0) return { 0, 0, 1000 };
      return { 0, 1000, 0 };
   }

   return wdl_model(value, wdl_material(board));
}

void wdl_text(char text[], int size, int value, const board_t * board, bool decided) {

   text[0] = '\0';
   if (!option_get_bool("UCI_ShowWDL")) return;

   wdl_t wdl = wdl_of_score(value, board, decided);
   snprintf(text, size_t(size), " wdl %d %d %d", wdl.win, wdl.draw, wdl.loss);
}
