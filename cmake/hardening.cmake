# The distribution's hardening flags (dpkg-buildflags with every hardening
# feature: fortify, stack protector, format checks, relro and bindnow) for
# optimised builds, so the programs a package ships are built as Debian
# builds its own. Debug builds (fortify needs optimisation) and sanitizer
# builds keep their flags; so does a system without dpkg-buildflags.
option(KVX_HARDENING "Build optimised programs with dpkg-buildflags' hardening flags" ON)
find_program(KVX_DPKG_BUILDFLAGS dpkg-buildflags)
set(KVX_HARDENED OFF)
if(KVX_HARDENING AND KVX_DPKG_BUILDFLAGS AND NOT KVX_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(KVX_HARDENED ON)
  set(kvx_hardening_flags)
  foreach(kind CPPFLAGS CXXFLAGS CFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${KVX_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    # The optimisation and debug information stay the build type's.
    string(REGEX REPLACE "(^| )-(O[0-9s]?|g)( |$)" " " flags "${flags}")
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(kvx_${kind} ${flags})
  endforeach()
  add_compile_options(${kvx_CPPFLAGS} "$<$<COMPILE_LANGUAGE:CXX>:${kvx_CXXFLAGS}>" "$<$<COMPILE_LANGUAGE:C>:${kvx_CFLAGS}>")
  add_link_options(${kvx_LDFLAGS})
  message(STATUS "hardening flags: ${kvx_CPPFLAGS} ${kvx_CXXFLAGS} ${kvx_LDFLAGS}")
endif()
