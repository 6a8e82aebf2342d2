// init.h: the engine's name and the tables it builds: the static ones at
// start-up, and the option-dependent ones that the first idle command
// builds and later commands rebuild where their options changed.

#ifndef QUORVIL_FRONTEND_INIT_H
#define QUORVIL_FRONTEND_INIT_H

#include <cstdint>

// The engine's name with its version, and its author: the banner, "id" and --version.
constexpr char EngineName[] = "Quorvil 2.0";
constexpr char EngineAuthor[] = "Brannoch";

// The option-dependent tables have been built by init (never cleared again).
extern bool Init;

// Builds every static table in start-up order (options ... empty transposition table).
void init_tables();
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

#endif // !defined QUORVIL_FRONTEND_INIT_H
