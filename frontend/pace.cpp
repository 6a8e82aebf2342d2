// pace.cpp: a level takes its time like a player. Its strength is all in the
// node budget and the pick, which take a few milliseconds at the lower
// levels; an opponent that answers every move at once is no human one, so
// on a clock the move waits for part of what the level may spend. The
// level's soft limit is already a share of full strength's (a quarter at the
// lowest rating, the whole at the top), so weaker levels move quicker; the
// part waited for follows how hard the choice looked. The wait is wall time
// only: the move, the node count and every info line are those of the search.

#include "frontend/pace.h"

#include <chrono>
#include <thread>

#include "base/option.h"
#include "base/util.h"
#include "position/board.h"
#include "search/dialogue.h"
#include "search/search.h"
#include "search/strength.h"

// Centipawns within which a further line of the level counts as a real alternative.
static constexpr int PaceCloseLine = 30;

// The longest sleep between two looks at the input: stop and isready are
// answered within it.
static constexpr double PacePoll = 0.005;

double pace_share() {

   if (SearchInput.root_moves->size <= 1) return 0.1;
   if (Thread.root.easy_move) return 0.3;

   int close = 0;
   for (int i = 1; i < Strength.line_count; i++) {
      if (Strength.line[0].value - Strength.line[i].value <= PaceCloseLine) close++;
   }

   double share = 0.5 + 0.15 * double(close);

   return share < 1.0 ? share : 1.0;
}

bool pace_applies(const go_request_t * request, const board_t * board) {

   double time = (board->turn == Black) ? request->btime : request->wtime;

   return time >= 0.0 && request->movetime < 0.0 && request->depth < 0 && !request->mate_given
       && request->nodes <= 0 && !request->infinite && !request->ponder;
}

void pace_wait(const go_request_t * request) {

   if (!pace_applies(request, SearchInput.board)) return;
   if (!Strength.on || !SearchInput.limits.time_limited || Thread.info.stop_requested) return;
   if (!option_get_bool("Level Pace")) return;

   // never past the soft limit, which never passes the hard one
   double target = SearchInput.limits.soft_time_limit * pace_share();
   double start = now_real() - Thread.current.elapsed;

   // the command loop's lines are served as during the search: stop (and
   // the end of the input) ends the wait, isready and quit are answered
   while (!Thread.info.stop_requested) {

      double left = target - (now_real() - start);
      if (left <= 0.0) break;

      if (Thread.info.poll_input && SearchServeInput != nullptr) SearchServeInput();
      if (Thread.info.stop_requested) break;

      double nap = left < PacePoll ? left : PacePoll;
      std::this_thread::sleep_for(std::chrono::duration<double>(nap));
   }
}
