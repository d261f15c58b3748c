# `cmake --install build --prefix DIR` puts the game where a Linux desktop finds it:
#   DIR/bin/hangtime
#   DIR/share/hangtime/content/        the content, with the sounds and pictures made at build time
#   DIR/share/applications/            the menu entry
#   DIR/share/icons/hicolor/*/apps/    the icon, drawn from its SVG in every size a desktop asks for
#   DIR/share/metainfo/                what software centres show
# The installed game finds its content from its own place (src/platform/content_location.cpp).
include(GNUInstallDirs)
set(HT_APP_ID org.example.hangtime.Hangtime)
set(HT_DIST_DIR ${CMAKE_SOURCE_DIR}/dist/linux)
set(HT_INSTALL_CONTENT ${CMAKE_INSTALL_DATADIR}/hangtime/content)

install(TARGETS hangtime RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${HT_INSTALL_CONTENT})
# The content folder's own audio/ and sprites/ are looked in first, so the clips and pictures
# made at build time go there.
install(DIRECTORY ${CMAKE_BINARY_DIR}/generated/audio/ DESTINATION ${HT_INSTALL_CONTENT}/audio)
install(DIRECTORY ${CMAKE_BINARY_DIR}/generated/sprites/ DESTINATION ${HT_INSTALL_CONTENT}/sprites)

install(FILES ${HT_DIST_DIR}/${HT_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${HT_DIST_DIR}/${HT_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${HT_DIST_DIR}/${HT_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

find_program(HT_RSVG_CONVERT rsvg-convert)
if(HT_RSVG_CONVERT)
  set(HT_ICON_OUTPUTS)
  foreach(size 16 24 32 48 64 128 256 512)
    set(icon ${CMAKE_BINARY_DIR}/generated/icons/${size}x${size}/${HT_APP_ID}.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/icons/${size}x${size}
      COMMAND ${HT_RSVG_CONVERT} -w ${size} -h ${size} -o ${icon} ${HT_DIST_DIR}/${HT_APP_ID}.svg
      DEPENDS ${HT_DIST_DIR}/${HT_APP_ID}.svg
      COMMENT "Drawing the ${size} px icon")
    list(APPEND HT_ICON_OUTPUTS ${icon})
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(ht_icons ALL DEPENDS ${HT_ICON_OUTPUTS})
else()
  message(WARNING "rsvg-convert (Debian's librsvg2-bin) not found: the icons are not drawn and not installed")
endif()
