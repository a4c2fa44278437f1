#include "core/service/zoom_steps.hpp"

#include <array>

namespace kestu::service {

namespace {
constexpr std::array<double, 15> kLevels{0.3, 0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0};
// A level read back from a file may differ from its step in the last digits.
constexpr double kSlack = 0.005;
}  // namespace

double next_zoom_level(double current, ZoomKey key) {
  switch (key) {
    case ZoomKey::Reset:
      return 1.0;
    case ZoomKey::In:
      for (double level : kLevels)
        if (level > current + kSlack) return level;
      return kLevels.back();
    case ZoomKey::Out:
      for (auto it = kLevels.rbegin(); it != kLevels.rend(); ++it)
        if (*it < current - kSlack) return *it;
      return kLevels.front();
  }
  return 1.0;
}

}  // namespace kestu::service
