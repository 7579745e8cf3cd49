# Additional clean files
cmake_minimum_required(VERSION 3.16)

if("${CONFIG}" STREQUAL "" OR "${CONFIG}" STREQUAL "Release")
  file(REMOVE_RECURSE
  "src/platform/CMakeFiles/platform_qt_autogen.dir/AutogenUsed.txt"
  "src/platform/CMakeFiles/platform_qt_autogen.dir/ParseCache.txt"
  "src/platform/platform_qt_autogen"
  )
endif()
