// strength.cpp: the limited strength of "UCI_LimitStrength", "UCI_Elo" and
// "Skill Level". A rating buys a node budget (how deep the engine sees, so
// that a lower level misses the tactic two or three moves deep before it
// misses the piece left hanging), a share of the clock, and a pick among the
// best few lines, each scored exactly, that plays a worse line with a chance
// falling by half for every "tolerance" centipawns it loses, and never one
// that loses more than the "cap". The lower the rating, the larger both: the
// mistakes grow in size and in number. The budget and the pick are integer
// arithmetic, so that both executables play the same move from the same seed.

#include "search/strength.h"

#include <cassert>
#include <cstdint>

#include "base/option.h"
#include "base/util.h"
#include "position/board.h"
#include "search/record.h"
#include "search/report.h"
#include "search/value.h"

strength_t Strength;

// One rating of the level table; ratings between two rows are interpolated.
struct strength_row_t {
   int elo;
   int nodes; // node budget
   int lines; // lines scored exactly
   int tolerance; // centipawns a line loses for half the chance of the best
   int cap; // centipawns: the most a chosen line may lose
};

// The levels, every 100 points. Depth is what a weaker player lacks first,
// so the node budget sets most of a level's strength, a count rather than a
// time so that a level plays alike on every machine. At the bottom the pick
// does most of the weakening and the budget grows slowly: levels 300 points
// apart score what the Elo formula expects of each other only with budgets
// 2.5 to 4.5 apart. From 1800 on it doubles about every step, to about what
// full strength searches at 60+0.6 at the maximum. Tolerance and cap fall as
// the rating rises, so that stronger levels err less often and by less; from
// 2000 up the cap stays below a minor piece less the positional play a search
// can see in it, so that no level from there on gives a piece away to a
// one-move reply it has seen. The figures are set by matches (at 1400 and
// 1800 against a rated opponent, below that level against level), so a
// changed row is measured again the same way.
static constexpr strength_row_t StrengthRows[] = {
   { 1000,     4000, 4,  80, 480 },
   { 1100,     5300, 4,  72, 430 },
   { 1200,     7200, 4,  64, 380 },
   { 1300,    10000, 4,  55, 330 },
   { 1400,    12000, 4,  50, 300 },
   { 1500,    24000, 4,  43, 270 },
   { 1600,    45000, 4,  37, 240 },
   { 1700,   100000, 4,  28, 200 },
   { 1800,   250000, 3,  21, 160 },
   { 1900,   500000, 3,  16, 140 },
   { 2000,  1000000, 2,  11, 120 },
   { 2100,  2000000, 2,   7,  90 },
   { 2200,  5000000, 2,   4,  60 },
   { 2300, 10000000, 2,   2,  40 },
   { 2400, 20000000, 2,   1,  20 },
};

static constexpr int StrengthRowNb = int(sizeof(StrengthRows) / sizeof(StrengthRows[0]));

static_assert(StrengthRows[0].elo == StrengthEloMin, "the level table starts at the lowest rating");
static_assert(StrengthRows[StrengthRowNb - 1].elo >= StrengthEloMax, "the level table reaches full strength");
static_assert(StrengthEloMax % 50 == 0, "the option's maximum is a rating rounded down to 50");

// The share of the full-strength time limits, in per cent, at the lowest
// rating: about what a beginner is willing to wait; it rises in a straight
// line to the whole budget at full strength.
static constexpr int StrengthTimeShareMin = 25;

// The "Skill Level" that means full strength (0 .. 19 map onto the ratings).
static constexpr int SkillLevelMax = 20;

// The weight of the best line in the pick: 2^20, halved per tolerance lost.
static constexpr int PickWeightBits = 20;

// Scatters the bits of x (the splitmix64 finaliser): nearby seeds, keys and
// counters give unrelated draws.
static uint64_t strength_mix(uint64_t x) {

   x += 0x9E3779B97F4A7C15ULL;
   x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
   x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;

   return x ^ (x >> 31);
}

// The seed of a search under "Strength Seed" 0: the process's own (from the
// clock and where the system placed the stack, so that two engines started
// at once differ) and the number of searches so far, so that every game and
// every move of it draws anew.
static uint64_t strength_process_seed() {

   static uint64_t process_seed = 0;
   static uint64_t searches = 0;

   if (process_seed == 0) {
      int local = 0;
      double now = now_real() * 1e6;
      process_seed = strength_mix(uint64_t(now) ^ uint64_t(reinterpret_cast<uintptr_t>(&local))) | 1;
   }

   searches++;

   return strength_mix(process_seed + searches);
}

int strength_option_elo() {

   if (option_get_bool("UCI_LimitStrength")) {
      int elo = option_get_int("UCI_Elo");
      if (elo < StrengthEloMin) elo = StrengthEloMin;
      if (elo > StrengthEloMax) elo = StrengthEloMax;
      return elo;
   }

   int skill = option_get_int("Skill Level");
   if (skill >= SkillLevelMax) return StrengthEloMax;
   if (skill < 0) skill = 0;

   return StrengthEloMin + skill * (StrengthEloMax - StrengthEloMin) / SkillLevelMax;
}

// Interpolates between a and b at fraction num / den (int64 against overflow).
static int strength_between(int a, int b, int num, int den) {

   return int(int64_t(a) + (int64_t(b) - int64_t(a)) * num / den);
}

