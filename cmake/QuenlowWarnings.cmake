# Warnings for the project's own targets, treated as errors.
function(quenlow_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers)
  # GCC 12 reports values moved out of std::variant as maybe uninitialised,
  # and overlaps in string appends that cannot overlap, when optimising; the
  # two warnings are not reliable enough to stop a build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized -Wno-restrict)
  endif()
endfunction()
