# The start page embeds the service host and the CSP hash of its inline script, both fixed
# here at build time from the TOVRA_SERVICE_HOST setting. They go into the program, not the
# library, so that a client built for another host shares the library.
kestu_embed_assets(tovra_release ${CMAKE_CURRENT_LIST_DIR}/../frontend tovra::embedded_assets
  INCLUDE tovra/assets/assets.hpp
  DEFINE TOVRA_SERVICE_HOST=${TOVRA_SERVICE_HOST}
  GLOBAL_SCRIPT_HASHES index.html)
