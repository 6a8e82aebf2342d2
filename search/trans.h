// trans.h: the transposition table: search results keyed by position key,
// in clusters of 4 packed 16-byte entries, aged by a search date.

#ifndef QUORVIL_SEARCH_TRANS_H
#define QUORVIL_SEARCH_TRANS_H

#include <cstdint>

// Slots looked at per position: a cluster starting at the index position.
constexpr int TransClusterSize = 4;
// Dates run 0 .. TransDateNb - 1 and wrap around.
constexpr int TransDateNb = 16;
// The depth of a bound or move that is not there.
constexpr int DepthNone = -128;

// One stored position, packed into 16 bytes (65536 entries per megabyte).
struct entry_t {
   uint32_t lock; // upper 32 bits of the position key
   uint16_t move; // best move found, MoveNone if none
   int8_t depth; // greatest depth of any store of this position
   uint8_t date; // date of the last store or successful probe
   int8_t move_depth; // depth at which move was stored
   uint8_t flags; // always 0
   int8_t min_depth; // depth of the lower bound
   int8_t max_depth; // depth of the upper bound
   int16_t min_value; // lower bound on the score (mates node-relative)
   int16_t max_value; // upper bound on the score (mates node-relative)
};

static_assert(sizeof(entry_t) == 16, "a table entry must pack into 16 bytes");

// The table record.
struct trans {
   entry_t * entries; // null before trans_alloc
   uint32_t entry_count; // index positions + 3, so the last cluster has 4 slots
   uint32_t index_mask; // index positions - 1 (a power of two minus one)
   int date; // current date, 0 .. 15
   int date_age[TransDateNb]; // (date - d) mod 16 for each date d
   int filled; // entries written with the current date (hashfull count)
};

typedef trans trans_t;

// The engine's one table.
extern trans Trans[1];

// Sets up a table without storage (then cleared).
void trans_init(trans * table);
// Gives the table storage for the given power-of-two number of index positions, cleared.
void trans_alloc(trans * table, uint32_t positions);
// Releases the storage; the table is left without storage.
void trans_free(trans * table);
// Empties every entry and resets the date and the hashfull count.
void trans_clear(trans * table);
// Advances the date by one search (entries are kept but age by one).
void trans_inc_date(trans * table);
// Records a search result: best move, depth and lower/upper bounds (-/+ValueInf when none).
void trans_store(trans * table, uint64_t key, int move, int depth, int min_value, int max_value);
// Whether the position is stored; if so fills the move and both bounds with their depths.
bool trans_retrieve(trans * table, uint64_t key, int * move, int * min_depth, int * max_depth, int * min_value, int * max_value);
// The hashfull figure: filled entries per mille of the entry count.
double trans_hashfull(const trans * table);
// Sends the "info hashfull" line.
void trans_stats(const trans * table);
// Whether the table has storage and a consistent date.
bool trans_is_ok(const trans * table);

#endif // !defined QUORVIL_SEARCH_TRANS_H
