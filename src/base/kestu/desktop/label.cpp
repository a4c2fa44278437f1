#include <glib.h>

#include "kestu/desktop/pending.hpp"

namespace kestu::runtime {

bool is_label_valid(std::string_view label) {
  if (!g_utf8_validate(label.data(), static_cast<gssize>(label.size()), nullptr)) return false;
  for (const char* p = label.data(); p < label.data() + label.size(); p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (c == '-' || c == '/' || c == ':' || c == '_') continue;
    if (!g_unichar_isalnum(c)) {
      // g_unichar_isalnum covers letters and decimal digits; other numerals count as well.
      const GUnicodeType t = g_unichar_type(c);
      if (t != G_UNICODE_LETTER_NUMBER && t != G_UNICODE_OTHER_NUMBER) return false;
    }
  }
  return true;
}

}  // namespace kestu::runtime
