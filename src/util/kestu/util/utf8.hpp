#pragma once
// UTF-8 validation and the lossy decoding used wherever outside bytes become
// text (decoded URL paths, file names): each invalid sequence becomes U+FFFD.
#include <string>
#include <string_view>

namespace kestu::util::utf8 {

// Rejects overlong forms, surrogates and code points past U+10FFFF as well as broken sequences.
[[nodiscard]] bool is_valid(std::string_view bytes);

// Replaces every maximal invalid subsequence by one U+FFFD, the substitution
// that WHATWG's decoder and most standard libraries make.
[[nodiscard]] std::string lossy(std::string_view bytes);

}  // namespace kestu::util::utf8
