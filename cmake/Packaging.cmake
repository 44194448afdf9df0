# `make package`: a Debian package of the installed tree, its dependencies read from the
# libraries the binary links (dpkg-shlibdeps), so it installs with `apt install ./orlimo_*.deb`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orlimo)
set(CPACK_PACKAGE_VERSION ${ORLIMO_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "View and edit the bytes of any file")
# The lines of the long description stay within 80 columns, as terminals show them.
set(CPACK_PACKAGE_DESCRIPTION
    "Orlimo is a small byte editor: it holds the whole of a file in memory and
shows it a page at a time, in hexadecimal, in decimal or as characters, with
search, undo and fast saving.")
set(CPACK_PACKAGE_CONTACT "The Orlimo developers <orlimo@users.noreply.github.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The fonts that stand in for the designed ones are found at run time, so no
# library dependency names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/orlimo/orlimo")
include(CPack)
