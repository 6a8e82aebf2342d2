// dialogue.h: what the search shares with the dialogue that drives it: the
// input poll it calls while it thinks, which the front end installs at
// start-up, and the flag of a running search, which the front end keeps.
// Both live below the front end, so that the search includes nothing above it.

#ifndef QUORVIL_SEARCH_DIALOGUE_H
#define QUORVIL_SEARCH_DIALOGUE_H

// Serves the command lines waiting on standard input (stop, ponderhit,
// isready, quit) until none is left or a stop is requested; the main
// thread's periodic check calls it. The dialogue's event, installed by
// loop_startup; null before that, when no input is served.
extern void (* SearchServeInput)();

// A search the dialogue started (go, its bench) is running: set and cleared around it.
extern bool Searching;

#endif // !defined QUORVIL_SEARCH_DIALOGUE_H
