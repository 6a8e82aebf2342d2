// dialogue.h: a child-process harness for dialogue tests: start an
// executable with pipes on its three standard streams, write lines to it,
// read its lines with generous timeouts, and collect its exit status and
// standard error. The child is killed and reaped when the record goes away.

#ifndef QUORVIL_TESTS_SUPPORT_DIALOGUE_H
#define QUORVIL_TESTS_SUPPORT_DIALOGUE_H

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// The generous default wait for one answer, in seconds.
constexpr double DialogueTimeout = 30.0;

struct dialogue_t {

   pid_t pid = -1; // the child, -1 once reaped or never started
   int in_fd = -1; // write end of the child's standard input
   int out_fd = -1; // read end of the child's standard output
   int err_fd = -1; // read end of the child's standard error
   std::string out_buffer; // standard output read but not yet returned as lines
   std::string err_text; // everything read from standard error so far
   bool exited = false; // the child has been reaped
   int status = -1; // exit status (0..255), or 128 + signal number

   dialogue_t() = default;
   dialogue_t(const dialogue_t &) = delete;
   dialogue_t & operator=(const dialogue_t &) = delete;
   ~dialogue_t();

   // Starts the executable with the given arguments (not counting argv[0]); false on failure.
   bool start(const std::string & path, const std::vector<std::string> & args = {});
   // Writes one line (a newline is added); false when the child no longer reads.
   bool send_line(const std::string & line, double timeout_seconds = DialogueTimeout);
   // Writes raw bytes as they are (no newline added); false when the child no longer reads.
   bool send_raw(const std::string & bytes, double timeout_seconds = DialogueTimeout);
   // The next line of standard output (newline removed); nothing on timeout or end of output.
   std::optional<std::string> read_line(double timeout_seconds = DialogueTimeout);
   // Lines read up to and including the first one starting with the prefix;
   // *found (if given) tells whether that line came before the timeout or end of output.
   std::vector<std::string> read_until(const std::string & prefix, double timeout_seconds = DialogueTimeout, bool * found = nullptr);
   // Every remaining line of standard output until it closes (or the timeout).
   std::vector<std::string> read_all(double timeout_seconds = DialogueTimeout);
   // Closes the child's standard input (end of input for it).
   void close_input();
   // Waits for the child to end: its exit status, 128 + signal, or -1 on timeout (the child is then killed).
   int wait_exit(double timeout_seconds = DialogueTimeout);
   // Standard error as read so far; after wait_exit it is complete.
   const std::string & stderr_text() const { return err_text; }
   // Kills the child (if running) and reaps it.
   void kill_child();
};

// The result of a whole non-interactive run.
struct dialogue_result_t {
   std::vector<std::string> out; // lines of standard output
   std::string err; // standard error
   int status = -1; // as dialogue_t::wait_exit
};

// Runs the executable, writes the lines then closes its input, and collects everything until it exits.
dialogue_result_t dialogue_run(const std::string & path, const std::vector<std::string> & args, const std::vector<std::string> & input, double timeout_seconds = DialogueTimeout);

// Starts the executable, sends the lines (options, say) and isready: whether readyok came in time.
bool dialogue_start_ready(dialogue_t * d, const std::string & path, const std::vector<std::string> & lines = {}, double timeout_seconds = DialogueTimeout);

// One search of a dialogue: every line up to bestmove, its move and ponder move.
struct dialogue_search_t {
   std::vector<std::string> lines;
   std::string best; // "" if no bestmove came
   std::string ponder; // "" if none
};

// Sends the lines, then reads up to the bestmove line.
dialogue_search_t dialogue_search(dialogue_t * d, const std::vector<std::string> & send, double timeout_seconds = DialogueTimeout);

// The word after the given one in the line ("" if absent).
std::string dialogue_word_after(const std::string & line, const std::string & word);

// The lines with the fields that vary from run to run (time, nps, cpuload
// and their values) taken out, so that two searches can be compared.
std::vector<std::string> dialogue_without_timing(const std::vector<std::string> & lines);

// The engine executables under test: the generic build, then the AVX2 build
// where the processor can run it.
std::vector<std::string> dialogue_engines();

#endif // !defined QUORVIL_TESTS_SUPPORT_DIALOGUE_H
