# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file includes a header of a layer above its own. Run as
#   cmake -DSOURCE_DIR=<repository>/src -P check_layers.cmake
# The core sits at the bottom, the widgets on it in the order ui, controls, then dialogs, splash
# and frames/widgets side by side, then app; the command line sees the core only. The session sits
# on the core, and only the window and the command line see it.

cmake_minimum_required(VERSION 3.20)

set(core imaging media video frames settings run)
set(allowed_imaging  imaging)
set(allowed_media    media imaging)
set(allowed_video    video media imaging)
set(allowed_frames   frames video media imaging)
set(allowed_settings settings imaging)
set(allowed_run      run frames video media imaging settings)
# The session assembles the core for the front ends: only the window and the command line use it.
set(allowed_session  session ${core})
set(allowed_ui       ui ${core})
set(allowed_controls controls ui ${core})
set(allowed_dialogs  dialogs controls ui ${core})
set(allowed_splash   splash controls ui ${core})
set(allowed_frames_widgets frames_widgets controls ui ${core})
set(allowed_app      app dialogs splash frames_widgets controls ui session ${core})
set(allowed_cli      cli session ${core})

# The layer of a path relative to src/ ("frames/widgets/..." is a layer of its own).
function(layer_of path out)
  if(path MATCHES "^frames/widgets/")
    set(${out} frames_widgets PARENT_SCOPE)
  else()
    string(REGEX REPLACE "/.*" "" first "${path}")
    set(${out} ${first} PARENT_SCOPE)
  endif()
endfunction()

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "SOURCE_DIR must name the src folder")
endif()
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(faults "")
foreach(source IN LISTS sources)
  layer_of("${source}" layer)
  if(NOT DEFINED allowed_${layer})
    list(APPEND faults "${source}: folder '${layer}' is in no layer; add it to check_layers.cmake")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" header "${line}")
    if(NOT header MATCHES "/")
      continue() # a header beside the file (generated or private)
    endif()
    layer_of("${header}" target)
    if(NOT target IN_LIST allowed_${layer})
      list(APPEND faults "${source}: includes \"${header}\" from layer '${target}', above or beside layer '${layer}'")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Upward includes:\n  ${text}")
endif()
list(LENGTH sources checked)
message(STATUS "layering: ${checked} files include only their own layer and the layers below")
