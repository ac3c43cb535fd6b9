# ce_check_layering(<library>): links, as part of every build, a program that holds the whole
# of <library> and otherwise only what <library> links. A call from <library> into a library
# it does not declare, such as one higher up the stack, then fails the build with an
# undefined reference.
function(ce_check_layering library)
  set(check ${library}_layering)
  add_executable(${check} ${CMAKE_SOURCE_DIR}/tools/layering/empty_main.cpp)
  target_link_libraries(${check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
  set_target_properties(${check} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layering)
endfunction()
