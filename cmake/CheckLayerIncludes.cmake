# cmake -DMANIFEST=<rilo_layers.cmake> -DSOURCE_DIR=<src> [-DSTAMP=<file>] -P CheckLayerIncludes.cmake
#
# Fails when a header or source file under SOURCE_DIR includes a header its layer may
# not use: one of a layer above it, or of a target its layer does not list. The manifest
# (written by rilo_check_layers() in RiloLayer.cmake) names each layer's folder, the
# include prefixes it may use, and which target owns each prefix. A project include
# (in quotes) that no layer owns, and a source file outside every layer, fail too.
# Includes in angle brackets that no target owns are the system's and are not checked.
cmake_minimum_required(VERSION 3.24)

include("${MANIFEST}")

# The owner of an include path: the target whose prefix is the longest match, if any.
function(owner_of path out_prefix out_target)
  set(best_prefix "")
  set(best_target "")
  foreach(owner IN LISTS RILO_HEADER_OWNERS)
    string(REPLACE "=" ";" pair "${owner}")
    list(GET pair 0 prefix)
    list(GET pair 1 target)
    string(LENGTH "${prefix}" length)
    string(LENGTH "${best_prefix}" best_length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL prefix AND length GREATER best_length)
      set(best_prefix "${prefix}")
      set(best_target "${target}")
    endif()
  endforeach()
  set(${out_prefix} "${best_prefix}" PARENT_SCOPE)
  set(${out_target} "${best_target}" PARENT_SCOPE)
endfunction()

set(violations "")
set(claimed "")
foreach(layer IN LISTS RILO_LAYERS)
  set(folder "${RILO_LAYER_${layer}_DIR}")
  list(FIND RILO_LAYERS ${layer} rank)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  list(APPEND claimed ${files})
  foreach(file IN LISTS files)
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        continue()
      endif()
      set(quote "${CMAKE_MATCH_1}")
      set(path "${CMAKE_MATCH_2}")
      if(quote STREQUAL "<")
        set(written "<${path}>")
      else()
        set(written "\"${path}\"")
      endif()
      owner_of("${path}" prefix target)
      if(target STREQUAL "")
        if(quote STREQUAL "\"")
          list(APPEND violations "${shown}: includes ${written}, which belongs to no layer")
        endif()
        continue()
      endif()
      if(prefix IN_LIST RILO_LAYER_${layer}_ALLOWED)
        continue()
      endif()
      list(FIND RILO_LAYERS ${target} target_rank)
      if(target_rank GREATER rank)
        list(APPEND violations
          "${shown}: includes ${written} of ${target}, a layer above ${layer}")
      else()
        list(APPEND violations
          "${shown}: includes ${written} of ${target}, which ${layer} does not list")
      endif()
    endforeach()
  endforeach()
endforeach()

file(GLOB_RECURSE all_files "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
foreach(file IN LISTS all_files)
  if(NOT file IN_LIST claimed)
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
    list(APPEND violations "${shown}: belongs to no layer")
  endif()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR
    "layer check failed (a layer includes itself and the targets it lists, never one "
    "above it; see cmake/RiloLayer.cmake):\n  ${text}\n")
endif()
if(DEFINED STAMP)
  file(TOUCH "${STAMP}")
endif()
