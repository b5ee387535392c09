// The CPython boundary of the linter core: argument conversion and error mapping only.
//
// Every function takes `str` arguments, runs one operation to completion on the calling
// thread and returns a `str`. An operation's error text becomes ValueError; a C++
// exception (a broken invariant) becomes the module's internal-failure exception, which
// derives from BaseException so that ordinary `except Exception` handlers do not hide it.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <array>
#include <exception>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "rilo/catalogue/catalogue.h"
#include "rilo/catalogue/selection.h"
#include "rilo/config/load.h"
#include "rilo/engine/evaluate.h"
#include "rilo/skills/owned_skills.h"

namespace {

constexpr const char* kModuleName = "_rilo_native";

PyObject* internal_failure_type = nullptr;
PyObject* the_module = nullptr;
PyInterpreterState* owning_interpreter = nullptr;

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
    "_rilo_native does not support sub-interpreters: it is owned by the interpreter that "
    "first imported it";

// Runs one operation; no C++ exception may unwind into the interpreter.
template <class Operation>
PyObject* guarded(Operation&& operation) {
  // An interpreter that re-imports a single-phase module may receive a copy of the
  // owner's module without initialising it, so the owner is checked on every call too.
  if (PyInterpreterState_Get() != owning_interpreter) {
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

constexpr std::array<Parameter, 1> kRequestParameters{{{"request_json"}}};
constexpr std::array<Parameter, 1> kProjectParameters{{{"project_dir"}}};
constexpr std::array<Parameter, 2> kRenderParameters{{{"content"}, {"input_fingerprint"}}};
constexpr std::array<Parameter, 2> kFreshnessParameters{
    {{"content", /*accepts_none=*/true}, {"input_fingerprint"}}};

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

PyObject* evaluate_json(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    std::array<std::optional<std::string_view>, 1> texts;
    if (!text_arguments("evaluate_json", kRequestParameters, args, nargsf, kwnames, texts)) {
      return nullptr;
    }
    return to_python(rilo::evaluate_json(*texts[0]));
  });
}

PyObject* load_config_json(PyObject*, PyObject* const* args, Py_ssize_t nargsf,
                           PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    std::array<std::optional<std::string_view>, 1> texts;
    if (!text_arguments("load_config_json", kProjectParameters, args, nargsf, kwnames, texts)) {
      return nullptr;
    }
    return to_python(rilo::load_config_json(*texts[0]));
  });
}

PyObject* catalogue_json(PyObject*, PyObject*) {
  return guarded([&]() -> PyObject* {
    return to_python(std::expected<std::string, std::string>(rilo::catalogue_json()));
  });
}

PyObject* selected_codes_json(PyObject*, PyObject* const* args, Py_ssize_t nargsf,
                              PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    std::array<std::optional<std::string_view>, 1> texts;
    if (!text_arguments("selected_codes_json", kRequestParameters, args, nargsf, kwnames,
                        texts)) {
      return nullptr;
    }
    return to_python(rilo::selected_codes_json(*texts[0]));
  });
}

PyObject* render_owned_skill(PyObject*, PyObject* const* args, Py_ssize_t nargsf,
                             PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    std::array<std::optional<std::string_view>, 2> texts;
    if (!text_arguments("render_owned_skill", kRenderParameters, args, nargsf, kwnames, texts)) {
      return nullptr;
    }
    return to_python(rilo::render_owned_skill(*texts[0], *texts[1]));
  });
}

PyObject* skill_freshness(PyObject*, PyObject* const* args, Py_ssize_t nargsf,
                          PyObject* kwnames) {
  return guarded([&]() -> PyObject* {
    std::array<std::optional<std::string_view>, 2> texts;
    if (!text_arguments("skill_freshness", kFreshnessParameters, args, nargsf, kwnames, texts)) {
      return nullptr;
    }
    const std::string_view state = rilo::skill_freshness(texts[0], *texts[1]);
    return PyUnicode_FromStringAndSize(state.data(), static_cast<Py_ssize_t>(state.size()));
  });
}

// The docstrings carry only the text signature, so __doc__ stays empty.
PyMethodDef kFunctions[] = {
    {"evaluate_json", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(evaluate_json)),
     METH_FASTCALL | METH_KEYWORDS, "evaluate_json(request_json)\n--\n\n"},
    {"load_config_json",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(load_config_json)),
     METH_FASTCALL | METH_KEYWORDS, "load_config_json(project_dir)\n--\n\n"},
    {"catalogue_json", catalogue_json, METH_NOARGS, "catalogue_json()\n--\n\n"},
    {"selected_codes_json",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(selected_codes_json)),
     METH_FASTCALL | METH_KEYWORDS, "selected_codes_json(request_json)\n--\n\n"},
    {"render_owned_skill",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(render_owned_skill)),
     METH_FASTCALL | METH_KEYWORDS, "render_owned_skill(content, input_fingerprint)\n--\n\n"},
    {"skill_freshness",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(skill_freshness)),
     METH_FASTCALL | METH_KEYWORDS, "skill_freshness(content, input_fingerprint)\n--\n\n"},
};

PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT,
    kModuleName,
    "",
    -1,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Adds `value` under `name` and appends the name to __all__; steals `value`.
bool add_public(PyObject* module, PyObject* all, const char* name, PyObject* value) {
  if (value == nullptr) return false;
  if (PyModule_AddObject(module, name, value) < 0) {
    Py_DECREF(value);
    return false;
  }
  PyObject* text = PyUnicode_FromString(name);
  if (text == nullptr) return false;
  const int appended = PyList_Append(all, text);
  Py_DECREF(text);
  return appended == 0;
}

PyObject* create_module() {
  PyObject* module = PyModule_Create2(&kModule, PYTHON_API_VERSION);
  if (module == nullptr) return nullptr;
  PyObject* module_name = PyUnicode_FromString(kModuleName);
  PyObject* all = PyList_New(0);
  // __all__ is filled after the module took its reference, so keep one of our own.
  bool ok = module_name != nullptr && all != nullptr &&
            PyModule_AddObject(module, "__all__", Py_NewRef(all)) == 0;
  for (PyMethodDef& def : kFunctions) {
    if (!ok) break;
    ok = add_public(module, all, def.ml_name, PyCFunction_NewEx(&def, module, module_name));
  }
  ok = ok && add_public(module, all, "API_VERSION", PyLong_FromLong(1));
  if (ok) {
    internal_failure_type = PyErr_NewExceptionWithDoc(
        "_rilo_native.InternalFailure",
        "A broken invariant inside _rilo_native; the module stays usable.", PyExc_BaseException,
        nullptr);
    ok = internal_failure_type != nullptr &&
         PyModule_AddObject(module, "InternalFailure", Py_NewRef(internal_failure_type)) == 0;
  }
  Py_XDECREF(all);
  Py_XDECREF(module_name);
  if (!ok) {
    Py_DECREF(module);
    return nullptr;
  }
  return module;
}

}  // namespace

PyMODINIT_FUNC PyInit__rilo_native(void) {
  PyInterpreterState* interpreter = PyInterpreterState_Get();
  if (the_module != nullptr) {
    if (interpreter != owning_interpreter) {
      PyErr_SetString(PyExc_ImportError, kSubinterpreterRefusal);
      return nullptr;
    }
    Py_INCREF(the_module);
    return the_module;
  }
  PyObject* module = create_module();
  if (module == nullptr) return nullptr;
  the_module = module;
  owning_interpreter = interpreter;
  Py_INCREF(the_module);  // the module object lives as long as the process
  return module;
}
