// Spell checking in text fields, in the languages the person chose (by default those of the
// user's locale), with the dictionaries the system has (enchant finds hunspell's). The context
// menu of a text field offers WebKit's suggestions, "Add to dictionary" for a misspelt word in
// place of WebKit's Learn and Ignore items (which WebKitGTK leaves greyed out), and a
// Languages submenu with a check item per installed dictionary. The choice and the added
// words are kept in the client's config directory.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kestu/runtime/log.hpp"
#include "kestu/util/glib.hpp"
#include "kestu/util/log.hpp"
#include "kestu/util/task/boundary.hpp"
#include "tovra/native/dictionaries.hpp"
#include "tovra/native/features.hpp"
#include "tovra/service/spelling_choice.hpp"

namespace tovra::native {

namespace {

constexpr const char* kStateKey = "tovra-spelling";

// The spelling state of a web context, kept on it (main thread only).
struct Spelling {
  WebKitWebContext* context = nullptr;               // the owner of this state
  std::filesystem::path languages_file, words_file;  // empty: nothing is kept
  std::vector<std::string> chosen;                   // the languages checked, in order
  std::vector<std::string> installed;                // the menu's dictionaries, once asked
  bool listed = false;
};

// The user's languages, most wanted first, as enchant names them.
std::vector<std::string> locale_languages() {
  std::vector<std::string> languages;
  for (const gchar* const* name = g_get_language_names(); *name; ++name) {
    std::string lang = *name;
    if (lang == "C" || lang == "POSIX" || lang.find_first_of(".@") != std::string::npos) continue;
    if (std::find(languages.begin(), languages.end(), lang) == languages.end()) languages.push_back(lang);
  }
  if (languages.empty()) languages.emplace_back("en_US");
  return languages;
}

// Gives WebKit the chosen languages and takes back those it found a dictionary for, so that the
// menu checks what is in use. No language at all turns checking off: WebKit would otherwise
// fall back to a default language.
void apply(Spelling& s) {
  if (s.chosen.empty()) {
    webkit_web_context_set_spell_checking_enabled(s.context, FALSE);
    return;
  }
  std::vector<const gchar*> list;
  for (const auto& l : s.chosen) list.push_back(l.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(s.context, list.data());
  webkit_web_context_set_spell_checking_enabled(s.context, TRUE);
  if (const gchar* const* in_use = webkit_web_context_get_spell_checking_languages(s.context)) {
    std::vector<std::string> used;
    for (; *in_use; ++in_use) used.emplace_back(*in_use);
    if (!used.empty()) s.chosen = std::move(used);
  }
}

const std::vector<std::string>& installed(Spelling& s) {
  if (!s.listed) {
    s.installed = installed_dictionaries();
    std::stable_sort(s.installed.begin(), s.installed.end(), [](const std::string& a, const std::string& b) {
      return service::language_name(a) < service::language_name(b);
    });
    s.listed = true;
  }
  return s.installed;
}

Spelling* spelling_of(WebKitWebContext* context) {
  return static_cast<Spelling*>(g_object_get_data(G_OBJECT(context), kStateKey));
}

// ---- Languages

struct LanguageItem {
  Spelling* spelling;
  std::string code;
};

// WebKit activates a check item's action (with no parameter) rather than changing its state.
void on_language_toggled(GSimpleAction* action, GVariant*, gpointer data) noexcept {
  (void)kestu::util::guarded("choose a spelling language", [&] {
    auto& item = *static_cast<LanguageItem*>(data);
    auto& s = *item.spelling;
    GVariant* state = g_action_get_state(G_ACTION(action));
    const bool on = !g_variant_get_boolean(state);
    g_variant_unref(state);
    g_simple_action_set_state(action, g_variant_new_boolean(on));
    auto& chosen = s.chosen;
    const auto at = std::find(chosen.begin(), chosen.end(), item.code);
    if (on && at == chosen.end()) chosen.push_back(item.code);
    if (!on && at != chosen.end()) chosen.erase(at);
    apply(s);
    if (on && !s.words_file.empty()) teach_dictionaries({item.code}, service::load_words(s.words_file));
    if (s.languages_file.empty()) return;
    if (auto r = service::save_languages(s.languages_file, chosen); !r)
      kestu::runtime::log_error(fmt::format("cannot keep the spelling languages: {}", r.error().message()));
    else
      kestu::util::log_debug(fmt::format("spelling languages: {}", fmt::join(chosen, " ")));
  });
}

WebKitContextMenuItem* languages_item(Spelling& s, std::string& described) {
  WebKitContextMenu* submenu = webkit_context_menu_new();
  std::vector<std::string> shown;
  for (const auto& code : installed(s)) {
    const bool on = std::find(s.chosen.begin(), s.chosen.end(), code) != s.chosen.end();
    // WebKit finds a menu item's action by its name, so each has a name of its own.
    const std::string action_name = fmt::format("spelling-language-{}", shown.size());
    GSimpleAction* action = g_simple_action_new_stateful(action_name.c_str(), nullptr, g_variant_new_boolean(on));
    g_signal_connect_data(
        action, "activate", G_CALLBACK(on_language_toggled), new LanguageItem{&s, code},
        [](gpointer p, GClosure*) { delete static_cast<LanguageItem*>(p); }, GConnectFlags{});
    const std::string name = service::language_name(code);
    webkit_context_menu_append(submenu,
                               webkit_context_menu_item_new_from_gaction(G_ACTION(action), name.c_str(), nullptr));
    g_object_unref(action);
    shown.push_back(fmt::format("{} {} {}", on ? "[x]" : "[ ]", code, name));
  }
  described = fmt::format("Languages: {}", fmt::join(shown, ", "));
  return webkit_context_menu_item_new_with_submenu("Languages", submenu);
}

// ---- Add to dictionary

// The word at the caret of the focused text field, or the selected text: the word WebKit
// gave suggestions for, which it takes from the caret or the selection in the same way. Run in
// a world of its own, so that the page's scripts cannot stand in for the DOM's getters.
constexpr const char* kWordAtCaret = R"js((() => {
  let el = document.activeElement;
  try {
    for (;;) {
      if (el && el.shadowRoot && el.shadowRoot.activeElement) el = el.shadowRoot.activeElement;
      else if (el && el.contentDocument && el.contentDocument.activeElement) el = el.contentDocument.activeElement;
      else break;
    }
  } catch (e) {}
  let text = '', start = 0, end = 0;
  if (el instanceof HTMLTextAreaElement || el instanceof HTMLInputElement) {
    text = el.value; start = el.selectionStart; end = el.selectionEnd;
  } else {
    const sel = (el && el.ownerDocument ? el.ownerDocument : document).getSelection();
    if (!sel || !sel.anchorNode || sel.anchorNode.nodeType !== Node.TEXT_NODE) return '';
    text = sel.anchorNode.data; start = sel.anchorOffset;
    end = sel.focusNode === sel.anchorNode ? sel.focusOffset : start;
    if (end < start) [start, end] = [end, start];
  }
  if (start == null) return '';
  if (end > start) return text.slice(start, end).trim();
  for (const s of new Intl.Segmenter(undefined, { granularity: 'word' }).segment(text))
    if (s.isWordLike && s.index <= start && start <= s.index + s.segment.length) return s.segment;
  return '';
})())js";

