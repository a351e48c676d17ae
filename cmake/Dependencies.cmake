# SPDX-License-Identifier: GPL-3.0-or-later
# Every library Velmora links, found once. Configure prints which ones were found.
find_package(PkgConfig REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets DBus Test)
# lupdate and lrelease, for the window's translations.
find_package(Qt6 6.4 REQUIRED COMPONENTS LinguistTools)
find_package(Threads REQUIRED)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavutil libswscale libswresample)
# libavfilter is loaded when the first filter graph is made (src/media/FilterLibrary.h), not
# linked: only its headers are used at build time.
pkg_check_modules(AVFILTER REQUIRED libavfilter)
add_library(Velmora::avfilter_headers INTERFACE IMPORTED)
target_include_directories(Velmora::avfilter_headers SYSTEM INTERFACE ${AVFILTER_INCLUDE_DIRS})
target_link_libraries(Velmora::avfilter_headers INTERFACE ${CMAKE_DL_LIBS})
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(EXIF REQUIRED IMPORTED_TARGET libexif)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng16)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)
pkg_check_modules(DEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(OPENJPEG REQUIRED IMPORTED_TARGET libopenjp2)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp libwebpmux)
pkg_check_modules(AVIF REQUIRED IMPORTED_TARGET libavif)
pkg_check_modules(JXL REQUIRED IMPORTED_TARGET libjxl libjxl_threads)
# The colour profiles of 16-bit TIFF pictures.
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
# The splash asks the X server whether a compositing manager blends its transparency.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)

# giflib ships no pkg-config file.
find_path(GIF_INCLUDE_DIR gif_lib.h REQUIRED)
find_library(GIF_LIBRARY gif REQUIRED)
add_library(Velmora::gif INTERFACE IMPORTED)
target_include_directories(Velmora::gif SYSTEM INTERFACE ${GIF_INCLUDE_DIR})
target_link_libraries(Velmora::gif INTERFACE ${GIF_LIBRARY})

if(VELMORA_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VELMORA_BENCH)
  find_package(benchmark REQUIRED)
endif()

message(STATUS "Velmora: Qt ${Qt6_VERSION}, libavcodec ${FFMPEG_libavcodec_VERSION}, "
               "libjpeg ${JPEG_VERSION}, libpng ${PNG_VERSION}, libtiff ${TIFF_VERSION}, "
               "libimagequant ${IMAGEQUANT_VERSION}, libdeflate ${DEFLATE_VERSION}, "
               "OpenJPEG ${OPENJPEG_VERSION}, libwebp ${WEBP_libwebp_VERSION}, libavif ${AVIF_VERSION}, "
               "libjxl ${JXL_libjxl_VERSION}, giflib ${GIF_LIBRARY}")
