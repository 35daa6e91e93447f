# The Debian package (tools/package.sh runs cpack): everything `cmake --install` puts under the
# prefix, installed under /usr. Its Depends line is worked out from the shared libraries the
# programs and plug-ins link (dpkg-shlibdeps); zenity is only recommended, since JUCE falls back
# to its own file dialogs without it.
set(QM_PACKAGE_MAINTAINER "Vennacorde <support@vennacorde.example>" CACHE STRING "Maintainer of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere-eq)
set(CPACK_PACKAGE_VENDOR "${QM_COMPANY_NAME}")
set(CPACK_PACKAGE_CONTACT "${QM_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "four-band equaliser with analog character (VST3, LV2, standalone)")
set(CPACK_PACKAGE_DESCRIPTION "Quillmere EQ by ${QM_COMPANY_NAME} is a four-band equaliser with gain drift, wow,
saturation and soft clip, presets, parameter locks and randomise. This package holds
the VST3 and LV2 plug-ins, the standalone app for JACK and ALSA, and quillmere-render,
which runs the equaliser offline over audio files. Each user copies the factory presets
into their presets folder with quillmere-install-presets.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/StripPackage.cmake")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QM_LINK_WEBSITE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS zenity)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
