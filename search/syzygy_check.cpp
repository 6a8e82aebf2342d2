// syzygy_check.cpp: the structure of a Syzygy table file, checked before
// the probing library may open it.
//
// A Syzygy file is its magic, a byte of flags (the men in the high nibble,
// bit 0 for a table with one part per side to move, bit 1 for pawns), then
// for each part (one per side, and with pawns one per file a .. d of the
// leading pawn) the order of its groups and the men it encodes, a set of
// Huffman tables (block size, index span, block count, symbol lengths and
// the pair tree of the symbols), with distance tables their value maps, the
// sparse index, the block lengths, and the data blocks, each part's on a
// 64-byte boundary; a 16-byte checksum ends the file. The check walks all of
// it but the checksum, so that every length the library will read is known
// to lie inside the file, every index to name a block of its part, and every
// code, symbol and value to lie inside its table.

#include "search/syzygy_check.h"

#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/util.h"

// The first four bytes of a win/draw/loss and of a distance-to-zero file.
static constexpr uint8_t WdlMagic[4] = { 0x71, 0xE8, 0x23, 0x5D };
static constexpr uint8_t DtzMagic[4] = { 0xD7, 0x66, 0x0C, 0xA5 };
// The most men of a Syzygy table.
static constexpr int TableMenMax = 7;
// Pair-tree symbols refer to each other by 12 bits: no tree has more.
static constexpr unsigned TableSymbolsMax = 4096;
// The library keeps the values a symbol stands for, less one, in a byte.
static constexpr uint32_t TableSymbolValuesMax = 255;
// The largest value a win/draw/loss table stores (a win; 0 is a loss).
static constexpr unsigned TableWdlValueMax = 4;
// Part flags: a part of one value; for a distance table, its values go
// through a map, and the map has 16-bit entries.
static constexpr unsigned PartSingle = 0x80;
static constexpr unsigned PartMapped = 0x02;
static constexpr unsigned PartWideMap = 0x10;

bool table_name_is_ok(const char name[], bool * wdl) {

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
   // the little-endian word at an offset the caller knows to lie inside
   unsigned word_at(size_t offset) const { return data[offset] | unsigned(data[offset + 1]) << 8; }
};

// What the check keeps of one part for the later passes.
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
   uint32_t values[TableSymbolsMax]; // values each symbol stands for, less one
   unsigned value_max; // the largest value stored (a leaf of the tree, or the single value)
   size_t sparse_at; // offset of the sparse index
   size_t lengths_at; // offset of the block lengths
   size_t data_at; // offset of the first data block
};

// A distance table's value maps of one file: four, one per outcome.
struct table_maps_t {
   bool on; // the file's part maps its values
   unsigned unit; // bytes of an entry
   size_t at[4]; // offset of each map's first entry
   unsigned length[4]; // entries of each map
};

// The whole file as the passes learn it.
struct table_layout_t {
   table_material_t m;
   bool wdl;
   int files; // parts by leading-pawn file: 4 with pawns, else 1
   int sides; // parts by side to move: 2 for an asymmetric win/draw/loss table
   table_part_t parts[4][2];
   table_maps_t maps[4];
};

