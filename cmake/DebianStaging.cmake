# Run by CPack on the staged files of the Debian package, before it packs them: adds the
# machine-readable copyright file, the package's changelog and lintian's overrides, compresses the
# manual pages the way Debian keeps them (gzip -9n stores no name or time stamp, so the same page
# packs the same bytes) and drops the compiler's notes from the stripped binaries.
# Other generators (cpack -G TGZ) pack the install as it is.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(docdir ${root}/${CPACK_BF_DOCDIR})
find_program(BF_GZIP gzip REQUIRED)
set(BF_READABLE OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

file(COPY_FILE ${CPACK_BF_DEBIAN_DIR}/copyright ${docdir}/copyright)
file(CHMOD ${docdir}/copyright PERMISSIONS ${BF_READABLE})

# One entry, for the version packed; its date honours SOURCE_DATE_EPOCH.
set(BF_DEBIAN_VERSION ${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
string(TIMESTAMP BF_DEBIAN_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CPACK_BF_DEBIAN_DIR}/changelog.in ${docdir}/changelog.Debian @ONLY
    FILE_PERMISSIONS ${BF_READABLE})

file(GLOB BF_MAN_PAGES ${root}/${CPACK_BF_MANDIR}/man*/*.[0-9])
foreach(file ${docdir}/changelog.Debian ${BF_MAN_PAGES})
    execute_process(COMMAND ${BF_GZIP} -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# What lintian says of a package that is not Debian's own and is right as it is.
set(overrides ${root}/share/lintian/overrides)
file(MAKE_DIRECTORY ${overrides})
file(CHMOD ${root}/share/lintian ${overrides} PERMISSIONS ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
file(COPY_FILE ${CPACK_BF_DEBIAN_DIR}/lintian-overrides ${overrides}/brackenfold)
file(CHMOD ${overrides}/brackenfold PERMISSIONS ${BF_READABLE})

# Stripping at install keeps the .comment section (the compiler's version): Debian drops it.
foreach(binary ${CPACK_BF_BINARIES})
    execute_process(COMMAND ${CPACK_BF_OBJCOPY} --remove-section=.comment ${root}/${binary}
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
