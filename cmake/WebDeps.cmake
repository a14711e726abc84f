# Libraries of the browser build. SDL2, SDL2_ttf, SDL2_mixer, FreeType, Box2D and zlib come
# from SS_WEB_DEPS, a prefix that scripts/build-web-deps.sh fills from Debian's sources; the
# header-only libraries are Debian's own headers. What the browser does itself (HTTP, fonts by
# file, gettext catalogues, no threads) needs no library: those targets are empty here.
if(NOT SS_WEB_DEPS OR NOT EXISTS "${SS_WEB_DEPS}/.complete")
  message(FATAL_ERROR "SS_WEB_DEPS must name the prefix made by scripts/build-web-deps.sh (make web does it)")
endif()
list(PREPEND CMAKE_PREFIX_PATH "${SS_WEB_DEPS}")
list(PREPEND CMAKE_FIND_ROOT_PATH "${SS_WEB_DEPS}")

# C++ exceptions are caught (settings, JSON and catalogue readers rely on it).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
if(NOT TARGET SDL2_ttf::SDL2_ttf AND TARGET SDL2_ttf::SDL2_ttf-static)
  add_library(SDL2_ttf::SDL2_ttf ALIAS SDL2_ttf::SDL2_ttf-static)
endif()
if(NOT TARGET SDL2_mixer::SDL2_mixer AND TARGET SDL2_mixer::SDL2_mixer-static)
  add_library(SDL2_mixer::SDL2_mixer ALIAS SDL2_mixer::SDL2_mixer-static)
endif()
if(NOT TARGET SDL2::SDL2 AND TARGET SDL2::SDL2-static)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()

add_library(ZLIB::ZLIB STATIC IMPORTED)
set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION "${SS_WEB_DEPS}/lib/libz.a"
  INTERFACE_INCLUDE_DIRECTORIES "${SS_WEB_DEPS}/include")

# Debian's header-only libraries, seen through a folder of their own so that no other host
# header is on the path.
set(SS_WEB_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${SS_WEB_HEADERS}")
foreach(dir nlohmann spdlog fmt CLI tweeny)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing (scripts/install-deps.sh installs it)")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${SS_WEB_HEADERS}/${dir}" SYMBOLIC)
endforeach()
# emscripten's C++ library still keeps coroutines under std::experimental; the compiler finds
# them there and the game's std:: names are the same types.
file(WRITE "${SS_WEB_HEADERS}/coroutine" "#pragma once
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}
")
add_compile_options(-Wno-deprecated-experimental-coroutine)
# tweeny's header is found here (the toolchain searches only the web prefix).
set(TWEENY_INCLUDE_DIR "${SS_WEB_HEADERS}" CACHE PATH "Folder holding tweeny/tweeny.h" FORCE)
add_library(ss_web_headers INTERFACE)
target_include_directories(ss_web_headers SYSTEM INTERFACE "${SS_WEB_HEADERS}")
# fmt and spdlog compiled into the game from their headers.
target_compile_definitions(ss_web_headers INTERFACE FMT_HEADER_ONLY SPDLOG_FMT_EXTERNAL)
foreach(name nlohmann_json::nlohmann_json spdlog::spdlog fmt::fmt CLI11::CLI11)
  add_library(${name} ALIAS ss_web_headers)
endforeach()

# Provided by the browser: emscripten's fetch, fonts bundled by file, catalogues read directly,
# and no threads.
foreach(name CURL::libcurl Fontconfig::Fontconfig Boost::locale Threads::Threads)
  string(REPLACE "::" "_" stub "ss_web_none_${name}")
  add_library(${stub} INTERFACE)
  add_library(${name} ALIAS ${stub})
endforeach()
