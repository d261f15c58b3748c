# The browser build (emcmake cmake): the libraries come from the prefix that scripts/web.sh
# builds from Debian's source packages; the page is hangtime.html with hangtime.js/.wasm/.data.
set(HT_WEB_PREFIX "" CACHE PATH "Folder with the browser build's libraries (lib/, include/)")
set(HT_WEB_GENERATED_DIR "" CACHE PATH "The generated/ folder of a desktop build (sounds, pictures)")
if(NOT HT_WEB_PREFIX OR NOT HT_WEB_GENERATED_DIR)
  message(FATAL_ERROR "The browser build is made by scripts/web.sh (HT_WEB_PREFIX, HT_WEB_GENERATED_DIR)")
endif()

enable_language(C)
set(HT_WEB_FLAGS -fexceptions)
add_compile_options(${HT_WEB_FLAGS})
add_link_options(${HT_WEB_FLAGS})

function(ht_web_library name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARGN}")
endfunction()
ht_web_library(box2d::box2d ${HT_WEB_PREFIX}/include)
target_link_libraries(box2d::box2d INTERFACE ${HT_WEB_PREFIX}/lib/libbox2d.a)
ht_web_library(nlohmann_json::nlohmann_json ${HT_WEB_PREFIX}/include)
ht_web_library(SDL2::SDL2 ${HT_WEB_PREFIX}/include/SDL2)
target_link_libraries(SDL2::SDL2 INTERFACE ${HT_WEB_PREFIX}/lib/libSDL2.a)
ht_web_library(SDL2_ttf::SDL2_ttf ${HT_WEB_PREFIX}/include/SDL2)
target_link_libraries(SDL2_ttf::SDL2_ttf INTERFACE ${HT_WEB_PREFIX}/lib/libSDL2_ttf.a ${HT_WEB_PREFIX}/lib/libfreetype.a)
ht_web_library(OpenAL::OpenAL ${HT_WEB_PREFIX}/include)
target_link_libraries(OpenAL::OpenAL INTERFACE -lopenal)
ht_web_library(PkgConfig::EPOXY ${CMAKE_CURRENT_LIST_DIR}/include)
ht_web_library(PkgConfig::STB ${HT_WEB_PREFIX}/include/stb)
add_library(ht_browser_libraries STATIC ${CMAKE_CURRENT_LIST_DIR}/browser_libraries.c)
target_link_libraries(ht_browser_libraries PRIVATE PkgConfig::STB OpenAL::OpenAL)
target_link_libraries(PkgConfig::STB INTERFACE ht_browser_libraries)

# The files the game reads, at the same relative places as in a desktop build.
set(HT_CONTENT_DIR "content")
set(HT_GENERATED_AUDIO_DIR "generated/audio")
set(HT_GENERATED_SPRITES_DIR "generated/sprites")

# Called once the hangtime target exists.
function(ht_web_page)
  set(page ${CMAKE_SOURCE_DIR}/web)
  set_target_properties(hangtime PROPERTIES SUFFIX ".html")
  target_link_options(hangtime PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1 -sMINIFY_HTML=0
    -sEXPORTED_FUNCTIONS=_main,_hangtime_report,_hangtime_files_arrived,_hangtime_data_folder_taken_over -sEXPORTED_RUNTIME_METHODS=UTF8ToString,ccall
    -lidbfs.js "SHELL:--shell-file ${page}/shell.html" "SHELL:--pre-js ${page}/pre.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@content"
    "SHELL:--preload-file ${HT_WEB_GENERATED_DIR}/audio/sfx@generated/audio/sfx"
    "SHELL:--preload-file ${HT_WEB_GENERATED_DIR}/sprites@generated/sprites"
    "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@content/fonts/DejaVuSans.ttf")
  file(GLOB_RECURSE content_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*
    ${HT_WEB_GENERATED_DIR}/audio/sfx/* ${HT_WEB_GENERATED_DIR}/sprites/*)
  set_property(TARGET hangtime APPEND PROPERTY LINK_DEPENDS ${page}/shell.html ${page}/pre.js ${content_files})
  # The music comes in a second package that the page fetches once the game runs: the
  # world map plays none, so the first screen does not wait for it.
  find_program(HT_EMSCRIPTEN_PYTHON NAMES python3 REQUIRED)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/hangtime-music.data ${CMAKE_BINARY_DIR}/hangtime-music.js
    COMMAND ${HT_EMSCRIPTEN_PYTHON} ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py hangtime-music.data
      --preload ${HT_WEB_GENERATED_DIR}/audio/music@generated/audio/music --js-output=hangtime-music.js
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DEPENDS ${HT_WEB_GENERATED_DIR}/audio/music/track0.ogg
    COMMENT "Packing the music for the page")
  add_custom_target(ht_web_music DEPENDS ${CMAKE_BINARY_DIR}/hangtime-music.data)
  add_dependencies(hangtime ht_web_music)
  # Installable and playable offline: the manifest, its icons (drawn from the desktop's SVG)
  # and the service worker, stamped with the build's version once everything else is built.
  find_program(HT_RSVG_CONVERT rsvg-convert REQUIRED)
  set(icons ${CMAKE_BINARY_DIR}/icons)
  set(svg ${CMAKE_SOURCE_DIR}/dist/linux/org.example.hangtime.Hangtime.svg)
  add_custom_command(OUTPUT ${icons}/icon-192.png ${icons}/icon-512.png ${icons}/icon.svg
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icons}
    COMMAND ${HT_RSVG_CONVERT} -w 192 -h 192 -o ${icons}/icon-192.png ${svg}
    COMMAND ${HT_RSVG_CONVERT} -w 512 -h 512 -o ${icons}/icon-512.png ${svg}
    COMMAND ${CMAKE_COMMAND} -E copy ${svg} ${icons}/icon.svg
    DEPENDS ${svg}
    COMMENT "Drawing the page's icons")
  add_custom_target(ht_web_icons DEPENDS ${icons}/icon-192.png)
  add_dependencies(hangtime ht_web_icons)
  set_property(TARGET hangtime APPEND PROPERTY LINK_DEPENDS ${page}/service_worker.js.in ${page}/manifest.webmanifest)
  add_custom_command(TARGET hangtime POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:hangtime> ${CMAKE_BINARY_DIR}/index.html
    COMMAND ${CMAKE_COMMAND} -E copy ${page}/manifest.webmanifest ${CMAKE_BINARY_DIR}/manifest.webmanifest
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${page}/service_worker.js.in -DOUT_DIR=${CMAKE_BINARY_DIR}
      -P ${page}/stamp_service_worker.cmake)
endfunction()
