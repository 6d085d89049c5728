# The hardening Debian expects of its binaries (_FORTIFY_SOURCE, stack
# protector, format checks, read-only relocations bound at start), taken from
# dpkg-buildflags so that they follow what the distribution asks. The build
# type keeps choosing optimisation and debug information, and paths are left
# alone so that worktrees share compiled objects. Sanitizer builds go without:
# ASan brings checks of its own and does not mix with _FORTIFY_SOURCE.
if(NOT KESTRUNE_SANITIZE)
  find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  function(kestrune_buildflags kind out)
    execute_process(COMMAND env DEB_BUILD_MAINT_OPTIONS=hardening=+all "${DPKG_BUILDFLAGS}" --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-f(file|debug|macro)-prefix-map=.*)$")
    set(${out} ${flags} PARENT_SCOPE)
  endfunction()
  kestrune_buildflags(CPPFLAGS hardening_cppflags)
  kestrune_buildflags(CXXFLAGS hardening_cxxflags)
  kestrune_buildflags(LDFLAGS hardening_ldflags)
  add_compile_options(${hardening_cppflags} ${hardening_cxxflags})
  add_link_options(${hardening_ldflags})
  message(STATUS "Hardening: ${hardening_cppflags} ${hardening_cxxflags} ${hardening_ldflags}")
endif()
