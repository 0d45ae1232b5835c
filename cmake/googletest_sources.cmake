# GoogleTest for the cross build, made from the sources Debian's googletest package
# installs; it names its targets GTest::gtest and GTest::gtest_main, as find_package
# does on Linux.
set(TAMBLET_GTEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest's sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TAMBLET_GTEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
