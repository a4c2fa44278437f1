#include "kestu/menu/predefined.hpp"

#include <array>

namespace kestu::menu {

namespace {

struct PredefinedRow {
  Predefined which;
  std::string_view name;
  std::string_view label;
  std::uint8_t modifiers;
  std::string_view key;
};

constexpr std::array<PredefinedRow, 18> kPredefined{{
    {Predefined::Separator, "Separator", "", 0, ""},
    {Predefined::Copy, "Copy", "Copy", kControl, "C"},
    {Predefined::Cut, "Cut", "Cut", kControl, "X"},
    {Predefined::Paste, "Paste", "Paste", kControl, "V"},
    {Predefined::SelectAll, "SelectAll", "Select All", kControl, "A"},
    {Predefined::Undo, "Undo", "Undo", kControl, "Z"},
    {Predefined::Redo, "Redo", "Redo", kControl | kShift, "Z"},
    {Predefined::Minimize, "Minimize", "Minimize", 0, ""},
    {Predefined::Maximize, "Maximize", "Maximize", 0, ""},
    {Predefined::Fullscreen, "Fullscreen", "Toggle Full Screen", 0, "F11"},
    {Predefined::Hide, "Hide", "Hide", kControl, "H"},
    {Predefined::HideOthers, "HideOthers", "Hide Others", kControl | kAlt, "H"},
    {Predefined::ShowAll, "ShowAll", "Show All", 0, ""},
    {Predefined::CloseWindow, "CloseWindow", "Close Window", kControl, "W"},
    {Predefined::Quit, "Quit", "Quit", kControl, "Q"},
    {Predefined::Services, "Services", "Services", 0, ""},
    {Predefined::BringAllToFront, "BringAllToFront", "Bring All to Front", 0, ""},
    {Predefined::About, "About", "About", 0, ""},
}};

const PredefinedRow& row(Predefined which) { return kPredefined[static_cast<std::size_t>(which)]; }

}  // namespace

std::optional<Predefined> predefined_from_name(std::string_view name) {
  for (const auto& r : kPredefined)
    if (r.name == name) return r.which;
  return std::nullopt;
}

std::string_view predefined_name(Predefined which) { return row(which).name; }

std::string predefined_label(Predefined which, const std::optional<AboutMetadata>& about) {
  if (which == Predefined::About && about && about->name) return "About " + *about->name;
  return std::string(row(which).label);
}

std::optional<Accelerator> predefined_accelerator(Predefined which) {
  const auto& r = row(which);
  if (r.key.empty()) return std::nullopt;
  return Accelerator{r.modifiers, std::string(r.key)};
}

}  // namespace kestu::menu
