# The Debian package: `cpack -G DEB` in a build tree (scripts/package.sh
# builds one for release). Everything under /usr, the udev rule in
# /usr/lib/udev/rules.d, the copyright and changelog in
# /usr/share/doc/kvx40dp. lintian passes it without an error or a warning
# (the package test runs it when it is installed).
include(GNUInstallDirs)
set(KVX_PACKAGE_MAINTAINER "KVX40DP maintainers <kvx40dp@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME kvx40dp)
set(CPACK_PACKAGE_VENDOR "KVX40DP")
set(CPACK_PACKAGE_CONTACT "${KVX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KVX_PACKAGE_MAINTAINER}")
# Every line of the extended description stays within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service programmer for KVX40 handheld PMR radios")
# CPack puts the summary on the Description line itself.
set(CPACK_PACKAGE_DESCRIPTION "Uploads, edits, validates, prints and downloads the customer data of the
KVX40 family of handheld PMR radios, programs their software and aligns
them through a Test Interface Unit.
.
kvx40dp is the full-screen programmer for a terminal, kvx40-cli gives its
functions to scripts, and kvx40-radio is a simulated radio on a
pseudo-terminal to train and test on.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Only the C and C++ runtime, ncursesw and SQLite; dpkg-shlibdeps works them out
# from the programs when it is there.
find_program(KVX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KVX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libncursesw6, libtinfo6, libsqlite3-0")
endif()

# The changelog's newest entry is this version's: a version change needs
# its entry.
set(kvx_changelog ${CMAKE_SOURCE_DIR}/data/debian/changelog)
file(STRINGS ${kvx_changelog} kvx_changelog_head LIMIT_COUNT 1)
if(NOT kvx_changelog_head MATCHES "^kvx40dp \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "data/debian/changelog has no entry for version ${PROJECT_VERSION} at its top")
endif()
# Compressed as Debian wants it: gzip -9 without a name or time stamp.
find_program(KVX_GZIP gzip REQUIRED)
set(kvx_changelog_gz ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(
  OUTPUT ${kvx_changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND sh -c "'${KVX_GZIP}' -9nc '${kvx_changelog}' > '${kvx_changelog_gz}'"
  DEPENDS ${kvx_changelog}
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(kvx_package_doc ALL DEPENDS ${kvx_changelog_gz})
install(FILES ${kvx_changelog_gz} ${CMAKE_SOURCE_DIR}/data/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kvx40dp)
include(CPack)
