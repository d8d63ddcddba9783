# Makes the Windows zip of a build, checks that it holds exactly the programs,
# the licence and the readme, unpacks it and runs delspace.exe from it.
# Arguments: -DBUILD_DIR -DSOURCE_DIR -DWORK_DIR -DPROGRAMS -DVERSION -DPYTHON -DEMULATOR
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/consumers.cmake)
file(REMOVE_RECURSE ${WORK_DIR})

run(cpack -G ZIP --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})
set(top delspace-${VERSION}-win32)
expect_file(${WORK_DIR}/${top}.zip)
file(ARCHIVE_EXTRACT INPUT ${WORK_DIR}/${top}.zip DESTINATION ${WORK_DIR}/unzipped)

list(TRANSFORM PROGRAMS REPLACE "(.+)" "${top}/bin/\\1.exe" OUTPUT_VARIABLE expected)
list(APPEND expected ${top}/LICENSE.txt ${top}/README.txt)
list(SORT expected)
file(GLOB_RECURSE files RELATIVE ${WORK_DIR}/unzipped ${WORK_DIR}/unzipped/*)
list(SORT files)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "the zip holds: ${files}\nexpected: ${expected}")
endif()

# The readme names every program that the zip holds.
file(READ ${WORK_DIR}/unzipped/${top}/README.txt readme)
foreach(program ${PROGRAMS})
  if(NOT readme MATCHES "bin\\\\${program}\\.exe")
    message(FATAL_ERROR "README.txt does not name bin\\${program}.exe")
  endif()
endforeach()

set(bin ${WORK_DIR}/unzipped/${top}/bin)
run(${PYTHON} ${SOURCE_DIR}/wine_program_test.py ${EMULATOR} ${bin}/delspace.exe)
# Into a file: an output variable would lose the CR.
file(WRITE ${WORK_DIR}/text "  from   the  zip  \r\n")
execute_process(COMMAND ${EMULATOR} ${bin}/collapse-spaces.exe text WORKING_DIRECTORY ${WORK_DIR}
  OUTPUT_FILE ${WORK_DIR}/collapsed RESULT_VARIABLE failed)
file(READ ${WORK_DIR}/collapsed collapsed HEX)
string(HEX "from the zip\r\n" expected)
if(failed OR NOT collapsed STREQUAL expected)
  message(FATAL_ERROR "collapse-spaces.exe from the zip: ${failed} [${collapsed}]")
endif()
