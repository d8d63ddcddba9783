# Part of the install and package tests: builds four programs against the
# library installed under a prefix and runs them. Two find the package with
# find_package, one in a C++ project and one in a project of C alone; one in C
# and one in C++ are built from pkg-config's flags alone; with the static
# library, one in C is also linked by the C compiler with -ldel_space alone.
# Needs SOURCE_DIR (tests/), CXX_COMPILER, CXX_COMPILER_ID, C_COMPILER (empty:
# no C compiler, the C consumers are skipped), CXX_FLAGS (the sanitizers of
# the build, if any), GENERATOR.

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "failed: ${ARGV}")
  endif()
endfunction()

function(expect_file path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "missing: ${path}")
  endif()
endfunction()

# prefix: where the library is; work: a fresh directory for the builds;
# run_env: prepended to every run of a built program (LD_LIBRARY_PATH for a
# shared library); ARGN: options for pkg-config (--static).
function(build_consumers prefix work run_env)
  # The sanitizers keep their runtimes: clang's C driver leaves out the C++
  # part of a sanitizer's runtime, which a sanitized library needs, unless
  # told, and the C++ standard library that this part and the library's
  # checked function types use (c_runtime, last on the line); GCC's runtimes
  # are whole and its driver knows no such option. CMake's check of the C
  # compiler then links no program, as one without the library lacks what
  # that part needs. Outside the sanitizers a C program needs neither.
  set(c_link_flags "")
  set(c_runtime "")
  set(c_check "")
  if(CXX_FLAGS MATCHES "-fsanitize=" AND CXX_COMPILER_ID MATCHES "Clang")
    set(c_link_flags -fsanitize-link-c++-runtime)
    set(c_runtime -lstdc++)
    set(c_check -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY)
  endif()

  run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/consumer -B ${work}/cmake -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    -DCMAKE_PREFIX_PATH=${prefix})
  run(${CMAKE_COMMAND} --build ${work}/cmake)
  run(${run_env} ${work}/cmake/consumer)
  if(C_COMPILER)
    run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/consumer/c -B ${work}/cmake_c -G ${GENERATOR}
      -DCMAKE_C_COMPILER=${C_COMPILER} "-DCMAKE_C_FLAGS=${CXX_FLAGS}"
      "-DCMAKE_EXE_LINKER_FLAGS=${c_link_flags}" "-DCMAKE_C_STANDARD_LIBRARIES=${c_runtime}"
      ${c_check} -DCMAKE_PREFIX_PATH=${prefix})
    run(${CMAKE_COMMAND} --build ${work}/cmake_c)
    run(${run_env} ${work}/cmake_c/consumer_c)
  else()
    message(STATUS "skipped, no C compiler: the C consumers")
  endif()

  file(GLOB_RECURSE pc_file ${prefix}/delspace.pc)
  get_filename_component(pc_dir "${pc_file}" DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} ${pc_dir})
  execute_process(COMMAND pkg-config --cflags --libs ${ARGN} delspace
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  message(STATUS "pkg-config --cflags --libs ${ARGN} delspace: ${flags}")
  separate_arguments(flags UNIX_COMMAND "${flags}")
  separate_arguments(build_flags UNIX_COMMAND "${CXX_FLAGS} -Wall -Wextra -Wpedantic -Werror")
  run(${CXX_COMPILER} ${build_flags} -std=c++17 ${SOURCE_DIR}/consumer/main.cpp ${flags}
    -o ${work}/consumer_cxx)
  run(${run_env} ${work}/consumer_cxx)
  if(C_COMPILER)
    run(${C_COMPILER} ${build_flags} ${c_link_flags} ${SOURCE_DIR}/consumer/main.c ${flags}
      ${c_runtime} -o ${work}/consumer_c)
    run(${run_env} ${work}/consumer_c)
    if("--static" IN_LIST ARGN)
      # As a C user links the static library: no runtime named, none needed.
      file(GLOB_RECURSE archive ${prefix}/libdel_space.a)
      get_filename_component(lib_dir "${archive}" DIRECTORY)
      run(${C_COMPILER} ${build_flags} ${c_link_flags} ${SOURCE_DIR}/consumer/main.c
        -I${prefix}/include -L${lib_dir} -ldel_space ${c_runtime} -o ${work}/consumer_plain_c)
      run(${run_env} ${work}/consumer_plain_c)
    endif()
  endif()
endfunction()

# The man pages of the programs named in ARGN under share/man/man1 of prefix:
# `man -l` shows each with its options, its exit statuses and VERSION.
function(expect_man_pages prefix)
  foreach(page ${ARGN})
    set(path ${prefix}/share/man/man1/${page}.1.gz)
    expect_file(${path})
    execute_process(COMMAND man -l ${path} OUTPUT_VARIABLE shown
      COMMAND_ERROR_IS_FATAL ANY)
    string(ASCII 8 backspace)  # "x\bx" is bold, "_\bx" underlined
    string(REGEX REPLACE ".${backspace}" "" shown "${shown}")
    foreach(heading "(OPTIONS|Options:)" "(EXIT STATUS|Exit status:)")
      if(NOT shown MATCHES "\n *${heading}\n")
        message(FATAL_ERROR "no ${heading} in man ${page}:\n${shown}")
      endif()
    endforeach()
    if(NOT shown MATCHES "${page} ${VERSION}")
      message(FATAL_ERROR "man ${page} does not show version ${VERSION}:\n${shown}")
    endif()
    message(STATUS "man -l ${path}: options, exit status and version ${VERSION} shown")
  endforeach()
endfunction()
