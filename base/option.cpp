// option.cpp: the engine options.

#include "base/option.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/util.h"

// The first twenty rows take any whole number and keep it as given (their
// readers bound it where they must); the spins added after them ("held")
// bring a value outside their range to its nearer end, so that what the
// listing shows is what is in force.
option_t Option[] = {
   { "Hash", true, "16", "spin", "min 1 max 65536", false, NULL },
   { "Ponder", true, "false", "check", "", false, NULL },
   // combo choices are one word each: some interfaces read a choice only up to its first blank
   { "NullMove Pruning", true, "FailHigh", "combo", "var Always var FailHigh var Never", false, NULL },
   { "NullMove Reduction", true, "3", "spin", "min 1 max 3", false, NULL },
   { "Verification Search", true, "Endgame", "combo", "var Always var Endgame var Never", false, NULL },
   { "Verification Reduction", true, "5", "spin", "min 1 max 6", false, NULL },
   { "SingleReply Extension", true, "true", "check", "", false, NULL },
   { "History Pruning", true, "true", "check", "", false, NULL },
   { "History Move Number", true, "3", "spin", "min 1 max 10", false, NULL },
   { "History Threshold", true, "60", "spin", "min 0 max 100", false, NULL },
   { "Futility Pruning", true, "false", "check", "", false, NULL },
   { "Futility Margin", true, "50", "spin", "min 0 max 500", false, NULL },
   { "Delta Pruning", true, "false", "check", "", false, NULL },
   { "Delta Margin", true, "50", "spin", "min 0 max 500", false, NULL },
   { "Quiescence Check Plies", true, "1", "spin", "min 0 max 2", false, NULL },
   { "Material", true, "100", "spin", "min 0 max 400", false, NULL },
   { "Piece Activity", true, "100", "spin", "min 0 max 400", false, NULL },
   { "King Safety", true, "100", "spin", "min 0 max 400", false, NULL },
   { "Pawn Structure", true, "100", "spin", "min 0 max 400", false, NULL },
   { "Passed Pawns", true, "100", "spin", "min 0 max 400", false, NULL },
   { "Threads", true, "1", "spin", "min 1 max 256", true, NULL },
   { "MultiPV", true, "1", "spin", "min 1 max 500", true, NULL },
   { "Move Overhead", true, "100", "spin", "min 0 max 10000", true, NULL },
   { "Clear Hash", true, "", "button", "", false, NULL },
   { "UCI_Chess960", true, "false", "check", "", false, NULL },
   // win-draw-loss chances beside every score of the info lines
   { "UCI_ShowWDL", true, "false", "check", "", false, NULL },
   // play at a rating: its maximum is full strength (StrengthEloMax)
   { "UCI_LimitStrength", true, "false", "check", "", false, NULL },
   { "UCI_Elo", true, "1500", "spin", "min 1000 max 2100", true, NULL },
   { "Skill Level", true, "20", "spin", "min 0 max 20", true, NULL },
   { "Strength Seed", true, "0", "spin", "min 0 max 2147483647", true, NULL },
   // a level on a clock holds its move back for a person's thinking time
   { "Level Pace", true, "true", "check", "", false, NULL },
#if defined(QUORVIL_SYZYGY)
   // the endgame tables, only where the probing library was built in
   { "SyzygyPath", true, "<empty>", "string", "", false, NULL },
   { "SyzygyProbeDepth", true, "1", "spin", "min 1 max 100", true, NULL },
   { "SyzygyProbeLimit", true, "7", "spin", "min 0 max 7", true, NULL },
   { "Syzygy50MoveRule", true, "true", "check", "", false, NULL },
#endif
   { NULL, false, NULL, NULL, NULL, false, NULL },
};

// The row of the named option, or null when no row has that name.
static option_t * option_find(const char name[]) {

   for (option_t * opt = &Option[0]; opt->name != NULL; opt++) {
      if (my_string_equal(opt->name, name)) return opt;
   }

   return NULL;
}

// Whether the row is a button: an action, with no value of its own.
static bool row_is_button(const option_t * opt) {

   return my_string_equal(opt->type, "button");
}

void option_init() {

   for (option_t * opt = &Option[0]; opt->name != NULL; opt++) {
      option_set(opt->name, opt->initial);
   }
}

void option_list() {

   for (const option_t * opt = &Option[0]; opt->name != NULL; opt++) {
      if (!opt->declare) continue;
      if (row_is_button(opt)) { // an action, with no value to show
         send("option name %s type %s", opt->name, opt->type);
      } else if (opt->extra != NULL && opt->extra[0] != '\0') {
         send("option name %s type %s default %s %s", opt->name, opt->type, opt->value, opt->extra);
      } else {
         send("option name %s type %s default %s", opt->name, opt->type, opt->value);
      }
   }
}

bool option_exists(const char name[]) {

   return option_find(name) != NULL;
}

bool option_is_button(const char name[]) {

   const option_t * opt = option_find(name);

   return opt != NULL && row_is_button(opt);
}

bool option_set(const char name[], const char value[]) {

   option_t * opt = option_find(name);
   if (opt == NULL) return false;

   my_string_set(&opt->value, value);

   return true;
}

