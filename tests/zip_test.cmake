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

run(${PYTHON} ${SOURCE_DIR}/wine_program_test.py ${EMULATOR}
  ${WORK_DIR}/unzipped/${top}/bin/delspace.exe)
