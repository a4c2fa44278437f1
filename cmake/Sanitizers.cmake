if(KESTU_SANITIZE)
  string(REPLACE ";" "," _kestu_san "${KESTU_SANITIZE}")
  # -Og: the sanitizers find the same faults at any level, and it compiles about a third
  # faster than the build type's -O2; these trees exist to run the tests.
  add_compile_options(-fsanitize=${_kestu_san} -fno-omit-frame-pointer -Og)
  add_link_options(-fsanitize=${_kestu_san})
  # Undefined behaviour fails the test that meets it instead of scrolling past in its output.
  if("undefined" IN_LIST KESTU_SANITIZE)
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
