# Sanitizer and fuzzing builds (clang only). Included before the first target,
# so the flags reach every library of the game.
#
#   VQZ_SANITIZE  AddressSanitizer and UndefinedBehaviorSanitizer everywhere;
#                 any undefined behaviour stops the program.
#   VQZ_FUZZ      the libFuzzer targets under fuzz/ (one executable a
#                 fuzz/*_fuzz.cpp), with the sanitizers and coverage
#                 instrumentation in the libraries they test.
option(VQZ_SANITIZE "build with AddressSanitizer and UndefinedBehaviorSanitizer (clang)" OFF)
option(VQZ_FUZZ "build the libFuzzer targets under fuzz/ (clang; implies VQZ_SANITIZE)" OFF)

if(VQZ_SANITIZE OR VQZ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VQZ_SANITIZE and VQZ_FUZZ need clang++ (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # The runtimes are a package of their own on Debian (libclang-rt-14-dev).
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-fsanitize=address,undefined")
  set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=address,undefined")
  if(VQZ_FUZZ)
    string(APPEND CMAKE_REQUIRED_FLAGS ",fuzzer")
    set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=address,undefined,fuzzer")
  endif()
  # libFuzzer brings its own main.
  set(vqz_check_main "int main() { return 0; }")
  if(VQZ_FUZZ)
    set(vqz_check_main "")
  endif()
  check_cxx_source_compiles("
    #include <cstddef>
    #include <cstdint>
    extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
    ${vqz_check_main}" VQZ_HAVE_SANITIZER_RUNTIMES)
  unset(vqz_check_main)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(NOT VQZ_HAVE_SANITIZER_RUNTIMES)
    message(FATAL_ERROR "clang++ cannot link with its sanitizer and fuzzer runtimes: "
                        "install them (Debian: libclang-rt-14-dev; .ci/run installs it)")
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VQZ_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
  # The targets link the scripted console, which only the tests' part of the
  # build defines: they are made once the whole file has been read.
  function(vqz_fuzz_targets)
    if(NOT TARGET vqz_scripted)
      message(FATAL_ERROR "VQZ_FUZZ needs the tests' scripted console: GoogleTest and VQZ_TESTS=ON")
    endif()
    file(GLOB targets CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
    foreach(source ${targets})
      get_filename_component(name ${source} NAME_WE)
      add_executable(${name} ${source})
      target_link_libraries(${name} PRIVATE vqz_shell vqz_scripted)
      target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    endforeach()
  endfunction()
  cmake_language(DEFER CALL vqz_fuzz_targets)
endif()
