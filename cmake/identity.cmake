# The program's identity, in one place: its names, its maker and its version (from
# project()). The C++ code reads them from the generated header identity.h (target
# tamblet_identity); the resource scripts, the manifests, the desktop files, the
# manuals and the packages are filled in from the same variables.
set(TAMBLET_PROGRAM tamblet)
# The command-line front end, and the year its --version gives for the copyright.
set(TAMBLET_RUN_PROGRAM ${TAMBLET_PROGRAM}-run)
set(TAMBLET_COPYRIGHT_YEAR 2026)
# The desktop's id: the names of the menu entry, the metainfo and the icon, and the
# application id on Wayland.
set(TAMBLET_APP_ID test.zuda.Tamblet)
set(TAMBLET_COMPANY "Rorode")
set(TAMBLET_CONTACT "Rorode <rorode@zuda.test>")
set(TAMBLET_HOMEPAGE "https://zuda.test/tamblet/")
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
