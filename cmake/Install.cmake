# What `cmake --install` puts where, and the Debian package built from it.
include(GNUInstallDirs)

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
endif()

set(CPACK_PACKAGE_NAME krt40-ip)
set(CPACK_PACKAGE_VENDOR "krt40-ip")
set(CPACK_PACKAGE_CONTACT "krt40-ip <krt40-ip@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Nastavení IP adresy zařízení KRT40-VN")
set(CPACK_PACKAGE_DESCRIPTION
    "Okno, řádkový nástroj a emulátor zařízení pro změnu IP adresy síťového zařízení KRT40-VN.")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies come from the libraries the programs really link, not from a list kept by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
