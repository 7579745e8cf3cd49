src/platform/platform_qt_autogen/timestamp: \
  /work/main/src/platform/CMakeLists.txt \
  /work/main/src/platform/qt/qt_pump.cpp \
  /usr/bin/cmake
