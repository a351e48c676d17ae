# SPDX-License-Identifier: GPL-3.0-or-later
# A release build is hardened as the distribution builds its own packages: the flags of
# dpkg-buildflags with every hardening feature on (fortified C library calls, stack protector,
# read-only relocations bound at start-up, and a position-independent program). The optimisation
# stays the build type's, and the paths of the source and build folders are left out of the
# programs, so that the same commit builds the same bytes wherever it is built.

option(VELMORA_HARDENING "Build a release with the distribution's hardening flags (dpkg-buildflags)" ON)

if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" AND NOT (VELMORA_SANITIZE OR VELMORA_TSAN OR VELMORA_FUZZ))
  # The same bytes from any folder: file names that the compiler writes into the programs are
  # given relative to the source and build folders.
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")

  if(VELMORA_HARDENING)
    find_program(VELMORA_DPKG_BUILDFLAGS dpkg-buildflags)
    if(NOT VELMORA_DPKG_BUILDFLAGS)
      message(FATAL_ERROR "VELMORA_HARDENING needs dpkg-buildflags (package dpkg-dev); "
                          "configure with -DVELMORA_HARDENING=OFF to build without it")
    endif()
    set(hardening_flags "")
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${VELMORA_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      # Debugging information and the optimisation level are the build type's; the folder map
      # of dpkg-buildflags names the folder it ran in, which is replaced by the maps above.
      list(FILTER flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*)$")
      set(hardening_${kind} ${flags})
    endforeach()
    add_compile_options(${hardening_CPPFLAGS} ${hardening_CXXFLAGS})
    add_link_options(${hardening_LDFLAGS})
    # A position-independent program, as the distribution's compiler makes by default: asked for
    # here so that it does not depend on the compiler's defaults.
    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    message(STATUS "Hardening flags: ${hardening_CPPFLAGS} ${hardening_CXXFLAGS} ${hardening_LDFLAGS}")
  endif()
endif()
