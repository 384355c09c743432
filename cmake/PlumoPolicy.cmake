# One INTERFACE target carries the build policy; every Plumo target links it.
add_library(plumo_policy INTERFACE)
target_compile_features(plumo_policy INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(plumo_policy INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
target_compile_definitions(plumo_policy INTERFACE
  QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_URL_CAST_FROM_STRING QT_STRICT_ITERATORS)
# A library nothing calls is not loaded at start.
target_link_options(plumo_policy INTERFACE -Wl,--as-needed)
if(PLUMO_WERROR)
  target_compile_options(plumo_policy INTERFACE -Werror)
endif()
if(PLUMO_SANITIZE)
  target_compile_options(plumo_policy INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined
    # GCC 12 reports false "maybe uninitialized" on std::optional under the sanitizers.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  target_link_options(plumo_policy INTERFACE -fsanitize=address,undefined)
endif()

# A module the programs load when a command or a file needs it, installed in libdir/plumo. Only
# its entry is exported; the static parts it links are its own copies.
function(plumo_module target)
  include(GNUInstallDirs)
  set_target_properties(${target} PROPERTIES
    PREFIX "lib" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  # A sanitized module takes its runtime from the program that loads it.
  if(NOT PLUMO_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/plumo)
endfunction()
