# Warnings are errors in our own code; third-party headers come in as system headers.
function(skinpack_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
      -Wnon-virtual-dtor -Wcast-align -Wunused -Woverloaded-virtual -Wformat=2
      -Wimplicit-fallthrough -Werror)
  endif()
endfunction()