// The men a part encodes, by the file's piece codes (1 .. 6 white pawn ..
// king, 9 .. 14 black), and its groups in the part's order: the part's size
// in positions, 0 when the part is not one of the name's material.
static uint64_t table_part_groups(const table_material_t & m, int file, const int order[2], const uint8_t pieces[]) {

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

// ---- the passes, in the order of the file; each returns why the file is
// not its table, nullptr when its section is sound ----

// 1. the flags: men, parts per side, pawns
static const char * table_flags_fault(table_reader_t * in, const table_material_t & m) {

   unsigned flags = in->byte();

   if (in->past_end) return "is cut short";
   if (int(flags >> 4) != m.men || ((flags & 1) != 0) != !m.symmetric || ((flags & 2) != 0) != m.pawns) {
      return "holds other men than its name says";
   }

   return nullptr;
}

// 2. each part's men and groups, and so its size
static const char * table_groups_fault(table_reader_t * in, table_layout_t * t) {

   const table_material_t & m = t->m;

   for (int file = 0; file < t->files; file++) {

      unsigned order_byte = in->byte();
      unsigned order_byte_2 = m.both_pawns ? in->byte() : 0xFF;
      uint8_t pieces[2][TableMenMax + 1] = {};

      for (int i = 0; i < m.men; i++) {
         unsigned b = in->byte();
         pieces[0][i] = uint8_t(b & 0xF);
         pieces[1][i] = uint8_t(b >> 4);
      }

      if (in->past_end) return "is cut short";

      for (int side = 0; side < t->sides; side++) {
         const int order[2] = { int(side ? order_byte >> 4 : order_byte & 0xF), int(side ? order_byte_2 >> 4 : order_byte_2 & 0xF) };
         uint64_t positions = table_part_groups(m, file, order, pieces[side]);
         if (positions == 0) return "holds other men than its name says";
         t->parts[file][side].size = positions;
      }
   }

   in->align(2);

   return nullptr;
}

// A part's sizes: block size, index span, blocks and their padding, the
// range of code lengths; false when they cannot be the library's.
static bool table_part_sizes(table_reader_t * in, table_part_t * part, bool wdl) {

   part->flags = in->byte();

   // a part of one value only; a distance table's map of it would be read
   // where no part of the check looks for one
   if ((part->flags & PartSingle) != 0) {
      part->value_max = in->byte();
      part->block_size = part->span = part->sparse_size = part->block_count = part->length_count = 0;
      return !in->past_end && (wdl || (part->flags & PartMapped) == 0);
   }

   unsigned block_log = in->byte();
   unsigned span_log = in->byte();
   unsigned padding = in->byte();
   uint32_t blocks = in->dword();
   unsigned max_length = in->byte();
   unsigned min_length = in->byte();

   // the library finds a position's place in its span in a signed 32-bit
   // count, half a span either way
   if (in->past_end || block_log > 31 || span_log > 30 || span_log == 0) return false;
   if (min_length < 1 || max_length < min_length || max_length > 32) return false;

   part->block_size = uint64_t(1) << block_log;
   part->span = uint64_t(1) << span_log;
   part->sparse_size = (part->size + part->span - 1) / part->span;
   part->block_count = blocks;
   part->length_count = uint64_t(blocks) + padding;
   part->min_length = min_length;
   part->lengths = int(max_length - min_length + 1);

   return true;
}

// The lowest code of each length: a canonical code, each length's base at
// least half the next one's. False when the first symbols cannot make one.
static bool table_part_code(table_reader_t * in, table_part_t * part) {

   int lengths = part->lengths;
   uint64_t * base = part->base;

   for (int i = 0; i < lengths; i++) part->lowest[i] = in->word();
   if (in->past_end) return false;

   base[lengths - 1] = 0;
   for (int i = lengths - 2; i >= 0; i--) {
      if (part->lowest[i] + base[i + 1] < part->lowest[i + 1]) return false;
      base[i] = (base[i + 1] + part->lowest[i] - part->lowest[i + 1]) / 2;
      if (base[i] * 2 < base[i + 1]) return false;
   }
   for (int i = 0; i < lengths; i++) base[i] <<= 64 - i - int(part->min_length);

   return true;
}

// The pair tree: a symbol is a leaf (a value) or the pair of two symbols of
// the tree, no symbol is made of itself, and none stands for more values
// than the library counts. Keeps what each symbol stands for and the
// largest leaf. False when the tree is not one.
static bool table_part_tree(table_reader_t * in, table_part_t * part) {

   unsigned symbols = in->word();
   if (in->past_end || symbols > TableSymbolsMax || !in->need(size_t(symbols) * 3)) return false;

   const uint8_t * tree = in->data + in->at;
   uint8_t state[TableSymbolsMax] = {}; // 0 unseen, 1 on the path being followed, 2 sound
   unsigned path[TableSymbolsMax];
   part->value_max = 0;

   for (unsigned start = 0; start < symbols; start++) {
      if (state[start] != 0) continue;
      // an iterative walk: the path holds the symbols being opened, each at
      // most once, so it never holds more than the tree's symbols
      unsigned depth = 0;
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
            continue;
         }
         state[sym] = 2;
         depth--;
         if (right == 0xFFF) {
            part->values[sym] = 0;
            if (left > part->value_max) part->value_max = left;
         } else {
            part->values[sym] = part->values[left] + part->values[right] + 1;
            if (part->values[sym] > TableSymbolValuesMax) return false;
         }
      }
   }

   part->symbols = symbols;
   in->skip(uint64_t(symbols) * 3 + (symbols & 1));

   return !in->past_end;
}

