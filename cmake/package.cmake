# The Debian package `make package` writes with CPack: tamblet_<version>_<arch>.deb, with the
# programs, the manuals, the menu entry, the metainfo, the icons and the copyright and
# changelog files, all under /usr. Library dependencies come from dpkg-shlibdeps; the
# others are what the windows need at run time and no library names: the fonts that
# stand in for the design's, a proportional sans-serif for the desktop's own texts (the
# error box, the file dialogs, a Wayland title bar; on a minimal system the fonts above
# leave fontconfig only Liberation Mono for it), and Qt's Russian texts for the open-file
# dialog.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TAMBLET_PROGRAM})
set(CPACK_PACKAGE_VERSION ${TAMBLET_RELEASE_VERSION})
set(CPACK_PACKAGE_VENDOR ${TAMBLET_COMPANY})
set(CPACK_PACKAGE_CONTACT ${TAMBLET_CONTACT})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TAMBLET_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "make a series of copies of a web page with back-links inserted
${TAMBLET_DISPLAY_NAME} is a small utility for the authors of web pages. From one source
page and a templates file that holds a series of text blocks (groups of
back-links, typically), one press of a button writes a numbered series of
pages: page k is the source page with block k inserted before a chosen line.
Every byte of the page and of the blocks is copied unchanged.
.
The same run is available from a shell as tamblet-run, for pages built by a
makefile or a script.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-liberation2, fonts-comic-neue, fonts-dejavu-core, qt6-translations-l10n")
# Qt's Wayland platform, so that on a Wayland desktop the windows are drawn natively
# rather than through Xwayland; without it they still appear, through X.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