void on_word_found(GObject* source, GAsyncResult* result, gpointer) noexcept {
  (void)kestu::util::guarded("add to the dictionary", [&] {
    auto* view = WEBKIT_WEB_VIEW(source);
    kestu::util::GErrorPtr error;
    auto value = GObjectPtr<JSCValue>::adopt(webkit_web_view_evaluate_javascript_finish(view, result, error.out()));
    if (!value) {
      kestu::runtime::log_error(
          fmt::format("cannot find the word to add: {}", kestu::util::message_of(error, "no answer")));
      return;
    }
    std::string word;
    if (jsc_value_is_string(value.get())) word = kestu::util::GCharPtr(jsc_value_to_string(value.get())).get();
    Spelling* s = spelling_of(webkit_web_view_get_context(view));
    if (!s) return;
    std::vector<std::string> words{word};
    if (!s->words_file.empty()) {
      auto added = service::add_word(s->words_file, word);
      if (!added) {
        kestu::runtime::log_error(fmt::format("cannot add the word to the dictionary: {}", added.error().message()));
        return;
      }
    } else if (!service::is_acceptable_word(word)) {
      return;
    }
    // The word is the person's writing: the log does not tell it.
    kestu::util::log_debug("spelling: a word was added to the dictionary");
    teach_dictionaries(s->chosen, std::move(words));
  });
}