// 3. the Huffman tables of each part
static const char * table_codes_fault(table_reader_t * in, table_layout_t * t) {

   for (int file = 0; file < t->files; file++) {
      for (int side = 0; side < t->sides; side++) {
         table_part_t * part = &t->parts[file][side];
         bool ok = table_part_sizes(in, part, t->wdl);
         if (ok && (part->flags & PartSingle) == 0) ok = table_part_code(in, part) && table_part_tree(in, part);
         if (!ok) return in->past_end ? "is cut short" : "has broken code tables";
      }
   }

   return nullptr;
}

// 4. a distance table's value maps: for each file whose part maps its
// values, four maps of byte or (on an even offset) word entries
static const char * table_maps_fault(table_reader_t * in, table_layout_t * t) {

   if (t->wdl) return nullptr;

   for (int file = 0; file < t->files; file++) {
      unsigned flags = t->parts[file][0].flags;
      table_maps_t * maps = &t->maps[file];
      maps->on = (flags & PartMapped) != 0;
      if (!maps->on) continue;
      maps->unit = ((flags & PartWideMap) != 0) ? 2 : 1;
      if (maps->unit == 2) in->align(2);
      for (int i = 0; i < 4; i++) {
         maps->length[i] = (maps->unit == 2) ? in->word() : in->byte();
         maps->at[i] = in->at;
         in->skip(uint64_t(maps->length[i]) * maps->unit);
      }
   }

   in->align(2);

   return in->past_end ? "is cut short" : nullptr;
}

// 5. the values stored: a win/draw/loss table's within its five outcomes; a
// mapped distance table's within its longest map, and read from any of its
// maps inside the file
static const char * table_values_fault(const table_layout_t & t, size_t size) {

   for (int file = 0; file < t.files; file++) {
      for (int side = 0; side < t.sides; side++) {
         unsigned value = t.parts[file][side].value_max;
         if (t.wdl) {
            if (value > TableWdlValueMax) return "has broken code tables";
            continue;
         }
         const table_maps_t & maps = t.maps[file];
         if (!maps.on) continue;
         unsigned longest = 0;
         for (int i = 0; i < 4; i++) {
            if (maps.length[i] > longest) longest = maps.length[i];
            if (maps.at[i] + (uint64_t(value) + 1) * maps.unit > size) return "has broken value maps";
         }
         if (value >= longest) return "has broken value maps";
      }
   }

   return nullptr;
}

// 6. where the sparse indexes, the block lengths and the data blocks (each
// part's from a 64-byte boundary) lie, the checksum last and nothing after it
static const char * table_sections_fault(table_reader_t * in, table_layout_t * t) {

   for (int file = 0; file < t->files; file++) {
      for (int side = 0; side < t->sides; side++) {
         table_part_t * part = &t->parts[file][side];
         part->sparse_at = in->at;
         in->skip(part->sparse_size * 6);
      }
   }

   for (int file = 0; file < t->files; file++) {
      for (int side = 0; side < t->sides; side++) {
         table_part_t * part = &t->parts[file][side];
         part->lengths_at = in->at;
         in->skip(part->length_count * 2);
      }
   }

   for (int file = 0; file < t->files; file++) {
      for (int side = 0; side < t->sides; side++) {
         table_part_t * part = &t->parts[file][side];
         in->align(64);
         part->data_at = in->at;
         in->skip(part->block_count * part->block_size);
      }
   }

   if (in->past_end) return "is cut short";

   in->align(64);
   if (in->past_end || in->at + 16 > in->size) return "is cut short";
   if (in->at + 16 < in->size) return "is longer than its tables";

   return nullptr;
}

// 7. the block lengths: together the blocks hold every position of the part
static const char * table_lengths_fault(const table_reader_t & in, const table_part_t & part) {

   if ((part.flags & PartSingle) != 0) return nullptr;

   uint64_t positions = 0;
   for (uint64_t i = 0; i < part.block_count; i++) positions += 1 + in.word_at(part.lengths_at + 2 * size_t(i));

   return (positions == part.size) ? nullptr : "has a broken index";
}