// Whether the value names the combo choice of that length: the same letters,
// blanks and case aside (so "Fail High" is the choice FailHigh).
static bool combo_value_is(const char value[], const char choice[], int length) {

   int i = 0;
   for (const char * ptr = value; *ptr != '\0'; ptr++) {
      if (my_is_blank(*ptr)) continue;
      if (i >= length || tolower(static_cast<unsigned char>(*ptr)) != tolower(static_cast<unsigned char>(choice[i]))) return false;
      i++;
   }

   return i == length;
}

// The choice of the combo row that the value names, as its start and length;
// null for none, with the choices written into the text as "A, B, C".
static const char * combo_choice(const option_t * opt, const char value[], int * length, char choices[], int size) {

   choices[0] = '\0';

   // the extra text is "var A var B ...": every word but "var" is a choice
   for (const char * ptr = my_skip_blanks(opt->extra); *ptr != '\0'; ptr = my_skip_blanks(ptr)) {
      int n = my_word_length(ptr);
      if (!my_word_is(ptr, n, "var")) {
         if (combo_value_is(value, ptr, n)) {
            *length = n;
            return ptr;
         }
         size_t used = strlen(choices);
         snprintf(choices + used, size_t(size) - used, "%s%.*s", used == 0 ? "" : ", ", n, ptr);
      }
      ptr += n;
   }

   return NULL;
}

// The bounds of a spin row, from its "min A max B".
static void spin_bounds(const option_t * opt, long long * min, long long * max) {

   if (sscanf(opt->extra, "min %lld max %lld", min, max) != 2) {
      my_fatal("spin_bounds(): option \"%s\" has no bounds\n", opt->name);
   }
}

bool option_set_checked(const char name[], const char value[], char why[], int size) {

   option_t * opt = option_find(name);

   if (size > 0) why[0] = '\0';

   char name_text[64];
   my_string_quote(name_text, int(sizeof(name_text)), name, int(strlen(name)));

   if (opt == NULL) {
      snprintf(why, size_t(size), "no option is named %s", name_text);
      return false;
   }

   char value_text[48];
   my_string_quote(value_text, int(sizeof(value_text)), value, int(strlen(value)));
   char now_text[48];
   my_string_quote(now_text, int(sizeof(now_text)), opt->value, int(strlen(opt->value)));

   if (my_string_equal(opt->type, "spin")) {

      if (!my_is_integer(value)) {
         snprintf(why, size_t(size), "%s takes a whole number, not \"%s\"; it stays %s", opt->name, value_text, now_text);
         return false;
      }

      if (!opt->held) {
         // any whole number, also outside the declared range: the readers bound it where they must
         my_string_set(&opt->value, value);
         return true;
      }

      // a number beyond 64 bits saturates, still beyond the range
      long long min = 0;
      long long max = 0;
      spin_bounds(opt, &min, &max);
      const long long given = my_atoll(value);
      const long long kept = given < min ? min : given > max ? max : given;

      char text[24];
      snprintf(text, sizeof(text), "%lld", kept);
      my_string_set(&opt->value, text);

      if (given != kept) {
         snprintf(why, size_t(size), "%s: %s is %s %lld; it is %lld", opt->name, value_text, given < min ? "below" : "above", kept, kept);
      }

   } else if (my_string_equal(opt->type, "check")) {

      // the words option_get_bool reads, stored as the listing declares them
      if (my_string_equal(value, "true") || my_string_equal(value, "yes") || my_string_equal(value, "1")) {
         my_string_set(&opt->value, "true");
      } else if (my_string_equal(value, "false") || my_string_equal(value, "no") || my_string_equal(value, "0")) {
         my_string_set(&opt->value, "false");
      } else {
         snprintf(why, size_t(size), "%s takes true or false, not \"%s\"; it stays %s", opt->name, value_text, now_text);
         return false;
      }

   } else if (my_string_equal(opt->type, "combo")) {

      int length = 0;
      char choices[128];
      const char * choice = combo_choice(opt, value, &length, choices, int(sizeof(choices)));
      if (choice == NULL) {
         snprintf(why, size_t(size), "%s takes one of %s, not \"%s\"; it stays %s", opt->name, choices, value_text, now_text);
         return false;
      }
      char text[64];
      snprintf(text, sizeof(text), "%.*s", length, choice);
      my_string_set(&opt->value, text);

   } else {

      // a string (or a button, which has no value to keep): any text
      my_string_set(&opt->value, value);
   }

   return true;
}

const char * option_get(const char name[]) {

   const option_t * opt = option_find(name);

   if (opt == NULL) {
      my_fatal("option_get(): unknown option \"%s\"\n", name);
   }

   return opt->value;
}

bool option_get_bool(const char name[]) {

   const char * value = option_get(name);

   return my_string_equal(value, "true") || my_string_equal(value, "yes") || my_string_equal(value, "1");
}

int option_get_int(const char name[]) {

   const char * value = option_get(name);

   // atoi() semantics (leading blanks, sign, digits, 0 without a number), but
   // a number beyond the int range saturates instead of being undefined
   long n = strtol(value, NULL, 10);
   if (n > INT_MAX) n = INT_MAX;
   if (n < INT_MIN) n = INT_MIN;

   return int(n);
}

const char * option_get_initial(const char name[]) {

   const option_t * opt = option_find(name);

   if (opt == NULL) {
      my_fatal("option_get_initial(): unknown option \"%s\"\n", name);
   }

   return opt->initial;
}

const char * option_get_string(const char name[]) {

   return option_get(name);
}
