# The program's identity, in one place: its names, its maker and its version (from
# project()). The C++ code reads them from the generated header identity.h (target
# tamblet_identity); the resource scripts, the manifests, the desktop files, the
# manuals, the installer and the packages are filled in from the same variables.
# Two texts of the windows stay literal in app/: the application's title "Tamblet "
# and the main window's caption; they are the program's own fixed texts, not names a
# release gives it.
set(TAMBLET_PROGRAM tamblet)
# The name people see: the menu entry, the metainfo, the installer, the package's
# description and the manuals' headers.
set(TAMBLET_DISPLAY_NAME Tamblet)
set(TAMBLET_DISPLAY_NAME_RU Тамблет)
# The command-line front end.
set(TAMBLET_RUN_PROGRAM ${TAMBLET_PROGRAM}-run)
# The year of the copyright both programs' --version, the metainfo, the Debian copyright
# file and the installer give.
set(TAMBLET_COPYRIGHT_YEAR 2026)
# The desktop's id: the names of the menu entry, the metainfo and the icon, and the
# application id on Wayland.
set(TAMBLET_APP_ID test.zuda.Tamblet)
# The maker: its name (the copyright lines, the version resources, the metainfo) and
# its mail address (the main window's banner, the package's contact).
set(TAMBLET_COMPANY "Rorode")
set(TAMBLET_MAIL "rorode@zuda.test")
set(TAMBLET_CONTACT "${TAMBLET_COMPANY} <${TAMBLET_MAIL}>")
set(TAMBLET_HOMEPAGE "https://zuda.test/tamblet/")
# The licence's copyright line, which the installer's version resource gives too. The
# LICENSE file keeps its own text; the configure stops when its line disagrees with the
# year and the maker above.
set(TAMBLET_COPYRIGHT "Copyright (c) ${TAMBLET_COPYRIGHT_YEAR} ${TAMBLET_COMPANY}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licenseCopyright REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT licenseCopyright STREQUAL TAMBLET_COPYRIGHT)
  message(FATAL_ERROR "LICENSE says \"${licenseCopyright}\", the identity \"${TAMBLET_COPYRIGHT}\"")
endif()
# The version resource's texts, in Russian.
set(TAMBLET_DESCRIPTION "Размножение веб-страниц с возвратными линками")
set(TAMBLET_COMMENT
    "Делает из одной веб-страницы серию копий, вставляя в каждую очередной блок возвратных линков из файла шаблонов")
# Qt's own texts (the open-file dialog's) in the interface's language.
set(TAMBLET_QT_TRANSLATION qtbase_ru)

# The version four ways: the resource's four numbers, the same as text, and the release's
# three (packages, file names, --version).
set(TAMBLET_VERSION ${PROJECT_VERSION})
set(TAMBLET_VERSION_NUMBERS
    "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${PROJECT_VERSION_TWEAK}")
set(TAMBLET_RELEASE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})

configure_file(${CMAKE_CURRENT_LIST_DIR}/identity.h.in
               ${PROJECT_BINARY_DIR}/generated/identity.h @ONLY)
add_library(tamblet_identity INTERFACE)
target_include_directories(tamblet_identity INTERFACE ${PROJECT_BINARY_DIR}/generated)
