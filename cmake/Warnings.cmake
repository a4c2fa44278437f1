# Every target of the project compiles with the same warnings; kestu_warnings carries them.
add_library(kestu_warnings INTERFACE)
target_compile_options(kestu_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local
  -Wnon-virtual-dtor -Wno-missing-field-initializers)
# GCC 12 reports "may be used uninitialized" inside std::variant's own move and copy code when
# it inlines them (a known false positive of that release); -Wuninitialized still reports the
# plain cases.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(kestu_warnings INTERFACE -Wno-maybe-uninitialized)
endif()
# At -O3 the same release also reports overlapping copies of sizes near 2^63 inside
# std::string's own appends (char_traits.h, GCC bug 105651): no such copy exists. Our own
# code still gets -Wrestrict from every other compiler.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(kestu_warnings INTERFACE -Wno-restrict)
endif()
