// layer: client, service/zoom_steps.cpp. The zoom-level file as the client reads it: any text gives
// a level the page can be laid out at (a mended one with a warning), and a written level reads back
// the same.
#include <cmath>

#include "tovra/service/zoom_steps.hpp"
#include "target.hpp"

KESTU_FUZZ_TARGET(zoom_level) {
  using kestu::fuzz::require;
  namespace service = tovra::service;
  const auto read = service::read_zoom_level(kestu::fuzz::text(data));
  require(std::isfinite(read.level) && read.level >= 0.3 && read.level <= 4.0, "the level is within the steps");
  const auto again = service::read_zoom_level(service::zoom_level_text(read.level));
  require(again.warning.empty(), "a written level is read without a warning");
  require(again.level == read.level, "a written level reads back the same");
}
