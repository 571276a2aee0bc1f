# What `cmake --install` puts where, and the Debian packages that CPack makes of it.
#
# Two components: Runtime (the programs, the desktop entry, the icon, the manual page, the
# example list and transfer script, the README and the operator's guide in Turkish and English) and Development (the text-dataset libraries,
# their headers and the CMake package file behind find_package(Kelvaro)). CPack turns them
# into the packages "kelvaro" and "kelvaro-dev".

# The Windows build installs the folder that a shop unpacks instead (cmake/InstallWindows.cmake).
if(WIN32)
  include(cmake/InstallWindows.cmake)
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The one version, project(Kelvaro VERSION ...): the packages, find_package and kelvaro-cli -V.
set(KELVARO_PACKAGE_VERSION ${PROJECT_VERSION})
set(KELVARO_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/kelvaro)
set(KELVARO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kelvaro)

# --- Runtime -----------------------------------------------------------------------------------

set(KELVARO_PROGRAMS kelvaro-cli)
if(KELVARO_WITH_UI)
  list(APPEND KELVARO_PROGRAMS kelvaro)
endif()
install(TARGETS ${KELVARO_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)

if(KELVARO_WITH_UI)
  install(FILES packaging/kelvaro.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Runtime)
  install(FILES packaging/kelvaro.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT Runtime)
endif()

# The maintainer named by the packages and their changelog; a build for a shop's own archive
# sets its own.
set(KELVARO_MAINTAINER "Kelvaro developers <kelvaro@example.org>"
    CACHE STRING "The Maintainer field of the Debian packages")
if(KELVARO_MAINTAINER MATCHES "@localhost>$")  # the earlier default, which lintian refuses
  set(KELVARO_MAINTAINER "Kelvaro developers <kelvaro@example.org>" CACHE STRING
      "The Maintainer field of the Debian packages" FORCE)
endif()

# Debian keeps manual pages and changelogs compressed; -n leaves the name and time out, so
# that the same text gives the same bytes. kelvaro_gzip(SOURCE GZ) makes GZ from SOURCE.
add_custom_target(kelvaro_gzipped ALL)
function(kelvaro_gzip source gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND gzip -9n -c ${source} > ${gz}
    DEPENDS ${source}
    VERBATIM)
  string(MAKE_C_IDENTIFIER "${gz}" name)
  add_custom_target(${name} DEPENDS ${gz})
  add_dependencies(kelvaro_gzipped ${name})
endfunction()

set(KELVARO_MANPAGES kelvaro-cli.1)
if(KELVARO_WITH_UI)
  list(APPEND KELVARO_MANPAGES kelvaro.1)
endif()
foreach(page IN LISTS KELVARO_MANPAGES)
  kelvaro_gzip(${PROJECT_SOURCE_DIR}/packaging/${page} ${PROJECT_BINARY_DIR}/packaging/${page}.gz)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/${page}.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
endforeach()

# Each package's copyright file and changelog, as Debian's policy wants them. The changelog's
# newest entry names the project's version: a new version needs its entry first.
file(STRINGS packaging/debian/changelog KELVARO_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT KELVARO_CHANGELOG_TOP MATCHES "^kelvaro \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog begins with \"${KELVARO_CHANGELOG_TOP}\": "
                      "add the entry of version ${PROJECT_VERSION} at its top")
endif()
configure_file(packaging/debian/changelog ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
kelvaro_gzip(${PROJECT_BINARY_DIR}/packaging/changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
set(KELVARO_DEB_DOCS packaging/debian/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${KELVARO_DEB_DOCS} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelvaro
        COMPONENT Runtime)
install(FILES ${KELVARO_DEB_DOCS} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelvaro-dev
        COMPONENT Development)
# Lintian's findings that are meant so, each with its reason.
install(FILES packaging/debian/lintian-overrides RENAME kelvaro
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT Runtime)

install(FILES examples/PLU.CSV DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvaro COMPONENT Runtime)
install(PROGRAMS examples/gonder.bat DESTINATION ${CMAKE_INSTALL_DATADIR}/kelvaro
        COMPONENT Runtime)
install(FILES README.md docs/KULLANIM.md docs/GUIDE.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kelvaro
        COMPONENT Runtime)

# --- Development -------------------------------------------------------------------------------

# The libraries that `target` links, itself included, found by walking the project's own link
# libraries: a library added under the datasets is exported without a change here.
function(kelvaro_link_closure out target)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(libs ${t} LINK_LIBRARIES)
    foreach(lib IN LISTS libs)
      if(lib MATCHES "^kelvaro_" AND TARGET ${lib})
        list(APPEND todo ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

kelvaro_link_closure(KELVARO_EXPORTED kelvaro_datasets)
foreach(lib IN LISTS KELVARO_EXPORTED)
  # Kelvaro::datasets, Kelvaro::platform_db, ...
  string(REGEX REPLACE "^kelvaro_" "" name ${lib})
  set_target_properties(${lib} PROPERTIES EXPORT_NAME ${name})
  # The folders take their headers from the source tree ("datasets/SdfData.h"); installed, the
  # same names lie under include/kelvaro/.
  get_target_property(dirs ${lib} INTERFACE_INCLUDE_DIRECTORIES)
  set(buildDirs "")
  foreach(d IN LISTS dirs)
    list(APPEND buildDirs "$<BUILD_INTERFACE:${d}>")
  endforeach()
  set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${buildDirs}")
  target_include_directories(${lib} INTERFACE $<INSTALL_INTERFACE:${KELVARO_INCLUDE_DIR}>)
  target_compile_features(${lib} PUBLIC cxx_std_20)
  # Every header of the library's folder but those of its tests.
  get_target_property(dir ${lib} SOURCE_DIR)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
  install(DIRECTORY ${dir}/ DESTINATION ${KELVARO_INCLUDE_DIR}/${folder} COMPONENT Development
          FILES_MATCHING PATTERN "*.h"
          PATTERN "*_test*" EXCLUDE
          PATTERN "*Test*" EXCLUDE)
endforeach()

install(TARGETS ${KELVARO_EXPORTED} EXPORT KelvaroTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
install(EXPORT KelvaroTargets NAMESPACE Kelvaro:: DESTINATION ${KELVARO_CMAKE_DIR}
        COMPONENT Development)
configure_package_config_file(packaging/KelvaroConfig.cmake.in
  ${PROJECT_BINARY_DIR}/packaging/KelvaroConfig.cmake INSTALL_DESTINATION ${KELVARO_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/KelvaroConfigVersion.cmake
  VERSION ${KELVARO_PACKAGE_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/packaging/KelvaroConfig.cmake
              ${PROJECT_BINARY_DIR}/packaging/KelvaroConfigVersion.cmake
        DESTINATION ${KELVARO_CMAKE_DIR} COMPONENT Development)

# --- Debian packages (cpack -G DEB; scripts/package-deb.sh) ------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvaro)
set(CPACK_PACKAGE_VERSION ${KELVARO_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT ${KELVARO_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps names the packages that hold the libraries the programs load (the Qt runtime
# among them) with the versions they need.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME kelvaro)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION utils)
# The narrow face that fits the window's button captions.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS fonts-dejavu-extra)
# Qt's own dialogs and buttons in Turkish, as the window's captions are (TQtTurkish); the
# packages that dpkg-shlibdeps finds are added to it.
if(KELVARO_WITH_UI)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS qt6-translations-l10n)
endif()
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "PLU list for DIGI scales
Shows a shop's PLU list (a 21-column comma-separated file) in a read-only
window, turns it into the DIGI scales' data file PLUDAT and starts the
transfer script gonder.bat. kelvaro-cli does the same from the command line
and checks the list for what the scales would take wrongly.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME kelvaro-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# Its static libraries take SHA-256 from libcrypto (dpkg-shlibdeps gives the runtime libssl3).
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS libssl-dev)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "Kelvaro's text datasets: record sets over text files
Static libraries, headers and a CMake package file for TFixedFormatDataSet
(fixed-width lines) and TSdfDataSet (delimited lines): find_package(Kelvaro)
and link Kelvaro::datasets.")

include(CPack)

# --- Checks of what is installed -----------------------------------------------------------------

# In the ordinary build only: a sanitizer build's programs are not what is shipped. One at a
# time, as both install from this build tree.
if(NOT KELVARO_SANITIZE AND NOT KELVARO_FUZZ AND NOT KELVARO_TSAN)
  add_test(NAME install_find_package
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/find-package/check.sh
            --install ${PROJECT_BINARY_DIR} ${PROJECT_BINARY_DIR}/find-package-check)
  add_test(NAME deb_package COMMAND sh ${PROJECT_SOURCE_DIR}/tests/deb-package/check.sh
                                    ${PROJECT_BINARY_DIR})
  set_tests_properties(install_find_package deb_package PROPERTIES RESOURCE_LOCK kelvaro_install)
endif()
