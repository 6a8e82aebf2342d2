// util.h: system services: clocks, a stopwatch, input polling, memory,
// fatal errors, line input, the output channel (send) and small text
// helpers. Every module reaches the operating system only through these
// and the dialogue's get().

#ifndef QUORVIL_BASE_UTIL_H
#define QUORVIL_BASE_UTIL_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The size of the command line buffer; a longer line is ignored whole.
constexpr int LineSize = 65536;
// The size of the output buffer of send: a message is at most SendSize - 1 characters.
constexpr int SendSize = 4096;

// A stopwatch measuring wall-clock and user CPU time side by side.
struct my_timer_t {
   double start_real; // now_real() when last started, 0 when stopped
   double start_cpu; // now_cpu() when last started, 0 when stopped
   double elapsed_real; // wall time accumulated by finished runs
   double elapsed_cpu; // CPU time accumulated by finished runs
   bool running; // between a start and the next stop or reset
};

// Thrown by my_fatal instead of exiting in builds compiled with
// QUORVIL_FATAL_THROWS (fuzzing), so a harness can keep running; it carries
// the message, which must name the failing function.
struct my_fatal_error_t {
   char message[256];
};

// Thrown by my_exit in the same builds: the process would have ended normally.
struct my_exit_t {
   int status;
};

// Switches standard input and output to unbuffered mode; the first thing run.
void util_init();

// The wall-clock time in seconds.
double now_real();
// The user CPU time of the process in seconds.
double now_cpu();
// Whether a line (or end of file) is waiting on standard input; never waits.
bool input_available();

// Clears the stopwatch: all times to 0, not running.
void my_timer_reset(my_timer_t * timer);
// Starts (or restarts) the stopwatch from the current clocks.
void my_timer_start(my_timer_t * timer);
// Stops the stopwatch, adding the current run to the elapsed times.
void my_timer_stop(my_timer_t * timer);
// The elapsed wall time in seconds, including a running run; never negative.
double my_timer_elapsed_real(const my_timer_t * timer);
// The elapsed CPU time in seconds, including a running run; never negative.
double my_timer_elapsed_cpu(const my_timer_t * timer);
// CPU time over wall time times the threads that ran meanwhile (below 1
// counts as 1), in [0, 1]: 1 when every thread was busy; 0 until both times are positive.
double my_timer_cpu_usage(const my_timer_t * timer, int threads);

// A heap block of the given size; never returns null (fatal instead).
void * my_malloc(int size);
// A heap block of the given size, or null when the system cannot give it
// (a request the user sized, which the caller survives).
void * my_malloc_try(size_t size);
// Releases a block from my_malloc or my_malloc_try.
void my_free(void * address);
// Prints the message on standard error and ends the process with status 1.
[[noreturn]] void my_fatal(const char format[], ...) __attribute__((format(printf, 1, 2)));
// Ends the process with the given status (quit, end of input).
[[noreturn]] void my_exit(int status);

#ifdef QUORVIL_FUZZ
// Fuzzing builds read standard input from this memory block instead of
// descriptor 0; its end reads as end of file.
void my_input_set(const char data[], size_t size);
#endif

// Reads one line: its bytes before the newline less the CRs just before it,
// every control character but the tab as a blank. A line of more than
// size - 1 such bytes is read to its end and given as an empty text, with
// *too_long (if given) set. False at end of file.
bool my_file_read_line(FILE * file, char string[], int size, bool * too_long = nullptr);

// Writes one formatted line (printf conventions) to standard output, adding the newline.
void send(const char format[], ...) __attribute__((format(printf, 1, 2)));

// Whether two texts are equal when the case of letters is ignored.
bool my_string_equal(const char string_1[], const char string_2[]);
// Replaces the text the holder owns by a fresh heap copy of the given text.
void my_string_set(const char ** variable, const char string[]);

// The signed 64-bit decimal number at the front of the text, 0 if none.
int64_t my_atoll(const char string[]);
// Whether the text is a whole decimal integer: an optional sign and at least one digit, nothing else.
bool my_is_integer(const char string[]);

// Whether the character separates the words of a line: a blank or a tab.
inline bool my_is_blank(char c) { return c == ' ' || c == '\t'; }
// The text after the blanks at its front.
const char * my_skip_blanks(const char string[]);
// The length of the word at the front of the text (up to a blank or the end).
int my_word_length(const char string[]);
// Whether the word of that length is the keyword (case counts).
bool my_word_is(const char word[], int length, const char keyword[]);
// Copies the text into a buffer of the given size for a message to the user: cut
// to fit (with "..." at the cut), every byte that is not printable ASCII as '?'.
void my_string_quote(char quoted[], int size, const char string[], int length);

#endif // !defined QUORVIL_BASE_UTIL_H
