# Each test host links the whole framework statically, so uncompressed debug info made three
# build trees outgrow a modest disk. Compressed sections keep full backtraces at a fraction of
# the size; sanitizer builds only need line tables for their reports.
add_compile_options(-gz)
add_link_options(-gz)
if(KESTU_SANITIZE)
  add_compile_options(-g1)
endif()
