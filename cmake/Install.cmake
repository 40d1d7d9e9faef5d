# Installing the program and making its Debian package.
#
#   <prefix>/lib/tolvar2003/          the program folder: tolvar, tvtool, tolvar-render, the tax
#                                     module libraries and data files, help books, bitmaps/
#   <prefix>/bin/tolvar, tvtool       links into the program folder; a program finds its folder
#                                     from its own resolved path, so the links need nothing more
#   <prefix>/share/applications, metainfo, mime/packages, icons/hicolor
#                                     the desktop entry, AppStream data, the return file type
#                                     and the icons (drawn by tolvar-bitmaps --icons)
#
# Install after building: cmake --install BUILD_DIR --prefix PREFIX. scripts/package.sh builds
# what the package needs and makes the .deb with CPack.

set(TOLVAR_APP_ID example.harrowbrook.Tolvar2003)
set(TOLVAR_RETURN_MIME_ICON application-x-tolvar2003-return)
set(TOLVAR_INSTALL_PROGRAM_DIR lib/tolvar2003)
set(TOLVAR_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# Installing builds nothing by itself: scripts/package.sh builds the targets the package holds,
# without the tests and benchmarks that "all" would add.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The programs. tolvar-render is started by "tvtool render" from beside tvtool.
foreach(program tolvar tvtool tolvar-render)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${TOLVAR_INSTALL_PROGRAM_DIR})
  endif()
endforeach()

# The modules and the data files the build put in its program folder, whatever their number.
install(CODE "
  file(GLOB tolvar_program_files \"${TOLVAR_PROGRAM_DIR}/*.so\" \"${TOLVAR_PROGRAM_DIR}/*.DAT\")
  if(NOT tolvar_program_files)
    message(FATAL_ERROR \"No tax modules in ${TOLVAR_PROGRAM_DIR}: build before installing\")
  endif()
  file(INSTALL \${tolvar_program_files} DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${TOLVAR_INSTALL_PROGRAM_DIR}\")
  # A stripping install (the package's) strips the modules as it does the programs.
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB tolvar_modules \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TOLVAR_INSTALL_PROGRAM_DIR}/*.so\")
    foreach(module \${tolvar_modules})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${module}\")
    endforeach()
  endif()
")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/res/bitmaps DESTINATION ${TOLVAR_INSTALL_PROGRAM_DIR}
        FILES_MATCHING PATTERN "*.png")

# bin/ holds relative links, so the tree can be moved or unpacked anywhere.
set(TOLVAR_LINKS_DIR ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${TOLVAR_LINKS_DIR})
foreach(program tolvar tvtool)
  file(CREATE_LINK ../${TOLVAR_INSTALL_PROGRAM_DIR}/${program} ${TOLVAR_LINKS_DIR}/${program} SYMBOLIC)
  install(FILES ${TOLVAR_LINKS_DIR}/${program} DESTINATION bin)
endforeach()

# Desktop integration.
install(FILES ${TOLVAR_PACKAGING_DIR}/${TOLVAR_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${TOLVAR_PACKAGING_DIR}/${TOLVAR_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${TOLVAR_PACKAGING_DIR}/tolvar2003-mime.xml DESTINATION share/mime/packages
        RENAME ${TOLVAR_APP_ID}.xml)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${TOLVAR_PACKAGING_DIR}/icons/app-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${TOLVAR_APP_ID}.png)
  install(FILES ${TOLVAR_PACKAGING_DIR}/icons/return-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/mimetypes RENAME ${TOLVAR_RETURN_MIME_ICON}.png)
endforeach()
install(FILES ${TOLVAR_PACKAGING_DIR}/tolvar.1 ${TOLVAR_PACKAGING_DIR}/tvtool.1 DESTINATION share/man/man1)

# The Debian package. Library dependencies come from dpkg-shlibdeps; what the libraries do not
# show is named here: Qt's platform plugins (the X11 and Wayland windows), the fonts the
# pages are drawn with, and libcurl, which the network transfers load when first used. The
# opener of web pages and files, and the desktop's caches of file types and icons, are
# recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvar2003)
set(CPACK_PACKAGE_VENDOR "Harrow Brook Software")
set(CPACK_PACKAGE_CONTACT "Harrow Brook Software <support@harrowbrook.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prepare a 2003 US individual income tax return")
set(CPACK_PACKAGE_DESCRIPTION
    "Tolvar 2003 prepares a United States individual income tax return for tax year 2003 (Form 1040 and its schedules) with optional state returns, through a guided interview or on-screen forms. It keeps the return in a .ta3 file, reviews it for errors, prints it, files it electronically, and shows reports, calculators and help. tvtool is its command-line companion.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.harrowbrook.example/tolvar2003/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation, libcurl4")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, shared-mime-info, desktop-file-utils, hicolor-icon-theme")
include(CPack)

# The installed tree, moved away from the build, runs as a user would run it.
set(TOLVAR_INSTALL_TEST_PROGRAM OFF)
set(TOLVAR_INSTALL_TEST_RENDER OFF)
if(TARGET tolvar)
  set(TOLVAR_INSTALL_TEST_PROGRAM ON)
endif()
if(TARGET tolvar-render)
  set(TOLVAR_INSTALL_TEST_RENDER ON)
endif()
add_test(NAME Install.MovedTreeRuns
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DWORK_DIR=${CMAKE_BINARY_DIR}/install-test
                 -DHAS_PROGRAM=${TOLVAR_INSTALL_TEST_PROGRAM} -DHAS_RENDER=${TOLVAR_INSTALL_TEST_RENDER}
                 -P ${PROJECT_SOURCE_DIR}/tests/packaging/InstallTest.cmake)
set_tests_properties(Install.MovedTreeRuns PROPERTIES TIMEOUT 300)
