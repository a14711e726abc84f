# The browser page: spiresiege.js/.wasm, the packed files (spiresiege.data), index.html, the
# web app manifest, the service worker and the icons, all in SS_WEB_OUT (make web: build-web/).
set(SS_WEB_OUT "${CMAKE_SOURCE_DIR}/build-web" CACHE PATH "Folder the page is written to")
set(SS_WEB_PAGE "${CMAKE_SOURCE_DIR}/src/engine/platform/web")
set(SS_WEB_PACKED "${CMAKE_BINARY_DIR}/packed")

# What the game reads at run time, as it lies in an installed game: assets/ with the compiled
# catalogues in assets/locale/, and the fonts fontconfig picks for the game's faces here.
find_program(SS_FC_MATCH fc-match REQUIRED)
set(SS_WEB_FONTS)
foreach(face "latin|DejaVu Sans" "latin-bold|DejaVu Sans:weight=bold" "ja|IPAPGothic:lang=ja")
  string(REPLACE "|" ";" parts "${face}")
  list(GET parts 0 name)
  list(GET parts 1 pattern)
  execute_process(COMMAND "${SS_FC_MATCH}" -f "%{file}" "${pattern}" OUTPUT_VARIABLE file RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT EXISTS "${file}")
    message(FATAL_ERROR "No font for \"${pattern}\" (scripts/install-deps.sh installs fonts-dejavu-core and fonts-ipafont-gothic)")
  endif()
  message(STATUS "Web font ${name}: ${file}")
  list(APPEND SS_WEB_FONTS "${name}|${file}")
endforeach()
set(SS_WEB_STAGE_COMMANDS
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${SS_WEB_PACKED}"
  COMMAND "${CMAKE_COMMAND}" -E copy_directory "${CMAKE_SOURCE_DIR}/assets" "${SS_WEB_PACKED}/assets"
  COMMAND "${CMAKE_COMMAND}" -E copy_directory "${SS_LOCALE_DIR}" "${SS_WEB_PACKED}/assets/locale"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${SS_WEB_PACKED}/fonts")
foreach(font ${SS_WEB_FONTS})
  string(REPLACE "|" ";" parts "${font}")
  list(GET parts 0 name)
  list(GET parts 1 file)
  list(APPEND SS_WEB_STAGE_COMMANDS COMMAND "${CMAKE_COMMAND}" -E copy "${file}" "${SS_WEB_PACKED}/fonts/${name}.ttf")
endforeach()
file(GLOB_RECURSE SS_ASSET_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
add_custom_command(OUTPUT "${SS_WEB_PACKED}/.staged"
  ${SS_WEB_STAGE_COMMANDS}
  COMMAND "${CMAKE_COMMAND}" -E touch "${SS_WEB_PACKED}/.staged"
  DEPENDS ${SS_ASSET_FILES} ${SS_MO_FILES}
  COMMENT "Staging the files packed into the page")
add_custom_target(ss_web_packed DEPENDS "${SS_WEB_PACKED}/.staged")

# (in a file: a "$" does not survive the build tool's quoting)
file(WRITE "${CMAKE_BINARY_DIR}/web-library-functions.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")

add_executable(spiresiege-web app/WebMain.cpp)
add_dependencies(spiresiege-web ss_web_packed)
target_link_libraries(spiresiege-web PRIVATE ss_tools)
set_target_properties(spiresiege-web PROPERTIES OUTPUT_NAME spiresiege SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY "${SS_WEB_OUT}")
set_property(TARGET spiresiege-web APPEND PROPERTY LINK_DEPENDS
  "${SS_WEB_PAGE}/pre.js" "${SS_WEB_PACKED}/.staged")
target_link_options(spiresiege-web PRIVATE
  "SHELL:-s ENVIRONMENT=web"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s INITIAL_MEMORY=67108864"
  "SHELL:-s FETCH=1"
  "SHELL:-s EXPORTED_FUNCTIONS=_main,_malloc,_free,_spiresiege_state,_spiresiege_page_hidden"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=ccall,UTF8ToString"
  "SHELL:-s MAX_WEBGL_VERSION=2"
  # SDL's browser audio resumes the page's audio at the first touch through these.
  "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-functions.json"
  -lidbfs.js
  "SHELL:--pre-js ${SS_WEB_PAGE}/pre.js"
  "SHELL:--preload-file ${SS_WEB_PACKED}/assets@/assets"
  "SHELL:--preload-file ${SS_WEB_PACKED}/fonts@/fonts")

# index.html, manifest, service worker (its cache named after the files' contents) and icons.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(TARGET spiresiege-web POST_BUILD
  COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/scripts/web-page.py" "${SS_WEB_PAGE}" "${SS_WEB_OUT}"
  COMMENT "Writing the page, its manifest and its service worker")
