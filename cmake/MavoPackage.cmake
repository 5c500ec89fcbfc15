# The Debian package: `cpack -G DEB` in a build folder (./run package) makes
# mavo3_<version>_<arch>.deb of what `cmake --install` installs, with the
# dependencies read from the built binaries by dpkg-shlibdeps.

# What Debian asks of every package: the copyright and the change log beside
# the documentation.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mavo3)
# The manual, registered with the desktop's documentation index.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/mavo3-manual.doc-base
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc-base RENAME mavo3-manual)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND sh -c "gzip -9n < '${PROJECT_SOURCE_DIR}/packaging/changelog' > '${CMAKE_BINARY_DIR}/packaging/changelog.gz'"
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(mavo3_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mavo3)

set(MAVO_MAINTAINER "The Mavo3 developers <maintainers@mavo3.example.org>" CACHE STRING
    "The Debian package's maintainer")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mavo3)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MAVO_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${MAVO_PROJECT_URL})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop mail client for Japanese mail")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Mavo3 fetches mail by POP3 into a folder tree of mailbox and index files,
shows it with its Japanese headers decoded, files it by hand or by keyword
rules, composes, replies and forwards from templates, queues mail in an
outbox and sends it by SMTP as ISO-2022-JP (or EUC-JP, Shift_JIS; as UTF-8
what those cannot carry) with attachments, checks for new mail while
connected, and searches a staff directory. Its windows and messages are in
Japanese. It opens the mailto: links of the web browser and sends files from
the file manager.

The package also holds the command-line tools mavofolder (the messages of
a folder), jconv (Japanese text codes and attachment files), popfetch
(POP3 into a spool file) and smtpsend (text files by SMTP).")
# Libraries from the binaries; the fonts that draw Japanese text and the
# desktop's opener of links, which the binaries do not name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-ipafont-gothic | fonts-noto-cjk | fonts-vlgothic, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, cups-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
