#include "kestu/process/bundle_type.hpp"

#include <algorithm>
#include <array>

namespace kestu {

namespace {

// The program's marker. The packaging step finds these bytes in the binary and overwrites the
// last three, so nothing else in the program may hold the same text (see kReversedPrefix).
[[gnu::used]] constexpr char kMarker[kBundleMarkerSize + 1] = "__KESTU_BUNDLE_TYPE_VAR_APP";

// Read through a volatile reference on every query: the compiler may then neither fold the
// comparison with the bytes it compiled in nor drop the marker, and a patched binary answers
// with the patched bytes.
struct MarkerRef {
  const char* data;
  std::size_t size;
};
const volatile MarkerRef g_marker{kMarker, kBundleMarkerSize};

// The fixed part, written backwards so that the binary carries the marker's text once only and
// the packaging step finds exactly one place to patch.
constexpr std::string_view kReversedPrefix = "_RAV_EPYT_ELDNUB_UTSEK__";
static_assert(kReversedPrefix.size() + 3 == kBundleMarkerSize);

struct Code {
  std::array<char, 3> letters;
  BundleType type;
};
constexpr std::array<Code, 5> kCodes{{
    {{'D', 'E', 'B'}, BundleType::Deb},
    {{'R', 'P', 'M'}, BundleType::Rpm},
    {{'A', 'P', 'P'}, BundleType::AppImage},
    {{'M', 'S', 'I'}, BundleType::Msi},
    {{'N', 'S', 'S'}, BundleType::Nsis},
}};

constexpr std::array<std::string_view, 7> kNames{"deb", "rpm", "appimage", "msi", "nsis", "app", "dmg"};

}  // namespace

std::string_view name(BundleType type) { return kNames[static_cast<std::size_t>(type)]; }

std::optional<BundleType> bundle_type_from_marker(std::span<const char> marker) {
  if (marker.size() != kBundleMarkerSize) return std::nullopt;
  const std::size_t fixed = kReversedPrefix.size();
  if (!std::equal(kReversedPrefix.rbegin(), kReversedPrefix.rend(), marker.begin())) return std::nullopt;
  for (const Code& code : kCodes) {
    if (std::equal(code.letters.begin(), code.letters.end(), marker.begin() + static_cast<std::ptrdiff_t>(fixed)))
      return code.type;
  }
  return std::nullopt;
}

std::optional<BundleType> bundle_type() {
  const char* data = g_marker.data;
  const std::size_t size = g_marker.size;
  std::array<char, kBundleMarkerSize> copy{};
  if (size != kBundleMarkerSize) return std::nullopt;
  // Byte by byte through a volatile pointer, so the load is never replaced by the constant.
  const volatile char* bytes = data;
  for (std::size_t i = 0; i < size; ++i) copy[i] = bytes[i];
  return bundle_type_from_marker(copy);
}

}  // namespace kestu
