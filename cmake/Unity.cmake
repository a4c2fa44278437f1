# KESTU_UNITY_BUILD compiles each target's sources in batches, one compiler run per batch: the
# heavy headers (the standard library, {fmt}, nlohmann::json, GoogleTest, the framework's own)
# are then parsed and their templates instantiated once per batch instead of once per file.
# The test command builds its trees so; a developer tree keeps one file per compiler run, which
# rebuilds less after an edit and shows a missing include at once.
#
# In a batch the files share one translation unit, so two files must not define the same name
# in an anonymous namespace or as a static function, nor leave a using-directive that makes
# another file's names ambiguous. A file that cannot share is marked with the source property
# SKIP_UNITY_BUILD_INCLUSION.
option(KESTU_UNITY_BUILD "Compile the sources of each target in batches (faster full builds)" OFF)
set(KESTU_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per batch in a unity build")
if(KESTU_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${KESTU_UNITY_BATCH_SIZE})
endif()

# Xlib's headers define macros with everyday names (None, Status, Bool, Window, ...), which
# would break every file after them in a batch: a source that includes them is compiled alone.
function(kestu_unity_alone_if_xlib)
  foreach(_src IN LISTS ARGN)
    file(STRINGS ${_src} _xlib REGEX "^[ \t]*#[ \t]*include[ \t]*<(X11/|gdk/gdkx)")
    if(_xlib)
      set_source_files_properties(${_src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
