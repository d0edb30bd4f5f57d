# The Debian package: `cpack -G DEB` in a build tree (scripts/package.sh
# builds one for release). Everything under /usr, the udev rule in
# /usr/lib/udev/rules.d.
set(CPACK_PACKAGE_NAME kvx40dp)
set(CPACK_PACKAGE_VENDOR "KVX40DP")
set(CPACK_PACKAGE_CONTACT "KVX40DP maintainers <kvx40dp@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "service programmer of the KVX40 family of PMR radios")
set(CPACK_PACKAGE_DESCRIPTION
    "kvx40dp, the full-screen programmer for a terminal; kvx40-cli, its functions for scripts;\nkvx40-radio, a simulated radio to train and test on.")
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
include(CPack)
