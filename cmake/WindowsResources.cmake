# The Windows programs' file properties: a version resource (the project's version as
# FileVersion and ProductVersion, product and company names, a description), an application
# manifest (per-monitor DPI aware v2, long paths aware, common controls 6, run as the invoker)
# and, for the window, the icon drawn from packaging/kelvaro.svg.
#   kelvaro_windows_resources(TARGET DESCRIPTION [ICON])
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(KELVARO_ICO ${PROJECT_BINARY_DIR}/packaging/kelvaro.ico)
add_custom_command(OUTPUT ${KELVARO_ICO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/packaging/windows/make-ico.py
          ${PROJECT_SOURCE_DIR}/packaging/kelvaro.svg ${KELVARO_ICO}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/make-ico.py ${PROJECT_SOURCE_DIR}/packaging/kelvaro.svg
  VERBATIM)
# The setup program takes it too (scripts/package-windows.sh).
add_custom_target(kelvaro_icon ALL DEPENDS ${KELVARO_ICO})

function(kelvaro_windows_resources target description)
  cmake_parse_arguments(R "ICON" "" "" ${ARGN})
  set(KELVARO_RC_NAME ${target})
  set(KELVARO_RC_FILE ${target}.exe)
  set(KELVARO_RC_DESCRIPTION ${description})
  set(KELVARO_RC_VERSION_DOTS ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  set(KELVARO_RC_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
  set(dir ${PROJECT_BINARY_DIR}/packaging/${target})
  set(KELVARO_RC_MANIFEST ${dir}/${target}.exe.manifest)
  set(KELVARO_RC_ICON "")
  set(depends ${KELVARO_RC_MANIFEST})
  if(R_ICON)
    set(KELVARO_RC_ICON "1 ICON \"${KELVARO_ICO}\"")
    list(APPEND depends ${KELVARO_ICO})
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/app.manifest.in ${KELVARO_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${dir}/version.rc @ONLY)
  set_source_files_properties(${dir}/version.rc TARGET_DIRECTORY ${target}
                              PROPERTIES OBJECT_DEPENDS "${depends}")
  target_sources(${target} PRIVATE ${dir}/version.rc)
endfunction()

kelvaro_windows_resources(kelvaro-cli "Kelvaro command line: PLUDAT for the DIGI scales")
if(KELVARO_WITH_UI)
  kelvaro_windows_resources(kelvaro "Kelvaro: the PLU list for the DIGI scales" ICON)
endif()
