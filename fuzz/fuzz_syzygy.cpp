// fuzz_syzygy.cpp: Syzygy table files as hostile input. An input is one
// byte that names a table (Names, below), then the bytes of its file: the
// file goes through the check the loader runs (table_file_is_ok), and when
// the check takes it, to the probing library beside sound tables of the
// other kind and of the materials its moves reach, for win/draw/loss probes
// and root rankings of positions of its material. A sanitizer report or a
// crash in the check, or a crash in the library on a file the check took,
// is a finding.
//
// The sound files come from ../shared/syzygy beside the repository, or
// where it is absent from the test tables (which have all but KBNvK). With
// QUORVIL_FUZZ_SEEDS=DIR (fuzz/run sets it) the target first writes its
// seeds there: each sound file after its name's byte. No table file is
// kept in the repository's corpus. Built without libfathom, the target
// runs the check alone.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/option.h"
#include "fuzz/fuzz_support.h"
#include "movegen/move_legal.h"
#include "position/board.h"
#include "position/fen.h"
#include "position/list.h"
#include "search/syzygy.h"
#include "search/syzygy_check.h"

#if !defined(QUORVIL_ROOT)
#error "QUORVIL_ROOT (the repository, for its test tables) must be defined"
#endif

// The tables an input may be: small ones of each shape (pieces only, a
// side's pawns, pawns on both sides, two parts per side, value maps).
// The first byte of an input picks one, modulo their number.
static const char * const Names[] = {
   "KRvK.rtbw", "KRvK.rtbz", "KQvK.rtbw", "KQvK.rtbz", "KPvK.rtbw",
   "KPvK.rtbz", "KRvKB.rtbz", "KBvKP.rtbz", "KBNvK.rtbw", "KPvKP.rtbz",
};
static constexpr int NameNb = int(sizeof(Names) / sizeof(Names[0]));

// The sound tables the library finds beside the input: those of the names
// (the other kind of each), and of the materials their moves reach.
// KBNvK.rtbz, some 450 KB, is left out: a KBNvK root is then ranked by
// win/draw/loss.
static const char TestTables[] = QUORVIL_ROOT "/tests/data/syzygy";
static const char SharedTables[] = QUORVIL_ROOT "/../shared/syzygy";
static const char * const Beside[] = {
   "KBvK.rtbw", "KBvK.rtbz", "KNvK.rtbw", "KNvK.rtbz", "KRvKB.rtbw", "KBvKP.rtbw", "KPvKP.rtbw",
};

#if defined(QUORVIL_SYZYGY)
// Positions probed per input, of the input's material, and those of them
// whose root moves are ranked too.
static constexpr int PositionNb = 24;
static constexpr int RootNb = 3;
#endif

// The folder the library reads: links to the sound files, the input's file
// in place of its name's link while it is probed.
static char Folder[256];
// The sound file of each name, "" when there is none.
static std::string Sound[NameNb];
// Legal positions of each name's material, neither mate nor stalemate.
static std::vector<std::string> Positions[NameNb];

// A small generator for the positions (xorshift64).
static uint64_t Seed = 0x9E3779B97F4A7C15ull;
static unsigned draw(unsigned n) {
   Seed ^= Seed << 13;
   Seed ^= Seed >> 7;
   Seed ^= Seed << 17;
   return unsigned(Seed % n);
}

// A random legal position of the name's material ("KRvKB": white K, R
// against black K, B), "" when the draw gave none.
static std::string random_position(const char name[]) {

   char board[64];
   memset(board, '.', sizeof(board));
   bool black = false;

   for (const char * p = name; *p != '.'; p++) {
      if (*p == 'v') {
         black = true;
         continue;
      }
      char man = black ? char(*p - 'A' + 'a') : *p;
      int sq;
      do {
         sq = int(draw(64));
      } while (board[sq] != '.' || ((*p == 'P') && (sq < 8 || sq >= 56)));
      board[sq] = man;
   }

   std::string fen;
   for (int rank = 7; rank >= 0; rank--) {
      int empty = 0;
      for (int file = 0; file < 8; file++) {
         char c = board[rank * 8 + file];
         if (c == '.') {
            empty++;
            continue;
         }
         if (empty > 0) fen += char('0' + empty);
         empty = 0;
         fen += c;
      }
      if (empty > 0) fen += char('0' + empty);
      if (rank > 0) fen += '/';
   }
   fen += draw(2) ? " w - - 0 1" : " b - - 0 1";

   static board_t pos[1];
   char error[FenErrorSize];
   if (!board_read_fen(pos, fen.c_str(), false, error)) return "";
   list_t moves[1];
   gen_legal_moves(moves, pos);
   return (moves->size > 0) ? fen : "";
}

