#pragma once
// The Python exceptions of the package, made once when the module is
// imported. The one error type of the programs becomes ModelError: a
// RecordError (also a ValueError) when a record is concerned, a
// FileAccessError (also an OSError) when a file could not be reached; its
// message is the programs' own line, and the place is kept in attributes
// (file, record, columns, field, cause). A Python value that does not fit
// its place is an InputError (a ValueError) naming the field.

#include <stdexcept>

#include <pybind11/pybind11.h>

#include "modelio/error.hpp"

namespace ghgmodel {

class input_error : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Makes the classes, puts them in `m` and registers the translation of
// modelio::model_error and input_error.
void add_exceptions(pybind11::module_& m);

// The exception object for `e`, not raised.
pybind11::object python_error(const modelio::model_error& e);

}  // namespace ghgmodel
