# Installs a build into a fresh prefix, checks what is there, and builds and
# runs the consumers against it. With SHARED=ON it first makes that build
# itself, of the shared library, checks the library's name and that it
# exports the public routines and nothing else, and runs the program and the
# consumers on it.
# Arguments: -DBUILD_DIR -DSOURCE_DIR -DWORK_DIR -DCXX_COMPILER -DCXX_COMPILER_ID -DC_COMPILER
# -DCXX_FLAGS -DGENERATOR -DLIBDIR -DPROGRAMS -DMAN_PAGES [-DSHARED=ON -DSIMD -DPYTHON -DNM -DREADELF]
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/consumers.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

if(SHARED)
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/.. -B ${WORK_DIR}/build -G ${GENERATOR}
    -DBUILD_SHARED_LIBS=ON -DDELSPACE_TESTS=OFF -DDELSPACE_BENCH=OFF
    -DDELSPACE_SIMD=${SIMD} -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
  run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
  set(BUILD_DIR ${WORK_DIR}/build)
  set(library ${LIBDIR}/libdel_space.so.1)
  set(run_env ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${prefix}/${LIBDIR})
  set(link "")
else()
  set(library ${LIBDIR}/libdel_space.a)
  set(run_env "")
  set(link --static)
endif()
list(TRANSFORM PROGRAMS PREPEND ${prefix}/bin/ OUTPUT_VARIABLE programs)

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(installed
    ${library} include/del_space/del_space.h
    ${LIBDIR}/cmake/delspace/delspaceConfig.cmake ${LIBDIR}/pkgconfig/delspace.pc
    share/doc/delspace/copyright)
  expect_file(${prefix}/${installed})
endforeach()
foreach(program ${programs})
  expect_file(${program})
endforeach()
expect_man_pages(${prefix} ${MAN_PAGES})

if(SHARED)
  # The routines of del_space.h, exactly: no helper, no SIMD target, nothing
  # of Highway's.
  set(public delSpace0 delSpace1 delSpace2 delSpace3 delSpaceBuffer
    delSpaceStreamChunk delSpaceStreamChunkTo delSpaceStreamEnd delSpaceStreamInit)
  execute_process(COMMAND ${NM} -D --defined-only --format=posix ${prefix}/${library}
    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE " [^\n]*" "" symbols "${symbols}")
  string(REPLACE "\n" ";" symbols "${symbols}")
  list(FILTER symbols EXCLUDE REGEX "^$")
  list(SORT symbols)
  if(NOT symbols STREQUAL public)
    message(FATAL_ERROR "exported: ${symbols}\nexpected: ${public}")
  endif()

  execute_process(COMMAND ${READELF} -d ${prefix}/${library}
    OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
  if(NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[libdel_space\\.so\\.1\\]")
    message(FATAL_ERROR "SONAME is not libdel_space.so.1:\n${dynamic}")
  endif()
  expect_file(${prefix}/${LIBDIR}/libdel_space.so)
endif()

set(consumers ${WORK_DIR}/consumers)
build_consumers(${prefix} ${consumers} "${run_env}" ${link})

if(SHARED)
  # The program and the consumers load the shared library, and the program
  # passes its own test so.
  foreach(program ${programs}
      ${consumers}/cmake/consumer ${consumers}/consumer_c ${consumers}/consumer_cxx)
    execute_process(COMMAND ${READELF} -d ${program}
      OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
    if(NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[libdel_space\\.so\\.1\\]")
      message(FATAL_ERROR "${program} does not load libdel_space.so.1")
    endif()
  endforeach()
  run(${run_env} ${PYTHON} ${SOURCE_DIR}/program_test.py ${prefix}/bin/delspace)
endif()
