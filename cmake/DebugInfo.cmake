# Each test host links the whole framework statically, so uncompressed debug info made three
# build trees outgrow a modest disk. Compressed sections keep full backtraces at a fraction of
# the size; sanitizer builds only need line tables for their reports.
#
# KESTU_DEBUG_INFO=lines keeps line tables only everywhere: full debug info is about 40 % of the
# compile time of a test file, and a test run only needs file and line in its reports, so the
# test command builds its trees that way. A tree for stepping through in a debugger keeps the
# default.
set(KESTU_DEBUG_INFO "" CACHE STRING "Debug info: empty (full, or line tables in sanitizer builds) or 'lines'")
add_compile_options(-gz)
add_link_options(-gz)
if(KESTU_SANITIZE OR KESTU_DEBUG_INFO STREQUAL "lines")
  add_compile_options(-g1)
endif()
