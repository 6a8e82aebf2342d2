// syzygy.cpp: the Syzygy endgame tables through libfathom.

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
#include "search/value.h"

#if defined(QUORVIL_SYZYGY)
#include <climits>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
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
int syzygy_reply(const board_t * board, int move) { (void) board; (void) move; return MoveNone; }

#else

// The path text of the last syzygy_load ("" for none).
static char AskedPath[LineSize] = "";
// Whether probes are on: the sound tables of AskedPath are in force.
static bool TablesOn = false;
// A folder of links to the sound files when the path holds unsound ones, so
// that the library never opens those ("" while none is made).
static char LinkFolder[LineSize] = "";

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

// ---- the structure of a table file ----
//
// A Syzygy file is its magic, a byte of flags (the men in the high nibble,
// bit 0 for a table with one part per side to move, bit 1 for pawns), then
// for each part (one per side, and with pawns one per file a .. d of the
// leading pawn) the order of its groups and the men it encodes, a set of
// Huffman tables (block size, index span, block count, symbol lengths and
// the pair tree of the symbols), with distance tables their value maps, the
// sparse index, the block lengths, and the data blocks, each part's on a
// 64-byte boundary; a 16-byte checksum ends the file. The check walks all of
// it but the data blocks and their checksum, so that every length the
// library will read is known to lie inside the file and every index and
// symbol to lie inside its table.

// What a table name says: the men of each side ("KQvKR": K, Q against K, R).
struct table_material_t {
   int count[2][6]; // by side (the name's first side is white) and kind: pawn, knight, bishop, rook, queen, king
   int men;
   bool pawns; // some pawn
   bool both_pawns; // pawns on both sides
   bool symmetric; // the same men on both sides
   bool unique; // some side has exactly one man of a kind other than the king
};

// The name's men; the name has passed table_name_is_ok.
static table_material_t table_material(const char name[]) {

   table_material_t m = {};
   int side = 0;

   for (const char * p = name; *p != '\0' && *p != '.'; p++) {
      switch (*p) {
      case 'v': side = 1; break;
      case 'P': m.count[side][0]++; break;
      case 'N': m.count[side][1]++; break;
      case 'B': m.count[side][2]++; break;
      case 'R': m.count[side][3]++; break;
      case 'Q': m.count[side][4]++; break;
      case 'K': m.count[side][5]++; break;
      default: break;
      }
   }

   m.symmetric = true;
   for (int kind = 0; kind < 6; kind++) {
      m.men += m.count[0][kind] + m.count[1][kind];
      if (m.count[0][kind] != m.count[1][kind]) m.symmetric = false;
      if (kind < 5 && (m.count[0][kind] == 1 || m.count[1][kind] == 1)) m.unique = true;
   }
   m.pawns = m.count[0][0] + m.count[1][0] > 0;
   m.both_pawns = m.count[0][0] > 0 && m.count[1][0] > 0;

   return m;
}

// The binomial coefficient C(n, k) for the index sizes (n <= 64, k <= 7).
static uint64_t table_binomial(int n, int k) {

   if (k < 0 || k > n) return 0;

   uint64_t c = 1;
   for (int i = 0; i < k; i++) c = c * uint64_t(n - i) / uint64_t(i + 1);

   return c;
}

// The ways to place count leading pawns with the first on file (0 .. 3): the
// leading pawn on a rank 2 .. 7 of the file, the others on the squares the
// encoding leaves them (47 for a2, two fewer for each square before it in
// the order a2, h2, a3, h3, ... a7, h7, b2, g2, ...).
static uint64_t table_lead_pawns_size(int count, int file) {

   uint64_t size = 0;

   for (int rank = 0; rank < 6; rank++) {
      int available = 47 - 2 * (file * 6 + rank);
      size += table_binomial(available, count - 1);
   }

   return size;
}

// A reader of the file's bytes that remembers when it has run past the end.
struct table_reader_t {
   const uint8_t * data;
   size_t size;
   size_t at; // offset from the start of the file
   bool past_end;

