# A .deb for the Debian it is built on (12 or 13): `cpack` in the build folder makes plumo_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME plumo)
set(CPACK_PACKAGE_VENDOR "Vey")
set(CPACK_PACKAGE_CONTACT "Vey <plumo@vey.app>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Convertisseur de photos, de vidéos et de sons")
set(CPACK_PACKAGE_DESCRIPTION "Plumo convertit les images, les vidéos et les sons sur l’ordinateur, sans jamais remplacer les originaux. Fenêtre (plumo) et ligne de commande (plumo-cli).")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://vey.app")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# WebP and the ffmpeg formats are offered when their tools are there; Qt's dialogs speak French
# with its translations; Wayland sessions get a native window with its plugin (else XWayland);
# the desktop portal theme lets the file dialogs be the desktop's own.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "webp, ffmpeg, qt6-translations-l10n, qt6-wayland, qt6-xdgdesktopportal-platformtheme")
# The SVG plugins draw the icons, and libheif's encoders write HEIC and AVIF; no library link
# names them. Debian 12 ships them inside the libraries, Debian 13 in packages of their own: the
# package that holds the plugin here, and libheif's own word on its encoders, say which.
set(PLUMO_SVG_PACKAGE libqt6svg6)
find_program(PLUMO_DPKG_QUERY dpkg-query)
set(PLUMO_SVG_PLUGIN "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/iconengines/libqsvgicon.so")
if(PLUMO_DPKG_QUERY AND EXISTS "${PLUMO_SVG_PLUGIN}")
  execute_process(COMMAND ${PLUMO_DPKG_QUERY} -S "${PLUMO_SVG_PLUGIN}"
    OUTPUT_VARIABLE PLUMO_SVG_OWNER ERROR_QUIET RESULT_VARIABLE PLUMO_SVG_FOUND)
  if(PLUMO_SVG_FOUND EQUAL 0 AND PLUMO_SVG_OWNER MATCHES "^([^:]+)")
    set(PLUMO_SVG_PACKAGE ${CMAKE_MATCH_1})
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${PLUMO_SVG_PACKAGE}")
pkg_check_modules(PLUMO_HEIF QUIET libheif)
pkg_get_variable(PLUMO_HEIF_BUILTIN_HEVC libheif builtin_h265_encoder)
if(PLUMO_HEIF_FOUND AND NOT PLUMO_HEIF_BUILTIN_HEVC STREQUAL "yes")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libheif-plugin-x265, libheif-plugin-aomenc")
endif()
message(STATUS "Paquet .deb : dépend aussi de ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

include(CPack)
