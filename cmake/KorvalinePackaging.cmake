# The Debian package: `cpack -G DEB` in the build folder packs what
# `cmake --install` installs, under /usr. Its dependencies are found by
# dpkg-shlibdeps (from dpkg-dev) from the libraries the programs link. The
# desktop's menu, type database and icon cache are brought up to date by the
# triggers of the packages that own them; dist/debian/postrm only removes
# what the type database leaves behind.
set(CPACK_PACKAGE_NAME korvaline)
set(CPACK_PACKAGE_VENDOR Korvaline)
set(CPACK_PACKAGE_CONTACT "Korvaline <dev@korvaline.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulate and watch up to 60 interacting particles in three dimensions")
set(CPACK_PACKAGE_DESCRIPTION
    "Korvaline simulates and shows up to 60 interacting point particles
(gravons, also called taons) in three dimensions, in 80-bit extended
precision. The package holds the program, its command-line companion
korvaline-cli, the help files and the desktop integration.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/dist/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The Python module (python/) goes to /usr/lib/python3/dist-packages; what it
# imports is no library dpkg-shlibdeps sees.
if(TARGET _korvaline)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-numpy, python3-ase")
endif()
include(CPack)
