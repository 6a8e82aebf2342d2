// engine.h: in-process start-up for unit tests that need the engine's tables.

#ifndef QUORVIL_TESTS_SUPPORT_ENGINE_H
#define QUORVIL_TESTS_SUPPORT_ENGINE_H

// Builds every table as the program does before its first command, then the
// option-dependent ones (init), with the start position in SearchInput and
// the search records cleared. Runs once; later calls do nothing.
void engine_setup();

#endif // !defined QUORVIL_TESTS_SUPPORT_ENGINE_H
