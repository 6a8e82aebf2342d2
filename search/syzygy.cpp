// syzygy.cpp: the Syzygy endgame tables through libfathom.

#include "search/syzygy.h"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "frontend/option.h"
#include "frontend/protocol.h"
#include "position/board.h"
#include "position/list.h"
#include "position/move.h"
#include "position/piece.h"
#include "position/square.h"
#include "search/value.h"

#if defined(QUORVIL_SYZYGY)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tbprobe.h>
#endif

syzygy_search_t SyzygySearch = { 0, 0, 1, true };

#if !defined(QUORVIL_SYZYGY)

bool syzygy_available() { return false; }
void syzygy_load(const char path[]) { (void) path; }
int syzygy_largest() { return 0; }
void syzygy_search_init() { SyzygySearch = { 0, 0, 1, true }; }
bool syzygy_probe_wdl(const board_t * board, int height, int * value) { (void) board; (void) height; (void) value; return false; }
bool syzygy_rank_root(list_t * list, const board_t * board, int * value, int64_t * hits) { (void) list; (void) board; (void) value; (void) hits; return false; }

#else

// The library keeps its tables for the rest of the process once a search has
// probed them: loading other tables after that (tb_init again, or tb_free)
// reads and writes memory it has released. Until then a new path may replace
// the old one.
static bool TablesUsed = false;
// The path text of the last syzygy_load ("" for none).
static char AskedPath[LineSize] = "";
// The path text given to the library by the last tb_init ("" for none).
static char LoadedPath[LineSize] = "";
// Whether probes are on: the tables of LoadedPath are in force.
static bool TablesOn = false;

// The first four bytes of a win/draw/loss and of a distance-to-zero file.
static constexpr uint8_t WdlMagic[4] = { 0x71, 0xE8, 0x23, 0x5D };
static constexpr uint8_t DtzMagic[4] = { 0xD7, 0x66, 0x0C, 0xA5 };
// The most men of a Syzygy table.
static constexpr int TableMenMax = 7;

// Whether the path text names no folder at all.
static bool path_is_empty(const char path[]) {

   if (strcmp(path, "<empty>") == 0) return true;

   for (const char * p = path; *p != '\0'; p++) {
      if (*p != ' ' && *p != ':') return false;
   }

   return true;
}

// Whether the file name is one the library looks for, "KQvKR.rtbw" and the
// like: a king and up to six more men in all, each side's men in the
// order queen, rook, bishop, knight, pawn; *wdl tells the two kinds apart.
static bool table_name_is_ok(const char name[], bool * wdl) {

   static const char Order[] = "QRBNP";

   const char * p = name;
   int men = 0;

   for (int side = 0; side < 2; side++) {

      if (*p++ != 'K') return false;
      men++;

      int last = 0;
      while (*p != '\0' && strchr(Order, *p) != nullptr) {
         int rank = int(strchr(Order, *p) - Order);
         if (rank < last) return false;
         last = rank;
         men++;
         p++;
      }

      if (side == 0 && *p++ != 'v') return false;
   }

   if (men > TableMenMax) return false;

   if (strcmp(p, ".rtbw") == 0) {
      *wdl = true;
   } else if (strcmp(p, ".rtbz") == 0) {
      *wdl = false;
   } else {
      return false;
   }

   return true;
}

// Checks one table file: its length (a whole table is 64-byte blocks and a
// 16-byte checksum) and its first bytes. A file that fails is reported and
// the library leaves it alone: it tests the length itself when it loads,
// and the first bytes before its first probe of the table. A table cut at
// another 64-byte boundary cannot be told from a whole one without reading
// all of it.
static bool table_file_is_ok(const char folder[], const char name[], const char file[], bool wdl) {

   struct stat info;
   if (stat(file, &info) != 0 || !S_ISREG(info.st_mode)) return false;

   const char * fault = nullptr;
   uint8_t head[4] = { 0, 0, 0, 0 };

   if (info.st_size == 0) {
      fault = "is empty";
   } else if (info.st_size % 64 != 16) {
      fault = "is not a whole table (cut short or padded)";
   } else {
      int fd = open(file, O_RDONLY);
      bool read_ok = fd >= 0 && read(fd, head, sizeof(head)) == ssize_t(sizeof(head));
      if (fd >= 0) close(fd);
      if (!read_ok) {
         fault = "cannot be read";
      } else if (memcmp(head, wdl ? WdlMagic : DtzMagic, sizeof(head)) != 0) {
         fault = "is not a Syzygy table";
      }
   }

   if (fault != nullptr) {
      send("info string Syzygy table %s in %s %s: not used", name, folder, fault);
      return false;
   }

   return true;
}

