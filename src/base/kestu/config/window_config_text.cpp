// Parsing a window configuration from JSON text. A JSON object value cannot hold the
// same key twice, so the text is read with a SAX handler that keeps the top-level members
// in document order, repeats included, and notes keys repeated in nested objects.
#include <set>
#include <string>
#include <vector>

#include "kestu/config/decode.hpp"
#include "kestu/config/window_config.hpp"
#include "kestu/config/window_config_entries.hpp"

namespace kestu {
namespace {

using nlohmann::json;

class MemberCollector final : public nlohmann::json_sax<json> {
 public:
  struct Member {
    std::string key;
    json value;
    std::optional<std::string> nested_duplicate;
  };

  bool top_is_object() const { return top_object_; }
  const json& root() const { return root_; }
  std::vector<Member>& members() { return members_; }
  const std::string& error() const { return error_; }

  bool null() override { return put(json()) != nullptr; }
  bool boolean(bool val) override { return put(json(val)) != nullptr; }
  bool number_integer(number_integer_t val) override { return put(json(val)) != nullptr; }
  bool number_unsigned(number_unsigned_t val) override { return put(json(val)) != nullptr; }
  bool number_float(number_float_t val, const string_t&) override { return put(json(val)) != nullptr; }
  bool string(string_t& val) override { return put(json(val)) != nullptr; }
  bool binary(binary_t& val) override { return put(json::binary(val)) != nullptr; }

  bool start_object(std::size_t) override {
    key_sets_.emplace_back();
    if (!started_) {
      started_ = true;
      top_object_ = true;
      return true;
    }
    open_.push_back(put(json::object()));
    return true;
  }

  bool end_object() override {
    key_sets_.pop_back();
    if (!open_.empty()) open_.pop_back();
    return true;
  }

  bool start_array(std::size_t) override {
    open_.push_back(put(json::array()));
    return true;
  }

  bool end_array() override {
    open_.pop_back();
    return true;
  }

  bool key(string_t& val) override {
    bool repeated = !key_sets_.back().insert(val).second;
    // Repeats among the top-level members are found by the field table, which also
    // knows the aliases; here only repeats below them are recorded.
    if (repeated && top_object_ && !open_.empty() && !members_.back().nested_duplicate) {
      members_.back().nested_duplicate = val;
    }
    key_ = val;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    error_ = ex.what();
    // The library prefixes its own exception id, which means nothing to a page.
    if (auto end = error_.find("] "); error_.starts_with("[json.exception.") && end != std::string::npos) {
      error_.erase(0, end + 2);
    }
    return false;
  }

 private:
  // Places a value where the document puts it and returns where it now lives. A child is
  // only ever added to the innermost open container, so the pointers to the open
  // containers stay valid.
  json* put(json value) {
    started_ = true;
    if (open_.empty()) {
      if (top_object_) {
        members_.push_back({key_, std::move(value), std::nullopt});
        return &members_.back().value;
      }
      root_ = std::move(value);
      return &root_;
    }
    json* parent = open_.back();
    if (parent->is_array()) {
      parent->push_back(std::move(value));
      return &parent->back();
    }
    json& slot = (*parent)[key_];
    slot = std::move(value);
    return &slot;
  }

  bool started_ = false;
  bool top_object_ = false;
  json root_;
  std::vector<Member> members_;
  std::vector<json*> open_;
  std::vector<std::set<std::string>> key_sets_;
  std::string key_;
  std::string error_;
};

}  // namespace

std::expected<WindowConfig, std::string> parse_window_config_text(std::string_view text) {
  MemberCollector collector;
  bool ok = false;
  try {
    ok = json::sax_parse(text.begin(), text.end(), &collector);
  } catch (const json::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
  if (!ok) return std::unexpected(collector.error());
  if (!collector.top_is_object()) return std::unexpected(decode::invalid_type(collector.root(), "struct WindowConfig"));
  std::vector<window_config_detail::Entry> entries;
  entries.reserve(collector.members().size());
  for (auto& member : collector.members()) entries.push_back({member.key, &member.value, member.nested_duplicate});
  return window_config_detail::parse_entries(entries);
}

}  // namespace kestu
