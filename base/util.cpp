// util.cpp: system services and the output channel.

#include "base/util.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>
#include <sys/select.h>
#include <sys/time.h>

void util_init() {

   // unbuffered input keeps select() honest: nothing is hidden in a stdio
   // buffer; unbuffered output reaches the interface at once
   setvbuf(stdin, NULL, _IONBF, 0);
   setvbuf(stdout, NULL, _IONBF, 0);
}

double now_real() {

   struct timeval tv;

   if (gettimeofday(&tv, NULL) == -1) {
      my_fatal("now_real(): gettimeofday(): %s\n", strerror(errno));
   }

   return double(tv.tv_sec) + double(tv.tv_usec) * 1e-6;
}

double now_cpu() {

   struct rusage ru;

   if (getrusage(RUSAGE_SELF, &ru) == -1) {
      my_fatal("now_cpu(): getrusage(): %s\n", strerror(errno));
   }

   return double(ru.ru_utime.tv_sec) + double(ru.ru_utime.tv_usec) * 1e-6;
}

bool input_available() {

#ifdef QUORVIL_FUZZ
   return true; // the memory block always has a line or its end waiting
#endif

   fd_set set;
   FD_ZERO(&set);
   FD_SET(0, &set);

   struct timeval tv;
   tv.tv_sec = 0;
   tv.tv_usec = 0;

   int val = select(1, &set, NULL, NULL, &tv);

   if (val == -1) {
      if (errno == EINTR) return false;
      my_fatal("input_available(): select(): %s\n", strerror(errno));
   }

   return val > 0;
}

void my_timer_reset(my_timer_t * timer) {

   timer->start_real = 0.0;
   timer->start_cpu = 0.0;
   timer->elapsed_real = 0.0;
   timer->elapsed_cpu = 0.0;
   timer->running = false;
}

void my_timer_start(my_timer_t * timer) {

   timer->running = true;
   timer->start_real = now_real();
   timer->start_cpu = now_cpu();
}

void my_timer_stop(my_timer_t * timer) {

   timer->elapsed_real += now_real() - timer->start_real;
   timer->elapsed_cpu += now_cpu() - timer->start_cpu;
   timer->start_real = 0.0;
   timer->start_cpu = 0.0;
   timer->running = false;
}

double my_timer_elapsed_real(const my_timer_t * timer) {

   double elapsed = timer->elapsed_real;
   if (timer->running) elapsed += now_real() - timer->start_real;

   if (elapsed < 0.0) elapsed = 0.0;

   return elapsed;
}

double my_timer_elapsed_cpu(const my_timer_t * timer) {

   double elapsed = timer->elapsed_cpu;
   if (timer->running) elapsed += now_cpu() - timer->start_cpu;

   if (elapsed < 0.0) elapsed = 0.0;

   return elapsed;
}

double my_timer_cpu_usage(const my_timer_t * timer, int threads) {

   double real = my_timer_elapsed_real(timer);
   double cpu = my_timer_elapsed_cpu(timer);

   if (real <= 0.0 || cpu <= 0.0) return 0.0;

   // one thread divides by the wall time alone, the quotient it always had
   if (threads > 1) real *= double(threads);

   double usage = cpu / real;
   if (usage - 1.0 >= 0.0) usage = 1.0;

   return usage;
}

void * my_malloc(int size) {

   // a negative count would turn into a huge size_t; treat it as empty
   size_t bytes = (size > 0) ? size_t(size) : 0;

   void * address = malloc(bytes);
   if (address == NULL && bytes == 0) address = malloc(1); // never null, also for 0 bytes

   if (address == NULL) {
      my_fatal("my_malloc(): malloc(): %s\n", strerror(errno));
   }

   return address;
}

#ifdef QUORVIL_FUZZ
// A fuzzed "Hash" may ask for 64 GB: the fuzzing build refuses any block
// above 64 MB (and a table's few extra entries), as a small machine would,
// so that the refusal and the size taken back are fuzzed too, and an input
// neither outgrows the fuzzer's memory limit nor spends its run clearing a
// gigabyte.
static constexpr size_t FuzzBlockMax = (size_t(64) << 20) + (size_t(1) << 20);
#endif

void * my_malloc_try(size_t size) {

#ifdef QUORVIL_FUZZ
   if (size > FuzzBlockMax) return NULL;
#endif

   return malloc(size > 0 ? size : 1);
}

void my_free(void * address) {

   free(address);
}

void my_fatal(const char format[], ...) {

   va_list ap;

#ifdef QUORVIL_FATAL_THROWS
   my_fatal_error_t error;
   va_start(ap, format);
   vsnprintf(error.message, sizeof(error.message), format, ap);
   va_end(ap);
#ifndef QUORVIL_FUZZ
   fputs(error.message, stderr);
#endif
   throw error;
#else
   va_start(ap, format);
   vfprintf(stderr, format, ap);
   va_end(ap);

   exit(EXIT_FAILURE);
#endif
}

void my_exit(int status) {

#ifdef QUORVIL_FATAL_THROWS
   throw my_exit_t{status};
#else
   exit(status);
#endif
}

#ifdef QUORVIL_FUZZ

static const char * InputData = NULL;
static size_t InputSize = 0;
static size_t InputPos = 0;

void my_input_set(const char data[], size_t size) {

   InputData = data;
   InputSize = size;
   InputPos = 0;
}

// fgets on the memory block: at most size - 1 bytes, up to and with a
// newline, and their number; -1 at the end of the block
static int input_read_line(char string[], int size) {

   if (InputPos >= InputSize) return -1;

   int length = 0;
   while (length < size - 1 && InputPos < InputSize) {
      char c = InputData[InputPos++];
      string[length++] = c;
      if (c == '\n') break;
   }
   string[length] = '\0';

   return length;
}

