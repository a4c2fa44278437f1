if(NOT TARGET unit_base)
  return()
endif()
# The asset tests read a small fixture folder as a generated store.
kestu_embed_assets(unit_base ${CMAKE_CURRENT_LIST_DIR}/fixture fixture::embedded_assets
  DEFINE FIXTURE_HOST=chat.example.test
  GLOBAL_SCRIPT_HASHES index.html)
# The client's start page test reads Tovra's own frontend, embedded the same way the
# application embeds it.
if(TARGET unit_tovra)
  kestu_embed_assets(unit_tovra ${PROJECT_SOURCE_DIR}/src/tovra/frontend tovra_frontend::embedded_assets
    DEFINE TOVRA_SERVICE_HOST=${TOVRA_SERVICE_HOST}
    GLOBAL_SCRIPT_HASHES index.html)
  target_compile_definitions(unit_tovra PRIVATE TOVRA_SERVICE_HOST="${TOVRA_SERVICE_HOST}")
endif()