// The view that a menu's "Add to dictionary" belongs to; the menu may outlive it.
struct AddWord {
  GWeakRef view;
};

void on_add_word(GSimpleAction*, GVariant*, gpointer data) noexcept {
  auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&static_cast<AddWord*>(data)->view));
  if (!view) return;
  webkit_web_view_evaluate_javascript(view, kWordAtCaret, -1, "tovra-spelling", nullptr, nullptr, on_word_found,
                                      nullptr);
  g_object_unref(view);
}

WebKitContextMenuItem* add_word_item(WebKitWebView* view) {
  GSimpleAction* action = g_simple_action_new("add-to-dictionary", nullptr);
  auto* data = new AddWord;
  g_weak_ref_init(&data->view, view);
  g_signal_connect_data(
      action, "activate", G_CALLBACK(on_add_word), data,
      [](gpointer p, GClosure*) {
        auto* d = static_cast<AddWord*>(p);
        g_weak_ref_clear(&d->view);
        delete d;
      },
      GConnectFlags{});
  auto* item = webkit_context_menu_item_new_from_gaction(G_ACTION(action), "Add to dictionary", nullptr);
  g_object_unref(action);
  return item;
}

// ---- The menu

gboolean on_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                         gpointer) noexcept {
  (void)kestu::util::guarded("spelling menu", [&] {
    if (!webkit_hit_test_result_context_is_editable(hit)) return;
    Spelling* s = spelling_of(webkit_web_view_get_context(view));
    if (!s) return;
    // WebKit's Learn and Ignore items stand for a misspelt word; the client's item takes the
    // place of the first.
    int position = -1, index = 0, suggestions = 0;
    const kestu::util::GListPtr items(g_list_copy(webkit_context_menu_get_items(menu)));
    for (GList* i = items.get(); i; i = i->next, ++index) {
      auto* item = WEBKIT_CONTEXT_MENU_ITEM(i->data);
      switch (webkit_context_menu_item_get_stock_action(item)) {
        case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS: ++suggestions; break;
        case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
        case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
          if (position < 0) position = index;
          webkit_context_menu_remove(menu, item);
          --index;
          break;
        default: break;
      }
    }
    if (position >= 0) webkit_context_menu_insert(menu, add_word_item(view), position);
    std::string languages;
    webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    webkit_context_menu_append(menu, languages_item(*s, languages));
    // What the person is offered, for the tests that drive the menu with the keyboard.
    kestu::util::log_debug(fmt::format(
        "spelling menu: {} suggestions; {}; {}", suggestions,
        position >= 0 ? fmt::format("\"Add to dictionary\" at {}", position) : std::string("no misspelt word"),
        languages));
  });
  return FALSE;
}

}  // namespace

void enable_spell_checking(const Features& features, WebKitWebContext* context) {
  auto state = std::make_unique<Spelling>();
  state->context = context;
  const auto& dir = features.config->config_directory;
  if (!dir.empty()) {
    state->languages_file = dir / service::kSpellingLanguagesFile;
    state->words_file = dir / service::kSpellingWordsFile;
  }
  auto stored = state->languages_file.empty() ? std::nullopt : service::load_languages(state->languages_file);
  state->chosen = stored ? *stored : locale_languages();
  apply(*state);
  // The words reach the personal dictionaries again, in case these were emptied or a language
  // was added since.
  if (!state->words_file.empty()) teach_dictionaries(state->chosen, service::load_words(state->words_file));
  g_object_set_data_full(G_OBJECT(context), kStateKey, state.release(),
                         [](gpointer p) { delete static_cast<Spelling*>(p); });
}

void connect_spelling_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

namespace {

// Runs before WebKit hands the press to the page, so the keys typed and the context menu
// opened by this very press already find the dictionaries.
gboolean on_first_input(GtkWidget* widget, GdkEvent* /*event*/, gpointer data) noexcept {
  WebKitWebContext* context = webkit_web_view_get_context(WEBKIT_WEB_VIEW(widget));
  if (!g_object_get_data(G_OBJECT(context), kStateKey))
    enable_spell_checking(*static_cast<const Features*>(data), context);
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(on_first_input), data);
  return FALSE;
}

}  // namespace

void enable_spell_checking_on_first_input(const Features& features, WebKitWebView* view) {
  auto* data = const_cast<Features*>(&features);
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_first_input), data);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_first_input), data);
}

}  // namespace tovra::native
