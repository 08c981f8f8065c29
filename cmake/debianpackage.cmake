# One Debian package of the program and the batch tool (every component),
# made by `make deb` (cpack -G DEB in a build configured for the prefix /usr).
# Its Depends are read from the binaries by dpkg-shlibdeps (dpkg-dev), so
# they name the libraries this build really links, in the versions of the
# system it was built on.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zeltra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zeltra developers <zeltra@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "warp and morph images by pairs of feature lines")
set(CPACK_PACKAGE_DESCRIPTION
    "Zeltra warps and morphs images by pairs of corresponding feature lines (field\n"
    "warping with each pair's own A, B and P): a Qt window to draw the pairs and\n"
    "see the morph, and zeltra-batch, which warps, morphs, averages and writes\n"
    "frames and videos (MP4, WebM, GIF) from the command line.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries do not show: the landmark model of the face commands
# (about 100 MB, so only recommended), a font for the window's texts and Qt's
# own dialog buttons in Czech.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdlib-data, fonts-dejavu-core, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
include(CPack)
