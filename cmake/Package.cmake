# `cpack -G DEB` in a build folder makes quillbox_<version>_<arch>.deb of what
# `cmake --install` installs, under /usr. The libraries the programs need are
# found by dpkg-shlibdeps from the binaries themselves; the fonts the window
# is laid out for and Qt's German texts are named here, since no binary
# links them.

set(CPACK_PACKAGE_NAME quillbox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillbox")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Morse code (CW) trainer for radio amateurs")
set(CPACK_PACKAGE_HOMEPAGE_URL ${QUILLBOX_HOMEPAGE})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillbox maintainers <maintainers@users.noreply.c-seed-f51ebc3e.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, bash-completion")
# The summary above is the first line; CPack indents the lines of this body.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quillbox teaches reading Morse code by ear: practice runs keyed with
millisecond timing from lessons, character groups, callsigns, plain text or
files, with live statistics, a check log and scored typed copy. It checks
your own sending with a straight key on the keyboard, the mouse, a MIDI or
serial-port adapter or a joystick: sidetone, adaptive decoding, an
oscillogram and playback. German and English interface.

quillbox-cli renders Morse text and whole practice runs into WAV files,
scores typed copy and decodes keyed timings.")

include(CPack)
