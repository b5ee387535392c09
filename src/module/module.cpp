// The CPython boundary of the linter core: argument conversion and error mapping only.
//
// Every function takes `str` arguments, runs one operation to completion on the calling
// thread and returns a `str`. An operation's error text becomes ValueError; a C++
// exception (a broken invariant) becomes the module's internal-failure exception, which
// derives from BaseException so that ordinary `except Exception` handlers do not hide it.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <array>
#include <cstddef>
#include <exception>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "rilo/catalogue/catalogue.h"
#include "rilo/catalogue/selection.h"
#include "rilo/config/load.h"
#include "rilo/engine/evaluate.h"
#include "rilo/records/api_version.h"
#include "rilo/skills/owned_skills.h"

namespace {

constexpr const char* kModuleName = "_rilo_native";

// Made once, by the main interpreter, and kept for the life of the process.
PyObject* internal_failure_type = nullptr;
PyObject* the_module = nullptr;

// One positional-or-keyword argument: its name and whether None is accepted.
struct Parameter {
  const char* name;
  bool accepts_none = false;
};

// Binds fast-call arguments to parameters with the interpreter's usual complaints.
// Slots of missing arguments stay null; returns false with TypeError set.
template <size_t N>
bool bind_arguments(const char* function, const std::array<Parameter, N>& parameters,
                    PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames,
                    std::array<PyObject*, N>& slots) {
  const Py_ssize_t positional = PyVectorcall_NARGS(nargsf);
  if (positional > static_cast<Py_ssize_t>(N)) {
    PyErr_Format(PyExc_TypeError, "%s() takes %zu positional argument%s but %zd %s given",
                 function, N, N == 1 ? "" : "s", positional, positional == 1 ? "was" : "were");
    return false;
  }
  slots.fill(nullptr);
  for (Py_ssize_t i = 0; i < positional; ++i) slots[static_cast<size_t>(i)] = args[i];
  const Py_ssize_t keywords = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
  for (Py_ssize_t k = 0; k < keywords; ++k) {
    PyObject* name = PyTuple_GET_ITEM(kwnames, k);
    size_t index = N;
    for (size_t p = 0; p < N; ++p) {
      if (PyUnicode_CompareWithASCIIString(name, parameters[p].name) == 0) {
        index = p;
        break;
      }
    }
    if (index == N) {
      PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", function,
                   name);
      return false;
    }
    if (slots[index] != nullptr) {
      PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'", function,
                   parameters[index].name);
      return false;
    }
    slots[index] = args[positional + k];
  }
  for (size_t p = 0; p < N; ++p) {
    if (slots[p] == nullptr) {
      PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s' (pos %zu)", function,
                   parameters[p].name, p + 1);
      return false;
    }
  }
  return true;
}

// The UTF-8 form of a str argument, without copying. nullopt with an exception set when
// the argument is not a str (TypeError) or has no UTF-8 form (the interpreter's error).
std::optional<std::string_view> text_argument(const Parameter& parameter, PyObject* object) {
  if (!PyUnicode_Check(object)) {
    PyErr_Format(PyExc_TypeError, "argument '%s': expected str, got %s", parameter.name,
                 Py_TYPE(object)->tp_name);
    return std::nullopt;
  }
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(object, &size);
  if (data == nullptr) return std::nullopt;
  return std::string_view(data, static_cast<size_t>(size));
}

PyObject* to_python(const std::expected<std::string, std::string>& result) {
  if (!result) {
    PyObject* message = PyUnicode_FromStringAndSize(result.error().data(),
                                                    static_cast<Py_ssize_t>(result.error().size()));
    if (message == nullptr) return nullptr;
    PyErr_SetObject(PyExc_ValueError, message);
    Py_DECREF(message);
    return nullptr;
  }
  return PyUnicode_FromStringAndSize(result->data(), static_cast<Py_ssize_t>(result->size()));
}

constexpr const char* kSubinterpreterRefusal =
    "_rilo_native does not support sub-interpreters: only the main interpreter can import it";

