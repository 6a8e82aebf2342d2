// test_frontend.cpp: the system services, the option table and the UCI
// dialogue of both executables (banner, uci listing, setoption, isready,
// ignored lines, end of the process, fatal errors, Hash bounds, long lines and odd bytes),
// the command line's help and usage errors, and the AVX2 build's processor check.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/option.h"
#include "base/util.h"
#include "frontend/init.h"
#include "tests/support/dialogue.h"

namespace {

const char * const Banner = "Quorvil 2.0 UCI by Brannoch";

// The answer to uci with every option at its initial value.
const std::vector<std::string> UciListing = {
   "id name Quorvil 2.0",
   "id author Brannoch",
   "option name Hash type spin default 16 min 1 max 65536",
   "option name Ponder type check default false",
   "option name NullMove Pruning type combo default FailHigh var Always var FailHigh var Never",
   "option name NullMove Reduction type spin default 3 min 1 max 3",
   "option name Verification Search type combo default Endgame var Always var Endgame var Never",
   "option name Verification Reduction type spin default 5 min 1 max 6",
   "option name SingleReply Extension type check default true",
   "option name History Pruning type check default true",
   "option name History Move Number type spin default 3 min 1 max 10",
   "option name History Threshold type spin default 60 min 0 max 100",
   "option name Futility Pruning type check default false",
   "option name Futility Margin type spin default 50 min 0 max 500",
   "option name Delta Pruning type check default false",
   "option name Delta Margin type spin default 50 min 0 max 500",
   "option name Quiescence Check Plies type spin default 1 min 0 max 2",
   "option name Material type spin default 100 min 0 max 400",
   "option name Piece Activity type spin default 100 min 0 max 400",
   "option name King Safety type spin default 100 min 0 max 400",
   "option name Pawn Structure type spin default 100 min 0 max 400",
   "option name Passed Pawns type spin default 100 min 0 max 400",
   "option name Threads type spin default 1 min 1 max 256",
   "option name MultiPV type spin default 1 min 1 max 500",
   "option name Move Overhead type spin default 100 min 0 max 10000",
   "option name Clear Hash type button",
   "option name UCI_Chess960 type check default false",
   "option name UCI_ShowWDL type check default false",
   "option name UCI_LimitStrength type check default false",
   "option name UCI_Elo type spin default 1500 min 1000 max 2100",
   "option name Skill Level type spin default 20 min 0 max 20",
   "option name Strength Seed type spin default 0 min 0 max 2147483647",
   "option name Level Pace type check default true",
#if defined(QUORVIL_SYZYGY)
   "option name SyzygyPath type string default <empty>",
   "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
   "option name SyzygyProbeLimit type spin default 7 min 0 max 7",
   "option name Syzygy50MoveRule type check default true",
#endif
   "uciok",
};

// Starts an engine and checks that its first line is the banner.
void start_engine(dialogue_t * d, const std::string & bin) {

   ASSERT_TRUE(d->start(bin)) << bin;
   std::optional<std::string> line = d->read_line();
   ASSERT_TRUE(line.has_value());
   ASSERT_EQ(*line, Banner);
}

// The lines of a uci answer, up to and including "uciok".
std::vector<std::string> uci_listing(dialogue_t * d) {

   EXPECT_TRUE(d->send_line("uci"));
   bool found = false;
   std::vector<std::string> lines = d->read_until("uciok", DialogueTimeout, &found);
   EXPECT_TRUE(found);
   return lines;
}

// Sends isready and expects "readyok" as the very next line.
void expect_ready(dialogue_t * d) {

   ASSERT_TRUE(d->send_line("isready"));
   std::optional<std::string> line = d->read_line();
   ASSERT_TRUE(line.has_value());
   EXPECT_EQ(*line, "readyok");
}

// The resident memory of a process in kilobytes, from /proc.
long resident_kb(pid_t pid) {

   std::ifstream status("/proc/" + std::to_string(pid) + "/status");
   std::string line;
   while (std::getline(status, line)) {
      if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
   }
   return -1;
}

// Resident memory after the given lines and an isready, once every isready
// among them and the last one are answered (so the last has been served).
long resident_after(const std::string & bin, const std::vector<std::string> & lines) {

   dialogue_t d;
   start_engine(&d, bin);
   for (const std::string & line : lines) EXPECT_TRUE(d.send_line(line));
   EXPECT_TRUE(d.send_line("isready"));
   long answers = std::count(lines.begin(), lines.end(), "isready") + 1;
   for (long i = 0; i < answers; i++) {
      bool found = false;
      d.read_until("readyok", DialogueTimeout, &found);
      EXPECT_TRUE(found);
   }
   return resident_kb(d.pid);
}

// Runs a function in a child process with the given descriptor as standard
// input; the child's exit status is the function's result (0 .. 255).
template <typename F>
int run_with_stdin(int fd, F function) {

   pid_t pid = fork();
   if (pid == 0) {
      dup2(fd, 0);
      _exit(function());
   }
   int wstatus = 0;
   waitpid(pid, &wstatus, 0);
   return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

} // namespace

// ---------------------------------------------------------------------------
// system services, in process

TEST(Util, StringEqualIgnoresCaseOnly) {

   struct { const char * a; const char * b; bool equal; } cases[] = {
      { "Hash", "hash", true },
      { "Hash", "HASH", true },
      { "Hash", "Hash ", false }, // a trailing blank counts
      { "Hash", "Has", false },
      { "", "", true },
      { "", "x", false },
      { "Fail High", "fail high", true },
      { "Fail High", "FailHigh", false },
      { "\xC9t\xE9", "\xC9t\xE9", true }, // bytes above 127 compare safely
      { "\xC9", "\xE9", false },
   };

   for (const auto & c : cases) {
      EXPECT_EQ(my_string_equal(c.a, c.b), c.equal) << '"' << c.a << "\" vs \"" << c.b << '"';
      EXPECT_EQ(my_string_equal(c.b, c.a), c.equal) << '"' << c.b << "\" vs \"" << c.a << '"';
   }
}

TEST(Util, AtollReadsTheLeadingNumber) {

   struct { const char * text; int64_t value; } cases[] = {
      { "123", 123 },
      { "  -42x", -42 },
      { "+7", 7 },
      { "9223372036854775807", INT64_MAX },
      { "-9223372036854775808", INT64_MIN },
      { "abc", 0 },
      { "", 0 },
      { "12 34", 12 },
   };

   for (const auto & c : cases) EXPECT_EQ(my_atoll(c.text), c.value) << c.text;
}

TEST(Util, IntegerWordsAndQuotedText) {

   struct { const char * text; bool integer; } words[] = {
      { "0", true }, { "-7", true }, { "+42", true }, { "99999999999999999999999", true },
      { "", false }, { "-", false }, { "+", false }, { "1e3", false }, { "5.5", false },
      { "12abc", false }, { " 1", false }, { "1 ", false }, { "--1", false },
   };
   for (const auto & c : words) EXPECT_EQ(my_is_integer(c.text), c.integer) << '"' << c.text << '"';

   // cut to the buffer with "..." at the cut, unprintable bytes as '?'
   struct { std::string text; int size; const char * quoted; } quotes[] = {
      { "short", 16, "short" },
      { "exactly15chars!", 16, "exactly15chars!" },
      { "sixteen chars!!!", 16, "sixteen char..." },
      { "a\tb\x01\x7f\xc3\xa9", 16, "a?b????" },
      { "abcdef", 3, ".." }, // no room for more than the cut
      { "abcdef", 1, "" },
   };
   for (const auto & c : quotes) {
      char quoted[32];
      my_string_quote(quoted, c.size, c.text.c_str(), int(c.text.size()));
      EXPECT_STREQ(quoted, c.quoted) << c.text;
   }
}

TEST(Util, StringSetOwnsACopy) {

   const char * holder = NULL;
   char text[] = "first";

   my_string_set(&holder, text);
   text[0] = 'F'; // the holder's copy is its own
   EXPECT_STREQ(holder, "first");

   my_string_set(&holder, "second value");
   EXPECT_STREQ(holder, "second value");

   my_string_set(&holder, holder); // replacing a text by itself keeps it
   EXPECT_STREQ(holder, "second value");

   my_string_set(&holder, "");
   EXPECT_STREQ(holder, "");

   free(const_cast<char *>(holder));
}

TEST(Util, ReadLineDropsLongLinesWholeAndBlanksControlBytes) {

   // size 5 reads lines of at most 4 bytes; CRs before the newline do not count
   const char raw[] = "abcdefghij\nshort\n\nabcd\nabcd\r\r\r\nab\0d\r\n\x01\tz\x7f\nab\rc\nlast without newline";
   const std::string input(raw, sizeof(raw) - 1);
   struct line_t { const char * text; bool too_long; };
   const line_t expected[] = {
      { "", true }, { "", true }, { "", false }, { "abcd", false }, { "abcd", false },
      { "ab d", false }, { " \tz ", false }, { "ab c", false }, { "", true },
   };

   FILE * file = tmpfile();
   ASSERT_NE(file, nullptr);
   ASSERT_EQ(fwrite(input.data(), 1, input.size(), file), input.size());
   rewind(file);

   char buffer[5];
   for (const line_t & line : expected) {
      SCOPED_TRACE(line.text);
      bool too_long = !line.too_long;
      ASSERT_TRUE(my_file_read_line(file, buffer, sizeof buffer, &too_long));
      EXPECT_STREQ(buffer, line.text);
      EXPECT_EQ(too_long, line.too_long);
   }
   EXPECT_FALSE(my_file_read_line(file, buffer, sizeof buffer));

   // a line of one buffer and more CRs than the rest can take in one read
   rewind(file);
   const std::string crs = "wxyz" + std::string(10000, '\r') + "\n";
   ASSERT_EQ(fwrite(crs.data(), 1, crs.size(), file), crs.size());
   rewind(file);
   bool too_long = true;
   ASSERT_TRUE(my_file_read_line(file, buffer, sizeof buffer, &too_long));
   EXPECT_STREQ(buffer, "wxyz");
   EXPECT_FALSE(too_long);

   fclose(file);
}

TEST(Util, TimerUsageAndElapsed) {

   my_timer_t timer;
   my_timer_reset(&timer);
   EXPECT_EQ(my_timer_elapsed_real(&timer), 0.0);
   EXPECT_EQ(my_timer_elapsed_cpu(&timer), 0.0);
   EXPECT_EQ(my_timer_cpu_usage(&timer, 1), 0.0); // no wall time measured yet

   // more CPU than wall time is reported as exactly 1
   timer.elapsed_real = 1.0;
   timer.elapsed_cpu = 2.5;
   EXPECT_EQ(my_timer_cpu_usage(&timer, 1), 1.0);

   timer.elapsed_cpu = 0.25;
   EXPECT_DOUBLE_EQ(my_timer_cpu_usage(&timer, 1), 0.25);

   // negative totals read as 0
   timer.elapsed_real = -3.0;
   timer.elapsed_cpu = -1.0;
   EXPECT_EQ(my_timer_elapsed_real(&timer), 0.0);
   EXPECT_EQ(my_timer_elapsed_cpu(&timer), 0.0);
   EXPECT_EQ(my_timer_cpu_usage(&timer, 1), 0.0);

   // the share of the cores given to the threads: CPU time over wall time
   // times threads, held to 0 .. 1; fewer than one thread counts as one
   struct share_t { double real; double cpu; int threads; double usage; };
   const share_t shares[] = {
      { 2.0, 1.5, 1, 0.75 },
      { 2.0, 3.0, 1, 1.0 },
      { 2.0, 3.0, 2, 0.75 },
      { 2.0, 2.0, 4, 0.25 },
      { 1.0, 8.0, 8, 1.0 },
      { 1.0, 9.0, 8, 1.0 },
      { 1.0, 0.5, 256, 0.5 / 256.0 },
      { 4.0, 1.0, 0, 0.25 },
      { 4.0, 1.0, -7, 0.25 },
      { 0.0, 1.0, 2, 0.0 },
      { 1.0, 0.0, 2, 0.0 },
   };
   for (const share_t & c : shares) {
      timer.elapsed_real = c.real;
      timer.elapsed_cpu = c.cpu;
      EXPECT_DOUBLE_EQ(my_timer_cpu_usage(&timer, c.threads), c.usage) << c.cpu << " s over " << c.real << " s, " << c.threads << " threads";
   }

   // a run adds to the totals and a stop clears the start fields
   my_timer_reset(&timer);
   my_timer_start(&timer);
   EXPECT_TRUE(timer.running);
   volatile double sink = 0.0;
   for (int i = 0; i < 2000000; i++) sink = sink + i;
   my_timer_stop(&timer);
   EXPECT_FALSE(timer.running);
   EXPECT_EQ(timer.start_real, 0.0);
   EXPECT_EQ(timer.start_cpu, 0.0);
   EXPECT_GE(timer.elapsed_real, 0.0);
   EXPECT_GE(timer.elapsed_cpu, 0.0);
   double usage = my_timer_cpu_usage(&timer, 1);
   EXPECT_GE(usage, 0.0);
   EXPECT_LE(usage, 1.0);
}

TEST(Util, InputAvailableSeesDataAndEndOfFile) {

   // end of file counts as readable, and the read then reports it
   int null_fd = open("/dev/null", O_RDONLY);
   ASSERT_GE(null_fd, 0);
   EXPECT_EQ(run_with_stdin(null_fd, [] {
      char buffer[16];
      if (!input_available()) return 1;
      if (my_file_read_line(stdin, buffer, sizeof buffer)) return 2;
      return 0;
   }), 0);
   close(null_fd);

   // an open pipe with nothing written is not readable; a line makes it so
   int fds[2];
   ASSERT_EQ(pipe(fds), 0);
   EXPECT_EQ(run_with_stdin(fds[0], [] { return input_available() ? 1 : 0; }), 0);
   ASSERT_EQ(write(fds[1], "x\n", 2), 2);
   EXPECT_EQ(run_with_stdin(fds[0], [] { return input_available() ? 0 : 1; }), 0);
   close(fds[0]);
   close(fds[1]);
}

TEST(Util, MallocNeverReturnsNull) {

   void * block = my_malloc(0);
   EXPECT_NE(block, nullptr);
   my_free(block);

   block = my_malloc(1 << 20);
   ASSERT_NE(block, nullptr);
   memset(block, 0, 1 << 20);
   my_free(block);
}

TEST(UtilDeathTest, FatalPrintsOneLineAndExitsWithOne) {

   EXPECT_EXIT(my_fatal("some_function(): went wrong %d\n", 42), testing::ExitedWithCode(1), "^some_function\\(\\): went wrong 42\n$");
}

// ---------------------------------------------------------------------------
// option table, in process

class OptionTest : public testing::Test {
protected:
   void SetUp() override { option_init(); }
   void TearDown() override { option_init(); }
};

TEST_F(OptionTest, TableRowsHaveTheirInitialValues) {

   int count = 0;
   for (const option_t * opt = &Option[0]; opt->name != NULL; opt++) {
      count++;
      EXPECT_TRUE(opt->declare) << opt->name;
      ASSERT_NE(opt->value, nullptr) << opt->name;
      EXPECT_STREQ(opt->value, opt->initial) << opt->name;
      EXPECT_NE(opt->value, opt->initial) << opt->name; // a private copy, not the static text
      ASSERT_NE(opt->extra, nullptr) << opt->name;
      bool plain = std::string(opt->type) == "check" || std::string(opt->type) == "button"
                || std::string(opt->type) == "string";
      EXPECT_EQ(plain, opt->extra[0] == '\0') << opt->name;
   }
   EXPECT_EQ(count, int(UciListing.size()) - 3); // without the two id lines and uciok

   // the first twenty rows keep what they are given; every spin after them holds to its range
   for (int i = 0; Option[i].name != NULL; i++) {
      EXPECT_EQ(Option[i].held, i >= 20 && std::string(Option[i].type) == "spin") << Option[i].name;
   }
   EXPECT_STREQ(Option[19].name, "Passed Pawns");
}

TEST_F(OptionTest, SetMatchesNamesWithoutCase) {

   EXPECT_TRUE(option_set("hash", "32"));
   EXPECT_EQ(option_get_int("Hash"), 32);
   EXPECT_STREQ(option_get("HASH"), "32");

   EXPECT_TRUE(option_set("nullmove pruning", "Never"));
   EXPECT_STREQ(option_get_string("NullMove Pruning"), "Never");

   // unknown names and near misses change nothing
   EXPECT_FALSE(option_set("Hash ", "64"));
   EXPECT_FALSE(option_set("NullMovePruning", "Always"));
   EXPECT_FALSE(option_set("", "1"));
   EXPECT_FALSE(option_set("Contempt", "4"));
   EXPECT_EQ(option_get_int("Hash"), 32);
   EXPECT_STREQ(option_get("NullMove Pruning"), "Never");

   // values are stored as given: no range or type test
   EXPECT_TRUE(option_set("History Threshold", "150"));
   EXPECT_EQ(option_get_int("History Threshold"), 150);
   EXPECT_TRUE(option_set("Verification Search", "  odd text "));
   EXPECT_STREQ(option_get("Verification Search"), "  odd text ");
}

TEST_F(OptionTest, BoolAndIntReaders) {

   struct { const char * value; bool b; } bools[] = {
      { "true", true }, { "TRUE", true }, { "Yes", true }, { "yes", true }, { "1", true },
      { "false", false }, { "no", false }, { "0", false }, { "on", false },
      { "", false }, { "true ", false }, { "2", false },
   };
   for (const auto & c : bools) {
      option_set("Ponder", c.value);
      EXPECT_EQ(option_get_bool("Ponder"), c.b) << '"' << c.value << '"';
   }

   struct { const char * value; int i; } ints[] = {
      { "42", 42 }, { "  42", 42 }, { "-7", -7 }, { "+5", 5 }, { "12abc", 12 },
      { "abc", 0 }, { "", 0 }, { "2147483647", INT_MAX },
      { "99999999999999999999", INT_MAX }, { "-99999999999999999999", INT_MIN },
   };
   for (const auto & c : ints) {
      option_set("Futility Margin", c.value);
      EXPECT_EQ(option_get_int("Futility Margin"), c.i) << '"' << c.value << '"';
   }
}

TEST(OptionDeathTest, GetOfAnUnknownNameIsFatal) {

   EXPECT_EXIT(option_get("No Such Option"), testing::ExitedWithCode(1), "^option_get\\(\\): unknown option \"No Such Option\"\n$");
}

// ---------------------------------------------------------------------------
// the table size init gives for "Hash", in process

TEST(Protocol, HashIsBroughtWithinBounds) {

   struct { int hash; uint64_t positions; } cases[] = {
      { 16, 1u << 20 }, // 16 MB
      { 24, 1u << 20 }, // the largest power of two not above: 16 MB
      { 64, 1u << 22 },
      { 1, 1u << 16 },
      { 1024, 1u << 26 },
      { 1023, 1u << 25 },
      { 0, 1u << 16 }, // below the range, or not a number (reads as 0): 1 MB
      { -5, 1u << 16 },
      { INT_MIN, 1u << 16 },
      { 1025, 1u << 26 },
      { 4096, 1u << 28 },
      { 32768, uint64_t(1) << 31 },
      { 65535, uint64_t(1) << 31 },
      { 65536, uint64_t(1) << 32 }, // 64 GB: more positions than a uint32_t counts
      { 65537, uint64_t(1) << 32 }, // above the range: 65536 MB
      { INT_MAX, uint64_t(1) << 32 },
   };

   for (const auto & c : cases) EXPECT_EQ(init_trans_positions(c.hash), c.positions) << c.hash;
}

// ---------------------------------------------------------------------------
// the harness itself

TEST(Dialogue, HarnessReadsWritesAndReapsChildren) {

   dialogue_t cat;
   ASSERT_TRUE(cat.start("/bin/cat"));
   EXPECT_FALSE(cat.read_line(0.2).has_value()); // nothing said: a timeout, not a hang
   ASSERT_TRUE(cat.send_line("hello"));
   EXPECT_EQ(cat.read_line().value_or("<none>"), "hello");

   // more than a pipe holds, in both directions at once
   std::string big(300000, 'z');
   ASSERT_TRUE(cat.send_line(big));
   EXPECT_EQ(cat.read_line().value_or("<none>"), big);

   cat.close_input();
   EXPECT_FALSE(cat.read_line().has_value()); // end of output
   EXPECT_EQ(cat.wait_exit(), 0);

   dialogue_result_t r = dialogue_run("/bin/sh", { "-c", "read x; echo \"got $x\"; echo oops >&2; exit 3" }, { "it" });
   EXPECT_EQ(r.out, std::vector<std::string>({ "got it" }));
   EXPECT_EQ(r.err, "oops\n");
   EXPECT_EQ(r.status, 3);

   dialogue_t sleeper;
   ASSERT_TRUE(sleeper.start("/bin/sleep", { "100" }));
   EXPECT_EQ(sleeper.wait_exit(0.2), -1); // timed out: killed and reaped
   EXPECT_TRUE(sleeper.exited);

   dialogue_t missing;
   EXPECT_FALSE(missing.start("/nonexistent/program"));
}

// ---------------------------------------------------------------------------
// the dialogue of both executables

TEST(Frontend, BannerComesFirstThenUciListing) {

   for (const std::string & bin : dialogue_engines()) {
      SCOPED_TRACE(bin);
      dialogue_t d;
      start_engine(&d, bin); // read before anything is sent
      EXPECT_EQ(uci_listing(&d), UciListing);
      expect_ready(&d);
      EXPECT_EQ(uci_listing(&d), UciListing); // isready changed no option
   }
}

TEST(Frontend, SetoptionIsShownInTheListing) {

   for (const std::string & bin : dialogue_engines()) {
      SCOPED_TRACE(bin);
      dialogue_t d;
      start_engine(&d, bin);

      EXPECT_TRUE(d.send_line("setoption name hash value 32"));
      EXPECT_TRUE(d.send_line("setoption name NULLMOVE PRUNING value Always"));
      // a combo choice and a check value are stored as the listing declares them
      EXPECT_TRUE(d.send_line("setoption name Verification Search value never"));
      EXPECT_TRUE(d.send_line("setoption name Ponder value Yes"));
      // a number outside the declared range is a number: stored and used as given
      EXPECT_TRUE(d.send_line("setoption name History Threshold value 150"));

      std::vector<std::string> expected = UciListing;
      expected[2] = "option name Hash type spin default 32 min 1 max 65536";
      expected[3] = "option name Ponder type check default true";
      expected[4] = "option name NullMove Pruning type combo default Always var Always var FailHigh var Never";
      expected[6] = "option name Verification Search type combo default Never var Always var Endgame var Never";
      expected[11] = "option name History Threshold type spin default 150 min 0 max 100";
      EXPECT_EQ(uci_listing(&d), expected);

      // a setoption after the tables are built is still stored and listed
      expect_ready(&d);
      EXPECT_TRUE(d.send_line("setoption name Hash value 8"));
      expected[2] = "option name Hash type spin default 8 min 1 max 65536";
      EXPECT_EQ(uci_listing(&d), expected);
   }
}

// The spin options beyond the first twenty rows hold what they are given to
// their range, say so, and list the value in force; a value in the range is
// listed in plain digits. The first twenty keep any whole number as given.
TEST(Frontend, HeldSpinValuesAreListedAsInForce) {

   struct case_t { const char * name; const char * value; const char * notice; const char * listed; };
   const case_t cases[] = {
      { "UCI_Elo", "900", "UCI_Elo: 900 is below 1000; it is 1000", "1000" },
      { "UCI_Elo", "3000", "UCI_Elo: 3000 is above 2100; it is 2100", "2100" },
      { "uci_elo", "1000000000000", "UCI_Elo: 1000000000000 is above 2100; it is 2100", "2100" },
      { "UCI_Elo", "+1700", nullptr, "1700" },
      { "Threads", "100000", "Threads: 100000 is above 256; it is 256", "256" },
      { "Threads", "0", "Threads: 0 is below 1; it is 1", "1" },
      { "MultiPV", "-7", "MultiPV: -7 is below 1; it is 1", "1" },
      { "MultiPV", "99999999999999999999999", "MultiPV: 99999999999999999999999 is above 500; it is 500", "500" },
      { "MultiPV", "-99999999999999999999999", "MultiPV: -99999999999999999999999 is below 1; it is 1", "1" },
      { "MultiPV", "007", nullptr, "7" },
      { "Move Overhead", "-1", "Move Overhead: -1 is below 0; it is 0", "0" },
      { "Move Overhead", "10001", "Move Overhead: 10001 is above 10000; it is 10000", "10000" },
      { "Skill Level", "21", "Skill Level: 21 is above 20; it is 20", "20" },
      { "Skill Level", "-0", nullptr, "0" },
      { "Strength Seed", "2147483648", "Strength Seed: 2147483648 is above 2147483647; it is 2147483647", "2147483647" },
      { "Strength Seed", "-1", "Strength Seed: -1 is below 0; it is 0", "0" },
#if defined(QUORVIL_SYZYGY)
      { "SyzygyProbeDepth", "0", "SyzygyProbeDepth: 0 is below 1; it is 1", "1" },
      { "SyzygyProbeLimit", "8", "SyzygyProbeLimit: 8 is above 7; it is 7", "7" },
#endif
      // the first twenty rows: the value as given, listed as set, without a word
      { "History Threshold", "150", nullptr, "150" },
      { "Material", "-7", nullptr, "-7" },
      { "NullMove Reduction", "1000000000000", nullptr, "1000000000000" },
   };

   for (const std::string & bin : dialogue_engines()) {
      SCOPED_TRACE(bin);
      dialogue_t d;
      start_engine(&d, bin);

      for (const case_t & c : cases) {
         SCOPED_TRACE(std::string(c.name) + " " + c.value);
         ASSERT_TRUE(d.send_line(std::string("setoption name ") + c.name + " value " + c.value));
         ASSERT_TRUE(d.send_line("uci"));
         bool found = false;
         std::vector<std::string> lines = d.read_until("uciok", DialogueTimeout, &found);
         ASSERT_TRUE(found);
         if (c.notice != nullptr) {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front(), std::string("info string ") + c.notice);
            lines.erase(lines.begin());
         }
         ASSERT_EQ(lines.size(), UciListing.size()) << testing::PrintToString(lines);

         // the listing is the default one but for the row set, which shows the value listed
         for (size_t i = 0; i < lines.size(); i++) {
            const std::string & row = UciListing[i];
            const std::string prefix = "option name ";
            std::string name = row.starts_with(prefix) ? row.substr(prefix.size(), row.find(" type ") - prefix.size()) : "";
            bool set = false;
            if (!name.empty()) {
               std::string a = name, b = c.name;
               std::transform(a.begin(), a.end(), a.begin(), ::tolower);
               std::transform(b.begin(), b.end(), b.begin(), ::tolower);
               set = a == b;
            }
            if (!set) {
               EXPECT_EQ(lines[i], row);
               continue;
            }
            const size_t at = row.find(" default ") + 9;
            const std::string expected = row.substr(0, at) + c.listed + row.substr(row.find(' ', at));
            EXPECT_EQ(lines[i], expected);
         }

         // back to the default for the next case
         const std::string & initial = option_get_initial(c.name);
         ASSERT_TRUE(d.send_line(std::string("setoption name ") + c.name + " value " + initial));
      }

      expect_ready(&d);
      EXPECT_EQ(uci_listing(&d), UciListing);
      d.close_input();
      EXPECT_EQ(d.wait_exit(), 0);
      EXPECT_EQ(d.stderr_text(), "");
   }
}

