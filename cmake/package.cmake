# The Debian package, made by CPack from the install rules (scripts/package runs it). Its run-time
# dependencies are worked out by dpkg-shlibdeps from the installed programs and library.
set(KORVANE_PACKAGE_CONTACT "Korvane developers <developers@korvane.org>" CACHE STRING
  "Maintainer of the Debian package: a name and an address")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KORVANE_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "designer of short attack sound effects for games")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The synopsis comes from CPACK_PACKAGE_DESCRIPTION_SUMMARY; CPack indents these lines and marks the
# empty one as a paragraph break.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Korvane composes short attack sounds (sword swings, explosions, spells, knocks
on wood, metal strikes, electric zaps and fiery whooshes) from up to three
elements on a two-second timeline: procedural generators, imported samples
and effects. A parameter file of a few hundred bytes always renders the same
samples.

The package holds the editor and the command line (korvane render, korvane
import), the C library libkorvane that renders parameter files inside a game,
with its header, pkg-config file and CMake package, and a Python module.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shared library's shlibs entry and the ldconfig trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# dpkg-shlibdeps must find libkorvane itself in the package being built, not on the system.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/capi)
# The one dependency no library scan can find: the interpreter the Python module runs on.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3:any")
# The dynamic loader's cache is rebuilt through dpkg's trigger once the library is unpacked.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)

include(CPack)
