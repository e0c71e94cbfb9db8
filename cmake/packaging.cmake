# The Debian package of the installed tree (`cpack -G DEB` in an optimised build folder): what
# `cmake --install` lays out, under /usr, with the library dependencies dpkg-shlibdeps reads off
# the programs (Debian 12's own packages) and what the program uses at run time beside them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Quillane)
set(CPACK_PACKAGE_CONTACT "Quillane <support@quillane.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tasks and lists, offline and in sync")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quillane.app")
# The synopsis is the summary above; these are the lines under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quillane keeps tasks and lists. A list is a rich-text document that
mixes paragraphs, headings, quotes and attachments with task items and
sublists; tasks have due dates, repetitions, reminders, labels, assignees
and chat. Everything works offline on a full local copy and syncs with the
backend.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The X11 and offscreen platforms, the interface font and the emoji names the program reads.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-inter, unicode-data")
# Native Wayland windows, the keyring, colour emoji, sound effects, voice input and links.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, gnome-keyring, fonts-noto-color-emoji, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-pulseaudio, pocketsphinx-en-us, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