#endif

// One fgets (at most size - 1 bytes, up to and with a newline) and the
// number of bytes it read, NUL bytes counted: -1 at end of file. fgets
// writes only the bytes it reads and one zero after them, so over a buffer
// filled with newlines the last zero is the one it wrote.
static int read_piece(FILE * file, char string[], int size) {

#ifdef QUORVIL_FUZZ
   if (file == stdin) return input_read_line(string, size);
#endif

   memset(string, '\n', size_t(size));

   if (fgets(string, size, file) == NULL) {
      if (feof(file)) return -1;
      my_fatal("my_file_read_line(): fgets(): %s\n", strerror(errno));
   }

   const char * end = static_cast<const char *>(memrchr(string, '\0', size_t(size)));

   return end != NULL ? int(end - string) : 0;
}

// Whether a byte of a line reads as a blank: the ASCII control characters
// but the tab, so that a NUL or a stray escape separates words instead of
// ending or gluing them (bytes from 128 up are text, as in a UTF-8 path).
static bool line_byte_is_blank(char c) {

   const unsigned char byte = static_cast<unsigned char>(c);

   return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

bool my_file_read_line(FILE * file, char string[], int size, bool * too_long) {

   if (too_long != NULL) *too_long = false;

   int length = read_piece(file, string, size);
   if (length < 0) return false;

   if (length > 0 && string[length - 1] == '\n') {
      length--;
   } else if (length == size - 1) {

      // the buffer is full and the line goes on: it is read to its end, and
      // it still fits when nothing but CRs came after the buffer's bytes
      bool fits = true;
      char rest[4096];
      while (true) {
         int n = read_piece(file, rest, int(sizeof(rest)));
         if (n < 0) break; // the end of the input ends the line
         const bool ended = n > 0 && rest[n - 1] == '\n';
         for (int i = 0; i < (ended ? n - 1 : n); i++) {
            if (rest[i] != '\r') fits = false;
         }
         if (ended) break;
      }

      // no piece of a longer line is ever executed: it is dropped whole
      if (!fits) {
         string[0] = '\0';
         if (too_long != NULL) *too_long = true;
         return true;
      }
   }

   // the CRs before the end: an interface on another system may end its
   // lines with one (or, through a second conversion, more)
   while (length > 0 && string[length - 1] == '\r') length--;

   for (int i = 0; i < length; i++) {
      if (line_byte_is_blank(string[i])) string[i] = ' ';
   }
   string[length] = '\0';

   return true;
}

bool my_string_equal(const char string_1[], const char string_2[]) {

   // unsigned char: tolower() of a negative char (bytes >= 128) is undefined
   const unsigned char * s1 = reinterpret_cast<const unsigned char *>(string_1);
   const unsigned char * s2 = reinterpret_cast<const unsigned char *>(string_2);

   while (true) {
      int c1 = tolower(*s1++);
      int c2 = tolower(*s2++);
      if (c1 != c2) return false;
      if (c1 == '\0') return true;
   }
}

void my_string_set(const char ** variable, const char string[]) {

   // copy first: the new text may be the one being replaced
   size_t size = strlen(string) + 1;

   char * copy = static_cast<char *>(malloc(size));
   if (copy == NULL) {
      my_fatal("my_malloc(): malloc(): %s\n", strerror(errno));
   }
   memcpy(copy, string, size);

   if (*variable != NULL) free(const_cast<char *>(*variable));
   *variable = copy;
}

int64_t my_atoll(const char string[]) {

   // strtoll, not sscanf: a number beyond the range saturates instead of
   // being undefined, and no number at all gives 0
   return int64_t(strtoll(string, NULL, 10));
}

bool my_is_integer(const char string[]) {

   const char * ptr = string;
   if (*ptr == '+' || *ptr == '-') ptr++;
   if (*ptr < '0' || *ptr > '9') return false;
   while (*ptr >= '0' && *ptr <= '9') ptr++;

   return *ptr == '\0';
}

void my_string_quote(char quoted[], int size, const char string[], int length) {

   if (size <= 0) return;

   // room for the text and its zero; a cut text ends in "..."
   int room = size - 1;
   bool cut = length > room;
   if (cut) room = room >= 3 ? room - 3 : 0;
   int n = cut ? room : length;

   for (int i = 0; i < n; i++) {
      const unsigned char c = static_cast<unsigned char>(string[i]);
      quoted[i] = (c >= 0x20 && c < 0x7F) ? char(c) : '?';
   }
   if (cut) {
      for (int i = 0; i < 3 && n < size - 1; i++) quoted[n++] = '.';
   }
   quoted[n] = '\0';
}

const char * my_skip_blanks(const char string[]) {

   while (my_is_blank(*string)) string++;

   return string;
}

int my_word_length(const char string[]) {

   int length = 0;
   while (string[length] != '\0' && !my_is_blank(string[length])) length++;

   return length;
}

bool my_word_is(const char word[], int length, const char keyword[]) {

   return int(strlen(keyword)) == length && strncmp(word, keyword, size_t(length)) == 0;
}

void send(const char format[], ...) {

   // one byte for the newline, which replaces the terminating zero
   char string[SendSize];

   va_list ap;
   va_start(ap, format);
   int length = vsnprintf(string, SendSize, format, ap);
   va_end(ap);

   if (length < 0) length = 0;
   if (length > SendSize - 1) length = SendSize - 1; // longer output is cut

   string[length] = '\n';

   // a single write, so a line never reaches the interface in parts
   fwrite(string, 1, size_t(length) + 1, stdout);
}
