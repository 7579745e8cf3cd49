# Helpers that keep the layers honest.
#
# An engine library is every .cpp directly inside a subsystem folder. It may
# link only the standard library and other engine libraries (platform_core is
# one). It never sees Qt's include folders, so an engine that includes a Qt
# header does not compile, and vyre_check_engine_isolation() fails the
# configure step if anyone links Qt into it.

set_property(GLOBAL PROPERTY VYRE_ENGINE_LIBRARIES "")

function(vyre_engine_library name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  else()
    # A subsystem whose engine has not arrived yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_LINK})
  endif()
  set_property(GLOBAL APPEND PROPERTY VYRE_ENGINE_LIBRARIES ${name})
endfunction()

# A subsystem's windows: every .cpp in its windows/ folder, on top of its engine.
function(vyre_windows_library name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/windows/*.cpp)
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE platform_qt ${ARG_LINK})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC platform_qt ${ARG_LINK})
endfunction()

function(vyre_check_engine_isolation)
  get_property(engines GLOBAL PROPERTY VYRE_ENGINE_LIBRARIES)
  foreach(engine IN LISTS engines)
    get_target_property(type ${engine} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${engine} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(links ${engine} LINK_LIBRARIES)
    endif()
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      if(link MATCHES "Qt")
        message(FATAL_ERROR "Engine library ${engine} links ${link}: engines must stay free of Qt")
      endif()
      if(TARGET ${link} AND NOT link MATCHES "^Threads::")
        list(FIND engines ${link} known)
        if(known EQUAL -1)
          message(FATAL_ERROR "Engine library ${engine} links ${link}, which is not an engine library")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
