# What the system calls stays apart from the toolkit behind it: each header
# outside gtk/ must compile alone with only Cairo's own include folder (the
# drawing library every layer shares) on the path, and include nothing of
# GTK, GDK, X11, GLib or GIO. A header that does fails the build.
file(GLOB_RECURSE platform_interface_headers CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
  "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
list(FILTER platform_interface_headers EXCLUDE REGEX "^gtk/")
foreach(header ${platform_interface_headers})
  # X11's headers lie in the compiler's own folders: found by name, so an
  # edited header configures again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${header}")
  file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/${header}" toolkit_includes REGEX "^#include <(gtk|gdk|X11|glib|gio)[/.-]")
  if(toolkit_includes)
    message(FATAL_ERROR "src/platform/${header} includes ${toolkit_includes}: only gtk/ may")
  endif()
endforeach()
kestrune_header_check(kestrune_platform_interface_check PREFIX platform HEADERS ${platform_interface_headers})
target_include_directories(kestrune_platform_interface_check SYSTEM PRIVATE "${CAIRO_INCLUDEDIR}/cairo")
add_dependencies(kestrune_platform kestrune_platform_interface_check)
