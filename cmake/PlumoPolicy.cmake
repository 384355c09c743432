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
    -Wno-maybe-uninitialized)
  target_link_options(plumo_policy INTERFACE -fsanitize=address,undefined)
endif()
