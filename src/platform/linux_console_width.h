// The cells a UTF-8 terminal gives a character, by the C library's locale:
// the one thing of the terminal conversion that stays with the user's
// machine, where the characters come from a committed table.
//
// Internal to the Linux platform layer (its conversion, its tests and the
// generator of the console cell table).
#pragma once

// The locale that tells the cell widths when the one named `locale_name`
// ("" for the one the environment names, as setlocale would take it) has
// the character set UTF-8; a locale that cannot be loaded counts as UTF-8
// when its name's codeset part says so (".UTF-8", ".utf8", in any case),
// and the C library's own UTF-8 locale stands in for it. nullptr when the
// character set is not UTF-8.
void* open_width_locale(const char* locale_name);

void close_width_locale(void* locale);

// Cells (1 or 2) that the locale in force (uselocale) gives `character`; 0
// when it has no known width. A private-use character is drawn as whatever
// glyph the terminal's font happens to have, of a width nobody can tell, so
// it counts as unknown.
int cells_of(char32_t character);
