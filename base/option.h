// option.h: the engine options, a static table of named text values that
// every module reads by name at the moment it needs them.

#ifndef QUORVIL_BASE_OPTION_H
#define QUORVIL_BASE_OPTION_H

// One option row; values are held as text and interpreted only when read.
struct option_t {
   const char * name; // shown to the interface, matched without regard to case
   bool declare; // listed in the answer to uci
   const char * initial; // value given at start-up
   const char * type; // "spin", "check", "combo" or "button"
   const char * extra; // bounds of a spin, choices of a combo, "" for a check or a button
   bool held; // a spin whose values outside its bounds are set to the nearer bound, with a notice
   const char * value; // current value: a private heap copy once set
};

// The options in listing order, ended by a row whose name is null.
extern option_t Option[];

// Gives every option its initial value.
void option_init();
// Sends one "option name ..." line for every declared option, in table order.
void option_list();
// Whether an option has that name (case ignored).
bool option_exists(const char name[]);
// Whether the named option is a button, an action that setoption presses
// (listed without a default); false for an unknown name.
bool option_is_button(const char name[]);
// Sets the named option's value text as given; false (nothing changed) for an unknown name.
bool option_set(const char name[], const char value[]);
// Sets the named option as setoption does: a spin takes any whole number (a
// held one brought within its bounds and stored in plain digits), a check
// true, false, yes, no, 1 or 0 (stored as true or false), a combo one of its
// choices (case and blanks aside, stored as listed), a string any text. False
// (nothing changed) with the reason in why (size bytes) for anything else or
// an unknown name; true with why empty, or holding the notice that a held
// value was brought to a bound ("UCI_Elo: 900 is below 1000; it is 1000").
bool option_set_checked(const char name[], const char value[], char why[], int size);
// The named option's value text; an unknown name is fatal.
const char * option_get(const char name[]);
// Whether the named option's value is "true", "yes" or "1" (case ignored).
bool option_get_bool(const char name[]);
// The named option's value as a decimal integer (0 when not a number).
int option_get_int(const char name[]);
// The named option's value text, to compare with my_string_equal.
const char * option_get_string(const char name[]);
// The named option's default value text; an unknown name is fatal.
const char * option_get_initial(const char name[]);

#endif // !defined QUORVIL_BASE_OPTION_H