   bool need(size_t bytes) {
      if (past_end || bytes > size || at > size - bytes) past_end = true;
      return !past_end;
   }
   unsigned byte() { return need(1) ? data[at++] : 0; }
   unsigned word() { if (!need(2)) return 0; unsigned v = data[at] | unsigned(data[at + 1]) << 8; at += 2; return v; }
   uint32_t dword() { if (!need(4)) return 0; uint32_t v = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 | uint32_t(data[at + 3]) << 24; at += 4; return v; }
   void skip(uint64_t bytes) { if (bytes > size || !need(size_t(bytes))) { past_end = true; return; } at += size_t(bytes); }
   void align(size_t to) { size_t extra = at % to; if (extra != 0) skip(to - extra); }
};

// What the check keeps of one part for the later sections.
struct table_part_t {
   unsigned flags;
   uint64_t size; // positions the part encodes
   uint64_t block_size; // bytes of a data block
   uint64_t span; // positions per sparse index entry
   uint64_t sparse_size; // sparse index entries
   uint64_t block_count; // data blocks
   uint64_t length_count; // block lengths (the blocks and their padding)
   // the Huffman code, for the walk through the data blocks
   unsigned min_length; // bits of the shortest code
   int lengths; // code lengths from min_length on
   uint64_t base[33]; // the lowest code of each length, left-aligned in 64 bits
   unsigned lowest[33]; // the first symbol of each length
   unsigned symbols; // symbols of the pair tree
   uint32_t values[4096]; // values each symbol stands for, less one
   size_t lengths_at; // offset of the block lengths
   size_t data_at; // offset of the first data block
};

// The men a part encodes, by the file's piece codes (1 .. 6 white pawn ..
// king, 9 .. 14 black), and its groups: reads the part's header and returns
// its size in positions, 0 when the part is not one of the name's material.
static uint64_t table_part_groups(const table_material_t & m, int file, int order[2], const uint8_t pieces[]) {

   // 1. the men: the name's, colour by colour
   int count[2][6] = {};
   for (int i = 0; i < m.men; i++) {
      unsigned code = pieces[i];
      if ((code & 7) < 1 || (code & 7) > 6 || (code & ~15u) != 0) return 0;
      count[code >> 3][(code & 7) - 1]++;
   }

   // a part for black to move holds the same men, the colours as the name says
   for (int colour = 0; colour < 2; colour++) {
      for (int kind = 0; kind < 6; kind++) {
         if (count[colour][kind] != m.count[colour][kind]) return 0;
      }
   }

   // 2. the groups: the leading men (pawns of the leading side, or two or
   // three pieces), then each run of equal men
   int length[8] = {};
   int groups = 0;
   int first = m.pawns ? 0 : (m.unique ? 3 : 2);
   length[0] = 1;
   for (int i = 1; i < m.men; i++) {
      if (--first > 0 || pieces[i] == pieces[i - 1]) {
         length[groups]++;
      } else {
         length[++groups] = 1;
      }
   }
   groups++;

   if (m.pawns && ((pieces[0] & 7) != 1 || length[0] > 5)) return 0;
   if (m.both_pawns && (groups < 2 || (pieces[length[0]] & 7) != 1)) return 0;

   // 3. the size: the groups in the part's order
   int pawn_groups = m.both_pawns ? 2 : 1;
   if (order[0] >= groups || (m.both_pawns && (order[1] >= groups || order[1] == order[0]))) return 0;

   uint64_t size = 1;
   int next = pawn_groups;
   int free_squares = 64 - length[0] - (m.both_pawns ? length[1] : 0);

   for (int k = 0; k < groups; k++) {
      if (k == order[0]) {
         size *= m.pawns ? table_lead_pawns_size(length[0], file) : (m.unique ? 31332 : 462);
      } else if (m.both_pawns && k == order[1]) {
         size *= table_binomial(48 - length[0], length[1]);
      } else {
         if (next >= groups) return 0;
         size *= table_binomial(free_squares, length[next]);
         free_squares -= length[next++];
      }
   }

   return size;
}

