# rilo_package_version(<variable>)
# The package version is stated once, as `version` in the [project] table of
# pyproject.toml. Every build reads it from there: the one scikit-build-core drives and
# the benchmark build that runs CMake directly. C++ receives it through a generated
# header (src/rilo/version.h.in).
function(rilo_package_version variable)
  set(file "${PROJECT_SOURCE_DIR}/pyproject.toml")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  file(STRINGS "${file}" lines)
  set(table "")
  set(version "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*\\[([^]]*)\\]")
      set(table "${CMAKE_MATCH_1}")
    elseif(table STREQUAL "project" AND line MATCHES "^[ \t]*version[ \t]*=[ \t]*\"([^\"]+)\"")
      set(version "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(version STREQUAL "")
    message(FATAL_ERROR "${file} states no version in its [project] table")
  endif()
  if(DEFINED SKBUILD_PROJECT_VERSION AND NOT SKBUILD_PROJECT_VERSION STREQUAL version)
    message(FATAL_ERROR "${file} states version ${version}, but the package is built as "
                        "${SKBUILD_PROJECT_VERSION}; write the version in its normal form")
  endif()
  set(${variable} "${version}" PARENT_SCOPE)
endfunction()
