# Packages made by cpack from the install rules: a Debian package on Linux (./scripts/package), a disk
# image holding the app bundle on macOS, an MSI installer on Windows.
set(CPACK_PACKAGE_NAME pellora)
set(CPACK_PACKAGE_VENDOR "The pellora developers")
set(CPACK_PACKAGE_CONTACT "${PELLORA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "network throughput in a small always-on-top panel")
set(CPACK_PACKAGE_DESCRIPTION [=[
pellora shows how fast the machine is downloading and uploading, in a small
frameless, transparent window that stays above other windows. Each readout has
an activity dot, and the two halves of the wordmark fill as the rates rise.
The panel follows the desktop's light or dark appearance.]=])
set(CPACK_PACKAGE_INSTALL_DIRECTORY pellora)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(APPLE)
    set(CPACK_GENERATOR DragNDrop)
elseif(WIN32)
    set(CPACK_GENERATOR WIX)
    # Fixed for every version, so an installer of a newer one replaces an older one.
    set(CPACK_WIX_UPGRADE_GUID 5C6F0E2A-7B1D-4E8A-9C3F-2A61D4B8E017)
    set(CPACK_PACKAGE_EXECUTABLES pellora pellora)
else()
    set(CPACK_GENERATOR DEB)
endif()

# pellora_<version>_<arch>.deb; the dependencies are those of the binaries, found by dpkg-shlibdeps,
# and the panel's font.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(PELLORA_HOMEPAGE)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PELLORA_HOMEPAGE})
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-inter, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
