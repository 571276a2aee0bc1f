# One golden file: kelvaro-cli export, run as a user runs it on the list INPUT in a folder of
# its own, must write PLUDAT byte for byte as EXPECTED. The same files are checked by the Linux
# build and, under Wine, the Windows build: both must write the same bytes.
# With ENCODING, the export is asked for that encoding (--encoding); without, it runs as it
# always has, with no option.
#   cmake -DCLI=... [-DEMULATOR=...] -DINPUT=... -DEXPECTED=... [-DENCODING=...] -DWORK=...
#         -P check.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${INPUT} NAME)
file(COPY_FILE ${INPUT} ${WORK}/${name})
set(options)
if(ENCODING)
  set(options --encoding ${ENCODING})
endif()
execute_process(COMMAND ${EMULATOR} ${CLI} export ${name} ${options}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "kelvaro-cli export ${name} ended with ${status}: ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/PLUDAT ${EXPECTED}
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "PLUDAT from ${name} differs from ${EXPECTED} (left in ${WORK})")
endif()
file(REMOVE_RECURSE ${WORK})
