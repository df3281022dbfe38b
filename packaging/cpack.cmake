# `cpack -G DEB` in a build folder (`make package`): one Debian package with both programs and
# everything packaging/CMakeLists.txt installs. The dependencies are read off the programs'
# libraries by dpkg-shlibdeps.
# LANSONG_PACKAGE_MAINTAINER is set in packaging/CMakeLists.txt, which writes the changelog too.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lansong)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "岚松软件")
set(CPACK_PACKAGE_CONTACT "${LANSONG_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LANSONG_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "picture collector for Taobao, Tmall and 1688 items (岚松采集器)
Shop owners who copy items into a shop of their own paste item page addresses
(or picture addresses, or CSV files exported by Taobao Assistant); for each
line the program downloads every picture into a tidy folder tree, saves the
description for offline viewing and writes a CSV data package that Taobao
Assistant imports. It runs as a desktop window (lansong) and from a terminal
(lansong-cli).")
if(LANSONG_GUI_ENABLED)
    # Qt's own dialogs in Chinese, a browser for the help page and links, and Chinese glyphs.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
        "qt6-translations-l10n, xdg-utils, fonts-noto-cjk | fonts-wqy-microhei")
endif()

include(CPack)
