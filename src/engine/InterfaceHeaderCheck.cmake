# The engine's interface stays apart from its backing: each header here must
# compile alone, with none of WebKit's, GTK's or GLib's include folders on the
# path. A header that names one of them fails the build at that header.
# Built with every program of the engine, so no build skips it.
file(GLOB engine_interface_headers CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
  "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
set(check_dir "${CMAKE_CURRENT_BINARY_DIR}/interface-check")
set(check_sources)
foreach(header ${engine_interface_headers})
  string(REPLACE ".h" ".cpp" check_source "${check_dir}/${header}")
  file(CONFIGURE OUTPUT "${check_source}" CONTENT "#include \"engine/${header}\"\n")
  list(APPEND check_sources "${check_source}")
endforeach()
add_library(kestrune_engine_interface_check OBJECT ${check_sources})
kestrune_options(kestrune_engine_interface_check)
target_include_directories(kestrune_engine_interface_check PRIVATE "${CMAKE_SOURCE_DIR}/src")
add_dependencies(kestrune_engine_api kestrune_engine_interface_check)

# Nor does the interface's library bring WebKit or GTK to what links it.
get_target_property(api_links kestrune_engine_api LINK_LIBRARIES)
foreach(library PkgConfig::WEBKIT PkgConfig::WEBEXT PkgConfig::GTK)
  if(library IN_LIST api_links)
    message(FATAL_ERROR "kestrune_engine_api links ${library}: the engine's interface must not")
  endif()
endforeach()
