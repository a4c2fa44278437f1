#pragma once
// Script source that every copy shares. The framework's own scripts are the same tens of
// kilobytes for every web view; a copy per view, made on whichever worker built the view and
// freed on the main thread, stays resident in that worker's allocator arena long after the
// view is gone.
#include <memory>
#include <string>
#include <string_view>

namespace kestu {

class ScriptText {
 public:
  ScriptText() = default;
  // The text is allocated once here; copies of the value only add a reference.
  ScriptText(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}
  // Implicit from any text, so a script is written wherever a ScriptText is wanted.
  ScriptText(std::string_view text) : ScriptText(std::string(text)) {}
  ScriptText(const char* text) : ScriptText(std::string(text)) {}

  // The text; empty for a default-made value.
  [[nodiscard]] const std::string& str() const { return text_ ? *text_ : empty_text(); }
  [[nodiscard]] bool empty() const { return str().empty(); }
  // True when both values hold the very same text, not merely equal texts.
  [[nodiscard]] bool shares_text_with(const ScriptText& other) const { return text_ && text_ == other.text_; }

  // What a cache beside the text keeps: it knows the text while anyone else still holds it,
  // without holding it itself, so its entry can go when the text does.
  class Watch {
   public:
    // True once no ScriptText holds the watched text any more.
    [[nodiscard]] bool expired() const { return text_.expired(); }
    // Whether `script` holds the very text this watch was made from.
    [[nodiscard]] bool watches(const ScriptText& script) const {
      return script.text_ && !text_.expired() && text_.lock() == script.text_;
    }

   private:
    friend class ScriptText;
    explicit Watch(std::weak_ptr<const std::string> text) : text_(std::move(text)) {}
    std::weak_ptr<const std::string> text_;
  };
  // A watch on this text that does not keep it alive.
  [[nodiscard]] Watch watch() const { return Watch(text_); }

  friend bool operator==(const ScriptText& a, const ScriptText& b) { return a.text_ == b.text_ || a.str() == b.str(); }

 private:
  static const std::string& empty_text() {
    static const std::string empty;
    return empty;
  }
  std::shared_ptr<const std::string> text_;
};

}  // namespace kestu
