#include "python_errors.hpp"

#include "python_inputs.hpp"

namespace ghgmodel {
namespace {

namespace py = pybind11;

struct exception_classes {
  py::handle model_error;
  py::handle record_error;
  py::handle file_access_error;
  py::handle input_error;
};
exception_classes classes;

py::handle new_class(const char* name, const py::tuple& bases) {
  PyObject* c = PyErr_NewException(name, bases.ptr(), nullptr);
  if (c == nullptr) throw py::error_already_set();
  return c;
}

}  // namespace

py::object python_error(const modelio::model_error& e) {
  const modelio::failure_place& place = e.place();
  const py::handle type = place.record > 0 ? classes.record_error : classes.file_access_error;
  py::object error = type(text_to_python(e.what()));
  error.attr("file") = text_to_python(place.file);
  error.attr("record") = place.record;
  error.attr("columns") = place.first_column > 0 ? py::object(py::make_tuple(place.first_column, place.last_column))
                                                 : py::object(py::none());
  error.attr("field") = text_to_python(place.field);
  error.attr("cause") = text_to_python(e.cause());
  return error;
}

void add_exceptions(py::module_& m) {
  classes.model_error = new_class("ghgmodel.ModelError", py::make_tuple(py::handle(PyExc_Exception)));
  classes.record_error =
      new_class("ghgmodel.RecordError", py::make_tuple(classes.model_error, py::handle(PyExc_ValueError)));
  classes.file_access_error =
      new_class("ghgmodel.FileAccessError", py::make_tuple(classes.model_error, py::handle(PyExc_OSError)));
  classes.input_error = new_class("ghgmodel.InputError", py::make_tuple(py::handle(PyExc_ValueError)));
  m.attr("ModelError") = classes.model_error;
  m.attr("RecordError") = classes.record_error;
  m.attr("FileAccessError") = classes.file_access_error;
  m.attr("InputError") = classes.input_error;
  // pybind11 hands the exception over by value.
  py::register_exception_translator([](std::exception_ptr p) {  // NOLINT(performance-unnecessary-value-param)
    try {
      if (p) std::rethrow_exception(p);
    } catch (const modelio::model_error& e) {
      const py::object error = python_error(e);
      PyErr_SetObject(py::type::of(error).ptr(), error.ptr());
    } catch (const input_error& e) {
      PyErr_SetString(classes.input_error.ptr(), e.what());
    }
  });
}

}  // namespace ghgmodel
