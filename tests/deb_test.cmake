# Builds the package preset's tree (the shared and the static library, the
# programs, no test), makes its Debian packages, checks their control fields
# and files, installs the three into a scratch root with dpkg --root, and
# there builds and runs the consumers, in C and in C++, and the program.
# Arguments: -DSOURCE_DIR (tests/) -DWORK_DIR -DCXX_COMPILER -DCXX_COMPILER_ID -DC_COMPILER
# -DGENERATOR -DSIMD -DPROGRAMS -DMAN_PAGES -DVERSION -DPYTHON
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/consumers.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
set(CXX_FLAGS "")  # a release build, whatever the build that runs the test

set(build ${WORK_DIR}/build)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/.. --preset package -B ${build} -G ${GENERATOR}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DDELSPACE_SIMD=${SIMD})
run(${CMAKE_COMMAND} --build ${build})
run(cpack -G DEB --config ${build}/CPackConfig.cmake -B ${WORK_DIR}/debs)

execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH
  OUTPUT_VARIABLE multiarch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(libdir usr/lib/${multiarch})

# package: its name; then the patterns that its fields must match, as
# FIELD=PATTERN, the files that it must hold, as ./PATH, and "shlibs" where
# its control files say what programs linked with its library depend on.
function(expect_package package)
  file(GLOB deb ${WORK_DIR}/debs/${package}_${VERSION}_*.deb)
  if(NOT deb)
    message(FATAL_ERROR "no package ${package} ${VERSION} in ${WORK_DIR}/debs")
  endif()
  execute_process(COMMAND dpkg-deb --info ${deb} OUTPUT_VARIABLE info COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND dpkg-deb --contents ${deb}
    OUTPUT_VARIABLE contents COMMAND_ERROR_IS_FATAL ANY)
  message(STATUS "${package}:\n${info}${contents}")
  foreach(expected ${ARGN})
    if(expected MATCHES "^\\./(.*)")
      if(NOT contents MATCHES " \\./${CMAKE_MATCH_1}( |\n)")
        message(FATAL_ERROR "not in ${package}: ${CMAKE_MATCH_1}")
      endif()
    elseif(expected STREQUAL "shlibs")
      execute_process(COMMAND dpkg-deb --info ${deb} shlibs
        OUTPUT_VARIABLE shlibs COMMAND_ERROR_IS_FATAL ANY)
      if(NOT shlibs MATCHES "^libdel_space 1 ${package} \\(>= ${VERSION}\\)")
        message(FATAL_ERROR "${package} shlibs: [${shlibs}]")
      endif()
    elseif(expected MATCHES "^([A-Za-z-]+)=(.*)")
      execute_process(COMMAND dpkg-deb --field ${deb} ${CMAKE_MATCH_1}
        OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      if(NOT value MATCHES "${CMAKE_MATCH_2}")
        message(FATAL_ERROR "${package} ${CMAKE_MATCH_1}: [${value}] does not match [${CMAKE_MATCH_2}]")
      endif()
    endif()
  endforeach()
  if(contents MATCHES "libhwy|libstdc\\+\\+-dev" OR info MATCHES "Depends:[^\n]*(libhwy|-dev)")
    message(FATAL_ERROR "${package} holds or needs Highway or a development package")
  endif()
endfunction()

set(common "Version=^${VERSION}$" "Architecture=^[a-z0-9]+$"
  "Maintainer=^[^<>]*[^<> ] <[^<>@ ]+@[^<>@ ]+>$")
set(dependency "\\(= ${VERSION}\\)")
list(TRANSFORM PROGRAMS PREPEND ./usr/bin/ OUTPUT_VARIABLE programs)
expect_package(delspace ${common} ${programs} ./usr/share/doc/delspace/copyright
  "Depends=(^|, )libdel-space1 ${dependency}" "Depends=(^|, )libc6( |,|$)"
  "Description=^removes redundant spaces from files and pipes\n")
expect_package(libdel-space1 ${common} ./${libdir}/libdel_space.so.1
  ./usr/share/doc/libdel-space1/copyright "Depends=(^|, )libc6( |,|$)" "Section=^libs$"
  "shlibs")
expect_package(libdel-space-dev ${common} ./usr/include/del_space/del_space.h
  ./${libdir}/libdel_space.a ./${libdir}/libdel_space.so ./${libdir}/pkgconfig/delspace.pc
  ./${libdir}/cmake/delspace/delspaceConfig.cmake ./usr/share/doc/libdel-space-dev/copyright
  "Depends=^libdel-space1 ${dependency}$"
  "Breaks=^delspace \\(<< 1\\.1\\.0\\)$" "Replaces=^delspace \\(<< 1\\.1\\.0\\)$")

# A root of its own, whose dpkg database knows only these three: the
# packages that they depend on are the machine's. The root has no shell to
# run the shared library's maintainer scripts in, so they run outside it,
# where the ldconfig that they call is a stub: the machine's cache stays.
set(root ${WORK_DIR}/root)
foreach(dir var/lib/dpkg/info var/lib/dpkg/updates var/lib/dpkg/triggers var/log stub)
  file(MAKE_DIRECTORY ${root}/${dir})
endforeach()
file(TOUCH ${root}/var/lib/dpkg/status)
file(WRITE ${root}/stub/ldconfig "#!/bin/sh\n")
file(CHMOD ${root}/stub/ldconfig PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(GLOB debs ${WORK_DIR}/debs/*.deb)
run(${CMAKE_COMMAND} -E env PATH=${root}/stub:$ENV{PATH}
  dpkg --root=${root} --force-depends --force-script-chrootless --install ${debs})
execute_process(COMMAND dpkg-query --root=${root} --show --showformat=\${Package}\ \${Status}\\n
  OUTPUT_VARIABLE installed COMMAND_ERROR_IS_FATAL ANY)
foreach(package delspace libdel-space1 libdel-space-dev)
  if(NOT installed MATCHES "(^|\n)${package} install ok installed\n")
    message(FATAL_ERROR "${package} is not installed in the root:\n${installed}")
  endif()
endforeach()

# The pkg-config file names /usr itself: pkg-config puts the root in front,
# and keeps the flags that it would leave out for the system's own paths.
file(STRINGS ${root}/${libdir}/pkgconfig/delspace.pc pc_prefix REGEX "^prefix=")
if(NOT pc_prefix STREQUAL "prefix=/usr")
  message(FATAL_ERROR "the package's pkg-config file has ${pc_prefix}, not prefix=/usr")
endif()
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${root})
set(ENV{PKG_CONFIG_ALLOW_SYSTEM_LIBS} 1)
set(ENV{PKG_CONFIG_ALLOW_SYSTEM_CFLAGS} 1)
set(run_env ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${root}/${libdir})
expect_man_pages(${root}/usr ${MAN_PAGES})
build_consumers(${root}/usr ${WORK_DIR}/consumers "${run_env}")
run(${run_env} ${PYTHON} ${SOURCE_DIR}/program_test.py ${root}/usr/bin/delspace)