// The module's objects live in the main interpreter and nowhere else. Were the first
// interpreter to import it their owner, a sub-interpreter could own them, and once it
// was destroyed they would be dead (a module whose functions are all None) for every
// later import, the main interpreter's included.
bool in_main_interpreter() { return PyInterpreterState_Get() == PyInterpreterState_Main(); }

// Runs one operation; no C++ exception may unwind into the interpreter.
template <class Operation>
PyObject* guarded(Operation&& operation) {
  // Should another interpreter get hold of a function regardless, it is refused.
  if (!in_main_interpreter()) {
    PyErr_SetString(PyExc_ImportError, kSubinterpreterRefusal);
    return nullptr;
  }
  try {
    return operation();
  } catch (const std::exception& failure) {
    PyErr_SetString(internal_failure_type, failure.what()[0] ? failure.what()
                                                             : "internal failure in _rilo_native");
  } catch (...) {
    PyErr_SetString(internal_failure_type, "internal failure in _rilo_native");
  }
  return nullptr;
}

// Binds and converts every argument of a text function, in parameter order. A None
// accepted by its parameter converts to nullopt.
template <size_t N>
bool text_arguments(const char* function, const std::array<Parameter, N>& parameters,
                    PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames,
                    std::array<std::optional<std::string_view>, N>& texts) {
  std::array<PyObject*, N> slots;
  if (!bind_arguments(function, parameters, args, nargsf, kwnames, slots)) return false;
  for (size_t i = 0; i < N; ++i) {
    if (parameters[i].accepts_none && slots[i] == Py_None) {
      texts[i] = std::nullopt;
      continue;
    }
    texts[i] = text_argument(parameters[i], slots[i]);
    if (!texts[i]) return false;
  }
  return true;
}

PyObject* to_python(std::string_view text) {
  return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
}

// A module function of text arguments: its name, its parameters, its docstring (only
// the text signature, so __doc__ stays empty) and the operation it runs.
template <size_t N, class Run>
struct TextFunction {
  const char* name;
  std::array<Parameter, N> parameters;
  const char* doc;
  Run run;
};

constexpr TextFunction kEvaluateJson{"evaluate_json", std::array<Parameter, 1>{{{"request_json"}}},
                                     "evaluate_json(request_json)\n--\n\n", &rilo::evaluate_json};
constexpr TextFunction kLoadConfigJson{"load_config_json",
                                       std::array<Parameter, 1>{{{"project_dir"}}},
                                       "load_config_json(project_dir)\n--\n\n",
                                       &rilo::load_config_json};
constexpr TextFunction kSelectedCodesJson{"selected_codes_json",
                                          std::array<Parameter, 1>{{{"request_json"}}},
                                          "selected_codes_json(request_json)\n--\n\n",
                                          &rilo::selected_codes_json};
constexpr TextFunction kRenderOwnedSkill{
    "render_owned_skill", std::array<Parameter, 2>{{{"content"}, {"input_fingerprint"}}},
    "render_owned_skill(content, input_fingerprint)\n--\n\n", &rilo::render_owned_skill};
constexpr TextFunction kSkillFreshness{
    "skill_freshness",
    std::array<Parameter, 2>{{{"content", /*accepts_none=*/true}, {"input_fingerprint"}}},
    "skill_freshness(content, input_fingerprint)\n--\n\n", &rilo::skill_freshness};

// What an operation receives for one argument: the text, or, where the parameter
// accepts None, the text or nullopt.
template <bool kAcceptsNone>
auto operation_argument(const std::optional<std::string_view>& text) {
  if constexpr (kAcceptsNone) {
    return text;
  } else {
    return *text;
  }
}

// Every text function: binds and converts its arguments, runs its operation and turns
// the result into a str or an exception.
template <const auto& kFunction>
PyObject* call_text_function(PyObject*, PyObject* const* args, Py_ssize_t nargsf,
                             PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    constexpr size_t kCount = kFunction.parameters.size();
    std::array<std::optional<std::string_view>, kCount> texts;
    if (!text_arguments(kFunction.name, kFunction.parameters, args, nargsf, kwnames, texts)) {
      return nullptr;
    }
    return [&]<size_t... I>(std::index_sequence<I...>) {
      return to_python(
          kFunction.run(operation_argument<kFunction.parameters[I].accepts_none>(texts[I])...));
    }(std::make_index_sequence<kCount>{});
  });
}