// Reads one part's Huffman tables; false when they cannot be the library's.
static bool table_part_sizes(table_reader_t * in, table_part_t * part) {

   part->flags = in->byte();

   // a part of one value only
   if ((part->flags & 0x80) != 0) {
      in->byte();
      part->block_size = part->span = part->sparse_size = part->block_count = part->length_count = 0;
      return !in->past_end;
   }

   unsigned block_log = in->byte();
   unsigned span_log = in->byte();
   unsigned padding = in->byte();
   uint32_t blocks = in->dword();
   unsigned max_length = in->byte();
   unsigned min_length = in->byte();

   if (in->past_end || block_log > 31 || span_log > 31 || span_log == 0) return false;
   if (min_length < 1 || max_length < min_length || max_length > 32) return false;

   part->block_size = uint64_t(1) << block_log;
   part->span = uint64_t(1) << span_log;
   part->sparse_size = (part->size + part->span - 1) / part->span;
   part->block_count = blocks;
   part->length_count = uint64_t(blocks) + padding;

   // the lowest code of each length: a canonical code, each length's base at
   // least half the next one's
   int lengths = int(max_length - min_length + 1);
   uint64_t * base = part->base;
   part->min_length = min_length;
   part->lengths = lengths;
   for (int i = 0; i < lengths; i++) part->lowest[i] = in->word();
   base[lengths - 1] = 0;
   for (int i = lengths - 2; i >= 0; i--) {
      if (part->lowest[i] + base[i + 1] < part->lowest[i + 1]) return false;
      base[i] = (base[i + 1] + part->lowest[i] - part->lowest[i + 1]) / 2;
      if (base[i] * 2 < base[i + 1]) return false;
   }
   for (int i = 0; i < lengths; i++) base[i] <<= 64 - i - int(min_length);

   // the pair tree: a symbol is a leaf or the pair of two symbols of the
   // tree, and no symbol is made of itself
   unsigned symbols = in->word();
   if (in->past_end || !in->need(size_t(symbols) * 3)) return false;

   const uint8_t * tree = in->data + in->at;
   uint8_t state[4096] = {}; // 0 unseen, 1 on the path being followed, 2 sound
   unsigned path[4096];
   for (unsigned start = 0; start < symbols; start++) {
      if (state[start] != 0) continue;
      // an iterative walk: the path holds the symbols being opened
      int depth = 0;
      path[depth++] = start;
      state[start] = 1;
      while (depth > 0) {
         unsigned sym = path[depth - 1];
         const uint8_t * lr = &tree[3 * sym];
         unsigned left = (unsigned(lr[1] & 0xF) << 8) | lr[0];
         unsigned right = (unsigned(lr[2]) << 4) | (lr[1] >> 4);
         unsigned open = symbols; // a child still to walk
         if (right != 0xFFF) {
            if (left >= symbols || right >= symbols || state[left] == 1 || state[right] == 1) return false;
            if (state[left] == 0) open = left; else if (state[right] == 0) open = right;
         }
         if (open < symbols) {
            state[open] = 1;
            path[depth++] = open;
         } else {
            state[sym] = 2;
            part->values[sym] = (right == 0xFFF) ? 0 : part->values[left] + part->values[right] + 1;
            depth--;
         }
      }
   }

   part->symbols = symbols;
   in->skip(uint64_t(symbols) * 3 + (symbols & 1));

   return !in->past_end;
}

