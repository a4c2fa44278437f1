# The access table of Tovra: the capability in this folder and the framework's permission
# manifests (KESTU_PERMISSION_MANIFESTS, beside the framework's plugins) are resolved at build
# time by kestu_acl_gen into C++ source, compiled into tovra_capabilities (linked into
# tovra_release_lib and into the access-control tests).
set(_cap_dir ${CMAKE_CURRENT_LIST_DIR})
file(GLOB _cap_capabilities CONFIGURE_DEPENDS ${_cap_dir}/*.json)
set(_cap_manifests ${KESTU_PERMISSION_MANIFESTS})
set(_cap_generated ${CMAKE_CURRENT_BINARY_DIR}/generated/tovra_access_table.cpp)

add_custom_command(
  OUTPUT ${_cap_generated}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND kestu_acl_gen --output ${_cap_generated}
          --function tovra::try_make_runtime_authority
          --include tovra/capabilities/authority.hpp
          --capability ${_cap_capabilities}
          --manifest ${_cap_manifests}
  DEPENDS kestu_acl_gen ${_cap_capabilities} ${_cap_manifests}
  COMMENT "Resolving the access table from capabilities and permissions"
  VERBATIM)

add_library(tovra_capabilities STATIC ${_cap_generated} ${_cap_dir}/authority.cpp)
target_include_directories(tovra_capabilities PUBLIC ${_cap_dir}/../..)
target_link_libraries(tovra_capabilities PUBLIC kestu_base PRIVATE kestu_warnings)
target_link_libraries(tovra_release_lib PUBLIC tovra_capabilities)
