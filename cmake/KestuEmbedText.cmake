# Embeds text files (page scripts, mostly) into a generated C++ source as string
# constants, so that the JavaScript stays plain files in the tree and the program
# carries it without reading anything at run time.
#
# The files are named by a manifest, one entry per constant:
#
#   # comment
#   name: file1 file2
#     file3            <- an indented line continues the entry above
#
# Paths are relative to the manifest's directory; the files of one entry are
# concatenated in the order given. Each entry becomes
#   extern const std::string_view <name>;
# in the given namespace (the declarations are written by hand in a header).
#
# Usage (configure time):
#   kestu_embed_text(MANIFEST <file> OUTPUT <generated.cpp> NAMESPACE <ns>)
# and then add OUTPUT to a target with target_sources.
#
# The same file runs in script mode (cmake -P) at build time to write OUTPUT,
# so an edited script is picked up by the next build without reconfiguring.

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode starts without the project's policies.
  cmake_minimum_required(VERSION 3.25)
endif()

set(_KESTU_EMBED_TEXT_SELF ${CMAKE_CURRENT_LIST_FILE})
# Raw string literals end at )<delimiter>"; no embedded file may contain that.
set(_KESTU_EMBED_DELIMITER "KESTU_EMBED")

# Reads a manifest into the lists <prefix>_NAMES and, per name, <prefix>_FILES_<name>
# (absolute paths).
function(_kestu_embed_read_manifest manifest prefix)
  get_filename_component(_base ${manifest} DIRECTORY)
  file(STRINGS ${manifest} _lines)
  set(_names)
  set(_current)
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "#.*$" "" _line "${_line}")
    if(_line MATCHES "^[ \t]*$")
      continue()
    endif()
    if(_line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)[ \t]*:(.*)$")
      set(_current ${CMAKE_MATCH_1})
      set(_rest "${CMAKE_MATCH_2}")
      if(_current IN_LIST _names)
        message(FATAL_ERROR "${manifest}: entry '${_current}' is named twice")
      endif()
      list(APPEND _names ${_current})
      set(_files_${_current})
    elseif(_line MATCHES "^[ \t]+(.*)$")
      if(NOT _current)
        message(FATAL_ERROR "${manifest}: continuation line before the first entry: '${_line}'")
      endif()
      set(_rest "${CMAKE_MATCH_1}")
    else()
      message(FATAL_ERROR "${manifest}: cannot read line '${_line}'")
    endif()
    string(REGEX REPLACE "[ \t]+" ";" _rest "${_rest}")
    foreach(_file IN LISTS _rest)
      if(NOT _file STREQUAL "")
        list(APPEND _files_${_current} ${_base}/${_file})
      endif()
    endforeach()
  endforeach()
  set(${prefix}_NAMES ${_names} PARENT_SCOPE)
  foreach(_name IN LISTS _names)
    if(NOT _files_${_name})
      message(FATAL_ERROR "${manifest}: entry '${_name}' names no file")
    endif()
    set(${prefix}_FILES_${_name} ${_files_${_name}} PARENT_SCOPE)
  endforeach()
endfunction()

function(_kestu_embed_write manifest output namespace)
  _kestu_embed_read_manifest(${manifest} _m)
  set(_out "// Generated from ${manifest} by KestuEmbedText.cmake; edit the sources, not this file.\n")
  string(APPEND _out "#include <string_view>\n\nnamespace ${namespace} {\n")
  foreach(_name IN LISTS _m_NAMES)
    string(APPEND _out "\nextern const std::string_view ${_name};\nconst std::string_view ${_name} =")
    foreach(_file IN LISTS _m_FILES_${_name})
      if(NOT EXISTS ${_file})
        message(FATAL_ERROR "${manifest}: ${_file} does not exist")
      endif()
      file(READ ${_file} _text)
      string(FIND "${_text}" ")${_KESTU_EMBED_DELIMITER}\"" _clash)
      if(NOT _clash EQUAL -1)
        message(FATAL_ERROR "${_file} contains the text ')${_KESTU_EMBED_DELIMITER}\"', which cannot be embedded")
      endif()
      string(APPEND _out "\n    R\"${_KESTU_EMBED_DELIMITER}(${_text})${_KESTU_EMBED_DELIMITER}\"")
    endforeach()
    string(APPEND _out ";\n")
  endforeach()
  string(APPEND _out "\n}  // namespace ${namespace}\n")
  # Leave an unchanged file alone so that its object is not rebuilt.
  if(EXISTS ${output})
    file(READ ${output} _old)
    if(_old STREQUAL _out)
      return()
    endif()
  endif()
  file(WRITE ${output} "${_out}")
endfunction()

function(kestu_embed_text)
  cmake_parse_arguments(ARG "" "MANIFEST;OUTPUT;NAMESPACE" "" ${ARGN})
  if(NOT ARG_MANIFEST OR NOT ARG_OUTPUT OR NOT ARG_NAMESPACE)
    message(FATAL_ERROR "kestu_embed_text needs MANIFEST, OUTPUT and NAMESPACE")
  endif()
  _kestu_embed_read_manifest(${ARG_MANIFEST} _m)
  set(_deps ${ARG_MANIFEST} ${_KESTU_EMBED_TEXT_SELF})
  foreach(_name IN LISTS _m_NAMES)
    list(APPEND _deps ${_m_FILES_${_name}})
  endforeach()
  # A changed manifest may name new files, so it reconfigures the build.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_MANIFEST})
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -DKESTU_EMBED_MANIFEST=${ARG_MANIFEST} -DKESTU_EMBED_OUTPUT=${ARG_OUTPUT}
            -DKESTU_EMBED_NAMESPACE=${ARG_NAMESPACE} -P ${_KESTU_EMBED_TEXT_SELF}
    DEPENDS ${_deps}
    COMMENT "Embedding the texts named in ${ARG_MANIFEST}"
    VERBATIM)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND KESTU_EMBED_MANIFEST)
  _kestu_embed_write(${KESTU_EMBED_MANIFEST} ${KESTU_EMBED_OUTPUT} ${KESTU_EMBED_NAMESPACE})
endif()
