# Makes the .deb of a build, checks its control fields and its files, unpacks
# it, builds and runs the consumers against the unpacked tree, and runs the
# program from it.
# Arguments: -DBUILD_DIR -DSOURCE_DIR -DWORK_DIR -DCXX_COMPILER -DCXX_COMPILER_ID -DC_COMPILER
# -DCXX_FLAGS -DGENERATOR -DPROGRAMS -DMAN_PAGES -DVERSION -DPYTHON
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/consumers.cmake)
file(REMOVE_RECURSE ${WORK_DIR})

run(cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})
file(GLOB deb ${WORK_DIR}/delspace_*.deb)
list(LENGTH deb found)
if(NOT found EQUAL 1)
  message(FATAL_ERROR "not one .deb: ${deb}")
endif()

function(expect_field field pattern)
  execute_process(COMMAND dpkg-deb --field ${deb} ${field}
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(NOT value MATCHES "${pattern}")
    message(FATAL_ERROR "${field}: [${value}] does not match [${pattern}]")
  endif()
  message(STATUS "${field}: ${value}")
endfunction()
expect_field(Package "^delspace$")
expect_field(Version "^${VERSION}$")
expect_field(Architecture "^[a-z0-9]+$")
expect_field(Maintainer "^[^<>]*[^<> ] <[^<>@ ]+@[^<>@ ]+>$")
expect_field(Description "^removes redundant spaces")
foreach(program ${PROGRAMS})
  expect_field(Description "[ \n]${program}[ ,]")
endforeach()
# For consumers of the static library the C++ runtime for C programs, and the
# shared libraries that the programs load, found by shlibdeps; nothing of
# Highway, whose headers only the library's build uses.
execute_process(COMMAND dpkg-deb --field ${deb} Depends
  OUTPUT_VARIABLE depends COMMAND_ERROR_IS_FATAL ANY)
if(depends MATCHES "libhwy")
  message(FATAL_ERROR "Depends names Highway: ${depends}")
endif()
expect_field(Depends "(^|, )libstdc\\+\\+-dev( |,|$)")
expect_field(Depends "(^|, )libc6( |,|$)")

execute_process(COMMAND dpkg-deb --contents ${deb}
  OUTPUT_VARIABLE contents COMMAND_ERROR_IS_FATAL ANY)
list(TRANSFORM PROGRAMS PREPEND usr/bin/ OUTPUT_VARIABLE programs)
foreach(packaged ${programs} usr/lib/libdel_space.a usr/include/del_space/del_space.h
    usr/lib/cmake/delspace/delspaceConfig.cmake usr/lib/cmake/delspace/delspaceTargets.cmake
    usr/lib/pkgconfig/delspace.pc usr/share/doc/delspace/copyright)
  if(NOT contents MATCHES " \\./${packaged}\n")
    message(FATAL_ERROR "not in the .deb: ${packaged}\n${contents}")
  endif()
endforeach()

set(root ${WORK_DIR}/root)
run(dpkg-deb --extract ${deb} ${root})
expect_man_pages(${root}/usr ${MAN_PAGES})
build_consumers(${root}/usr ${WORK_DIR}/consumers "" --static)
run(${PYTHON} ${SOURCE_DIR}/program_test.py ${root}/usr/bin/delspace)