// Counts the sound table files of each folder of the path and reports the
// faulty ones and the folders that cannot be read.
static int tables_count(const char path[]) {

   int count = 0;

   char folder[LineSize];
   const char * p = path;

   while (*p != '\0') {

      // one folder: the text up to the next ':'
      const char * end = strchr(p, ':');
      size_t length = (end != nullptr) ? size_t(end - p) : strlen(p);
      if (length >= sizeof(folder)) length = sizeof(folder) - 1;
      memcpy(folder, p, length);
      folder[length] = '\0';
      p = (end != nullptr) ? end + 1 : p + strlen(p);

      if (folder[0] == '\0') continue;

      DIR * dir = opendir(folder);

      if (dir == nullptr) {
         send("info string Syzygy folder %s cannot be read", folder);
         continue;
      }

      while (const struct dirent * entry = readdir(dir)) {

         bool wdl;
         if (!table_name_is_ok(entry->d_name, &wdl)) continue;

         char file[LineSize + 256];
         snprintf(file, sizeof(file), "%s/%s", folder, entry->d_name);

         if (table_file_is_ok(folder, entry->d_name, file, wdl)) count++;
      }

      closedir(dir);
   }

   return count;
}

bool syzygy_available() { return true; }

void syzygy_load(const char path[]) {

   assert(path != nullptr);

   if (path_is_empty(path)) path = "";

   // 1. the same text as last time: nothing to do (nor to report again)
   if (strcmp(path, AskedPath) == 0) return;
   snprintf(AskedPath, sizeof(AskedPath), "%s", path);

   // 2. no path: the probes stop, whatever the library still holds
   if (path[0] == '\0') {
      if (TablesOn) send("info string Syzygy tables off: SyzygyPath is empty");
      TablesOn = false;
      return;
   }

   int count = tables_count(path);

   // 3. other tables than the library holds: loaded only if it has not
   // probed the ones it holds (a path without tables still turns them off)
   if (strcmp(path, LoadedPath) != 0 && TablesUsed) {
      TablesOn = count > 0 && TB_LARGEST > 0;
      if (TablesOn) {
         send("info string Syzygy tables stay those of %s until the engine restarts", LoadedPath);
      } else {
         send("info string Syzygy tables: none found in %s", path);
      }
      return;
   }

   if (strcmp(path, LoadedPath) != 0) {
      tb_init(path);
      snprintf(LoadedPath, sizeof(LoadedPath), "%s", path);
   }

   // 4. the report
   TablesOn = TB_LARGEST > 0;

   if (TablesOn) {
      send("info string Syzygy tables: %d files found in %s, up to %u men", count, path, TB_LARGEST);
   } else {
      send("info string Syzygy tables: none found in %s", path);
   }
}

int syzygy_largest() {

   return TablesOn ? int(TB_LARGEST) : 0;
}

void syzygy_search_init() {

   int largest = syzygy_largest();

   // any limit is used as given: below 0 nothing is probed, above the
   // largest tables only what they hold
   int limit = option_get_int("SyzygyProbeLimit");

   SyzygySearch.men = (limit < largest) ? limit : largest;
   SyzygySearch.free_men = largest - 1;
   SyzygySearch.probe_depth = option_get_int("SyzygyProbeDepth");
   SyzygySearch.rule50 = option_get_bool("Syzygy50MoveRule");

   if (SyzygySearch.men > 0) TablesUsed = true;
}

// The library's square of the en-passant capture, 0 for none.
static unsigned tb_ep_square(const board_t * board) {

   return (board->ep_square != SquareNone) ? unsigned(square_to_64(board->ep_square)) : 0;
}

// The score of a table verdict at this height, from the side to move.
static int tb_value(unsigned wdl, int height) {

   // shorter wins score higher, as mates do
   int win = ValueTbWin - height;

   switch (wdl) {
   case TB_WIN: return win;
   case TB_CURSED_WIN: return SyzygySearch.rule50 ? ValueDraw : win;
   case TB_BLESSED_LOSS: return SyzygySearch.rule50 ? ValueDraw : -win;
   case TB_LOSS: return -win;
   default: return ValueDraw;
   }
}

bool syzygy_probe_wdl(const board_t * board, int height, int * value) {

   assert(board_is_ok(board));
   assert(value != nullptr);

   const uint64_t * kind = board->kind_bits;

   unsigned wdl = tb_probe_wdl(board->colour_bits[White], board->colour_bits[Black],
                               kind[WhiteKing12] | kind[BlackKing12],
                               kind[WhiteQueen12] | kind[BlackQueen12],
                               kind[WhiteRook12] | kind[BlackRook12],
                               kind[WhiteBishop12] | kind[BlackBishop12],
                               kind[WhiteKnight12] | kind[BlackKnight12],
                               kind[WhitePawn12] | kind[BlackPawn12],
                               unsigned(board->reversible_plies), unsigned(board->castle_flags),
                               tb_ep_square(board), board->turn == White);

   if (wdl == TB_RESULT_FAILED) return false;

   *value = tb_value(wdl, height);

   return true;
}

