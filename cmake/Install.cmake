# SPDX-License-Identifier: MIT
# What `cmake --install` puts where, and the Debian package built from it.
include(GNUInstallDirs)

set(KRT40_MAINTAINER "krt40-ip developers <dev@krt40-ip.org>")
set(KRT40_HOMEPAGE "https://krt40-ip.org/")
set(KRT40_APPSTREAM_ID org.krt40_ip.krt40_ip)

install(TARGETS krt40-setip krt40-emulator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(KRT40_BUILD_WIN32_WINDOW)
    install(TARGETS krt40-ip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
set(krt40_manuals krt40-setip krt40-emulator)
if(KRT40_BUILD_GUI)
    install(TARGETS krt40-ip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    list(APPEND krt40_manuals krt40-ip)
    if(NOT WIN32)
        install(FILES ${PROJECT_SOURCE_DIR}/dist/krt40-ip.desktop
                DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
        install(FILES ${PROJECT_SOURCE_DIR}/resources/krt40-ip-32.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME krt40-ip.png)
        install(FILES ${PROJECT_SOURCE_DIR}/resources/krt40-ip.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
    endif()
endif()

if(NOT WIN32)
    # Manual pages carry the version and are installed compressed, as Debian keeps them.
    find_program(GZIP_EXECUTABLE gzip REQUIRED)
    set(krt40_manual_files)
    foreach(manual IN LISTS krt40_manuals)
        set(VERSION ${PROJECT_VERSION})
        configure_file(${PROJECT_SOURCE_DIR}/dist/man/${manual}.1
                       ${PROJECT_BINARY_DIR}/man/${manual}.1 @ONLY)
        add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/${manual}.1.gz
            COMMAND ${GZIP_EXECUTABLE} -9 -n -f -k ${PROJECT_BINARY_DIR}/man/${manual}.1
            DEPENDS ${PROJECT_BINARY_DIR}/man/${manual}.1
            COMMENT "Compressing the manual page of ${manual}")
        list(APPEND krt40_manual_files ${PROJECT_BINARY_DIR}/man/${manual}.1.gz)
    endforeach()
    add_custom_target(krt40_manuals ALL DEPENDS ${krt40_manual_files})
    install(FILES ${krt40_manual_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

    # What a Debian system expects beside the programs: the licence in the machine-readable form,
    # the changelog, AppStream metadata, the Wireshark dissector and the shell completion.
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE krt40_license)
    string(FIND "${krt40_license}" "Permission" krt40_license_start)
    string(SUBSTRING "${krt40_license}" ${krt40_license_start} -1 krt40_license)
    string(STRIP "${krt40_license}" krt40_license)
    # In the copyright format a licence text is indented by one space; an empty line is " .".
    string(REPLACE "\n\n" "\n.\n" krt40_license "${krt40_license}")
    string(REPLACE "\n" "\n " KRT40_LICENSE_TEXT " ${krt40_license}")
    configure_file(${PROJECT_SOURCE_DIR}/dist/debian/copyright.in
                   ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

    # The newest release in CHANGELOG.md must be the version built; its date goes into the
    # AppStream release.
    file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md krt40_newest_release
         REGEX "^## \\[[0-9.]+\\] - [0-9-]+$" LIMIT_COUNT 1)
    if(NOT krt40_newest_release MATCHES "^## \\[${PROJECT_VERSION}\\] - ([0-9-]+)$")
        message(FATAL_ERROR "CHANGELOG.md: the newest release is \"${krt40_newest_release}\", "
                            "but this is version ${PROJECT_VERSION}")
    endif()
    set(KRT40_RELEASE_DATE ${CMAKE_MATCH_1})
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
        COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/dist/debian/changelog.py
                ${PROJECT_SOURCE_DIR}/CHANGELOG.md "${KRT40_MAINTAINER}"
                ${PROJECT_BINARY_DIR}/debian/changelog
        COMMAND ${GZIP_EXECUTABLE} -9 -n -f ${PROJECT_BINARY_DIR}/debian/changelog
        DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/dist/debian/changelog.py
        COMMENT "Writing the Debian changelog from CHANGELOG.md" VERBATIM)
    add_custom_target(krt40_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
    install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

    if(KRT40_BUILD_GUI)
        configure_file(${PROJECT_SOURCE_DIR}/dist/${KRT40_APPSTREAM_ID}.metainfo.xml
                       ${PROJECT_BINARY_DIR}/${KRT40_APPSTREAM_ID}.metainfo.xml @ONLY)
        install(FILES ${PROJECT_BINARY_DIR}/${KRT40_APPSTREAM_ID}.metainfo.xml
                DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    endif()

    # Where Debian's Wireshark looks for Lua plugins of every user.
    install(FILES ${PROJECT_SOURCE_DIR}/dist/wireshark/krt40.lua
            DESTINATION ${CMAKE_INSTALL_LIBDIR}/wireshark/plugins)

    # bash-completion loads a command's completion from the file named after it; one file serves
    # both programs.
    set(krt40_completion_dir ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/bash-completion)
    file(CREATE_LINK krt40-setip ${PROJECT_BINARY_DIR}/bash-completion/krt40-emulator SYMBOLIC)
    install(FILES ${PROJECT_SOURCE_DIR}/dist/bash-completion/krt40-setip
                  ${PROJECT_BINARY_DIR}/bash-completion/krt40-emulator
            DESTINATION ${krt40_completion_dir})
endif()

set(CPACK_PACKAGE_NAME krt40-ip)
set(CPACK_PACKAGE_VENDOR "krt40-ip contributors")
set(CPACK_PACKAGE_CONTACT "${KRT40_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${KRT40_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set the IP address of KRT40-VN network devices")
# CPack indents each line by one space and turns empty lines into " ."; a line that starts with
# a space of its own is shown as it stands, which keeps the list a list in `apt show`. CPack
# would mangle double quotes and semicolons, so the text has none.
set(CPACK_PACKAGE_DESCRIPTION [[
For technicians who commission KRT40-VN devices or move them to another
network: give the device's current address and the new one, confirm, and
the device gets its set-address request over UDP port 8738, up to three
times, until it acknowledges. The user interface is in Czech.

The package contains:
 - krt40-ip, the window with the two addresses and the button 'Nastav'
 - krt40-setip, the same from a terminal, for scripts
 - krt40-emulator, a stand-in device to try it all without hardware
 - a Wireshark dissector for UDP port 8738, and bash completion
]])
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies come from the libraries the programs really link, not from a list kept by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(KRT40_BUILD_GUI)
    # The window draws with DejaVu Sans Condensed, which gives it its size and keeps the labels
    # clear of the fields whatever other fonts are installed (app/qt/application_setup.cpp).
    set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-extra)
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
