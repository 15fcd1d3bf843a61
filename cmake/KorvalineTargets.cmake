# Options every Korvaline target shares: warnings, exact extended-precision
# arithmetic (no contraction into fused multiply-add, never fast-math) and the
# optional sanitizers.
function(korvaline_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -ffp-contract=off -fno-fast-math)
  if(KORVALINE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(KORVALINE_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  # Clang's fuzzer follows the coverage of everything the targets run.
  if(KORVALINE_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# An area of the Qt-free core: every .cpp of one folder as a static library
# that links the areas it includes, so that a program or a test linking one
# area gets exactly that area and what it needs.
function(korvaline_area name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    if(ARGN)
      target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(ARGN)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
  korvaline_target_options(${name})
  if(KORVALINE_SANITIZE)
    target_link_options(${name} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()
