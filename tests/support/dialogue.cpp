// dialogue.cpp: the child-process harness for dialogue tests.

#include "tests/support/dialogue.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "frontend/cpu.h"

// Holds a line-based conversation with a child process over three pipes, from a single thread.
// start spawns the child and makes the parent's pipe ends non-blocking; send_raw, read_line and
// wait_exit then do their waiting through pump, which moves arrived output into out_buffer and
// err_text. read_line cuts lines from out_buffer, and read_until, read_all and the dialogue_
// helpers are built on it. A closed descriptor is -1 throughout, and pid is -1 once there is no
// child to signal or reap.
extern char ** environ;

// Monotonic seconds, for deadlines.
static double monotonic_now() {

   struct timespec ts;
   clock_gettime(CLOCK_MONOTONIC, &ts);
   return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Milliseconds left until the deadline, for poll(), at least 0.
static int remaining_ms(double deadline) {

   double left = deadline - monotonic_now();
   if (left <= 0.0) return 0;
   // The cap keeps the conversion to int in range; callers loop on their own deadline, so a longer
   // wait just polls again.
   if (left > 3600.0) left = 3600.0;
   // Rounds up: 0.0004 s left gives 1, not 0, so 0 means only that the deadline has passed, which
   // read_line relies on.
   return int(left * 1000.0) + 1;
}

static void close_fd(int * fd) {

   if (*fd >= 0) close(*fd);
   *fd = -1;
}

// Reads what one descriptor has; closes it at end of file or on error.
static void drain_fd(int * fd, std::string * sink) {

   char buffer[65536];

   // Reads until the pipe is empty, which needs the O_NONBLOCK set in start; on a blocking
   // descriptor the read after the last byte would hang.
   while (*fd >= 0) {
      ssize_t n = read(*fd, buffer, sizeof buffer);
      if (n > 0) {
         sink->append(buffer, size_t(n));
         continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      close_fd(fd); // end of file or a real error
   }
}

// Waits up to timeout_ms for output on stdout/stderr (and, if asked, room on stdin),
// reads whatever arrived; returns whether stdin is writable.
static bool pump(dialogue_t * d, int timeout_ms, bool want_write) {

   struct pollfd fds[3];
   int count = 0;
   // Closed descriptors take no slot, so positions vary: with stdout closed, stderr sits in slot
   // 0. An index of -1 means not polled.
   int out_index = -1, err_index = -1, in_index = -1;

   if (d->out_fd >= 0) { out_index = count; fds[count++] = { d->out_fd, POLLIN, 0 }; }
   if (d->err_fd >= 0) { err_index = count; fds[count++] = { d->err_fd, POLLIN, 0 }; }
   if (want_write && d->in_fd >= 0) { in_index = count; fds[count++] = { d->in_fd, POLLOUT, 0 }; }

   if (count == 0) {
      // With nothing to poll, a short sleep keeps a looping caller from spinning.
      if (timeout_ms > 0) poll(nullptr, 0, timeout_ms < 50 ? timeout_ms : 50);
      return false;
   }

   int n = poll(fds, nfds_t(count), timeout_ms);
   // A timeout and an interrupted poll look the same here; callers check their deadline and call
   // again.
   if (n <= 0) return false;

   // Tests for any event, not just POLLIN: a hang-up without data must also reach drain_fd, which
   // sees end of file and closes the descriptor. Otherwise each later poll would return at once.
   if (out_index >= 0 && fds[out_index].revents != 0) drain_fd(&d->out_fd, &d->out_buffer);
   if (err_index >= 0 && fds[err_index].revents != 0) drain_fd(&d->err_fd, &d->err_text);

   return in_index >= 0 && fds[in_index].revents != 0;
}

// Records the child's status once waitpid has reported it.
static void note_status(dialogue_t * d, int wstatus) {

   d->exited = true;
   // The system may reuse the number after reaping, so dropping it keeps a later kill or waitpid
   // from hitting another process.
   d->pid = -1;
   if (WIFEXITED(wstatus)) {
      d->status = WEXITSTATUS(wstatus);
   } else if (WIFSIGNALED(wstatus)) {
      // The shell's convention: a child ended by SIGKILL (9) gives 137.
      d->status = 128 + WTERMSIG(wstatus);
   } else {
      d->status = -1;
   }
}

dialogue_t::~dialogue_t() {

   kill_child();
   close_fd(&in_fd);
   close_fd(&out_fd);
   close_fd(&err_fd);
}

bool dialogue_t::start(const std::string & path, const std::vector<std::string> & args) {

   // a child that stops reading must not kill the test with SIGPIPE
   signal(SIGPIPE, SIG_IGN);

   int in_pipe[2], out_pipe[2], err_pipe[2];

   // Close-on-exec matters with two children alive at once: the second would otherwise inherit the
   // write end of the first one's stdin, and the first would not see end of input when close_input
   // is called.
   if (pipe2(in_pipe, O_CLOEXEC) != 0) return false;
   if (pipe2(out_pipe, O_CLOEXEC) != 0) {
      close(in_pipe[0]); close(in_pipe[1]);
      return false;
   }
   if (pipe2(err_pipe, O_CLOEXEC) != 0) {
      close(in_pipe[0]); close(in_pipe[1]); close(out_pipe[0]); close(out_pipe[1]);
      return false;
   }

   posix_spawn_file_actions_t actions;
   posix_spawn_file_actions_init(&actions);
   // dup2 clears close-on-exec on the copies; every other end closes at exec
   posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
   posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
   posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);

   std::vector<char *> argv;
   // The pointers borrow the text of path and args, which outlive the spawn call.
   argv.push_back(const_cast<char *>(path.c_str()));
   for (const std::string & arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
   argv.push_back(nullptr);

   // the child gets SIGPIPE back at its default, as under a real interface
   posix_spawnattr_t attributes;
   posix_spawnattr_init(&attributes);
   sigset_t default_signals;
   sigemptyset(&default_signals);
   sigaddset(&default_signals, SIGPIPE);
   posix_spawnattr_setsigdefault(&attributes, &default_signals);
   // Without this flag the signal set above is ignored, and the child would inherit the ignored
   // SIGPIPE across exec.
   posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

   pid_t child = -1;
   int error = posix_spawn(&child, path.c_str(), &actions, &attributes, argv.data(), environ);
   posix_spawnattr_destroy(&attributes);
   posix_spawn_file_actions_destroy(&actions);

   // The parent must drop the child's ends: holding a write end would keep out_fd or err_fd from
   // reaching end of file, and holding the read end of stdin would keep writes from failing with
   // EPIPE.
   close(in_pipe[0]);
   close(out_pipe[1]);
   close(err_pipe[1]);

   if (error != 0) {
      close(in_pipe[1]); close(out_pipe[0]); close(err_pipe[0]);
      return false;
   }

   pid = child;
   in_fd = in_pipe[1];
   out_fd = out_pipe[0];
   err_fd = err_pipe[0];
   exited = false;
   status = -1;
   out_buffer.clear();
   err_text.clear();

   // The two ends of a pipe have separate status flags, so the child's own streams stay blocking.
   fcntl(in_fd, F_SETFL, fcntl(in_fd, F_GETFL) | O_NONBLOCK);
   fcntl(out_fd, F_SETFL, fcntl(out_fd, F_GETFL) | O_NONBLOCK);
   fcntl(err_fd, F_SETFL, fcntl(err_fd, F_GETFL) | O_NONBLOCK);

   return true;
}

bool dialogue_t::send_raw(const std::string & bytes, double timeout_seconds) {

   double deadline = monotonic_now() + timeout_seconds;
   size_t done = 0;

   while (done < bytes.size()) {

      if (in_fd < 0) return false;

      // A write may take only part of the bytes; done marks where the next one resumes.
      ssize_t n = write(in_fd, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
         done += size_t(n);
         continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false; // EPIPE: the child is gone

      // the pipe is full: keep reading the child's output meanwhile, so that
      // a child blocked on a full output pipe cannot deadlock with us
      if (monotonic_now() >= deadline) return false;
      pump(this, remaining_ms(deadline), true);
   }

   return true;
}

bool dialogue_t::send_line(const std::string & line, double timeout_seconds) {

   return send_raw(line + "\n", timeout_seconds);
}

std::optional<std::string> dialogue_t::read_line(double timeout_seconds) {

   double deadline = monotonic_now() + timeout_seconds;

   while (true) {

      // Buffered lines come before any look at the descriptor or the clock, so even a timeout of 0
      // returns a line already held. From "ab\ncd\n" this returns "ab" and keeps "cd\n".
      size_t newline = out_buffer.find('\n');
      if (newline != std::string::npos) {
         std::string line = out_buffer.substr(0, newline);
         out_buffer.erase(0, newline + 1);
         return line;
      }

      if (out_fd < 0) { // end of output: a last line without newline still counts
         if (out_buffer.empty()) return std::nullopt;
         std::string line = out_buffer;
         out_buffer.clear();
         return line;
      }

      int ms = remaining_ms(deadline);
      // An unfinished line stays in out_buffer, and a later call completes it.
      if (ms == 0) return std::nullopt;
      pump(this, ms, false);
   }
}

std::vector<std::string> dialogue_t::read_until(const std::string & prefix, double timeout_seconds, bool * found) {

   double deadline = monotonic_now() + timeout_seconds;
   std::vector<std::string> lines;

   if (found != nullptr) *found = false;

   while (true) {
      double left = deadline - monotonic_now();
      // One deadline covers the whole call, so each line gets only the time left. Once that is 0,
      // complete lines already buffered are still returned.
      std::optional<std::string> line = read_line(left > 0.0 ? left : 0.0);
      if (!line) return lines;
      lines.push_back(*line);
      if (line->starts_with(prefix)) {
         if (found != nullptr) *found = true;
         return lines;
      }
   }
}

std::vector<std::string> dialogue_t::read_all(double timeout_seconds) {

   double deadline = monotonic_now() + timeout_seconds;
   std::vector<std::string> lines;

   while (true) {
      double left = deadline - monotonic_now();
      std::optional<std::string> line = read_line(left > 0.0 ? left : 0.0);
      // End of output and timeout both end the loop here, and the result does not tell them apart.
      if (!line) return lines;
      lines.push_back(*line);
   }
}

void dialogue_t::close_input() {

   close_fd(&in_fd);
}

int dialogue_t::wait_exit(double timeout_seconds) {

   double deadline = monotonic_now() + timeout_seconds;

   while (!exited) {

      if (pid < 0) return -1; // never started

      int wstatus = 0;
      // Polls rather than blocks, because a child stuck writing to a full pipe can exit only if
      // the pipes are drained in between.
      pid_t r = waitpid(pid, &wstatus, WNOHANG);
      if (r == pid) {
         note_status(this, wstatus);
         break;
      }
      if (r < 0 && errno != EINTR) { // lost the child somehow
         pid = -1;
         return -1;
      }

      if (monotonic_now() >= deadline) {
         // This call reports -1, but kill_child records the real status, so a later wait_exit
         // returns that, usually 137.
         kill_child();
         return -1;
      }

      // keep the pipes drained while waiting, in short slices
      int ms = remaining_ms(deadline);
      // Exit is not an event poll reports, so the 20 ms slice bounds how late it is noticed.
      pump(this, ms < 20 ? ms : 20, false);
   }

   // collect what the child wrote before it ended; its pipes are at end of
   // file now unless a grandchild holds them, hence the bound
   double drain_deadline = monotonic_now() + 2.0;
   while ((out_fd >= 0 || err_fd >= 0) && monotonic_now() < drain_deadline) {
      pump(this, remaining_ms(drain_deadline), false);
   }

   return status;
}

void dialogue_t::kill_child() {

   if (pid > 0 && !exited) {
      kill(pid, SIGKILL);
      int wstatus = 0;
      // Blocking is fine here since SIGKILL cannot be caught or ignored; only an interrupted wait
      // is repeated.
      while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
      }
      note_status(this, wstatus);
   }
}

dialogue_result_t dialogue_run(const std::string & path, const std::vector<std::string> & args, const std::vector<std::string> & input, double timeout_seconds) {

   dialogue_result_t result;
   dialogue_t d;

   if (!d.start(path, args)) return result;

   std::string text;
   for (const std::string & line : input) text += line + "\n";
   // The result is ignored: a child that quits before reading everything still has output and a
   // status to collect. Sending, reading and waiting each get the full timeout.
   d.send_raw(text, timeout_seconds);
   d.close_input();

   result.out = d.read_all(timeout_seconds);
   result.status = d.wait_exit(timeout_seconds);
   result.err = d.stderr_text();

   return result;
}

std::vector<std::string> dialogue_engines() {

   // the AVX2 build refuses to start without every x86-64-v3 feature
   char missing[128];
   if (cpu_missing_v3(missing, int(sizeof(missing))) > 0) return { QUORVIL_BIN };

   return { QUORVIL_BIN, QUORVIL_AVX2_BIN };
}

bool dialogue_start_ready(dialogue_t * d, const std::string & path, const std::vector<std::string> & lines, double timeout_seconds) {

   if (!d->start(path)) return false;
   for (const std::string & line : lines) d->send_line(line, timeout_seconds);
   d->send_line("isready", timeout_seconds);
   bool found = false;
   // Lines before readyok are read and dropped, so the next search starts with its own output. A
   // failed send above shows up as readyok not found.
   d->read_until("readyok", timeout_seconds, &found);
   return found;
}

dialogue_search_t dialogue_search(dialogue_t * d, const std::vector<std::string> & send, double timeout_seconds) {

   for (const std::string & line : send) d->send_line(line, timeout_seconds);
   dialogue_search_t s;
   bool found = false;
   s.lines = d->read_until("bestmove ", timeout_seconds, &found);
   if (found) {
      const std::string & last = s.lines.back();
      // 9 is the length of "bestmove ". From "bestmove e2e4 ponder e7e5", best becomes "e2e4" and
      // ponder "e7e5"; with no further space, best takes the whole rest.
      std::string rest = last.substr(9);
      s.best = rest.substr(0, rest.find(' '));
      s.ponder = dialogue_word_after(last, "ponder");
   }
   return s;
}

std::string dialogue_word_after(const std::string & line, const std::string & word) {

   // The blanks on both sides keep "depth" from matching inside "seldepth"; a word that starts or
   // ends the line is not found. In "info depth 5" the match is at 4, so begin is 4 + 5 + 2 = 11,
   // the "5".
   size_t at = line.find(" " + word + " ");
   if (at == std::string::npos) return "";
   size_t begin = at + word.size() + 2;
   // When no blank follows, the count is huge and substr stops at the end of the line.
   return line.substr(begin, line.find(' ', begin) - begin);
}

std::vector<std::string> dialogue_without_timing(const std::vector<std::string> & lines) {

   std::vector<std::string> out;

   for (const std::string & line : lines) {
      std::string kept;
      size_t pos = 0;
      bool skip = false;
      while (pos <= line.size()) {
         size_t end = line.find(' ', pos);
         if (end == std::string::npos) end = line.size();
         std::string word = line.substr(pos, end - pos);
         if (skip) {
            // Drops the value after a timing word, whatever it is: "info depth 5 time 12 nps 900
            // pv e2e4" becomes "info depth 5 pv e2e4".
            skip = false;
         } else if (word == "time" || word == "nps" || word == "cpuload") {
            skip = true;
         } else {
            kept += (kept.empty() ? "" : " ") + word;
         }
         pos = end + 1;
      }
      // Pushed even when empty, so output lines match input lines one to one.
      out.push_back(kept);
   }

   return out;
}