// Whether one data block decodes as the library will decode it: every code
// a symbol of the tree, the codes within the block, as many values as its
// length says. Random bytes in a block fail here instead of sending the
// library's decoder outside its tables.
static bool table_block_is_ok(const table_reader_t & in, const table_part_t & part, size_t at, uint64_t values) {

   // the decoder reads 8 bytes first, then 4 at a time
   size_t end = at + size_t(part.block_size);
   if (end > in.size || part.block_size < 8) return false;

   auto big_endian = [&](size_t from, int bytes) {
      uint64_t v = 0;
      for (int i = 0; i < bytes; i++) v = (v << 8) | in.data[from + size_t(i)];
      return v;
   };

   uint64_t buffer = big_endian(at, 8);
   size_t next = at + 8;
   int bits = 64;

   while (true) {

      int length = 0;
      while (length < part.lengths - 1 && buffer < part.base[length]) length++;

      unsigned sym = unsigned((buffer - part.base[length]) >> (64 - length - int(part.min_length))) + part.lowest[length];
      if (sym >= part.symbols) return false;

      uint64_t count = uint64_t(part.values[sym]) + 1;
      if (count >= values) return true;
      values -= count;

      int used = length + int(part.min_length);
      buffer <<= used;
      bits -= used;

      if (bits <= 32) {
         // the last codes may end in the block's last bytes: the refill
         // reads no further than 4 bytes beyond it
         if (next + 4 > end + 4 || next + 4 > in.size) return false;
         bits += 32;
         buffer |= big_endian(next, 4) << (64 - bits);
         next += 4;
      }
   }
}

// Why the table file in memory is not the table its name says, nullptr when it is.
static const char * table_structure_fault(const uint8_t * data, size_t size, const char name[], bool wdl) {

   table_material_t m = table_material(name);
   table_reader_t in = { data, size, 4, false };

   // 1. the flags: men, parts per side, pawns
   unsigned flags = in.byte();
   bool split = !m.symmetric;
   if (in.past_end) return "is cut short";
   if (int(flags >> 4) != m.men || ((flags & 1) != 0) != split || ((flags & 2) != 0) != m.pawns) {
      return "holds other men than its name says";
   }

   int files = m.pawns ? 4 : 1;
   int sides = (wdl && split) ? 2 : 1;
   // some 130 KB: kept off the stack (only the main thread loads tables)
   static table_part_t parts[4][2];
   memset(parts, 0, sizeof(parts));

   // 2. each part's men and groups
   for (int file = 0; file < files; file++) {

      unsigned order_byte = in.byte();
      unsigned order_byte_2 = m.both_pawns ? in.byte() : 0xFF;
      uint8_t pieces[2][TableMenMax + 1] = {};

      for (int i = 0; i < m.men; i++) {
         unsigned b = in.byte();
         pieces[0][i] = uint8_t(b & 0xF);
         pieces[1][i] = uint8_t(b >> 4);
      }

      if (in.past_end) return "is cut short";

      for (int side = 0; side < sides; side++) {
         int order[2] = { int(side ? order_byte >> 4 : order_byte & 0xF), int(side ? order_byte_2 >> 4 : order_byte_2 & 0xF) };
         uint64_t positions = table_part_groups(m, file, order, pieces[side]);
         if (positions == 0) return "holds other men than its name says";
         parts[file][side].size = positions;
      }
   }

   in.align(2);

   // 3. the Huffman tables of each part
   for (int file = 0; file < files; file++) {
      for (int side = 0; side < sides; side++) {
         if (!table_part_sizes(&in, &parts[file][side])) return in.past_end ? "is cut short" : "has broken code tables";
      }
   }

   // 4. a distance table's value maps
   if (!wdl) {
      for (int file = 0; file < files; file++) {
         unsigned part_flags = parts[file][0].flags;
         if ((part_flags & 0x80) != 0 || (part_flags & 2) == 0) continue;
         if ((part_flags & 16) != 0) {
            in.align(2);
            for (int i = 0; i < 4; i++) in.skip(2 * uint64_t(in.word()));
         } else {
            for (int i = 0; i < 4; i++) in.skip(in.byte());
         }
      }
      in.align(2);
   }

   // 5. the sparse index: each entry names a block of the part
   for (int file = 0; file < files; file++) {
      for (int side = 0; side < sides; side++) {
         const table_part_t & part = parts[file][side];
         if (!in.need(size_t(part.sparse_size) * 6)) return "is cut short";
         for (uint64_t i = 0; i < part.sparse_size; i++) {
            const uint8_t * entry = in.data + in.at + 6 * i;
            uint32_t block = uint32_t(entry[0]) | uint32_t(entry[1]) << 8 | uint32_t(entry[2]) << 16 | uint32_t(entry[3]) << 24;
            if (block >= part.length_count) return "has a broken index";
         }
         in.skip(part.sparse_size * 6);
      }
   }

   // 6. the block lengths: together the blocks hold every position of the part
   for (int file = 0; file < files; file++) {
      for (int side = 0; side < sides; side++) {
         const table_part_t & part = parts[file][side];
         if (!in.need(size_t(part.length_count) * 2)) return "is cut short";
         uint64_t positions = 0;
         parts[file][side].lengths_at = in.at;
         for (uint64_t i = 0; i < part.block_count; i++) {
            positions += 1 + (in.data[in.at + 2 * i] | unsigned(in.data[in.at + 2 * i + 1]) << 8);
         }
         if ((part.flags & 0x80) == 0 && positions != part.size) return "has a broken index";
         in.skip(part.length_count * 2);
      }
   }

   // 7. the data blocks, each part's from a 64-byte boundary, then the checksum
   for (int file = 0; file < files; file++) {
      for (int side = 0; side < sides; side++) {
         const table_part_t & part = parts[file][side];
         in.align(64);
         parts[file][side].data_at = in.at;
         in.skip(part.block_count * part.block_size);
      }
   }

   if (in.past_end) return "is cut short";

   in.align(64);
   if (in.at + 16 != size) return (in.at + 16 > size) ? "is cut short" : "is longer than its tables";

   // 8. every data block decodes within itself
   for (int file = 0; file < files; file++) {
      for (int side = 0; side < sides; side++) {
         const table_part_t & part = parts[file][side];
         for (uint64_t i = 0; i < part.block_count; i++) {
            size_t at = part.lengths_at + 2 * size_t(i);
            uint64_t values = 1 + (in.data[at] | unsigned(in.data[at + 1]) << 8);
            if (!table_block_is_ok(in, part, part.data_at + size_t(i * part.block_size), values)) return "has a broken data block";
         }
      }
   }

   return nullptr;
}

