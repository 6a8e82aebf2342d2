// syzygy.cpp: the Syzygy endgame tables through libfathom: the folders of
// SyzygyPath and the files the library may open (each checked first by
// syzygy_check.cpp), the search's probe and the ranking of the root moves.

#include "search/syzygy.h"

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/option.h"
#include "base/util.h"
#include "movegen/move_legal.h"
#include "position/board.h"
#include "position/list.h"
#include "position/move.h"
#include "position/move_do.h"
#include "position/piece.h"
#include "position/square.h"
#include "search/syzygy_check.h"
#include "search/value.h"

#if defined(QUORVIL_SYZYGY)
#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <tbprobe.h>
#endif

syzygy_search_t SyzygySearch = { 0, 0, 1, true };

#if !defined(QUORVIL_SYZYGY)

bool syzygy_available() { return false; }
void syzygy_load(const char path[]) { (void) path; }
void syzygy_library_init(const char path[]) { (void) path; }
int syzygy_largest() { return 0; }
void syzygy_search_init() { SyzygySearch = { 0, 0, 1, true }; }
bool syzygy_probe_wdl(const board_t * board, int height, int * value) { (void) board; (void) height; (void) value; return false; }
bool syzygy_rank_root(list_t * list, const board_t * board, int * value, int64_t * hits) { (void) list; (void) board; (void) value; (void) hits; return false; }
int syzygy_reply(const board_t * board, int move) { (void) board; (void) move; return MoveNone; }

#else

// The path text of the last syzygy_load ("" for none).
static char AskedPath[LineSize] = "";
// Whether probes are on: the sound tables of AskedPath are in force.
static bool TablesOn = false;
// A folder of links to the sound files when the path holds unsound ones, so
// that the library never opens those ("" while none is made).
static char LinkFolder[LineSize] = "";

// Whether the path text names no folder at all.
static bool path_is_empty(const char path[]) {

   if (strcmp(path, "<empty>") == 0) return true;

   for (const char * p = path; *p != '\0'; p++) {
      if (*p != ' ' && *p != ':') return false;
   }

   return true;
}

// The sound table files of the path, at most one of each name (the first).
struct table_files_t {
   int count; // sound files
   int faulty; // files left out
   char (* names)[16]; // count names
   char (* files)[LineSize + 256]; // their paths
};

// Whether the list already holds a file of the name.
static bool table_files_have(const table_files_t * list, const char name[]) {

   for (int i = 0; i < list->count; i++) {
      if (strcmp(list->names[i], name) == 0) return true;
   }

   return false;
}

// Lists the sound table files of each folder of the path and reports the
// faulty ones and the folders that cannot be read.
static void tables_list(const char path[], table_files_t * list) {

   list->count = 0;
   list->faulty = 0;
   int room = 0;
   list->names = nullptr;
   list->files = nullptr;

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
         if (!table_name_is_ok(entry->d_name, &wdl) || strlen(entry->d_name) >= sizeof(list->names[0])) continue;

         char file[LineSize + 256];
         snprintf(file, sizeof(file), "%s/%s", folder, entry->d_name);

         if (!table_file_is_ok(folder, entry->d_name, file, wdl)) {
            list->faulty++;
            continue;
         }

         if (table_files_have(list, entry->d_name)) continue;

         if (list->count == room) {
            room = room * 2 + 64;
            list->names = static_cast<char (*)[16]>(realloc(list->names, size_t(room) * sizeof(list->names[0])));
            list->files = static_cast<char (*)[LineSize + 256]>(realloc(list->files, size_t(room) * sizeof(list->files[0])));
            if (list->names == nullptr || list->files == nullptr) my_fatal("tables_list(): out of memory\n");
         }

         // a table name is shorter than 16 bytes (checked above)
         memcpy(list->names[list->count], entry->d_name, strlen(entry->d_name) + 1);
         snprintf(list->files[list->count], sizeof(list->files[0]), "%s", file);
         list->count++;
      }

      closedir(dir);
   }
}

// Removes the folder of links, if one was made.
static void tables_remove_links() {

   if (LinkFolder[0] == '\0') return;

   if (DIR * dir = opendir(LinkFolder)) {
      while (const struct dirent * entry = readdir(dir)) {
         if (entry->d_name[0] == '.') continue;
         char file[LineSize + 256];
         snprintf(file, sizeof(file), "%s/%s", LinkFolder, entry->d_name);
         unlink(file);
      }
      closedir(dir);
   }

   rmdir(LinkFolder);
   LinkFolder[0] = '\0';
}

