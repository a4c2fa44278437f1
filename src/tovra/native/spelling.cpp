// Spell checking in text fields, in the languages of the user's locale, with the
// dictionaries the system has (enchant finds hunspell's); the context menu offers WebKit's
// suggestions.
#include <algorithm>
#include <string>
#include <vector>

#include "tovra/native/features.hpp"

namespace tovra::native {

void enable_spell_checking(WebKitWebContext* context) {
  // The user's languages, most wanted first, as WebKit's spell checker (enchant) names them.
  std::vector<std::string> languages;
  for (const gchar* const* name = g_get_language_names(); *name; ++name) {
    std::string lang = *name;
    if (lang == "C" || lang == "POSIX" || lang.find_first_of(".@") != std::string::npos) continue;
    if (std::find(languages.begin(), languages.end(), lang) == languages.end()) languages.push_back(lang);
  }
  if (languages.empty()) languages.emplace_back("en_US");
  std::vector<const gchar*> list;
  for (const auto& l : languages) list.push_back(l.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
  webkit_web_context_set_spell_checking_languages(context, list.data());
}

namespace {

constexpr const char* kSpellingOn = "tovra-spelling-on";

// Runs before WebKit hands the press to the page, so the keys typed and the context menu
// opened by this very press already find the dictionaries.
gboolean on_first_input(GtkWidget* widget, GdkEvent* /*event*/, gpointer /*data*/) {
  auto* view = WEBKIT_WEB_VIEW(widget);
  WebKitWebContext* context = webkit_web_view_get_context(view);
  if (!g_object_get_data(G_OBJECT(context), kSpellingOn)) {
    g_object_set_data(G_OBJECT(context), kSpellingOn, GINT_TO_POINTER(1));
    enable_spell_checking(context);
  }
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(on_first_input), nullptr);
  return FALSE;
}

}  // namespace

void enable_spell_checking_on_first_input(WebKitWebView* view) {
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_first_input), nullptr);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_first_input), nullptr);
}

}  // namespace tovra::native
