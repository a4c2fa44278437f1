#include "kestu/ipc/message_scan.hpp"

#include <cstdint>
#include <limits>

#include "kestu/ipc/headers.hpp"

namespace kestu::ipc {

namespace {

constexpr std::size_t kMaxU32Digits = 10;

class Scan {
 public:
  explicit Scan(std::string_view text) : t_(text) {
    // The parser skips a byte-order mark before the document.
    if (t_.starts_with("\xEF\xBB\xBF")) i_ = 3;
  }

  bool eat(char c) {
    space();
    if (i_ >= t_.size() || t_[i_] != c) return false;
    ++i_;
    return true;
  }

  bool at_end() {
    space();
    return i_ == t_.size();
  }

  // Printable ASCII between quotes and no escape: the text is the value.
  std::optional<std::string_view> plain_string() {
    if (!eat('"')) return std::nullopt;
    const std::size_t start = i_;
    for (; i_ < t_.size(); ++i_) {
      const auto c = static_cast<unsigned char>(t_[i_]);
      if (c == '"') return t_.substr(start, i_++ - start);
      if (c == '\\' || c < 0x20 || c >= 0x7f) return std::nullopt;
    }
    return std::nullopt;
  }

  // Decimal digits without a leading zero, sign, fraction or exponent, within 32 bits.
  std::optional<std::uint32_t> plain_u32() {
    space();
    const std::size_t start = i_;
    std::uint64_t value = 0;
    while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') value = value * 10 + static_cast<unsigned>(t_[i_++] - '0');
    const std::size_t digits = i_ - start;
    if (digits == 0 || digits > kMaxU32Digits || (digits > 1 && t_[start] == '0')) return std::nullopt;
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    if (i_ < t_.size() && (t_[i_] == '.' || t_[i_] == 'e' || t_[i_] == 'E')) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  }

  std::optional<bool> plain_bool() {
    space();
    for (const bool value : {true, false}) {
      const std::string_view word = value ? "true" : "false";
      if (t_.substr(i_).starts_with(word)) {
        i_ += word.size();
        return value;
      }
    }
    return std::nullopt;
  }

  // Where one value ends, by its quotes and brackets only; what is inside is for the parser.
  std::optional<std::string_view> value_text() {
    space();
    const std::size_t start = i_;
    if (i_ >= t_.size()) return std::nullopt;
    if (t_[i_] == '"') {
      if (!skip_string()) return std::nullopt;
    } else if (t_[i_] == '{' || t_[i_] == '[') {
      std::size_t depth = 0;
      do {
        const char c = t_[i_];
        if (c == '"') {
          if (!skip_string()) return std::nullopt;
          continue;
        }
        if (c == '{' || c == '[') ++depth;
        if (c == '}' || c == ']') --depth;
        ++i_;
      } while (depth > 0 && i_ < t_.size());
      if (depth > 0) return std::nullopt;
    } else {
      while (i_ < t_.size() && !is_space(t_[i_]) && t_[i_] != ',' && t_[i_] != '}' && t_[i_] != ']') ++i_;
    }
    return t_.substr(start, i_ - start);
  }

 private:
  static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  void space() {
    while (i_ < t_.size() && is_space(t_[i_])) ++i_;
  }
  // At an opening quote; past the closing one.
  bool skip_string() {
    for (++i_; i_ < t_.size(); ++i_) {
      if (t_[i_] == '\\') {
        ++i_;
      } else if (t_[i_] == '"') {
        ++i_;
        return true;
      }
    }
    return false;
  }

  std::string_view t_;
  std::size_t i_ = 0;
};

// The options the bridge writes: whether its scheme path has failed and, beside any headers
// of the caller's, its page token, which it sends with every call. Any other options (a
// caller's own headers among them) go to the general parser.
std::optional<RequestOptions> plain_options(std::string_view text) {
  RequestOptions options;
  if (text == "null") return options;
  Scan scan(text);
  if (!scan.eat('{')) return std::nullopt;
  if (scan.eat('}')) return options;
  bool headers = false;
  bool blocked = false;
  do {
    const auto name = scan.plain_string();
    if (!name || !scan.eat(':')) return std::nullopt;
    if (*name == "headers" && !headers) {
      headers = true;
      if (!scan.eat('{')) return std::nullopt;
      const auto header = scan.plain_string();
      if (!header || *header != kPageTokenHeader || !scan.eat(':')) return std::nullopt;
      const auto token = scan.plain_string();
      if (!token || !scan.eat('}')) return std::nullopt;
      options.headers.emplace_back(*header, *token);
    } else if (*name == "customProtocolIpcBlocked" && !blocked) {
      blocked = true;
      const auto value = scan.plain_bool();
      if (!value) return std::nullopt;
      options.custom_protocol_ipc_blocked = *value;
    } else {
      return std::nullopt;
    }
  } while (scan.eat(','));
  if (!scan.eat('}') || !scan.at_end()) return std::nullopt;
  return options;
}

}  // namespace

std::optional<Message> scan_plain_message(std::string_view text) {
  Scan scan(text);
  if (!scan.eat('{')) return std::nullopt;
  std::optional<std::string_view> cmd, key, payload, options;
  std::optional<std::uint32_t> callback, error;
  do {
    const auto name = scan.plain_string();
    if (!name || !scan.eat(':')) return std::nullopt;
    // A member given twice, or one the message does not have, is the parser's to judge.
    if (*name == "cmd" && !cmd) {
      if (!(cmd = scan.plain_string())) return std::nullopt;
    } else if (*name == "callback" && !callback) {
      if (!(callback = scan.plain_u32())) return std::nullopt;
    } else if (*name == "error" && !error) {
      if (!(error = scan.plain_u32())) return std::nullopt;
    } else if (*name == "payload" && !payload) {
      if (!(payload = scan.value_text())) return std::nullopt;
    } else if (*name == "options" && !options) {
      if (!(options = scan.value_text())) return std::nullopt;
    } else if (*name == "__KESTU_INVOKE_KEY__" && !key) {
      if (!(key = scan.plain_string())) return std::nullopt;
    } else {
      return std::nullopt;
    }
  } while (scan.eat(','));
  if (!scan.eat('}') || !scan.at_end()) return std::nullopt;
  if (!cmd || !callback || !error || !payload || !key) return std::nullopt;

  auto request_options = options ? plain_options(*options) : RequestOptions{};
  if (!request_options) return std::nullopt;
  nlohmann::json value = nlohmann::json::parse(*payload, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return Message{std::string(*cmd), CallbackFn{*callback}, CallbackFn{*error},
                 std::move(value),  std::move(*request_options), std::string(*key)};
}

}  // namespace kestu::ipc