// A folder of links to the sound files only, for the library; false, with
// the reason sent, when none can be made (the tables then stay off).
static bool tables_make_links(const table_files_t * list) {

   const char * tmp = getenv("TMPDIR");
   if (tmp == nullptr || tmp[0] == '\0') tmp = "/tmp";

   snprintf(LinkFolder, sizeof(LinkFolder), "%s/quorvil-tables-XXXXXX", tmp);
   if (mkdtemp(LinkFolder) == nullptr) {
      send("info string Syzygy tables: no folder of links to the sound files can be made in %s: %s", tmp, strerror(errno));
      LinkFolder[0] = '\0';
      return false;
   }

   static bool registered = false;
   if (!registered) {
      registered = true;
      atexit(tables_remove_links);
   }

   for (int i = 0; i < list->count; i++) {
      char link[LineSize + 256];
      snprintf(link, sizeof(link), "%s/%s", LinkFolder, list->names[i]);
      char target[PATH_MAX];
      const char * file = (realpath(list->files[i], target) != nullptr) ? target : list->files[i];
      if (symlink(file, link) != 0) {
         // the reason before the folder, which may be as long as a line can be
         send("info string Syzygy tables: no link to %s can be made (%s) in %s", list->files[i], strerror(errno), LinkFolder);
         tables_remove_links();
         return false;
      }
   }

   return true;
}

// Hands the library the tables of its path text. It may be given others at
// any time no search runs: tb_init again closes every table it had opened
// (tb_free must never be called: a tb_init after it writes into the memory
// tb_free released). It reports, wrongly, every table it closes on standard
// error, which the interface must not see.
void syzygy_library_init(const char path[]) {

   fflush(stderr);
   int saved = dup(STDERR_FILENO);
   int null = open("/dev/null", O_WRONLY);
   if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
   }

   tb_init(path);

   if (saved >= 0) {
      dup2(saved, STDERR_FILENO);
      close(saved);
   }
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

   // 3. the sound files; the library reads the folders themselves when every
   // file is sound, else a folder of links to the sound ones
   table_files_t list;
   tables_list(path, &list);

   tables_remove_links();

   if (list.count == 0) {
      syzygy_library_init("");
   } else if (list.faulty == 0) {
      syzygy_library_init(path);
   } else if (tables_make_links(&list)) {
      syzygy_library_init(LinkFolder);
   } else {
      syzygy_library_init("");
   }

   free(list.names);
   free(list.files);

   // 4. the report
   TablesOn = list.count > 0 && TB_LARGEST > 0;

   if (TablesOn) {
      send("info string Syzygy tables: %d files found in %s, up to %u men", list.count, path, TB_LARGEST);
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

// The position as the library takes it: the men as bit sets of each colour
// and kind, the fifty-move counter, the en-passant square and the side to move.
struct tb_position_t {
   uint64_t white, black, kings, queens, rooks, bishops, knights, pawns;
   unsigned rule50;
   unsigned ep;
   bool turn; // white to move
};

static tb_position_t tb_position(const board_t * board) {

   const uint64_t * kind = board->kind_bits;

   tb_position_t p;
   p.white = board->colour_bits[White];
   p.black = board->colour_bits[Black];
   p.kings = kind[WhiteKing12] | kind[BlackKing12];
   p.queens = kind[WhiteQueen12] | kind[BlackQueen12];
   p.rooks = kind[WhiteRook12] | kind[BlackRook12];
   p.bishops = kind[WhiteBishop12] | kind[BlackBishop12];
   p.knights = kind[WhiteKnight12] | kind[BlackKnight12];
   p.pawns = kind[WhitePawn12] | kind[BlackPawn12];
   p.rule50 = unsigned(board->reversible_plies);
   p.ep = tb_ep_square(board);
   p.turn = board->turn == White;

   return p;
}

bool syzygy_probe_wdl(const board_t * board, int height, int * value) {

   assert(board_is_ok(board));
   assert(value != nullptr);

   tb_position_t p = tb_position(board);

   unsigned wdl = tb_probe_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                               p.rule50, unsigned(board->castle_flags), p.ep, p.turn);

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

   tb_position_t p = tb_position(board);

   int ok = tb_probe_root_dtz(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                              p.rule50, 0, p.ep, p.turn, root_has_repeated(board), SyzygySearch.rule50, &results);

   if (ok == 0) {
      ok = tb_probe_root_wdl(p.white, p.black, p.kings, p.queens, p.rooks, p.bishops, p.knights, p.pawns,
                             p.rule50, 0, p.ep, p.turn, SyzygySearch.rule50, &results);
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

int syzygy_reply(const board_t * board, int move) {

   assert(board_is_ok(board));

   static board_t after[1];
   board_copy(after, board);
   undo_t undo[1];
   move_do(after, move, undo);

   list_t replies[1];
   gen_legal_moves(replies, after);

   int value;
   int64_t hits = 0;
   if (!syzygy_rank_root(replies, after, &value, &hits)) return MoveNone;

   return replies->move[0];
}

#endif // defined(QUORVIL_SYZYGY)
