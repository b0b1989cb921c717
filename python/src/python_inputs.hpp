#pragma once
// model_inputs to and from the plain Python objects that the package's
// Python side shapes into DataFrames: a dict of lists of text and 1-D
// float32 arrays (see ghgmodel/__init__.py, Workspace._inputs). Texts cross
// as str, their bytes decoded as UTF-8 with surrogate escapes, so that any
// byte of a file comes back as it was.

#include <string>

#include <pybind11/pybind11.h>

#include "inputs.hpp"
#include "python_errors.hpp"

namespace ghgmodel {

pybind11::dict to_python(const model_inputs& in);
model_inputs from_python(const pybind11::dict& inputs);

// A text of the files as a Python str, and back.
pybind11::str text_to_python(std::string_view bytes);
std::string text_from_python(const pybind11::handle& value, const std::string& field);

}  // namespace ghgmodel
