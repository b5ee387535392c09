# cmake -DMANIFEST=<rilo_layers.cmake> -DCHECKER=<CheckLayerIncludes.cmake> -DWORK_DIR=<dir>
#       -P layer_check_test.cmake
#
# Runs the layer check of the build over small source trees, each one file with one
# include, against the project's own layer declarations: includes that point up a
# layer, or at a target the layer does not list, must fail with a message naming the
# file and the include; includes a layer may use must pass.
cmake_minimum_required(VERSION 3.24)

# file | include line | expected message, or empty when the check must pass
set(cases
  "json/reader.h|#include \"sql/ast.h\"|json/reader.h: includes \"sql/ast.h\" of rilo_sql, a layer above rilo_json"
  "glob/glob.cpp|#include \"json/value.h\"|glob/glob.cpp: includes \"json/value.h\" of rilo_json, which rilo_glob does not list"
  "policy/cache/cache.cpp|#include \"rilo/records/fault.h\"|policy/cache/cache.cpp: includes \"rilo/records/fault.h\" of rilo_records, a layer above rilo_policy"
  "rilo/catalogue/catalogue.cpp|  #  include \"rilo/rules/model/checks.h\"|rilo/catalogue/catalogue.cpp: includes \"rilo/rules/model/checks.h\" of rilo_rules, a layer above rilo_catalogue"
  "rilo/skills/owned_skills.cpp|#include \"sql/parse.h\"|rilo/skills/owned_skills.cpp: includes \"sql/parse.h\" of rilo_sql, which rilo_skills does not list"
  "rilo/records/model.h|#include <Python.h>|rilo/records/model.h: includes <Python.h> of Python::Module, which rilo_records does not list"
  "rilo/engine/evaluate.cpp|#include <openssl/evp.h>|rilo/engine/evaluate.cpp: includes <openssl/evp.h> of OpenSSL::Crypto, which rilo_engine does not list"
  "sql/lexer.cpp|#include <unicode/uchar.h>|sql/lexer.cpp: includes <unicode/uchar.h> of ICU::uc, which rilo_sql does not list"
  "json/writer.cpp|#include \"helpers/strings.h\"|json/writer.cpp: includes \"helpers/strings.h\", which belongs to no layer"
  "tools/dump.cpp|#include <vector>|tools/dump.cpp: belongs to no layer"
  "rilo/records/fault_makers.h|#include \"sql/position.h\"|"
  "rilo/catalogue/catalogue.cpp|#include \"rilo/version.h\"|"
  "policy/canonical/digest.cpp|#include <openssl/evp.h>|"
  "rilo/rules/project/unicode_text.cpp|#include <unicode/uchar.h>|"
  "module/module.cpp|#include <Python.h>|"
  "json/reader.cpp|#include \"base/pass_error.h\"|"
  "base/pass_error.h|#include <expected>|"
)

set(failures "")
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 include)
  list(LENGTH fields count)
  set(expected "")
  if(count GREATER 2)
    list(GET fields 2 expected)
  endif()
  math(EXPR index "${index} + 1")
  set(tree "${WORK_DIR}/case_${index}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/${file}" "// A file of the case.\n${include}\n")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -DMANIFEST=${MANIFEST} -DSOURCE_DIR=${tree} -P "${CHECKER}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \t\n]+" " " output "${output}")
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      list(APPEND failures "${file} with ${include}: refused, but the layer may use it: ${output}")
    endif()
  elseif(result EQUAL 0)
    list(APPEND failures "${file} with ${include}: passed, expected \"${expected}\"")
  else()
    string(FIND "${output}" "${expected}" at)
    if(at EQUAL -1)
      list(APPEND failures "${file} with ${include}: expected \"${expected}\", got: ${output}")
    endif()
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "layer check cases failed:\n  ${text}\n")
endif()
message(STATUS "${index} layer check cases passed")