// Removes the folder and its links.
static void remove_folder() {

   std::string command = std::string("rm -rf '") + Folder + "'";
   if (std::system(command.c_str()) != 0) return;
}

// Puts the name's sound file (when there is one) back in the folder.
static void restore(int index) {

   std::string link = std::string(Folder) + "/" + Names[index];
   unlink(link.c_str());
   if (!Sound[index].empty() && symlink(Sound[index].c_str(), link.c_str()) != 0) abort();
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {

   fuzz_startup();

   const char * tmp = getenv("TMPDIR");
   snprintf(Folder, sizeof(Folder), "%s/quorvil-fuzz-tables-XXXXXX", (tmp != nullptr && tmp[0] != '\0') ? tmp : "/tmp");
   if (mkdtemp(Folder) == nullptr) abort();
   atexit(remove_folder);

   // the links
   std::vector<std::string> names(std::begin(Names), std::end(Names));
   names.insert(names.end(), std::begin(Beside), std::end(Beside));
   for (const std::string & name : names) {
      std::string file = std::string(SharedTables) + "/" + name;
      if (access(file.c_str(), R_OK) != 0) file = std::string(TestTables) + "/" + name;
      if (access(file.c_str(), R_OK) != 0) {
         fprintf(stderr, "fuzz_syzygy: %s is in neither %s nor %s: no seed of it, and none beside the inputs\n", name.c_str(), SharedTables, TestTables);
         continue;
      }
      std::string link = std::string(Folder) + "/" + name;
      if (symlink(file.c_str(), link.c_str()) != 0) abort();
      for (int i = 0; i < NameNb; i++) {
         if (name == Names[i]) Sound[i] = file;
      }
   }

   // the seeds, when fuzz/run asks for them: each sound file after its name's byte
   if (const char * seeds = getenv("QUORVIL_FUZZ_SEEDS")) {
      for (int i = 0; i < NameNb; i++) {
         if (Sound[i].empty()) continue;
         FILE * in = fopen(Sound[i].c_str(), "rb");
         FILE * out = fopen((std::string(seeds) + "/seed-" + Names[i]).c_str(), "wb");
         if (in == nullptr || out == nullptr) abort();
         fputc(i, out);
         for (int c; (c = fgetc(in)) != EOF;) fputc(c, out);
         fclose(in);
         if (fclose(out) != 0) abort();
      }
   }

   // the sound tables on, as the engine loads them
   option_set("SyzygyPath", Folder);
   syzygy_load(Folder);
   syzygy_search_init();
#if defined(QUORVIL_SYZYGY)
   if (syzygy_largest() < 4) abort();
#else
   fprintf(stderr, "fuzz_syzygy: built without libfathom: the file check alone, no probes\n");
#endif

   for (int i = 0; i < NameNb; i++) {
      while (Positions[i].size() < 64) {
         std::string fen = random_position(Names[i]);
         if (!fen.empty()) Positions[i].push_back(fen);
      }
   }

   return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t * data, size_t size) {

   if (size == 0) return 0;

   int index = data[0] % NameNb;
   const char * name = Names[index];
   bool wdl = strstr(name, ".rtbw") != nullptr;
   data++;
   size--;

   // 1. the input as the file of its name
   std::string file = std::string(Folder) + "/" + name;
   unlink(file.c_str());
   FILE * out = fopen(file.c_str(), "wb");
   if (out == nullptr) abort();
   if (size > 0 && fwrite(data, 1, size, out) != size) abort();
   if (fclose(out) != 0) abort();

   // 2. the check, as the loader runs it
   bool ok = table_file_is_ok(Folder, name, file.c_str(), wdl);

#if defined(QUORVIL_SYZYGY)
   // 3. a file the check takes goes to the library, and positions of its
   // material (drawn from the input, the same for the same input) are probed
   if (ok) {

      syzygy_library_init(Folder);

      uint64_t hash = 14695981039346656037ull;
      for (size_t i = 0; i < size; i++) hash = (hash ^ data[i]) * 1099511628211ull;
      static board_t board[1];

      for (int n = 0; n < PositionNb; n++) {
         const std::string & fen = Positions[index][(hash >> (n % 8 * 8)) % Positions[index].size()];
         hash = hash * 6364136223846793005ull + 1442695040888963407ull;
         board_from_fen(board, fen.c_str());
         int value;
         syzygy_probe_wdl(board, 1, &value);
         if (n < RootNb) {
            list_t moves[1];
            gen_legal_moves(moves, board);
            int64_t hits = 0;
            if (syzygy_rank_root(moves, board, &value, &hits) && moves->size == 0) abort();
         }
      }
   }
#else
   (void) ok;
#endif

   restore(index);

   return 0;
}
