# Static build against musl (Debian's musl-tools and musl-dev) with the host's g++. Debian has no
# libstdc++ built for musl, so C++ sources see musl's C headers behind the libstdc++ headers configured
# for glibc, and programs link the glibc-built libstdc++.a, libgcc and libgcc_eh with musl's libc.a and
# musl's start files. musl/libstdcxx-on-musl.h (included before every source) and
# musl/libstdcxx-on-musl.c (linked into every program) supply the few glibc names these ask for.
#   cmake -S . -B build-musl --toolchain cmake/x86_64-linux-musl.cmake -DKORVANE_CORE_ONLY=ON
# Limits: programs are static only; std::locale knows only the C locale's character classes (a named
# locale is accepted and behaves as C); waits on the steady clock are measured on the real-time clock.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER musl-gcc)
set(CMAKE_CXX_COMPILER g++)

set(KORVANE_MUSL_LIBRARIES /usr/lib/x86_64-linux-musl)
set(KORVANE_MUSL_HEADERS /usr/include/x86_64-linux-musl)
set(KORVANE_MUSL_SUPPORT ${CMAKE_CURRENT_LIST_DIR}/musl)

execute_process(COMMAND g++ -dumpversion OUTPUT_VARIABLE KORVANE_GCC_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND g++ -dumpmachine OUTPUT_VARIABLE KORVANE_GCC_MACHINE OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND g++ -print-file-name=include OUTPUT_VARIABLE KORVANE_GCC_HEADERS
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND g++ -print-file-name=crtbeginT.o OUTPUT_VARIABLE KORVANE_GCC_CRTBEGIN
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND g++ -print-file-name=crtend.o OUTPUT_VARIABLE KORVANE_GCC_CRTEND
                OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(KORVANE_GCC_LIBRARIES ${KORVANE_GCC_CRTBEGIN} DIRECTORY)

# The C++ headers first (their <cmath> and <cstdlib> include the C headers after them), then the
# compiler's own, then musl's in place of glibc's.
set(KORVANE_CXX_HEADERS /usr/include/c++/${KORVANE_GCC_VERSION})
string(JOIN " " CMAKE_CXX_FLAGS_INIT
  -nostdinc
  -isystem ${KORVANE_CXX_HEADERS}
  -isystem /usr/include/${KORVANE_GCC_MACHINE}/c++/${KORVANE_GCC_VERSION}
  -isystem ${KORVANE_CXX_HEADERS}/backward
  -isystem ${KORVANE_GCC_HEADERS}
  -isystem ${KORVANE_MUSL_HEADERS}
  -include ${KORVANE_MUSL_SUPPORT}/libstdcxx-on-musl.h)

# The shims are built once per build directory; try_compile projects are handed the same object.
if(NOT KORVANE_MUSL_SHIM)
  set(KORVANE_MUSL_SHIM ${CMAKE_BINARY_DIR}/libstdcxx-on-musl.o)
  execute_process(COMMAND musl-gcc -O2 -Wall -Wextra -c ${KORVANE_MUSL_SUPPORT}/libstdcxx-on-musl.c
                          -o ${KORVANE_MUSL_SHIM}
                  RESULT_VARIABLE KORVANE_MUSL_SHIM_BUILT)
  if(NOT KORVANE_MUSL_SHIM_BUILT EQUAL 0)
    message(FATAL_ERROR "musl-gcc could not build ${KORVANE_MUSL_SUPPORT}/libstdcxx-on-musl.c")
  endif()
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVANE_MUSL_SHIM)

# Programs start from musl's crt1.o; libstdc++'s locales go through the shim's wrappers.
string(JOIN " " CMAKE_CXX_LINK_EXECUTABLE
  "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> -static -nostdlib"
  "-Wl,--wrap=__newlocale,--wrap=__duplocale,--wrap=__freelocale"
  "${KORVANE_MUSL_LIBRARIES}/crt1.o ${KORVANE_MUSL_LIBRARIES}/crti.o ${KORVANE_GCC_CRTBEGIN}"
  "<OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${KORVANE_MUSL_SHIM}"
  "-L${KORVANE_MUSL_LIBRARIES} -L${KORVANE_GCC_LIBRARIES}"
  "-Wl,--start-group -lstdc++ -lm -lc -lgcc -lgcc_eh -Wl,--end-group"
  "${KORVANE_GCC_CRTEND} ${KORVANE_MUSL_LIBRARIES}/crtn.o")

# Only what is built for musl is found: never a host library built for glibc.
set(CMAKE_FIND_ROOT_PATH ${KORVANE_MUSL_LIBRARIES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
