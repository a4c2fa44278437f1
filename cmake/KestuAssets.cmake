include_guard(GLOBAL)

# kestu_tool(<command-var> <depends-var> <tool>): how a custom command runs one of the
# framework's build tools, whether it is built in this tree or comes from an installed
# package (the imported target Kestu::<tool>).
function(kestu_tool command_var depends_var tool)
  if(TARGET ${tool})
    set(${command_var} $<TARGET_FILE:${tool}> PARENT_SCOPE)
    set(${depends_var} ${tool} PARENT_SCOPE)
  elseif(TARGET Kestu::${tool})
    set(${command_var} $<TARGET_FILE:Kestu::${tool}> PARENT_SCOPE)
    set(${depends_var} $<TARGET_FILE:Kestu::${tool}> PARENT_SCOPE)
  else()
    message(FATAL_ERROR "the build tool ${tool} is neither built here nor imported as Kestu::${tool}")
  endif()
endfunction()

# kestu_embed_assets(<target> <dir> <ns::function>
#                    [INCLUDE <header>] [DEFINE NAME=VALUE...] [GLOBAL_SCRIPT_HASHES <relpath>...]
#                    [HTML_SCRIPT_HASHES])
#
# Compresses every file under <dir> into a generated source, added to <target>, that defines
# `const kestu::EmbeddedAssets& ns::function();`. A header declaring it, named after the
# symbol ("ns_function.hpp"), is generated next to it and is on <target>'s include path.
# DEFINE replaces "@NAME@" in the folder's text files; GLOBAL_SCRIPT_HASHES names the HTML
# files whose inline scripts are allowed by hash on every page; HTML_SCRIPT_HASHES allows each
# HTML file's inline scripts on that file.
function(kestu_embed_assets target dir symbol)
  cmake_parse_arguments(PARSE_ARGV 3 arg "HTML_SCRIPT_HASHES" "INCLUDE" "DEFINE;GLOBAL_SCRIPT_HASHES")
  get_filename_component(_dir "${dir}" ABSOLUTE)
  string(REPLACE "::" "_" _stem "${symbol}")
  set(_out_dir ${CMAKE_CURRENT_BINARY_DIR}/kestu_assets/${target})
  set(_cpp ${_out_dir}/${_stem}.cpp)
  set(_hpp ${_out_dir}/${_stem}.hpp)

  set(_args --input ${_dir} --output ${_cpp} --header ${_hpp} --symbol ${symbol})
  if(arg_INCLUDE)
    list(APPEND _args --include ${arg_INCLUDE})
  endif()
  foreach(_d IN LISTS arg_DEFINE)
    list(APPEND _args --define ${_d})
  endforeach()
  foreach(_h IN LISTS arg_GLOBAL_SCRIPT_HASHES)
    list(APPEND _args --global-script-hashes ${_h})
  endforeach()
  if(arg_HTML_SCRIPT_HASHES)
    list(APPEND _args --html-script-hashes)
  endif()

  file(GLOB_RECURSE _files CONFIGURE_DEPENDS ${_dir}/*)
  kestu_tool(_tool _tool_depends kestu_assets_tool)
  add_custom_command(
    OUTPUT ${_cpp} ${_hpp}
    COMMAND ${_tool} ${_args}
    DEPENDS ${_tool_depends} ${_files}
    COMMENT "Embedding the assets of ${_dir}"
    VERBATIM)
  target_sources(${target} PRIVATE ${_cpp} ${_hpp})
  target_include_directories(${target} PRIVATE ${_out_dir})
endfunction()
