# Builds the tree with the shared library (BUILD_SHARED_LIBS) and its tests,
# and runs them there: the unit tests through the library's exports, the
# programs on the shared object, and its install test, which moves the
# installed prefix.
# Arguments: -DSOURCE_DIR (the tree) -DWORK_DIR -DGENERATOR -DCXX_COMPILER -DCXX_FLAGS -DSIMD
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR}
    -DBUILD_SHARED_LIBS=ON -DDELSPACE_BENCH=OFF -DDELSPACE_SIMD=${SIMD}
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR} --output-on-failure
  --parallel 4 --no-tests=error COMMAND_ERROR_IS_FATAL ANY)
