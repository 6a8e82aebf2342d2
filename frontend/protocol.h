// protocol.h: the dialogue's start-up, the UCI command loop and line input.

#ifndef QUORVIL_FRONTEND_PROTOCOL_H
#define QUORVIL_FRONTEND_PROTOCOL_H

// Builds every static table (init_tables) and installs the input poll the search calls (event).
void loop_startup();
// Resets the flags and search records, sets the start position, then serves commands for ever.
[[noreturn]] void loop();
// What loop does before its first line: Init, Searching, Infinite, Delay and
// PositionRefused false, the search records cleared and the start position set up.
void loop_reset();
// Reads one line of the dialogue and executes it.
void loop_step();
// Serves the lines waiting on standard input until none is left or a stop is requested.
void event();

// Reads one line from standard input as my_file_read_line gives it; a line
// too long for the buffer is an empty line, and an info string says it was
// ignored. At end of input during a search it requests a stop and gives an
// empty line; otherwise it sends a held-back best move and exits with status 0.
void get(char string[], int size);

#endif // !defined QUORVIL_FRONTEND_PROTOCOL_H