// Checks one table file before the library may open it: a regular file, its
// magic, and its whole structure up to its end (table_structure_fault). A
// file that fails is reported and left out.
static bool table_file_is_ok(const char folder[], const char name[], const char file[], bool wdl) {

   const char * fault = nullptr;
   struct stat info;

   if (stat(file, &info) != 0) {
      fault = "cannot be read";
   } else if (!S_ISREG(info.st_mode)) {
      fault = "is not a file";
   } else if (info.st_size == 0) {
      fault = "is empty";
   } else if (info.st_size < 64 + 16 || info.st_size % 64 != 16) {
      fault = "is not a whole table (cut short or padded)";
   } else {
      int fd = open(file, O_RDONLY);
      void * map = (fd >= 0) ? mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
      if (fd >= 0) close(fd);
      if (map == MAP_FAILED) {
         fault = "cannot be read";
      } else {
         const uint8_t * data = static_cast<const uint8_t *>(map);
         if (memcmp(data, wdl ? WdlMagic : DtzMagic, 4) == 0) {
            fault = table_structure_fault(data, size_t(info.st_size), name, wdl);
         } else if (memcmp(data, wdl ? DtzMagic : WdlMagic, 4) == 0) {
            fault = wdl ? "is a distance-to-zero table" : "is a win/draw/loss table";
         } else {
            fault = "is not a Syzygy table";
         }
         munmap(map, size_t(info.st_size));
      }
   }

   if (fault != nullptr) {
      send("info string Syzygy table %s in %s %s: not used", name, folder, fault);
      return false;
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
         send("info string Syzygy tables: no link to %s can be made in %s: %s", list->files[i], LinkFolder, strerror(errno));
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
static void tables_init(const char path[]) {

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
      tables_init("");
   } else if (list.faulty == 0) {
      tables_init(path);
   } else if (tables_make_links(&list)) {
      tables_init(LinkFolder);
   } else {
      tables_init("");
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
