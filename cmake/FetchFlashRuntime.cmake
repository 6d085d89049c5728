# Lays the Flash runtime (Ruffle's self-hosted build from npm) out in a
# folder. Run with cmake -P:
#   -DPACKAGE=@ruffle-rs/ruffle -DVERSION=0.6.0 -DSHA512=<hex>
#   -DCACHE_DIR=<where the package is kept> -DDEST_DIR=<the Flash folder>
#   -DSTAMP=<file written when done>
# The package is fetched once with npm and kept in CACHE_DIR, so rebuilds
# need no network. Its digest is checked every time before it is used.
foreach(var PACKAGE VERSION SHA512 CACHE_DIR DEST_DIR STAMP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "FetchFlashRuntime: ${var} is not set")
  endif()
endforeach()

string(REGEX REPLACE "^@" "" tarball "${PACKAGE}")
string(REPLACE "/" "-" tarball "${tarball}")
set(tarball "${CACHE_DIR}/${tarball}-${VERSION}.tgz")

function(digest_matches file result)
  set(${result} FALSE PARENT_SCOPE)
  if(EXISTS "${file}")
    file(SHA512 "${file}" actual)
    if(actual STREQUAL SHA512)
      set(${result} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

digest_matches("${tarball}" cached)
if(NOT cached)
  file(REMOVE "${tarball}")
  file(MAKE_DIRECTORY "${CACHE_DIR}")
  find_program(NPM npm)
  if(NOT NPM)
    message(FATAL_ERROR "npm is needed once to fetch ${PACKAGE}@${VERSION} (scripts/install-deps installs it)")
  endif()
  message(STATUS "Fetching ${PACKAGE}@${VERSION} with npm (once, about 10 MB)")
  execute_process(COMMAND "${NPM}" pack "${PACKAGE}@${VERSION}" --pack-destination "${CACHE_DIR}" --loglevel=error
                  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE npm_error)
  set(check "Check that this machine reaches the npm registry (\"npm config get registry\" names it; behind a proxy, \"npm config set proxy URL\"), then build again. Or copy ${tarball} from a machine that has it.")
  if(failed)
    file(REMOVE "${tarball}")
    message(FATAL_ERROR "npm could not fetch the Flash runtime ${PACKAGE}@${VERSION}. npm said:\n${npm_error}\n${check}")
  endif()
  digest_matches("${tarball}" fetched)
  if(NOT fetched)
    file(REMOVE "${tarball}")
    message(FATAL_ERROR "npm fetched ${PACKAGE}@${VERSION}, but its sha512 digest is not the one pinned in CMakeLists.txt: the registry (or a mirror or proxy between) served other content. ${check}")
  endif()
endif()

set(unpack "${DEST_DIR}.unpack")
file(REMOVE_RECURSE "${unpack}" "${DEST_DIR}")
file(MAKE_DIRECTORY "${unpack}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xzf "${tarball}" WORKING_DIRECTORY "${unpack}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "Could not unpack ${tarball}")
endif()
# What runs, and the licences that go with it; no source maps or npm files.
file(GLOB runtime_files "${unpack}/package/*.js" "${unpack}/package/*.wasm" "${unpack}/package/LICENSE*")
file(MAKE_DIRECTORY "${DEST_DIR}")
file(COPY ${runtime_files} DESTINATION "${DEST_DIR}")
file(REMOVE_RECURSE "${unpack}")
file(WRITE "${STAMP}" "${PACKAGE}@${VERSION}\n")
