/*
 * Searches and edits header lists and checks which bytes names and values may hold. Names match
 * without regard to case in both the search and the replacement. Found values are handed out as
 * pointers or views into the list, so they last only until the list changes.
 */
#include "kestu/ipc/headers.hpp"

#include "kestu/util/ascii.hpp"

namespace kestu::ipc {

namespace {

bool is_tchar(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  constexpr std::string_view kSpecials = "!#$%&'*+-.^_`|~";
  return kSpecials.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
  return util::ascii_iequals(a, b);
}

const std::string* find_header(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (equals_ignore_ascii_case(key, name)) return &value;
  }
  return nullptr;
}

std::string_view page_token(const HttpHeaders& headers) {
  const std::string* value = find_header(headers, kPageTokenHeader);
  // A token with other bytes is treated like a missing one, so callers have a single empty case to
  // handle.
  if (value == nullptr || !is_visible_ascii(*value)) return {};
  return *value;
}

void set_header(HttpHeaders& headers, std::string name, std::string value) {
  // Erased before the append, so duplicates collapse into one entry, which moves to the end of the
  // list; the name is still needed for comparing until then.
  std::erase_if(headers, [&](const auto& entry) { return equals_ignore_ascii_case(entry.first, name); });
  headers.emplace_back(std::move(name), std::move(value));
}

bool is_valid_header_name(std::string_view name) {
  // all_of is true for an empty range, hence the separate test.
  return !name.empty() &&
         std::all_of(name.begin(), name.end(), [](char c) { return is_tchar(static_cast<unsigned char>(c)); });
}

bool is_valid_header_value(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char ch) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the 0x20 test without
    // this cast.
    const auto c = static_cast<unsigned char>(ch);
    return c == '\t' || (c >= 0x20 && c != 0x7f);
  });
}

bool is_visible_ascii(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c == '\t' || (c >= 0x20 && c < 0x7f);
  });
}

}  // namespace kestu::ipc