strength_t strength_level(int elo) {

   strength_t level = {};

   if (elo >= StrengthEloMax) return level;
   if (elo < StrengthEloMin) elo = StrengthEloMin;

   int row = (elo - StrengthEloMin) / 100;
   assert(row + 1 < StrengthRowNb);

   const strength_row_t & low = StrengthRows[row];
   const strength_row_t & high = StrengthRows[row + 1];
   int num = elo - low.elo;
   int den = high.elo - low.elo;

   level.on = true;
   level.elo = elo;
   level.nodes = strength_between(low.nodes, high.nodes, num, den);
   level.lines = strength_between(low.lines, high.lines, num, den);
   level.tolerance = strength_between(low.tolerance, high.tolerance, num, den);
   level.cap = strength_between(low.cap, high.cap, num, den);

   int share = strength_between(StrengthTimeShareMin, 100, elo - StrengthEloMin, StrengthEloMax - StrengthEloMin);
   level.time_share = double(share) / 100.0;

   assert(level.lines >= 1 && level.lines <= StrengthLinesMax);

   return level;
}

bool strength_init() {

   Strength = strength_level(strength_option_elo());
   if (!Strength.on) return false;

   // the pick's seed: fixed by "Strength Seed", then different for each
   // position of a game; else new for every search
   int seed = option_get_int("Strength Seed");
   const board_t * board = SearchInput.board;

   if (seed != 0) {
      Strength.seed = strength_mix(strength_mix(uint64_t(int64_t(seed))) ^ board->key ^ strength_mix(uint64_t(board->stack_size)));
   } else {
      Strength.seed = strength_mix(strength_process_seed() ^ board->key);
   }

   return true;
}

void strength_limits(search_limits_t * limits) {

   const strength_t level = strength_level(strength_option_elo());
   if (!level.on) return;

   // never longer than full strength would take, on any clock
   if (limits->time_limited) {
      limits->soft_time_limit *= level.time_share;
      limits->hard_time_limit *= level.time_share;
   }

   // a level thinks no longer while pondering or analysing than on its move:
   // the search ends at its budget and its move waits for stop or ponderhit
   limits->infinite = false;
}

bool strength_iteration_end() {

   assert(search_is_main());

   if (!Strength.on) return false;

   // 1. the lines of this iteration, best first (more than a level chooses
   // among when "MultiPV" asks for more)
   int count = Thread.root.line_count;
   if (count > Strength.lines) count = Strength.lines;

   if (count > 1) {
      for (int i = 0; i < count; i++) Strength.line[i] = SearchLines[i];
   } else {
      count = (Thread.best.move != MoveNone) ? 1 : 0;
      Strength.line[0] = Thread.best;
   }

   Strength.line_count = count;

   // 2. the budget, once a first iteration has scored every line: a
   // smaller node limit of the go command stays
   if (!SearchInput.limits.node_limited || SearchInput.limits.node_limit > Strength.nodes) {
      SearchInput.limits.node_limited = true;
      SearchInput.limits.node_limit = Strength.nodes;
   }

   // 3. a further iteration costs at least as much as all before it: once
   // half the budget is gone it could not end within it
   if (search_node_count() * 2 >= Strength.nodes) Thread.root.stop_pending = true;

   return true;
}

int strength_pick(const int values[], int count, int tolerance, int cap, uint64_t draw) {

   assert(count >= 1 && count <= StrengthLinesMax);

   int best = values[0];

   // a mate in sight is played: a level that keeps choosing a longer mate may never give it
   if (count < 2 || tolerance <= 0 || best > ValueEvalInf) return 0;

   int64_t weight[StrengthLinesMax];
   int64_t total = 0;

   for (int i = 0; i < count; i++) {

      int64_t loss = int64_t(best) - int64_t(values[i]);
      if (loss < 0) loss = 0;

      // 2^-(loss / tolerance), straight between the powers of two
      int64_t halvings = loss / tolerance;
      int64_t rest = loss % tolerance;

      if (loss > cap || halvings > PickWeightBits) {
         weight[i] = 0;
      } else {
         int64_t base = int64_t(1) << (PickWeightBits - halvings);
         weight[i] = base * (2 * tolerance - rest) / (2 * tolerance);
      }

      total += weight[i];
   }

   assert(total > 0); // the best line has its whole weight

   int64_t ticket = int64_t(draw % uint64_t(total));

   for (int i = 0; i < count; i++) {
      if (ticket < weight[i]) return i;
      ticket -= weight[i];
   }

   return 0;
}

void strength_choose() {

   assert(search_is_main());

   if (!Strength.on) return;

   if (Strength.line_count >= 2) {

      int values[StrengthLinesMax];
      for (int i = 0; i < Strength.line_count; i++) values[i] = Strength.line[i].value;

      int pick = strength_pick(values, Strength.line_count, Strength.tolerance, Strength.cap, Strength.seed);

      // the best line is the search's own answer, which a deeper unfinished
      // iteration may have improved on; another line is played with its PV,
      // so that the ponder move is its reply
      if (pick != 0) Thread.best = Strength.line[pick];
   }

   // the last line shown is the one played, whatever the lines before it
   // said (a search cut short in its first iteration may have sent a line
   // moved down last)
   if (Thread.best.move != MoveNone) search_show_played(&Thread.best);
}