// Whether a position since the last capture or pawn move has occurred twice
// (the library then ranks every win by its distance, so that the engine
// makes progress instead of repeating).
static bool root_has_repeated(const board_t * board) {

   int plies = board->reversible_plies;
   if (plies > board->stack_size) plies = board->stack_size;

   const uint64_t * top = &board->key_stack[board->stack_size];

   for (int i = 0; i <= plies; i++) {
      uint64_t key = (i == 0) ? board->key : top[-i];
      for (int j = i + 4; j <= plies; j += 2) {
         if (top[-j] == key) return true;
      }
   }

   return false;
}

// Whether the library's move is the engine's move.
static bool root_move_equal(int move, unsigned tb_move) {

   if (move_from_64(move) != int(TB_MOVE_FROM(tb_move)) || move_to_64(move) != int(TB_MOVE_TO(tb_move))) return false;

   // the library numbers promotions queen 1, rook 2, bishop 3, knight 4
   unsigned promote = move_is_promote(move) ? unsigned(4 - move_promote_kind(move)) : TB_PROMOTES_NONE;

   return promote == TB_MOVE_PROMOTES(tb_move);
}

bool syzygy_rank_root(list_t * list, const board_t * board, int * value, int64_t * hits) {

   assert(list_is_ok(list));
   assert(board_is_ok(board));

   // 1. a root the tables can know
   if (list->size == 0 || board->total_count > SyzygySearch.men || board->castle_flags != CastleNone) return false;

   // 2. every root move ranked by distance to zeroing, by win/draw/loss when
   // a distance table is missing (the record, some 100 KB, stays off the stack)
   static TbRootMoves results;

   const uint64_t * kind = board->kind_bits;
   uint64_t white = board->colour_bits[White];
   uint64_t black = board->colour_bits[Black];
   uint64_t kings = kind[WhiteKing12] | kind[BlackKing12];
   uint64_t queens = kind[WhiteQueen12] | kind[BlackQueen12];
   uint64_t rooks = kind[WhiteRook12] | kind[BlackRook12];
   uint64_t bishops = kind[WhiteBishop12] | kind[BlackBishop12];
   uint64_t knights = kind[WhiteKnight12] | kind[BlackKnight12];
   uint64_t pawns = kind[WhitePawn12] | kind[BlackPawn12];
   unsigned rule50 = unsigned(board->reversible_plies);
   unsigned ep = tb_ep_square(board);
   bool turn = board->turn == White;

   int ok = tb_probe_root_dtz(white, black, kings, queens, rooks, bishops, knights, pawns,
                              rule50, 0, ep, turn, root_has_repeated(board), SyzygySearch.rule50, &results);

   if (ok == 0) {
      ok = tb_probe_root_wdl(white, black, kings, queens, rooks, bishops, knights, pawns,
                             rule50, 0, ep, turn, SyzygySearch.rule50, &results);
   }

   if (ok == 0 || results.size == 0) return false;

   *hits += results.size;

   // 3. the best rank among the engine's moves
   int best = -1;

   for (unsigned r = 0; r < results.size && r < TB_MAX_MOVES; r++) {
      if (best < 0 || results.moves[r].tbRank > results.moves[best].tbRank) {
         for (int i = 0; i < list->size; i++) {
            if (root_move_equal(list->move[i], results.moves[r].move)) {
               best = int(r);
               break;
            }
         }
      }
   }

   if (best < 0) return false;

   // 4. the moves of that rank only, in their order
   int32_t rank = results.moves[best].tbRank;
   int kept = 0;

   for (int i = 0; i < list->size; i++) {

      bool keep = false;

      for (unsigned r = 0; r < results.size && r < TB_MAX_MOVES; r++) {
         if (results.moves[r].tbRank == rank && root_move_equal(list->move[i], results.moves[r].move)) {
            keep = true;
            break;
         }
      }

      if (keep) {
         list->move[kept] = list->move[i];
         list->value[kept] = list->value[i];
         kept++;
      }
   }

   list->size = kept;

   // 5. the verdict: a win or loss the fifty-move rule does not undo (when it
   // counts) scores as one, anything else as a draw
   constexpr int32_t TbWinScore = TB_VALUE_MATE - TB_MAX_MATE_PLY - 1;
   int32_t score = results.moves[best].tbScore;

   if (score >= TbWinScore) {
      *value = ValueTbWin;
   } else if (score <= -TbWinScore) {
      *value = -ValueTbWin;
   } else {
      *value = ValueDraw;
   }

   return true;
}

#endif // defined(QUORVIL_SYZYGY)
