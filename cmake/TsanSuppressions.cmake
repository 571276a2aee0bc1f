# ThreadSanitizer builds: scripts/tsan.supp goes into every program (see
# TsanSuppressions.cpp.in), so that no process needs to read the file itself.
file(READ ${PROJECT_SOURCE_DIR}/scripts/tsan.supp KELVARO_TSAN_SUPPRESSIONS)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                                   ${PROJECT_SOURCE_DIR}/scripts/tsan.supp)
configure_file(${CMAKE_CURRENT_LIST_DIR}/TsanSuppressions.cpp.in TsanSuppressions.cpp @ONLY)
add_library(tsan_suppressions OBJECT ${CMAKE_CURRENT_BINARY_DIR}/TsanSuppressions.cpp)

# Every executable made so far, in every folder of the build.
function(kelvaro_add_tsan_suppressions dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${t} PRIVATE $<TARGET_OBJECTS:tsan_suppressions>)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    kelvaro_add_tsan_suppressions(${sub})
  endforeach()
endfunction()
kelvaro_add_tsan_suppressions(${PROJECT_SOURCE_DIR})
