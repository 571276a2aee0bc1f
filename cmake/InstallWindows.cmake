# What `cmake --install` puts where in the Windows build: one folder that a shop unpacks and
# runs from (scripts/package-windows.sh zips it). The programs lie beside each other, so that
# they share one settings file and find the transfer script first in their own folder; beside
# them go what they load at run time (Qt's libraries and its Windows platform plugin, Qt's
# Turkish texts, MinGW's C++ runtime libraries, which Qt's use), the example list, the example transfer script and the
# text on setting it up.

set(KELVARO_PROGRAMS kelvaro-cli)
if(KELVARO_WITH_UI)
  list(APPEND KELVARO_PROGRAMS kelvaro)
endif()
install(TARGETS ${KELVARO_PROGRAMS} RUNTIME DESTINATION . COMPONENT Runtime)

if(KELVARO_WITH_UI)
  # Qt's targets, as the folders that link them import them, here too.
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
          DESTINATION . COMPONENT Runtime)
  install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
          DESTINATION platforms COMPONENT Runtime)
  if(TARGET Qt6::QWindowsVistaStylePlugin)
    install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles
            COMPONENT Runtime)
  endif()
  # Qt's own texts in Turkish (TQtTurkish looks in "translations" beside the program).
  if(NOT EXISTS "${KELVARO_QT_TURKISH_QM}")
    message(FATAL_ERROR "${KELVARO_QT_TURKISH_QM} is missing: install qt6-translations-l10n")
  endif()
  install(FILES ${KELVARO_QT_TURKISH_QM} DESTINATION translations COMPONENT Runtime)
  # Our programs link the C++ runtime in; Qt's libraries load it from beside them.
  foreach(dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    install(FILES ${path} DESTINATION . COMPONENT Runtime)
  endforeach()
endif()

install(FILES examples/PLU.CSV packaging/windows/README-Windows.txt DESTINATION .
        COMPONENT Runtime)

# The licences of what the folder holds: Kelvaro's own; MinGW-w64's runtime and GCC's C++
# runtime, which every program links in (and Qt's libraries load); Qt's, with the parts it
# bundles, where the window is there, and the full GPL and LGPL texts that those name. The
# texts come from the Debian packages the build takes the parts from.
install(FILES LICENSE DESTINATION licences RENAME LICENSE.txt COMPONENT Runtime)
set(KELVARO_THIRD_PARTY_LICENCES
  "MinGW-w64.txt|/usr/share/doc/mingw-w64-x86-64-dev/copyright"
  "GCC-runtime.txt|/usr/share/doc/gcc-mingw-w64-base/copyright"
  "GPL-3.txt|/usr/share/common-licenses/GPL-3")
if(KELVARO_WITH_UI)
  list(APPEND KELVARO_THIRD_PARTY_LICENCES "Qt.txt|/usr/share/doc/libqt6core6/copyright"
       "LGPL-3.txt|/usr/share/common-licenses/LGPL-3")
endif()
foreach(pair IN LISTS KELVARO_THIRD_PARTY_LICENCES)
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 source)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "${source} is missing: the package that holds it gives the licence of ${name}")
  endif()
  install(FILES ${source} DESTINATION licences RENAME ${name} COMPONENT Runtime)
endforeach()
install(FILES docs/KULLANIM.md docs/GUIDE.md DESTINATION . COMPONENT Runtime)  # operator's guide
install(PROGRAMS examples/windows/gonder.bat DESTINATION . COMPONENT Runtime)
