#pragma once
// The launcher entry over D-Bus: badge count, progress and urgency of the application.
#include <cstdint>
#include <optional>
#include <string>

#include "kestu/desktop/error.hpp"
#include "kestu/desktop/types.hpp"

namespace kestu::runtime {

void set_badge_count(const std::optional<std::int64_t>& count, const std::optional<std::string>& desktop_filename);
// Sent to the launcher entry the state names; nothing without one.
void set_progress_bar(const ProgressBarState& state);
// Count and urgency in one launcher update, as a page's unread marker sets them.
void set_unread_badge(const std::optional<std::int64_t>& count, bool urgent, const std::string& desktop_filename);
// The urgency alone, leaving count and progress as they are.
void set_launcher_urgent(bool urgent, const std::string& desktop_filename);

}  // namespace kestu::runtime
