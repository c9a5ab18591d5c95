# A Debian package of the executable: cpack -G DEB in the build directory.
set(CPACK_PACKAGE_NAME morvel7)
set(CPACK_PACKAGE_VENDOR "Zemblor")
set(CPACK_PACKAGE_CONTACT "Zemblor developers <zemblor@invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The library dependencies (SDL2, the C++ runtime) from the executable itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_STRIP_FILES ON)
# Every package carries the licences: the project's own (MIT) and the font's notice, which its
# BSD licence requires in binary copies, as a copyright file in Debian's format.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
install(FILES ${PROJECT_SOURCE_DIR}/docs/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/morvel7)
if(WIN32)
  include(cmake/windows-package.cmake)
endif()
include(CPack)
