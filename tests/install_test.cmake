# Installs a build into a fresh prefix, checks what is there, and builds and
# runs the consumers against it. With SHARED=ON (a build of the shared
# library) it also checks the library's name and that it exports the public
# routines and the test hooks and nothing else, and that the programs load it
# by a path relative to their own place: it moves the prefix and runs them
# from there. Either library needs nothing of the C++ runtime: the archive
# takes no symbol of it, the shared object loads none.
# Arguments: -DBUILD_DIR -DSOURCE_DIR -DWORK_DIR -DCXX_COMPILER -DCXX_COMPILER_ID -DC_COMPILER
# -DCXX_FLAGS -DGENERATOR -DLIBDIR -DPROGRAMS -DMAN_PAGES -DPYTHON [-DSHARED=ON -DNM -DREADELF]
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/consumers.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

if(SHARED)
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
  # The routines that del_space.h declares, and the hooks in the library's
  # own namespace that its tests and benchmark use: no other helper, no SIMD
  # target, nothing of Highway's.
  file(STRINGS ${prefix}/include/del_space/del_space.h declared REGEX "^DELSPACE_API ")
  list(TRANSFORM declared REPLACE "^[^(]* \\**([A-Za-z0-9_]+)\\(.*" "\\1")
  set(expected ${declared}
    "delspace::builtTargetBits()" "delspace::cpuTargets()" "delspace::dispatchedTarget()"
    "delspace::useTargetsForTest(long)")
  list(SORT expected)
  execute_process(COMMAND ${NM} -D -C --defined-only --format=posix ${prefix}/${library}
    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE " [^\n]*" "" symbols "${symbols}")
  string(REPLACE "\n" ";" symbols "${symbols}")
  list(FILTER symbols EXCLUDE REGEX "^$")
  list(SORT symbols)
  if(NOT symbols STREQUAL expected)
    message(FATAL_ERROR "exported: ${symbols}\nexpected: ${expected}")
  endif()

  execute_process(COMMAND ${READELF} -d ${prefix}/${library}
    OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
  if(NOT dynamic MATCHES "\\(SONAME\\)[^\n]*\\[libdel_space\\.so\\.1\\]")
    message(FATAL_ERROR "SONAME is not libdel_space.so.1:\n${dynamic}")
  endif()
  expect_file(${prefix}/${LIBDIR}/libdel_space.so)
  if(dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[lib(stdc|c)\\+\\+")
    message(FATAL_ERROR "the library loads a C++ runtime:\n${dynamic}")
  endif()
elseif(NOT CXX_FLAGS MATCHES "-fsanitize=")
  # What the archive takes from outside itself: the C library's and libgcc's,
  # nothing of the C++ runtime (guards, unwinding, operator new, any C++ name).
  execute_process(COMMAND ${NM} --format=posix ${prefix}/${library}
    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "\n[^ \n]+ U" undefined "\n${symbols}")
  string(REGEX MATCHALL "\n[^ \n]+ [TtDdBbRrVWuCi]" defined "\n${symbols}")
  list(TRANSFORM undefined REPLACE "^\n([^ ]+) .*" "\\1")
  list(TRANSFORM defined REPLACE "^\n([^ ]+) .*" "\\1")
  list(REMOVE_ITEM undefined ${defined})
  list(REMOVE_DUPLICATES undefined)
  message(STATUS "the archive needs: ${undefined}")
  set(cxx_runtime ${undefined})
  list(FILTER cxx_runtime INCLUDE REGEX "^(__cxa_|__gxx_|_Unwind_|_Z)")
  if(cxx_runtime)
    message(FATAL_ERROR "the archive needs the C++ runtime: ${cxx_runtime}")
  endif()
endif()

set(consumers ${WORK_DIR}/consumers)
build_consumers(${prefix} ${consumers} "${run_env}" ${link})

if(SHARED)
  # The programs and the consumers load the shared library; the programs
  # find it from their own directory.
  foreach(program ${programs} ${consumers}/cmake/consumer ${consumers}/cmake_c/consumer_c
      ${consumers}/consumer_c ${consumers}/consumer_cxx)
    execute_process(COMMAND ${READELF} -d ${program}
      OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
    if(NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[libdel_space\\.so\\.1\\]")
      message(FATAL_ERROR "${program} does not load libdel_space.so.1")
    endif()
    if(program IN_LIST programs AND
        NOT dynamic MATCHES "\\((RUNPATH|RPATH)\\)[^\n]*\\[\\$ORIGIN/\\.\\./${LIBDIR}\\]")
      message(FATAL_ERROR "${program} has no run path \$ORIGIN/../${LIBDIR}:\n${dynamic}")
    endif()
  endforeach()

  # Moved elsewhere, with nothing in the loader's path, both programs run:
  # delspace passes its own test, collapse-spaces collapses a file.
  set(moved ${WORK_DIR}/moved)
  file(RENAME ${prefix} ${moved})
  set(bare ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH)
  run(${bare} ${PYTHON} ${SOURCE_DIR}/program_test.py ${moved}/bin/delspace)
  file(WRITE ${WORK_DIR}/text "  moved   prefix  \n")
  execute_process(COMMAND ${bare} ${moved}/bin/collapse-spaces ${WORK_DIR}/text
    OUTPUT_VARIABLE collapsed RESULT_VARIABLE failed)
  if(failed OR NOT collapsed STREQUAL "moved prefix\n")
    message(FATAL_ERROR "collapse-spaces from the moved prefix: ${failed} [${collapsed}]")
  endif()
endif()
