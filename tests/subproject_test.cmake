# Builds the consumer project with the source tree as a subproject
# (add_subdirectory), checks that the tests, the benchmark, the fuzzer and
# the install stayed off (an install of the consumer installs nothing of
# delspace), and runs the consumer.
# Arguments: -DSOURCE_DIR -DWORK_DIR -DCXX_COMPILER -DCXX_FLAGS -DGENERATOR
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/consumers.cmake)
file(REMOVE_RECURSE ${WORK_DIR})

run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/consumer -B ${WORK_DIR} -G ${GENERATOR}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DDELSPACE_SOURCE_DIR=${SOURCE_DIR}/..)
run(${CMAKE_COMMAND} --build ${WORK_DIR})
run(${WORK_DIR}/consumer)

file(STRINGS ${WORK_DIR}/CMakeCache.txt switched_on REGEX "^DELSPACE_(TESTS|BENCH|FUZZ|INSTALL):BOOL=ON$")
if(switched_on)
  message(FATAL_ERROR "on in a subproject: ${switched_on}")
endif()
foreach(built delspace/tests delspace/fuzz delspace/del_space_bench CPackConfig.cmake)
  if(EXISTS ${WORK_DIR}/${built})
    message(FATAL_ERROR "built in a subproject: ${built}")
  endif()
endforeach()

run(${CMAKE_COMMAND} --install ${WORK_DIR} --prefix ${WORK_DIR}/installed)
file(GLOB_RECURSE installed ${WORK_DIR}/installed/*)
if(installed)
  message(FATAL_ERROR "installed by a subproject: ${installed}")
endif()
