# The header in C++: the right calls of every form compile without a warning
# in C++17 and C++20, and each call with a mode where a class belongs, or a
# class where a mode belongs, fails to compile (and for no other reason: the
# same file without it compiles).
# Arguments: -DCXX_COMPILER -DSOURCE_DIR (tests/) -DINCLUDE_DIR (src/)
cmake_minimum_required(VERSION 3.25)

set(flags -fsyntax-only -Wall -Wextra -Wpedantic -Werror -I${INCLUDE_DIR})
foreach(standard 17 20)
  execute_process(COMMAND ${CXX_COMPILER} ${flags} -std=c++${standard}
    ${SOURCE_DIR}/header/correct_calls.cpp COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CXX_COMPILER} ${flags} -std=c++${standard} -DWRONG=0
    ${SOURCE_DIR}/header/wrong_calls.cpp COMMAND_ERROR_IS_FATAL ANY)
  foreach(wrong RANGE 1 6)
    execute_process(COMMAND ${CXX_COMPILER} ${flags} -std=c++${standard} -DWRONG=${wrong}
      ${SOURCE_DIR}/header/wrong_calls.cpp RESULT_VARIABLE failed ERROR_VARIABLE message)
    if(NOT failed)
      message(FATAL_ERROR "C++${standard}: wrong call ${wrong} compiled")
    endif()
    if(NOT message MATCHES "delete")
      message(FATAL_ERROR "C++${standard}: wrong call ${wrong} failed, not as deleted:\n${message}")
    endif()
  endforeach()
  message(STATUS "C++${standard}: the right calls compile, the 6 wrong ones do not")
endforeach()
