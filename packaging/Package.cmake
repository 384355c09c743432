# A .deb for Debian 12: `cpack` in the build folder makes plumo_<version>_<arch>.deb.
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
# with its translations; Wayland sessions get a native window with its plugin (else XWayland).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "webp, ffmpeg, qt6-translations-l10n, qt6-wayland, qt6-xdgdesktopportal-platformtheme")
# The SVG plugins draw the icons; no library link names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

include(CPack)
