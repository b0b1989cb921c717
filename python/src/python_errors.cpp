/*
 * Carries C++ exceptions over to Python as instances of the classes that add_exceptions stores in
 * `classes`. add_exceptions has to run first, since both python_error and the translator use
 * `classes` without testing it. python_error only builds the object, so a caller can also hand it
 * to Python as a plain value; the translator is what raises it.
 */
#include "python_errors.hpp"

#include "python_inputs.hpp"

namespace ghgmodel {
namespace {

namespace py = pybind11;

struct exception_classes {
  py::object record_error;
  py::object groups_error;
  py::object input_error;
  py::object file_access_error;  // the factory: a MissingFileError for ENOENT
};
// Kept for the life of the process, as the module that holds them is.
exception_classes* classes = nullptr;

// The type is taken from the object itself, because a factory such as file_access_error chooses
// the class.
void raise(const py::object& error) { PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr()); }

}  // namespace

py::object python_error(const modelio::model_error& e) {
  using namespace py::literals;
  const modelio::failure_place& place = e.place();
  // A first_column of 0 means that no columns are known: Python then gets None, not a pair of
  // zeros.
  const py::object columns = place.first_column > 0
                                 ? py::object(py::make_tuple(place.first_column, place.last_column))
                                 : py::object(py::none());
  const auto common = py::dict("file"_a = text_to_python(place.file), "record"_a = place.record,
                               "columns"_a = columns, "field"_a = text_to_python(place.field),
                               "cause"_a = text_to_python(e.cause()));
  // Records count from 1, so a record of 0 leaves a file-level failure, and only that one carries
  // an error number.
  if (place.record > 0) return classes->record_error(text_to_python(e.what()), **common);
  return classes->file_access_error(text_to_python(e.what()), **common, "error_number"_a = e.error_number());
}

void add_exceptions(py::module_& m) {
  const py::module_ errors = py::module_::import("ghgmodel._errors");
  classes = new exception_classes{errors.attr("RecordError"), errors.attr("GroupsError"), errors.attr("InputError"),
                                  errors.attr("file_access_error")};
  for (const char* name : {"ModelError", "RecordError", "GroupsError", "FileAccessError", "MissingFileError",
                           "InputError", "ModelWarning"})
    m.attr(name) = errors.attr(name);
  // pybind11 hands the exception over by value.
  py::register_exception_translator([](std::exception_ptr p) {  // NOLINT(performance-unnecessary-value-param)
    // An exception of another type leaves this function again, and pybind11 offers it to the other
    // registered translators.
    try {
      if (p) std::rethrow_exception(p);
    } catch (const modelio::model_error& e) {
      raise(python_error(e));
    } catch (const groups_error& e) {
      raise(classes->groups_error(text_to_python(e.what()), text_to_python(e.source), e.line, e.column,
                                  text_to_python(e.cause)));
    } catch (const input_error& e) {
      raise(classes->input_error(text_to_python(e.what())));
    }
  });
}

}  // namespace ghgmodel
