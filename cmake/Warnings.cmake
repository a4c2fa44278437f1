# Every target of the project compiles with the same warnings; kestu_warnings carries them.
add_library(kestu_warnings INTERFACE)
target_compile_options(kestu_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local
  -Wnon-virtual-dtor -Wno-missing-field-initializers)
