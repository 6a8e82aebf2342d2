// strength.h: play at a chosen rating ("UCI_LimitStrength", "UCI_Elo",
// "Skill Level"): a node budget and a share of the clock that shrink with
// the rating, a few best lines with exact scores, and a seeded pick among
// them weighted by what each gives away.

#ifndef QUORVIL_SEARCH_STRENGTH_H
#define QUORVIL_SEARCH_STRENGTH_H

#include <cstdint>

#include "search/record.h"

// The lowest rating a limited engine plays at.
constexpr int StrengthEloMin = 1000;
// Full strength on the calibration scale, rounded down to 50: "UCI_Elo" at
// this value or above plays at full strength (the option's maximum; keep
// the "UCI_Elo" row of the option table in step).
constexpr int StrengthEloMax = 2100;
// Most lines a limited search scores exactly, to choose among.
constexpr int StrengthLinesMax = 4;

// How a limited search plays: set at each search start by strength_init,
// the main thread's alone (a limited search runs without helpers).
struct strength_t {
   bool on; // a rating below full strength applies to this search
   int elo; // that rating, StrengthEloMin .. StrengthEloMax - 1
   int64_t nodes; // node budget, counted from the end of the first iteration on
   int lines; // best lines scored exactly at each iteration, 1 .. StrengthLinesMax
   int tolerance; // centipawns: a line losing this much against the best has half its chance
   int cap; // centipawns: the most a chosen line may lose against the best
   double time_share; // share of the full-strength time limits, 0 .. 1
   uint64_t seed; // the pick's seed for this search
   int line_count; // lines of the last completed iteration (0: none yet)
   search_best_t line[StrengthLinesMax]; // those lines, best first
};

extern strength_t Strength;

// The rating the options ask for: "UCI_Elo" under "UCI_LimitStrength", else
// one that "Skill Level" below 20 maps to, else StrengthEloMax (full strength).
int strength_option_elo();
// Reads the options for the search starting (main thread, at its set-up):
// whether a limited rating applies; then Strength holds its settings and seed.
bool strength_init();
// A limited rating's share of the limits in force, when the options ask for
// one: a share of the time limits, and no waiting for stop once the budget
// is spent (the move is held back as usual). The start of every search applies it.
void strength_limits(search_limits_t * limits);
// The settings of a limited search at the rating (on is false from StrengthEloMax up).
strength_t strength_level(int elo);
// The end of a completed iteration: at a limited rating (then true) keeps
// its lines for the pick, puts the node budget in force after the first one,
// and asks the search to stop once the budget leaves no room for a further
// iteration; false at full strength.
bool strength_iteration_end();
// The move a limited search plays, put into Thread.best with its line, and
// sent as the last PV line; Thread.best as the search left it when it is the
// pick or no iteration left lines to choose from; nothing at full strength.
void strength_choose();
// The index of the line picked among count lines (best first) of the given
// scores by a draw of 64 random bits: 0 .. count - 1.
int strength_pick(const int values[], int count, int tolerance, int cap, uint64_t draw);

#endif // !defined QUORVIL_SEARCH_STRENGTH_H
