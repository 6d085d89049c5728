# The package's version and release date come from the newest entry of
# packaging/debian/changelog, so every release is one entry there and a newer
# build always upgrades an older one. Its upstream part must be the
# project's version.
set(KESTRUNE_CHANGELOG "${CMAKE_SOURCE_DIR}/packaging/debian/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KESTRUNE_CHANGELOG}")
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
function(kestrune_changelog_field field out)
  execute_process(COMMAND "${DPKG_PARSECHANGELOG}" -l "${KESTRUNE_CHANGELOG}" -S ${field}
                  OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
kestrune_changelog_field(Version KESTRUNE_PACKAGE_VERSION)
kestrune_changelog_field(Timestamp KESTRUNE_RELEASE_TIMESTAMP)
string(REGEX REPLACE "-[^-]*$" "" changelog_upstream "${KESTRUNE_PACKAGE_VERSION}")
if(NOT changelog_upstream STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/debian/changelog is at ${KESTRUNE_PACKAGE_VERSION}, "
                      "the project at ${PROJECT_VERSION}: add a changelog entry for this version")
endif()
execute_process(COMMAND env LC_ALL=C date -u -d "@${KESTRUNE_RELEASE_TIMESTAMP}" "+%Y-%m-%d"
                OUTPUT_VARIABLE KESTRUNE_RELEASE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
