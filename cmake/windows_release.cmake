# The Windows release (target windows_release, `make windows-release`): into dist/ of the
# build folder, the portable zip tamblet-<version>-win64.zip (one folder with both
# programs, LICENSE.txt and README.txt), the per-user installer
# tamblet-<version>-win64-setup.exe, and SHA256SUMS for both. The name, version,
# publisher and copyright are the identity's (cmake/identity.cmake);
# packaging/windows/make_release.sh stages the files in release/tamblet-<version>/ and
# makes both from there (zip and makensis, Debian zip and nsis).
set(release ${CMAKE_BINARY_DIR}/release)
set(dist ${CMAKE_BINARY_DIR}/dist)
set(TAMBLET_RELEASE_STAGE ${release}/tamblet-${TAMBLET_RELEASE_VERSION})
set(TAMBLET_RELEASE_ZIP ${dist}/tamblet-${TAMBLET_RELEASE_VERSION}-win64.zip)
set(TAMBLET_RELEASE_SETUP ${dist}/tamblet-${TAMBLET_RELEASE_VERSION}-win64-setup.exe)

# The text files as Notepad reads them: CR LF.
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${release}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in ${release}/README.txt
               @ONLY NEWLINE_STYLE CRLF)

# What both carry, in this order: the zip's entries and the installer's files.
set(files $<TARGET_FILE:tamblet> $<TARGET_FILE:tamblet-run> ${release}/LICENSE.txt
          ${release}/README.txt)
# The installer's one list of them, for checking, installing and removing.
set(TAMBLET_RELEASE_FILE_LIST "")
foreach(file tamblet.exe tamblet-run.exe LICENSE.txt README.txt)
  string(APPEND TAMBLET_RELEASE_FILE_LIST "  !insertmacro \${action} \"${file}\"\n")
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/tamblet.nsi.in ${release}/tamblet.nsi
               @ONLY)

add_custom_target(windows_release
  COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/windows/make_release.sh ${TAMBLET_RELEASE_STAGE}
          ${release}/tamblet.nsi ${TAMBLET_RELEASE_ZIP} ${TAMBLET_RELEASE_SETUP} ${files}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Writing the Windows release into ${dist}"
  VERBATIM)
add_dependencies(windows_release tamblet tamblet-run)