// Lines that ask for nothing get no answer: empty ones (blanks and tabs
// only too), debug, stop and ponderhit with nothing running, ucinewgame,
// a button pressed before the table exists.
TEST(Frontend, SilentLinesGetNoAnswer) {

   const std::vector<std::string> silent = {
      "",
      "\t",
      "  \t  ",
      "debug",
      "debug on",
      "stop", // nothing running, no move held back
      "stop now",
      "ponderhit",
      "ucinewgame", // before the tables exist
      "ucinewgame\tplease",
      "setoption name Clear Hash",
   };

   for (const std::string & bin : dialogue_engines()) {
      SCOPED_TRACE(bin);
      dialogue_t d;
      start_engine(&d, bin);
      for (const std::string & line : silent) EXPECT_TRUE(d.send_line(line)) << line;
      expect_ready(&d); // the very next line: nothing was answered before
      EXPECT_EQ(uci_listing(&d), UciListing); // no option changed
      EXPECT_TRUE(d.send_line("ucinewgame")); // with the tables built: still silent
      expect_ready(&d);
      d.close_input();
      EXPECT_TRUE(d.read_all().empty());
      EXPECT_EQ(d.wait_exit(), 0);
      EXPECT_EQ(d.stderr_text(), "");
   }
}

// What the engine says to a few lines, timing lines and the board rows of
// "d" left out: every "info " line but "info string" and "info depth 0", and
// the rows of men and files (the FEN and key lines stay).
std::vector<std::string> answer_lines(const std::vector<std::string> & lines) {
   std::vector<std::string> kept;
   for (const std::string & line : lines) {
      if (line.starts_with("info ") && !line.starts_with("info string ") && !line.starts_with("info depth 0 ")) continue;
      if (line.size() == 18 && line[0] >= '1' && line[0] <= '8' && line[1] == ' ') continue;
      if (line == "   a b c d e f g h") continue;
      kept.push_back(line);
   }
   return kept;
}

