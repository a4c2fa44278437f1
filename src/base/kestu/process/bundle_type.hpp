#pragma once
// How the program was packaged, as recorded by the packaging step in a marker that it
// overwrites in place in the built binary (see tools/bundle_marker).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kestu {

enum class BundleType : std::uint8_t { Deb, Rpm, AppImage, Msi, Nsis, App, Dmg };

// "deb", "rpm", "appimage", "msi", "nsis", "app", "dmg".
[[nodiscard]] std::string_view name(BundleType type);

// The marker is 24 bytes of fixed text and a three-letter code: 27 bytes, no terminator.
inline constexpr std::size_t kBundleMarkerSize = 27;

// The kind that a marker's bytes name; nothing for an unknown code, for damaged fixed text
// and for any length other than 27.
[[nodiscard]] std::optional<BundleType> bundle_type_from_marker(std::span<const char> marker);

// The kind that this program's own marker names, read afresh at each call.
[[nodiscard]] std::optional<BundleType> bundle_type();

}  // namespace kestu
