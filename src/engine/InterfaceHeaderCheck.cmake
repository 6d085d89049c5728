# The engine's interface stays apart from its backing: each header here must
# compile alone, with none of WebKit's, GTK's or GLib's include folders on the
# path. A header that names one of them fails the build at that header.
# Built with every program of the engine, so no build skips it.
file(GLOB engine_interface_headers CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
  "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
kestrune_header_check(kestrune_engine_interface_check PREFIX engine HEADERS ${engine_interface_headers})
add_dependencies(kestrune_engine_api kestrune_engine_interface_check)

# Nor does the interface's library bring WebKit or GTK to what links it.
get_target_property(api_links kestrune_engine_api LINK_LIBRARIES)
foreach(library PkgConfig::WEBKIT PkgConfig::WEBEXT PkgConfig::GTK)
  if(library IN_LIST api_links)
    message(FATAL_ERROR "kestrune_engine_api links ${library}: the engine's interface must not")
  endif()
endforeach()
