#pragma once
// What the predefined items are called and which keys they answer to on this desktop.
#include <optional>
#include <string>
#include <string_view>

#include "kestu/menu/accelerator.hpp"
#include "kestu/menu/item.hpp"

namespace kestu::menu {

// The name pages give the kind ("Copy", "Separator", ...), and back.
[[nodiscard]] std::optional<Predefined> predefined_from_name(std::string_view name);
[[nodiscard]] std::string_view predefined_name(Predefined which);
// "About" is followed by the application's name when the metadata has one.
[[nodiscard]] std::string predefined_label(Predefined which, const std::optional<AboutMetadata>& about);
// The keys the item answers to on this desktop; absent for items without one.
[[nodiscard]] std::optional<Accelerator> predefined_accelerator(Predefined which);

}  // namespace kestu::menu
