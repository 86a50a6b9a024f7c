# The Debian package: `cpack -G DEB` in the build folder packs what `cmake --install` puts in
# place, from the binaries the build made, under /usr, stripped, with what Debian wants besides
# (the copyright file, the package's changelog, the manual page compressed: DebianStaging.cmake).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brackenfold)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brackenfold")
# The project's own address, not a person's: the package is built from the repository as it is.
set(CPACK_PACKAGE_CONTACT "Brackenfold maintainers <maintainers@brackenfold.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reformat HTML files in bulk")
# Debian's extended description: lines within 80 columns, paragraphs apart by an empty line.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Brackenfold reformats HTML files in one forward pass over their bytes:"
    "block tags go on lines of their own with their content indented by tabs,"
    "lines break before or after chosen tags, runs of blanks are squeezed and"
    "tag names are put in capitals or small letters. Shift_JIS, EUC-JP and"
    "UTF-8 pages all work; a two-byte character is never split."
    ""
    "Its window cleans the checked pages of a folder beside the originals and"
    "shows each page and its result side by side, as text or rendered, before"
    "the results replace the pages. The command line `brackenfold FILE...`"
    "cleans and replaces files with no window; a replaced file keeps its mode,"
    "owner, access control list and extended attributes.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Directories made while staging are 0755 whatever the packager's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt libraries (and the C and C++ run times) from what the program and its window link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts of the window in Japanese, and a font that shows the window's Japanese texts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# What DebianStaging.cmake reads: CPack hands every CPACK_ variable on to its scripts.
set(CPACK_BF_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/data/debian)
set(CPACK_BF_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_BF_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_BF_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_BF_BINARIES ${CMAKE_INSTALL_BINDIR}/brackenfold)
if(BRACKENFOLD_BUILD_UI)
    list(APPEND CPACK_BF_BINARIES ${CMAKE_INSTALL_LIBDIR}/brackenfold/brackenfold-window.so)
endif()
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianStaging.cmake)

include(CPack)
