#include "linux_console_width.h"

#include <langinfo.h>
#include <locale.h>
#include <wchar.h>

#include <strings.h>

#include <cstdlib>
#include <cstring>

namespace {

// The locale name the environment gives, in the order setlocale() reads it;
// "" when none is set (the C locale).
const char* environment_locale_name() {
  static const char* const variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* variable : variables) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "";
}

// Whether the codeset part of a locale name (after its ".", up to an "@"
// modifier) is UTF-8, in either of the spellings in use and in any case.
bool names_utf8_codeset(const char* name) {
  const char* dot = std::strchr(name, '.');
  if (dot == nullptr) return false;
  const char* codeset = dot + 1;
  std::size_t length = std::strcspn(codeset, "@");
  return (length == 5 && strncasecmp(codeset, "UTF-8", 5) == 0) ||
         (length == 4 && strncasecmp(codeset, "utf8", 4) == 0);
}

bool is_private_use(char32_t c) {
  return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
}

}  // namespace

// A locale named but not installed (a container with LANG=ja_JP.UTF-8 and
// no locales generated) is judged by its name.
void* open_width_locale(const char* locale_name) {
  locale_t locale = newlocale(LC_CTYPE_MASK, locale_name, static_cast<locale_t>(0));
  if (locale != static_cast<locale_t>(0)) {
    if (std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0) return locale;
    freelocale(locale);
    return nullptr;
  }
  const char* name = locale_name[0] != '\0' ? locale_name : environment_locale_name();
  if (!names_utf8_codeset(name)) return nullptr;
  locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale != static_cast<locale_t>(0) ? locale : nullptr;
}

void close_width_locale(void* locale) {
  if (locale != nullptr) freelocale(static_cast<locale_t>(locale));
}

int cells_of(char32_t character) {
  if (is_private_use(character)) return 0;
  const int cells = wcwidth(static_cast<wchar_t>(character));
  return cells == 1 || cells == 2 ? cells : 0;
}