// Malformed and oddly spaced lines: each gets exactly the expected answer
// (a line ending in '*' is a prefix), nothing else, and the engine still
// answers isready afterwards and ends with status 0 on quit.
TEST(Frontend, OddLinesAreAnsweredAndTheDialogueGoesOn) {

   const std::string refused = "info string go: no position to search, the last position command was refused";
   const std::string position_refused = "info string position refused: ";
   const std::string until = "; go answers bestmove 0000 until a position is set";
   const std::string long_word(100, 'w');

   struct case_t { std::vector<std::string> lines; std::vector<std::string> answer; };
   const case_t cases[] = {
      // blanks and tabs around and between the words; the first word is the command
      { { " isready" }, { "readyok" } },
      { { "\tisready \t " }, { "readyok" } },
      { { "isready extra words" }, { "readyok" } },
      { { " go depth 1" }, { "bestmove *" } },
      { { "go\tdepth\t1\t" }, { "bestmove *" } },
      { { "position\tstartpos  moves\te2e4   e7e5 ", "d" }, { "Fen: rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "Key: *" } },
      { { "setoption name  MultiPV \t value 2", "setoption name multipv value x" }, { "info string setoption: MultiPV takes a whole number, not \"x\"; it stays 2" } },
      { { "setoption\tname\tmove\toverhead\tvalue\t50", "setoption name Move Overhead value 5 ms" }, { "info string setoption: Move Overhead takes a whole number, not \"5 ms\"; it stays 50" } },
      // not a command
      { { "foo bar" }, { "info string unknown command foo" } },
      { { "UCI" }, { "info string unknown command UCI" } },
      { { "isready_" }, { "info string unknown command isready_" } },
      { { "go_depth_1" }, { "info string unknown command go_depth_1" } },
      { { std::string("is\0ready", 8) }, { "info string unknown command is" } }, // a NUL is a blank between words
      { { "\x01\x7f\xff" }, { "info string unknown command ?" } }, // so are the other control characters
      { { long_word }, { "info string unknown command " + long_word.substr(0, 44) + "..." } },
      // setoption: names of any spacing and case, values it can take, refusals that keep the value
      { { "setoption name Contempt value 4" }, { "info string setoption: no option is named Contempt" } },
      { { "setoption name Contempt" }, { "info string setoption: no option is named Contempt" } },
      { { "setoption" }, { "info string setoption: the command is setoption name NAME value VALUE" } },
      { { "setoption Hash value 64" }, { "info string setoption: the command is setoption name NAME value VALUE" } },
      { { "setoption value 64 name Hash" }, { "info string setoption: the command is setoption name NAME value VALUE" } },
      { { "setoption name value 64" }, { "info string setoption: no option name" } },
      { { "setoption name Hash" }, { "info string setoption: Hash needs a value" } },
      { { "setoption name Hash value" }, { "info string setoption: Hash takes a whole number, not \"\"; it stays 16" } },
      { { "setoption name Hash value lots" }, { "info string setoption: Hash takes a whole number, not \"lots\"; it stays 16" } },
      { { "setoption name Hash value 12abc" }, { "info string setoption: Hash takes a whole number, not \"12abc\"; it stays 16" } },
      { { "setoption name Threads value 1.5" }, { "info string setoption: Threads takes a whole number, not \"1.5\"; it stays 1" } },
      { { "setoption name Ponder value maybe" }, { "info string setoption: Ponder takes true or false, not \"maybe\"; it stays false" } },
      { { "setoption name ponder value YES", "setoption name Ponder value on" }, { "info string setoption: Ponder takes true or false, not \"on\"; it stays true" } },
      { { "setoption name NullMove Pruning value Fail", "setoption name NullMove Pruning value Fail High Too" },
        { "info string setoption: NullMove Pruning takes one of Always, FailHigh, Never, not \"Fail\"; it stays FailHigh",
          "info string setoption: NullMove Pruning takes one of Always, FailHigh, Never, not \"Fail High Too\"; it stays FailHigh" } },
      // the combo's two spellings: one word as listed, or the two words of old
      { { "setoption name NullMove Pruning value never", "setoption name NullMove Pruning value fail high", "setoption name NullMove Pruning value ?" },
        { "info string setoption: NullMove Pruning takes one of Always, FailHigh, Never, not \"?\"; it stays FailHigh" } },
      { { "setoption name Verification Search value FailHigh" }, { "info string setoption: Verification Search takes one of Always, Endgame, Never, not \"FailHigh\"; it stays Endgame" } },
      // lenient FENs: missing trailing fields, extra blanks, castling in any order, rights and en passant dropped
      { { "position fen  4k3/8/8/8/8/8/8/4K2R   w \t K  -  0  1  ", "d" }, { "Fen: 4k3/8/8/8/8/8/8/4K2R w K - 0 1", "Key: *" } },
      { { "position fen 4k3/8/8/8/8/8/8/4K2R", "d" }, { "Fen: 4k3/8/8/8/8/8/8/4K2R w - - 0 1", "Key: *" } },
      { { "position fen 4k3/8/8/8/8/8/8/4K2R b", "d" }, { "Fen: 4k3/8/8/8/8/8/8/4K2R b - - 0 1", "Key: *" } },
      { { "position fen 4k3/8/8/8/8/8/8/4K2R w K moves e1g1", "d" }, { "Fen: 4k3/8/8/8/8/8/8/5RK1 b - - 1 1", "Key: *" } },
      { { "position fen r3k2r/8/8/8/8/8/8/R3K2R w kqKQ - 0 1", "d" }, { "Fen: r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "Key: *" } },
      { { "position fen r3k2r/8/8/8/8/8/8/R3K2R w qxKk- - 0 1", "d" }, { "Fen: r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", "Key: *" } },
      { { "position fen 4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "d" }, { "Fen: 4k3/8/8/8/8/8/8/4K3 w - - 0 1", "Key: *" } },
      { { "position fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "d" }, { "Fen: 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "Key: *" } },
      { { "position fen 4k3/8/8/3pP3/8/8/8/4K3 w - d3 0 1", "d" }, { "Fen: 4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "Key: *" } },
      { { "position fen 4k3/8/8/3p4/8/8/8/4K3 w - d6 0 1", "d" }, { "Fen: 4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", "Key: *" } },
      { { "position fen 4k3/8/8/3pP3/8/8/8/4K3 w - e9x 12x", "d" }, { "Fen: 4k3/8/8/3pP3/8/8/8/4K3 w - - 12 1", "Key: *" } },
      // the move number: from the FEN (1 for none or 0), one more after each of Black's moves; a search leaves it
      { { "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5", "go depth 2", "d" }, { "bestmove *", "Fen: r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3", "Key: *" } },
      { { "position fen rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 17 moves b8c6 f1b5 g8f6", "d" },
        { "Fen: r1bqkb1r/pppp1ppp/2n2n2/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 19", "Key: *" } },
      { { "position fen 4k3/8/8/8/8/8/8/4K3 b - - 7 0", "d" }, { "Fen: 4k3/8/8/8/8/8/8/4K3 b - - 7 1", "Key: *" } },
      { { "position fen 4k3/8/8/8/8/8/8/4K3 b - - 0 99999999999999999999 moves e8d8", "d" }, { "Fen: 3k4/8/8/8/8/8/8/4K3 w - - 1 1000000000", "Key: *" } },
      // a board that cannot be played: refused, and go answers at once until a position is set
      { { "position fen 8/8/8/8/8/8/8/8 w - - 0 1", "go depth 1" }, { position_refused + "White has no king" + until, refused, "bestmove 0000" } },
      { { "position fen 4k3/8/8/8/8/8/8/3KK3", "go infinite" }, { position_refused + "White has more than one king" + until, refused, "bestmove 0000" } },
      { { "position fen 4k2P/8/8/8/8/8/8/4K3 w - - 0 1", "go perft 1" }, { position_refused + "a white pawn stands on the first or last rank" + until, refused } },
      { { "position fen 4k3/8/8/8/8/N7/PPPPPPPP/RNBQKBNR w - - 0 1" }, { position_refused + "White has more than 16 men" + until } },
      { { "position fen 4k3/8/8/8/8/8/4R3/4K3 w - - 0 1" }, { position_refused + "the side not to move is in check" + until } },
      { { "position fen rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 moves e2e4" },
        { position_refused + "the FEN board field has '9' on rank 6, neither a man nor a count of empty squares" + until } },
      { { "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w" }, { position_refused + "rank 1 of the FEN board field has more than 8 squares" + until } },
      { { "position fen rnbqkbnr/ppp" }, { position_refused + "rank 7 of the FEN board field has fewer than 8 squares" + until } },
      { { "position fen 8/8/8/8" }, { position_refused + "the FEN board field has 4 ranks, not 8" + until } },
      { { "position fen 8/8/8/8/8/8/8/8/8" }, { position_refused + "the FEN board field has more than 8 ranks" + until } },
      { { "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1" }, { position_refused + "the FEN side to move is \"x\", not w or b" + until } },
      { { "position fen" }, { position_refused + "the FEN has no board field" + until } },
      { { "position fen moves e2e4" }, { position_refused + "the FEN has no board field" + until } },
      { { "position fen 8/8/8/8/8/8/8/8", "d", "position startpos moves e2e4", "d" },
        { position_refused + "White has no king" + until, "info string no position: the last position command was refused",
          "Fen: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "Key: *" } },
      // a refused FEN leaves the position as it was, for the position command after it
      { { "position startpos moves d2d4", "position fen 8/8/8/8/8/8/8/8", "go depth 1", "position startpos", "go depth 1" },
        { position_refused + "White has no king" + until, refused, "bestmove 0000", "bestmove *" } },
      // a move list: the moves before the first that is not legal are played
      { { "position startpos moves e2e4 e7e5 e1e3 g1f3", "d" },
        { "info string position: move 3 of the list, e1e3, is not a legal move here; the position is the one before it",
          "Fen: rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "Key: *" } },
      { { "position startpos moves e2e4 e7e5x", "d" },
        { "info string position: move 2 of the list, e7e5x, is not a legal move here; the position is the one before it",
          "Fen: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "Key: *" } },
      { { "position startpos moves " + long_word },
        { "info string position: move 1 of the list, " + long_word.substr(0, 36) + "..., is not a legal move here; the position is the one before it" } },
      // go: a keyword without its number, or with a word that is not one, is skipped; the rest counts
      { { "go wtime depth 1" }, { "info string go: wtime needs a number; skipped", "bestmove *" } },
      { { "go depth 1 movetime" }, { "info string go: movetime needs a number; skipped", "bestmove *" } },
      { { "go nodes abc depth 1" }, { "info string go: nodes abc is not a number; skipped", "bestmove *" } },
      { { "go depth 1 wtime 1e3 btime 5.5" }, { "info string go: wtime 1e3 is not a number; skipped", "info string go: btime 5.5 is not a number; skipped", "bestmove *" } },
      { { "go depth 1 nodes 99999999999999999999999 movestogo 99999999999999999999" }, { "bestmove *" } },
      // go alone searches without a limit: a mated side answers at once
      { { "position startpos moves f2f3 e7e5 g2g4 d8h4", "go" }, { "info depth 0 score mate 0", "bestmove 0000" } },
      // bench and d are not taken while a move is held back
      { { "position fen 8/8/8/4k3/8/8/8/4K3 w - - 0 1", "go infinite", "d", "bench 1", "stop" }, { "bestmove e1*" } },
      { { "bench 0" }, { "info string bench depth must be a number from 1 to 63" } },
      { { "bench deep" }, { "info string bench depth must be a number from 1 to 63" } },
   };

   // the slow builds give each case to one engine in turn, in half the
   // time: every case still meets the sanitizers, each engine half of them
   const std::vector<std::string> engines = dialogue_engines();
   for (size_t e = 0; e < engines.size(); e++) {
      for (size_t i = 0; i < std::size(cases); i++) {

         if (QUORVIL_SLOW_BUILD && i % engines.size() != e) continue;
         const case_t & c = cases[i];
         const std::string & bin = engines[e];
         std::string trace = bin;
         for (const std::string & line : c.lines) trace += " | " + line;
         SCOPED_TRACE(trace);

         dialogue_t d;
         start_engine(&d, bin);
         for (const std::string & line : c.lines) EXPECT_TRUE(d.send_line(line));
         EXPECT_TRUE(d.send_line("isready"));

         bool found = false;
         std::vector<std::string> lines = d.read_until("readyok", DialogueTimeout, &found);
         ASSERT_TRUE(found);
         lines.pop_back();
         // an isready among the lines is answered too; the last readyok is the one sent here
         std::vector<std::string> answer = answer_lines(lines);
         std::vector<std::string> expected = c.answer;
         if (!expected.empty() && expected.back() == "readyok") expected.pop_back();

         ASSERT_EQ(answer.size(), expected.size()) << testing::PrintToString(answer);
         for (size_t i = 0; i < answer.size(); i++) {
            const std::string & want = expected[i];
            if (want.ends_with('*')) {
               EXPECT_TRUE(answer[i].starts_with(want.substr(0, want.size() - 1))) << answer[i];
            } else {
               EXPECT_EQ(answer[i], want);
            }
         }

         d.send_line("quit");
         EXPECT_EQ(d.wait_exit(), 0);
         EXPECT_EQ(d.stderr_text(), "");
      }
   }
}

// go reads its words at any spacing: depth 3 after tabs searches to depth 3,
// and the same search as without them.
TEST(Frontend, GoWordsAtAnySpacing) {

   dialogue_t d;
   start_engine(&d, QUORVIL_BIN);
   std::vector<std::vector<std::string>> answers;
   for (const char * go : { "go depth 3", "go\tdepth\t3", "  go   depth \t 3  " }) {
      SCOPED_TRACE(go);
      EXPECT_TRUE(d.send_line("ucinewgame"));
      EXPECT_TRUE(d.send_line("position startpos"));
      EXPECT_TRUE(d.send_line(go));
      bool found = false;
      std::vector<std::string> lines = d.read_until("bestmove", DialogueTimeout, &found);
      ASSERT_TRUE(found);
      EXPECT_NE(std::find(lines.begin(), lines.end(), "info depth 3"), lines.end());
      EXPECT_EQ(std::find(lines.begin(), lines.end(), "info depth 4"), lines.end());
      std::vector<std::string> kept;
      for (const std::string & line : lines) {
         if (!line.starts_with("info time ")) kept.push_back(line.substr(0, line.find(" time "))); // timings aside
      }
      answers.push_back(kept);
   }
   EXPECT_EQ(answers[1], answers[0]);
   EXPECT_EQ(answers[2], answers[0]);
}

TEST(Frontend, QuitAndEndOfInputExitWithZero) {

   for (const std::string & bin : dialogue_engines()) {
      SCOPED_TRACE(bin);

      // quit ends the process although more input follows
      dialogue_result_t r = dialogue_run(bin, {}, { "isready", "quit", "uci", "isready" });
      EXPECT_EQ(r.out, std::vector<std::string>({ Banner, "readyok" }));
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");

      // quit is the first word of the line
      r = dialogue_run(bin, {}, { " quit now", "isready" });
      EXPECT_EQ(r.out, std::vector<std::string>({ Banner }));
      EXPECT_EQ(r.status, 0);

      // end of input, also in the middle of a line
      r = dialogue_run(bin, {}, {});
      EXPECT_EQ(r.out, std::vector<std::string>({ Banner }));
      EXPECT_EQ(r.status, 0);

      dialogue_t d;
      start_engine(&d, bin);
      ASSERT_TRUE(d.send_raw("isready\nisrea"));
      EXPECT_EQ(d.read_line().value_or("<none>"), "readyok");
      d.close_input();
      EXPECT_EQ(d.wait_exit(), 0);
      // the unfinished "isrea" is a line of its own, not isready
      EXPECT_EQ(d.read_all(), std::vector<std::string>({ "info string unknown command isrea" }));
   }
}

TEST(Frontend, FatalErrorsPrintOneLineAndExitWithOne) {

   for (const std::string & bin : dialogue_engines()) {
      SCOPED_TRACE(bin);

      // no line from the interface is fatal (a go keyword without its
      // argument is skipped); standard input that cannot be read (a
      // directory) is a fault of the system, and the input service fails
      dialogue_result_t r = dialogue_run("/bin/sh", { "-c", "exec \"$0\" < /", bin }, {});
      EXPECT_EQ(r.out, std::vector<std::string>({ Banner }));
      EXPECT_EQ(r.err.rfind("my_file_read_line(): fgets(): ", 0), 0u) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(r.status, 1);
   }
}

// The command line: --help prints the usage, anything the tools cannot use
// says what is wrong, shows the usage and exits with 2; neither reads input.
TEST(Frontend, HelpAndUsageErrors) {

   const std::string generic_usage = "usage: quorvil [perft [--chess960] DEPTH [FEN] | eval [FEN] | bench [DEPTH] | --help | --version]";

   std::vector<std::string> help;
   for (const std::string & bin : dialogue_engines()) {
      for (const char * flag : { "--help", "-h" }) {
         SCOPED_TRACE(bin + " " + flag);
         dialogue_result_t r = dialogue_run(bin, { flag }, { "uci" });
         EXPECT_EQ(r.status, 0);
         EXPECT_EQ(r.err, "");
         ASSERT_FALSE(r.out.empty());
         EXPECT_EQ(r.out.front(), "Quorvil 2.0, a UCI chess engine by Brannoch.");
         for (const char * usage : { "usage: quorvil ", "       quorvil perft [--chess960] DEPTH [FEN] ", "       quorvil eval [FEN] ", "       quorvil bench [DEPTH] ", "       quorvil --help | -h ", "       quorvil --version " }) {
            EXPECT_TRUE(std::any_of(r.out.begin(), r.out.end(), [usage](const std::string & line) { return line.starts_with(usage); })) << usage;
         }
         EXPECT_EQ(std::count(r.out.begin(), r.out.end(), "uciok"), 0); // the dialogue did not start
         // one text for both spellings and both executables
         if (help.empty()) help = r.out;
         EXPECT_EQ(r.out, help);
      }
   }

   struct usage_error_t {
      std::vector<std::string> args;
      const char * message;
      std::string usage;
   };
   const char * const fen_fields[] = { "8/8/8/8/8/8/8/K6k", "w", "-", "-", "0", "1" };
   const usage_error_t cases[] = {
      { { "--help", "perft" }, "quorvil: --help takes no arguments", generic_usage },
      { { "-h", "-h" }, "quorvil: --help takes no arguments", generic_usage },
      { { "foo" }, "quorvil: unknown argument \"foo\"", generic_usage },
      { { "" }, "quorvil: unknown argument \"\"", generic_usage },
      { { "Perft", "1" }, "quorvil: unknown argument \"Perft\"", generic_usage },
      { { "--version", "x" }, "quorvil: --version takes no arguments", generic_usage },
      { { "-v" }, "quorvil: unknown argument \"-v\"", generic_usage },
      { { "eval", fen_fields[0], fen_fields[1], fen_fields[2], fen_fields[3], fen_fields[4], fen_fields[5], "7" }, "eval: too many arguments: a FEN has at most 6 fields", "usage: quorvil eval [FEN]" },
      { { "eval", "8/8/8/8/8/8/8/K6k w - - 0 1 moves a1a2" }, "eval: too many arguments: a FEN has at most 6 fields", "usage: quorvil eval [FEN]" },
   };
   for (const usage_error_t & c : cases) {
      std::string trace;
      for (const std::string & arg : c.args) trace += "[" + arg + "]";
      SCOPED_TRACE(trace);
      dialogue_result_t r = dialogue_run(QUORVIL_BIN, c.args, { "uci" });
      EXPECT_EQ(r.status, 2);
      EXPECT_TRUE(r.out.empty()); // no banner, no answer to the input
      EXPECT_EQ(r.err, std::string(c.message) + "\n" + c.usage + "\n");
   }

   // --version: the banner's name and version, and nothing else
   for (const std::string & bin : dialogue_engines()) {
      dialogue_result_t r = dialogue_run(bin, { "--version" }, { "uci" });
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, std::vector<std::string>({ "Quorvil 2.0" }));
      EXPECT_EQ(std::string(Banner).rfind(r.out.front() + " ", 0), 0u);
   }

   // six fields, as separate arguments or as one, are a FEN the tools read
   std::vector<std::string> args = { "eval" };
   args.insert(args.end(), std::begin(fen_fields), std::end(fen_fields));
   EXPECT_EQ(dialogue_run(QUORVIL_BIN, args, {}).status, 0);
}

// The path of a program found on PATH, or "" when there is none.
std::string find_program(const std::string & name) {
   const char * path = getenv("PATH");
   std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
   size_t start = 0;
   while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      const std::string candidate = dirs.substr(start, end - start) + "/" + name;
      if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
   }
   return "";
}

// The AVX2 build on an emulated processor that lacks x86-64-v3 features: it
// names what is missing and exits with 1 before any of its own code runs
// (no banner, no tool, whatever the arguments), while the generic build runs
// on the oldest of them. Without the emulator this cannot be shown here.
TEST(Frontend, Avx2BuildRefusesAProcessorWithoutV3) {

   // the emulator takes minutes to map a sanitized executable's shadow memory
   if (QUORVIL_SLOW_BUILD) GTEST_SKIP() << "run in the Release suite only";
   const std::string qemu = find_program("qemu-x86_64");
   if (qemu.empty()) GTEST_SKIP() << "qemu-x86_64 (Debian's qemu-user) is not installed";

   struct cpu_case_t {
      const char * cpu; // the emulated processor
      const char * missing; // the features the message names
      std::vector<std::string> args;
   };
   const cpu_case_t cases[] = {
      { "max,-avx2", "AVX2", {} },
      { "max,-bmi1", "BMI1", {} },
      { "max,-bmi2", "BMI2", {} },
      { "max,-f16c", "F16C", {} },
      { "max,-fma", "FMA", {} },
      { "max,-abm", "LZCNT", {} },
      { "max,-movbe", "MOVBE", {} },
      // without AVX the processor has none of the features that build on it
      { "max,-avx", "AVX AVX2 F16C FMA", { "bench", "1" } },
      { "Nehalem", "AVX AVX2 BMI1 BMI2 F16C FMA LZCNT MOVBE", { "perft", "1" } },
      { "Nehalem", "AVX AVX2 BMI1 BMI2 F16C FMA LZCNT MOVBE", { "--help" } },
   };
   for (const cpu_case_t & c : cases) {
      SCOPED_TRACE(std::string(c.cpu) + (c.args.empty() ? "" : " " + c.args[0]));
      std::vector<std::string> args = { "-cpu", c.cpu, QUORVIL_AVX2_BIN };
      args.insert(args.end(), c.args.begin(), c.args.end());
      dialogue_result_t r = dialogue_run(qemu, args, { "uci", "quit" });
      EXPECT_EQ(r.status, 1);
      EXPECT_TRUE(r.out.empty()) << r.out.front();
      EXPECT_EQ(r.err, std::string("quorvil-avx2 needs an x86-64-v3 processor; this one lacks ") + c.missing + ". Run the generic quorvil instead.\n");
   }

   // each build runs where it should
   const std::pair<const char *, std::string> runs[] = { { "max", QUORVIL_AVX2_BIN }, { "Nehalem", QUORVIL_BIN } };
   for (const auto & [cpu, bin] : runs) {
      SCOPED_TRACE(std::string(cpu) + " " + bin);
      dialogue_result_t r = dialogue_run(qemu, { "-cpu", cpu, bin, "perft", "3" }, {});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      ASSERT_FALSE(r.out.empty());
      EXPECT_EQ(r.out.back(), "Nodes searched: 8902");
   }
}

// Lines of any length and any bytes. A line longer than the buffer is
// ignored whole with one info string, whatever its pieces would have said
// (quit, go, stop, a setoption); NUL and the other control characters but
// the tab are blanks between words; the CRs before a newline are dropped.
// Each case's bytes are followed by a line no command starts with, whose
// answer ends the case, so that every answer is seen in its place.
TEST(Frontend, LongAndOddByteLinesAreReadWhole) {

   const int most = LineSize - 1; // the longest line the buffer holds
   const std::string ignored = "info string a line of more than " + std::to_string(most) + " bytes was ignored";
   const std::string unknown_y = "info string unknown command " + std::string(44, 'y') + "...";
   const std::string start_fen = "Fen: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

   struct case_t { const char * name; std::string bytes; std::vector<std::string> answer; };
   const case_t cases[] = {
      { "a long line ending in isready", std::string(most, 'x') + "isready\n", { ignored } },
      { "a long line ending in quit", std::string(most, 'x') + "quit\n", { ignored } },
      { "a long line ending in go", std::string(most, 'x') + "go depth 1\n", { ignored } },
      { "a long line of blanks then d", std::string(most, ' ') + "d\n", { ignored } },
      { "four buffers of junk", std::string(4 * LineSize + 17, 'z') + "\n", { ignored } },
      { "a 1 MB setoption", "setoption name Hash value " + std::string(1 << 20, '7') + "\n", { ignored } },
      { "the longest line", std::string(most, 'y') + "\n", { unknown_y } },
      { "the longest line and CRs", std::string(most, 'y') + "\r\r\n", { unknown_y } },
      { "one byte more", std::string(most + 1, 'y') + "\n", { ignored } },
      { "one byte more, a CR among them", std::string(most, 'y') + "\ry\n", { ignored } },
      { "a long line without its newline, then a line", std::string(most + 5, 'x') + "\nisready\n", { ignored, "readyok" } },
      { "a NUL before the command", std::string("\0isready\n", 9), { "readyok" } },
      { "a NUL after the command", std::string("go\0 depth 3\n", 12), { "bestmove *" } },
      { "NULs between words", std::string("position\0startpos\0moves\0e2e4\nd\n", 32), { "Fen: rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "Key: *" } },
      { "other control characters", "position\x0bstartpos\x0c\x1b" "moves\x7f" "e2e4\x01" "e7e5\x1f\nd\x7f\n", { "Fen: rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "Key: *" } },
      { "a run of CRs", "isready\r\r\n", { "readyok" } },
      { "many CRs", "isready\r\r\r\r\r\r\r\r\n", { "readyok" } },
      { "CRs alone", "\r\r\r\n", {} },
      { "a CR inside a line", "isready\rstop\n", { "readyok" } },
      { "a CR before the command", "\rposition startpos\nd\n", { start_fen, "Key: *" } },
   };

   const std::vector<std::string> engines = dialogue_engines();
   for (const std::string & bin : engines) {
      SCOPED_TRACE(bin);
      dialogue_t d;
      start_engine(&d, bin);

      int number = 0;
      for (const case_t & c : cases) {
         SCOPED_TRACE(c.name);
         const std::string mark = "mark" + std::to_string(++number);
         ASSERT_TRUE(d.send_raw(c.bytes));
         ASSERT_TRUE(d.send_line(mark));
         bool found = false;
         std::vector<std::string> lines = d.read_until("info string unknown command " + mark, DialogueTimeout, &found);
         ASSERT_TRUE(found);
         lines.pop_back();
         std::vector<std::string> answer = answer_lines(lines);
         ASSERT_EQ(answer.size(), c.answer.size()) << testing::PrintToString(answer);
         for (size_t i = 0; i < answer.size(); i++) {
            const std::string & want = c.answer[i];
            if (want.ends_with('*')) {
               EXPECT_TRUE(answer[i].starts_with(want.substr(0, want.size() - 1))) << answer[i];
            } else {
               EXPECT_EQ(answer[i], want);
            }
         }
         // "go\0 depth 3" is a search to depth 3, not a bare go that waits for stop
         if (c.bytes.starts_with(std::string("go\0", 3))) {
            int deepest = 0;
            for (const std::string & line : lines) {
               if (line.starts_with("info depth ")) deepest = std::max(deepest, std::stoi(dialogue_word_after(line, "depth")));
            }
            EXPECT_EQ(deepest, 3);
         }
      }

      // nothing was set by the ignored setoption
      EXPECT_EQ(uci_listing(&d), UciListing);

      // while a search runs: a long line that ends in stop is ignored and the
      // search goes on; the stop on the next line ends it
      ASSERT_TRUE(d.send_line("position startpos"));
      ASSERT_TRUE(d.send_line("go infinite"));
      ASSERT_TRUE(d.send_raw(std::string(most, 'x') + " stop\n"));
      ASSERT_TRUE(d.send_line("isready"));
      bool found = false;
      std::vector<std::string> lines = d.read_until("readyok", DialogueTimeout, &found);
      ASSERT_TRUE(found);
      std::vector<std::string> answer = answer_lines(lines);
      EXPECT_EQ(answer, std::vector<std::string>({ ignored, "readyok" }));
      ASSERT_TRUE(d.send_line("stop"));
      lines = d.read_until("bestmove", DialogueTimeout, &found);
      EXPECT_TRUE(found);
      EXPECT_EQ(answer_lines(lines).size(), 1u) << testing::PrintToString(lines);

#if defined(QUORVIL_SYZYGY)
      // a long string value that fits is stored whole, and its listing is cut at the output buffer, as one line
      ASSERT_TRUE(d.send_line("setoption name SyzygyPath value " + std::string(5000, 'p')));
      std::vector<std::string> listing = uci_listing(&d);
      ASSERT_EQ(listing.size(), UciListing.size());
      const std::string prefix = "option name SyzygyPath type string default ";
      for (size_t i = 0; i < listing.size(); i++) {
         if (UciListing[i].starts_with(prefix)) {
            EXPECT_EQ(listing[i], prefix + std::string(SendSize - 1 - prefix.size(), 'p'));
         } else {
            EXPECT_EQ(listing[i], UciListing[i]);
         }
      }
#endif

      d.close_input();
      EXPECT_EQ(d.wait_exit(), 0);
      EXPECT_EQ(d.stderr_text(), "");
   }
}

// Lines ending in CR LF (or in CR at the end of the input) are the lines
// without it: the engine answers each input as it answers the same input
// with its CRs taken out (the info lines, which hold timings, aside).
TEST(Frontend, CarriageReturnsEndLinesToo) {

   const std::string inputs[] = {
      "uci\r\n",
      "isready\r\n",
      "setoption name Hash value 32\r\nuci\r\n",
      "position startpos moves e2e4 e7e5\r\ngo depth 1\r\n", // the last move of the list counts
      "position fen 7k/8/6K1/8/8/8/8/6Q1 w - - 0 1\r\ngo depth 3\r\n", // so does the last FEN field
      "isready\r", // at the end of the input
      "\r\nisready\r\n",
   };

   // what the engine answers to the input, without its info lines and the banner
   auto answer = [](const std::string & bin, const std::string & input) {
      dialogue_t d;
      start_engine(&d, bin);
      EXPECT_TRUE(d.send_raw(input));
      d.close_input();
      std::vector<std::string> out;
      for (const std::string & line : d.read_all()) {
         if (line.rfind("info ", 0) != 0) out.push_back(line);
      }
      EXPECT_EQ(d.wait_exit(), 0);
      EXPECT_EQ(d.stderr_text(), "");
      return out;
   };

   for (const std::string & bin : dialogue_engines()) {
      for (const std::string & input : inputs) {

         SCOPED_TRACE(bin + ": " + input);

         std::string plain = input;
         plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());

         std::vector<std::string> expected = answer(bin, plain);
         ASSERT_FALSE(expected.empty());
         EXPECT_EQ(answer(bin, input), expected);
      }
   }
}

// End of input during a search ends it as stop would: its best move is
// sent, then the engine exits with 0; a best move held back for stop goes
// out too. While idle, end of input ends the engine silently.
TEST(Frontend, EndOfInputAnswersTheSearch) {

   struct case_t { const char * name; std::vector<std::string> lines; bool answers; };
   const case_t cases[] = {
      { "a deep search", { "position startpos", "go depth 30" }, true },
      { "infinite analysis", { "position startpos", "go infinite" }, true },
      { "a long clock", { "position startpos", "go wtime 3600000 btime 3600000" }, true },
      { "a finished infinite search", { "position fen 7k/8/6K1/8/8/8/8/6Q1 w - - 0 1", "go infinite depth 1", "isready" }, true },
      { "idle", { "position startpos", "isready" }, false },
   };

   for (const std::string & bin : dialogue_engines()) {
      for (const case_t & c : cases) {

         SCOPED_TRACE(bin + ": " + c.name);
         dialogue_result_t r = dialogue_run(bin, {}, c.lines);

         EXPECT_EQ(r.status, 0);
         EXPECT_EQ(r.err, "");
         const bool answered = !r.out.empty() && r.out.back().rfind("bestmove ", 0) == 0;
         EXPECT_EQ(answered, c.answers) << (r.out.empty() ? "" : r.out.back());
         EXPECT_LE(std::count_if(r.out.begin(), r.out.end(), [](const std::string & line) { return line.rfind("bestmove", 0) == 0; }), 1);
      }
   }
}

// "Hash" sizes the table at the first isready, position, go or ucinewgame
// after it is set, also after the first one: the table is made anew then.
TEST(Frontend, HashTakesEffectAtTheNextIdleCommand) {

   const std::string hash_64 = "setoption name Hash value 64";
   const std::string hash_1 = "setoption name Hash value 1";

   struct case_t { const char * name; std::vector<std::string> lines; int megabytes; };
   const case_t cases[] = {
      { "the default", {}, 16 },
      { "1 before the first isready", { hash_1 }, 1 },
      { "64 before the first isready", { hash_64 }, 64 },
      { "not a number: refused, the size stays", { "setoption name Hash value lots" }, 16 },
      { "below the range: the lower bound", { "setoption name Hash value -3" }, 1 },
      { "64 after the first isready", { "isready", hash_64 }, 64 },
      { "64, then 1 at the next isready", { hash_64, "isready", hash_1 }, 1 },
      { "64 at a position command", { "isready", hash_64, "position startpos" }, 64 },
      { "64 at a go command", { "isready", hash_64, "go depth 1" }, 64 },
      { "64 at ucinewgame", { "isready", hash_64, "ucinewgame" }, 64 },
      { "the same size again: nothing new", { hash_64, "isready", "setoption name Hash value 100" }, 64 },
   };

   for (const std::string & bin : dialogue_engines()) {

      SCOPED_TRACE(bin);

      // the table is cleared when made, so its pages are resident; the
      // process without its table is what the 1 MB case leaves, less 1 MB
      const long kb_base = resident_after(bin, { hash_1 }) - 1024;
      ASSERT_GT(kb_base, 0);

      for (const case_t & c : cases) {
         SCOPED_TRACE(c.name);
         long table_kb = resident_after(bin, c.lines) - kb_base;
         EXPECT_GT(table_kb, c.megabytes * 1024 - 4 * 1024);
         // the sanitized build keeps freed memory aside, so a table made anew
         // leaves the old one resident there
         if (!QUORVIL_SLOW_BUILD) {
            EXPECT_LT(table_kb, c.megabytes * 1024 + 4 * 1024);
         }
      }
   }
}

// The lines of a corpus file as a dialogue test feeds them: quit left out (the
// dialogue would end there, before the lines after it), and a Hash above 16 MB or Threads above 4
// held there, so that the test stays light; every other line as it is.
std::vector<std::string> corpus_lines(const std::filesystem::path & file) {
   std::ifstream in(file, std::ios::binary);
   std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
   std::vector<std::string> lines;
   size_t start = 0;
   while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      start = end + 1;
      std::string plain = line;
      std::replace(plain.begin(), plain.end(), '\t', ' ');
      size_t first = plain.find_first_not_of(' ');
      if (first != std::string::npos && plain.compare(first, 4, "quit") == 0) continue;
      for (const auto & [name, most] : { std::pair<std::string, long long>("setoption name Hash value ", 16), { "setoption name Threads value ", 4 } }) {
         if (plain.compare(0, name.size(), name) == 0 && atoll(plain.c_str() + name.size()) > most) line = name + std::to_string(most);
      }
      lines.push_back(line);
   }
   return lines;
}

// Not a line of the fuzz corpus ends the engine: each loop corpus file fed
// as a dialogue, each FEN corpus file as a position with a short search, each
// position corpus file as a move list; after each the engine answers isready
// and ends with status 0 on quit, with nothing on standard error.
TEST(Frontend, NoCorpusLineEndsTheEngine) {

   namespace fs = std::filesystem;
   const fs::path corpus = QUORVIL_FUZZ_CORPUS_DIR;

   std::vector<std::pair<std::string, std::vector<std::string>>> dialogues;
   std::vector<fs::path> files;
   for (const auto & entry : fs::directory_iterator(corpus / "loop")) files.push_back(entry.path());
   std::sort(files.begin(), files.end());
   for (const fs::path & file : files) dialogues.push_back({ file.filename().string(), corpus_lines(file) });
   ASSERT_GE(dialogues.size(), 20u);

   for (const char * kind : { "fen", "position" }) {
      std::vector<std::string> lines;
      for (const auto & entry : fs::directory_iterator(corpus / kind)) {
         for (const std::string & text : corpus_lines(entry.path())) {
            const std::string head = std::string(kind) == "fen" ? "position fen " : "position startpos moves ";
            for (const char * chess960 : { "false", "true" }) {
               lines.push_back(std::string("setoption name UCI_Chess960 value ") + chess960);
               lines.push_back(head + text);
               lines.push_back("go depth 1");
            }
         }
      }
      ASSERT_FALSE(lines.empty());
      dialogues.push_back({ kind, lines });
   }

   for (const auto & [name, lines] : dialogues) {
      SCOPED_TRACE(name);
      dialogue_t d;
      start_engine(&d, QUORVIL_BIN);
      for (const std::string & line : lines) ASSERT_TRUE(d.send_line(line));
      // an infinite search or a held move ends with stop; a word that is no
      // command marks the end, and isready must still be answered after it
      ASSERT_TRUE(d.send_line("stop"));
      ASSERT_TRUE(d.send_line("corpus-end"));
      ASSERT_TRUE(d.send_line("isready"));
      bool found = false;
      d.read_until("info string unknown command corpus-end", 120.0, &found);
      EXPECT_TRUE(found);
      EXPECT_EQ(d.read_line(DialogueTimeout).value_or("<none>"), "readyok");
      d.send_line("quit");
      EXPECT_EQ(d.wait_exit(120.0), 0);
      EXPECT_EQ(d.stderr_text(), "");
   }
}
