# With -DVELOR_DEB_BUILDFLAGS=ON (the package build) every target is compiled and linked
# with the flags Debian builds its packages with, hardening included: fortified functions,
# the stack protector, a read-only relocation table bound at start (relro, bindnow).
include_guard(GLOBAL)
option(VELOR_DEB_BUILDFLAGS "Compile and link with dpkg-buildflags (hardening)" OFF)
if(NOT VELOR_DEB_BUILDFLAGS)
  return()
endif()
find_program(VELOR_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
function(velor_buildflags variable out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${VELOR_DPKG_BUILDFLAGS} --get ${variable}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  # The source path in the debug data is made relative to the tree, whatever folder the
  # build runs in.
  string(REGEX REPLACE "-ffile-prefix-map=[^ ]*" "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=."
         flags "${flags}")
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()
velor_buildflags(CPPFLAGS cppflags)
velor_buildflags(CFLAGS cflags)
velor_buildflags(CXXFLAGS cxxflags)
velor_buildflags(LDFLAGS ldflags)
string(APPEND CMAKE_C_FLAGS " ${cppflags} ${cflags}")
string(APPEND CMAKE_CXX_FLAGS " ${cppflags} ${cxxflags}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${ldflags}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${ldflags}")
string(APPEND CMAKE_MODULE_LINKER_FLAGS " ${ldflags}")
message(STATUS "Debian build flags: ${cppflags} ${cxxflags} ${ldflags}")
