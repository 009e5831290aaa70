# Installing on Linux, and the Debian package made from it (scripts/package_deb.sh):
#   /usr/bin/trelvo-crosshair                          the program
#   /usr/share/trelvo-crosshair/logo.ico               its resources; their presence tells the
#                                                      program that it is installed, and that
#                                                      its files go to ~/.config/trelvo
#   /usr/share/applications/trelvo-crosshair.desktop   the menu entry
#   /usr/share/icons/hicolor/NxN/apps/trelvo-crosshair.png
include(GNUInstallDirs)

set(trelvo_install_name trelvo-crosshair)
set(trelvo_share_dir ${CMAKE_INSTALL_DATADIR}/${trelvo_install_name})

# The build tree keeps the target's own name, which the tests start; only the installed copy
# takes the name a command line expects.
install(PROGRAMS $<TARGET_FILE:trelvo_crosshair> DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME ${trelvo_install_name})
if(CMAKE_STRIP)
    # What install(TARGETS) does for a stripped install, for the renamed copy.
    set(trelvo_installed_program ${CMAKE_INSTALL_BINDIR}/${trelvo_install_name})
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\"
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${trelvo_installed_program}\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()")
endif()
install(FILES ${CMAKE_SOURCE_DIR}/resources/logo.ico DESTINATION ${trelvo_share_dir})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/${trelvo_install_name}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon theme's pictures are the PNGs inside logo.ico (scripts/make_logo.py draws them),
# taken out byte for byte.
set(trelvo_icon_sizes 16 24 32 48 64 128 256)
add_executable(trelvo_ico_png ${CMAKE_SOURCE_DIR}/packaging/linux/ico_png.cpp)
set_target_properties(trelvo_ico_png PROPERTIES AUTOMOC OFF)
set(trelvo_icon_dir ${CMAKE_BINARY_DIR}/icons)
set(trelvo_icons)
foreach(side ${trelvo_icon_sizes})
    list(APPEND trelvo_icons ${trelvo_icon_dir}/${side}x${side}.png)
    install(FILES ${trelvo_icon_dir}/${side}x${side}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps
            RENAME ${trelvo_install_name}.png)
endforeach()
add_custom_command(OUTPUT ${trelvo_icons}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${trelvo_icon_dir}
    COMMAND trelvo_ico_png ${CMAKE_SOURCE_DIR}/resources/logo.ico ${trelvo_icon_dir}
            ${trelvo_icon_sizes}
    DEPENDS trelvo_ico_png ${CMAKE_SOURCE_DIR}/resources/logo.ico
    COMMENT "Taking the theme icons out of logo.ico")
add_custom_target(trelvo_theme_icons ALL DEPENDS ${trelvo_icons})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${trelvo_install_name})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Trelvo")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "crosshair overlay that stays above every window")
set(CPACK_PACKAGE_DESCRIPTION "A crosshair at the centre of the primary screen that floats \
above every window, the game included. Clicks fall through it; only its own pixels show. \
Numbered slots hold built-in shapes or custom images, and bound keys switch between them \
while the game has the focus. Runs on X11.")
set(TRELVO_DEB_MAINTAINER "Trelvo Crosshair developers" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TRELVO_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The libraries the executable links, as Debian names them (dpkg-shlibdeps, from dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# "Arial" is Liberation Sans here, and the captions carry emoji; any font still works.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-noto-color-emoji")
set(CPACK_STRIP_FILES ON)
# Folders readable by all whatever the umask of the build, and control files as dpkg wants.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
