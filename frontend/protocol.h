// protocol.h: start-up, the UCI command loop, its flags and line output.

#ifndef QUORVIL_FRONTEND_PROTOCOL_H
#define QUORVIL_FRONTEND_PROTOCOL_H

#include <cstdint>

// The engine's name with its version, and its author: the banner, "id" and --version.
constexpr char EngineName[] = "Quorvil 2.0";
constexpr char EngineAuthor[] = "Brannoch";

// The size of the command line buffer; a longer line is ignored whole.
constexpr int LineSize = 65536;
// The size of the output buffer of send: a message is at most SendSize - 1 characters.
constexpr int SendSize = 4096;

// The option-dependent tables have been built by init (never cleared again).
extern bool Init;
// parse_go is inside the search.
extern bool Searching;
// The running search must not report its best move by itself (infinite or ponder).
extern bool Infinite;
// A finished search's best move is held back until stop or ponderhit.
extern bool Delay;

// Builds every static table in start-up order (options ... empty transposition table).
void loop_startup();
// Resets the flags and search records, sets the start position, then serves commands for ever.
[[noreturn]] void loop();
// What loop does before its first line: all four flags and PositionRefused false, the search records
// cleared and the start position set up.
void loop_reset();
// Reads one line of the dialogue and executes it.
void loop_step();
// Serves the lines waiting on standard input until none is left or a stop is requested.
void event();
// Builds the option-dependent tables (transposition table, caches, evaluation
// weights) the first time, and later rebuilds those whose options changed;
// each time, loads the endgame tables of "SyzygyPath" when it has changed
// and applies "Threads". Only while no search runs.
void init();
// Builds the evaluation caches (empty) and weight tables from the current weights.
void init_eval();
// Loads the endgame tables of "SyzygyPath" when it has changed (while idle).
void init_syzygy();
// Makes the helper threads "Threads" asks for (while idle; held to 1 .. 256).
void init_threads();
// The number of 16-byte transposition entries init allocates for a "Hash" value in
// megabytes; values outside 1 .. 65536 count as the nearer bound.
uint64_t init_trans_positions(int hash);

// Reads one line from standard input as my_file_read_line gives it; a line
// too long for the buffer is an empty line, and an info string says it was
// ignored. At end of input during a search it requests a stop and gives an
// empty line; otherwise it sends a held-back best move and exits with status 0.
void get(char string[], int size);
// Writes one formatted line (printf conventions) to standard output, adding the newline.
void send(const char format[], ...) __attribute__((format(printf, 1, 2)));

#endif // !defined QUORVIL_FRONTEND_PROTOCOL_H
