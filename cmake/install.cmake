# What `cmake --install` puts where (GNUInstallDirs): the executable, the C library with its header,
# pkg-config file and CMake package, the Python module, the manual page, bash completion, the file type
# and, when the editor is built, its menu entry, metainfo and icons.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Where the distribution's Python looks under /usr, whatever the library directory is.
set(KORVANE_PYTHON_DIR "lib/python3/dist-packages" CACHE STRING
  "Where the Python module is installed, relative to the prefix")
set(KORVANE_APP_ID org.korvane.Korvane)
set(KORVANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Korvane)

install(TARGETS korvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The libraries of its own that the executable loads from their place relative to it: the audio
# formats, and the editor when it is built.
install(TARGETS korvane_formats_library korvane_match_library LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/korvane)
if(TARGET korvane_editor_library)
  install(TARGETS korvane_editor_library LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/korvane)
endif()
install(TARGETS korvane_library korvane_library_static EXPORT KorvaneTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The CMake package and the pkg-config file both find their files from where they lie, so an install
# moved elsewhere (a staging directory, a package being built) still finds itself.
install(EXPORT KorvaneTargets NAMESPACE Korvane:: DESTINATION ${KORVANE_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KorvaneConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KorvaneConfig.cmake INSTALL_DESTINATION ${KORVANE_CMAKE_DIR})
# Before 1.0 every minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KorvaneConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KorvaneConfig.cmake ${PROJECT_BINARY_DIR}/KorvaneConfigVersion.cmake
  DESTINATION ${KORVANE_CMAKE_DIR})

file(RELATIVE_PATH KORVANE_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/korvane.pc.in ${PROJECT_BINARY_DIR}/korvane.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/korvane.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The Python module, and where its library lies from it.
file(STRINGS ${PROJECT_SOURCE_DIR}/python/korvane/__init__.py KORVANE_PYTHON_VERSION REGEX "^__version__ = ")
string(REGEX REPLACE "^__version__ = \"([^\"]*)\".*" "\\1" KORVANE_PYTHON_VERSION "${KORVANE_PYTHON_VERSION}")
if(NOT KORVANE_PYTHON_VERSION STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "python/korvane says version ${KORVANE_PYTHON_VERSION}, the project ${PROJECT_VERSION}")
endif()
file(RELATIVE_PATH KORVANE_PYTHON_TO_LIBDIR /prefix/${KORVANE_PYTHON_DIR}/korvane /prefix/${CMAKE_INSTALL_LIBDIR})
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/python/korvane/_layout.py CONTENT
  "# Where cmake --install put the library, from this directory.\nLIBRARY_DIR = \"${KORVANE_PYTHON_TO_LIBDIR}\"\n")
install(FILES ${PROJECT_SOURCE_DIR}/python/korvane/__init__.py ${PROJECT_SOURCE_DIR}/python/korvane/_library.py
  ${PROJECT_SOURCE_DIR}/python/korvane/py.typed ${PROJECT_BINARY_DIR}/python/korvane/_layout.py
  DESTINATION ${KORVANE_PYTHON_DIR}/korvane)

# The manual page as the build made it (its synopsis from the option tables, cli/CMakeLists.txt),
# compressed as the distribution keeps them.
set(KORVANE_MANUAL ${PROJECT_BINARY_DIR}/docs/korvane.1.gz)
add_custom_command(OUTPUT ${KORVANE_MANUAL}
  COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/docs/korvane.1 > ${KORVANE_MANUAL}
  DEPENDS ${PROJECT_BINARY_DIR}/docs/korvane.1 korvane_command_line_pages_made
  VERBATIM)
add_custom_target(korvane_manual ALL DEPENDS ${KORVANE_MANUAL})
install(FILES ${KORVANE_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence, the changes of each release and the file format. (The Debian packages make their own
# documentation directories from packaging/debian.)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/docs/file-format.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvane)

install(FILES ${PROJECT_BINARY_DIR}/packaging/korvane.bash-completion
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME korvane)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${KORVANE_APP_ID}.mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${KORVANE_APP_ID}.xml)

if(EXISTS ${PROJECT_SOURCE_DIR}/presets)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/presets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/korvane/presets
    FILES_MATCHING PATTERN "*.krva" PATTERN "reference" EXCLUDE)
endif()

# The desktop's view of the editor: only a build with the editor has one.
if(TARGET korvane_editor)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/${KORVANE_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/${KORVANE_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size ${KORVANE_ICON_SIZES})
    install(FILES ${KORVANE_ICON_DIR}/korvane-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${KORVANE_APP_ID}.png)
  endforeach()
endif()
