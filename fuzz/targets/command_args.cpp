// layer: core. Command arguments: the input is a payload's JSON text, and every argument type
// the commands take is read from its member "a". Integers agree with a range reference, text is
// valid UTF-8, event targets and names read back, and a value taken as it is is refused exactly
// when it nests deeper than the limit (counted on the text, as a reference).
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kestu/plugins/window/theme_arg.hpp"
#include "kestu/event/name.hpp"
#include "kestu/event/target.hpp"
#include "kestu/image/js_image.hpp"
#include "kestu/ipc/channel_id.hpp"
#include "kestu/ipc/command_args.hpp"
#include "kestu/path/base_directory.hpp"
#include "target.hpp"
#include "kestu/util/utf8.hpp"

namespace {

using kestu::fuzz::require;
using Json = nlohmann::json;

// Deepest nesting of arrays and objects in JSON text, strings skipped.
std::size_t text_depth(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

template <class T>
void integer(const kestu::ipc::CommandArgs& args, const Json& value) {
  auto got = args.get<T>("a");
  bool in_range = false;
  if (value.is_number_unsigned()) {
    in_range = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
  } else if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    in_range = std::is_signed_v<T> ? v >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                                         v <= static_cast<std::int64_t>(std::numeric_limits<T>::max())
                                   : v >= 0 && static_cast<std::uint64_t>(v) <= std::numeric_limits<T>::max();
  }
  require(got.has_value() == in_range, "an integer is accepted exactly within its type's range");
  if (got && value.is_number_unsigned()) require(static_cast<std::uint64_t>(*got) == value.get<std::uint64_t>(), "the integer keeps its value");
  if (got && !value.is_number_unsigned()) require(static_cast<std::int64_t>(*got) == value.get<std::int64_t>(), "the integer keeps its value");
}

template <class T>
void any(const kestu::ipc::CommandArgs& args) {
  (void)args.get<T>("a");
  (void)args.get<std::optional<T>>("a");
}

}  // namespace

KESTU_FUZZ_TARGET(command_args) {
  // The JSON reader stops at a NUL byte, so the reference reads no further either.
  std::string_view text = kestu::fuzz::text(data);
  text = text.substr(0, text.find('\0'));
  Json payload = Json::parse(text, nullptr, false);
  if (payload.is_discarded()) return;
  const kestu::ipc::InvokeBody body(std::move(payload));
  const kestu::ipc::CommandArgs args("fuzz", body, "fuzz");
  const Json& whole = body.json();
  if (!whole.is_object() || !whole.contains("a")) {
    require(!args.get<bool>("a"), "a missing argument is refused");
    auto optional = args.get<std::optional<Json>>("a");
    require(optional && !*optional, "a missing optional argument is empty");
    return;
  }
  const Json& value = whole["a"];

  auto taken = args.get<Json>("a");
  if (whole.size() == 1) {
    // "a" is all there is, so the text's depth is one more than the value's.
    require(taken.has_value() == (text_depth(text) <= kestu::ipc::kMaxJsonDepth + 1),
            "a value is taken exactly when the reference finds it within the depth limit");
  }
  if (taken && text_depth(text) <= 64) require(*taken == value, "a value is taken as it is");

  integer<std::int8_t>(args, value);
  integer<std::uint8_t>(args, value);
  integer<std::int32_t>(args, value);
  integer<std::uint32_t>(args, value);
  integer<std::int64_t>(args, value);
  integer<std::uint64_t>(args, value);
  if (auto s = args.get<std::string>("a")) require(kestu::util::utf8::is_valid(*s), "text is valid UTF-8");
  if (auto f = args.get<float>("a")) require(std::isfinite(*f), "a float is finite");
  any<bool>(args);
  any<double>(args);
  any<std::vector<std::string>>(args);
  any<std::map<std::string, std::optional<int>>>(args);
  any<std::array<double, 2>>(args);
  any<kestu::ipc::JavaScriptChannelId>(args);
  any<kestu::path::BaseDirectory>(args);
  any<kestu::runtime::Theme>(args);
  any<kestu::JsImage>(args);
  if (auto name = args.get<kestu::EventName>("a")) {
    require(kestu::is_event_name_valid(name->value), "a decoded event name is valid");
  }
  if (auto target = args.get<kestu::EventTarget>("a")) {
    auto again = kestu::event_target_from_json(kestu::event_target_to_json(*target));
    require(again && *again == *target, "an event target reads back as itself");
  }
}