// 8. the sparse index: each entry names a block and the place in it of the
// middle position of its span, and the library walks from there, block by
// block, to the position it looks for. An entry that is exact keeps that
// walk inside the block lengths and ends it in a data block of the part;
// the entries name their blocks in order, as positions come in order.
static const char * table_index_fault(const table_reader_t & in, const table_part_t & part) {

   uint64_t block = 0; // the walk's block, and the positions before it
   uint64_t before = 0;

   for (uint64_t i = 0; i < part.sparse_size; i++) {
      const uint8_t * entry = in.data + part.sparse_at + 6 * size_t(i);
      uint32_t named = uint32_t(entry[0]) | uint32_t(entry[1]) << 8 | uint32_t(entry[2]) << 16 | uint32_t(entry[3]) << 24;
      unsigned offset = entry[4] | unsigned(entry[5]) << 8;
      if (named < block || named >= part.length_count) return "has a broken index";
      for (; block < named; block++) before += 1 + in.word_at(part.lengths_at + 2 * size_t(block));
      if (before + offset != i * part.span + part.span / 2) return "has a broken index";
   }

   return nullptr;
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

      // in 64 bits: a code far past its length's symbols must not wrap into them
      uint64_t sym = ((buffer - part.base[length]) >> (64 - length - int(part.min_length))) + part.lowest[length];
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

// 9. every data block decodes within itself
static const char * table_blocks_fault(const table_reader_t & in, const table_part_t & part) {

   for (uint64_t i = 0; i < part.block_count; i++) {
      uint64_t values = 1 + in.word_at(part.lengths_at + 2 * size_t(i));
      if (!table_block_is_ok(in, part, part.data_at + size_t(i * part.block_size), values)) return "has a broken data block";
   }

   return nullptr;
}

// Why the bytes, whose magic is the kind's, are not the table of the name,
// nullptr when they are: the sections in the order of the file, then each
// part's index and blocks, by then known to lie inside the file.
static const char * table_structure_fault(const uint8_t * data, size_t size, const char name[], bool wdl) {

   // some 150 KB: kept off the stack (only the main thread loads tables)
   static table_layout_t t;
   memset(&t, 0, sizeof(t));
   t.m = table_material(name);
   t.wdl = wdl;
   t.files = t.m.pawns ? 4 : 1;
   t.sides = (wdl && !t.m.symmetric) ? 2 : 1;

   table_reader_t in = { data, size, 4, false };

   const char * fault = table_flags_fault(&in, t.m);
   if (fault == nullptr) fault = table_groups_fault(&in, &t);
   if (fault == nullptr) fault = table_codes_fault(&in, &t);
   if (fault == nullptr) fault = table_maps_fault(&in, &t);
   if (fault == nullptr) fault = table_values_fault(t, size);
   if (fault == nullptr) fault = table_sections_fault(&in, &t);

   for (int file = 0; file < t.files && fault == nullptr; file++) {
      for (int side = 0; side < t.sides && fault == nullptr; side++) {
         const table_part_t & part = t.parts[file][side];
         fault = table_lengths_fault(in, part);
         if (fault == nullptr) fault = table_index_fault(in, part);
         if (fault == nullptr) fault = table_blocks_fault(in, part);
      }
   }

   return fault;
}

const char * table_fault(const uint8_t * data, size_t size, const char name[], bool wdl) {

   if (size == 0) return "is empty";
   if (size < 64 + 16 || size % 64 != 16) return "is not a whole table (cut short or padded)";

   if (memcmp(data, wdl ? WdlMagic : DtzMagic, 4) == 0) return table_structure_fault(data, size, name, wdl);
   if (memcmp(data, wdl ? DtzMagic : WdlMagic, 4) == 0) return wdl ? "is a distance-to-zero table" : "is a win/draw/loss table";

   return "is not a Syzygy table";
}

// Why the file is not its table, nullptr when it is: a regular file whose
// bytes pass table_fault.
static const char * table_file_fault(const char file[], const char name[], bool wdl) {

   struct stat info;

   if (stat(file, &info) != 0) return "cannot be read";
   if (!S_ISREG(info.st_mode)) return "is not a file";
   if (info.st_size == 0) return "is empty";

   int fd = open(file, O_RDONLY);
   void * map = (fd >= 0) ? mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
   if (fd >= 0) close(fd);
   if (map == MAP_FAILED) return "cannot be read";

   const char * fault = table_fault(static_cast<const uint8_t *>(map), size_t(info.st_size), name, wdl);
   munmap(map, size_t(info.st_size));

   return fault;
}

bool table_file_is_ok(const char folder[], const char name[], const char file[], bool wdl) {

   const char * fault = table_file_fault(file, name, wdl);

   if (fault != nullptr) {
      send("info string Syzygy table %s in %s %s: not used", name, folder, fault);
      return false;
   }

   return true;
}