template <const auto& kFunction>
PyMethodDef text_method() {
  return {kFunction.name,
          reinterpret_cast<PyCFunction>(
              reinterpret_cast<void (*)()>(call_text_function<kFunction>)),
          METH_FASTCALL | METH_KEYWORDS, kFunction.doc};
}

PyObject* catalogue_json(PyObject*, PyObject*) {
  return guarded([&]() -> PyObject* {
    return to_python(std::expected<std::string, std::string>(rilo::catalogue_json()));
  });
}

// In the order of __all__.
PyMethodDef kFunctions[] = {
    text_method<kEvaluateJson>(),
    text_method<kLoadConfigJson>(),
    {"catalogue_json", catalogue_json, METH_NOARGS, "catalogue_json()\n--\n\n"},
    text_method<kSelectedCodesJson>(),
    text_method<kRenderOwnedSkill>(),
    text_method<kSkillFreshness>(),
};

// Size 0 rather than -1, though the module keeps no per-module state: for a size of -1
// the interpreter hands every later importer a copy of the first module's dictionary
// without calling PyInit__rilo_native, so another interpreter's import could not be
// refused, only its calls. With 0, every import runs the initialisation below.
PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT,
    kModuleName,
    "",
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// A reference this code owns, given up when it goes out of scope.
using Owned = std::unique_ptr<PyObject, decltype([](PyObject* object) { Py_XDECREF(object); })>;

// Adds `value` (borrowed; null when making it failed) under `name` and appends the name
// to __all__.
bool add_public(PyObject* module, PyObject* all, const char* name, PyObject* value) {
  if (value == nullptr || PyModule_AddObjectRef(module, name, value) < 0) return false;
  Owned text(PyUnicode_FromString(name));
  return text != nullptr && PyList_Append(all, text.get()) == 0;
}

// Fills a new module. On failure the caller drops the module, and with it everything
// added so far; nothing else is kept.
bool fill_module(PyObject* module) {
  Owned module_name(PyUnicode_FromString(kModuleName));
  Owned all(PyList_New(0));
  if (module_name == nullptr || all == nullptr ||
      PyModule_AddObjectRef(module, "__all__", all.get()) < 0) {
    return false;
  }
  for (PyMethodDef& def : kFunctions) {
    Owned function(PyCFunction_NewEx(&def, module, module_name.get()));
    if (!add_public(module, all.get(), def.ml_name, function.get())) return false;
  }
  Owned api_version(PyLong_FromUnsignedLong(rilo::kApiVersion));
  if (!add_public(module, all.get(), "API_VERSION", api_version.get())) return false;
  Owned failure_type(PyErr_NewExceptionWithDoc(
      "_rilo_native.InternalFailure",
      "A broken invariant inside _rilo_native; the module stays usable.", PyExc_BaseException,
      nullptr));
  if (failure_type == nullptr ||
      PyModule_AddObjectRef(module, "InternalFailure", failure_type.get()) < 0) {
    return false;
  }
  // Kept for the life of the process, as the module is.
  internal_failure_type = failure_type.release();
  return true;
}

PyObject* create_module() {
  Owned module(PyModule_Create2(&kModule, PYTHON_API_VERSION));
  if (module == nullptr || !fill_module(module.get())) return nullptr;
  return module.release();
}

}  // namespace

PyMODINIT_FUNC PyInit__rilo_native(void) {
  if (!in_main_interpreter()) {
    PyErr_SetString(PyExc_ImportError, kSubinterpreterRefusal);
    return nullptr;
  }
  if (the_module != nullptr) {
    Py_INCREF(the_module);
    return the_module;
  }
  PyObject* module = create_module();
  if (module == nullptr) return nullptr;
  the_module = module;
  Py_INCREF(the_module);  // the module object lives as long as the process
  return module;
}
