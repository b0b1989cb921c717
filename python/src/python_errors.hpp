#pragma once
// The Python exceptions of the package are classes of ghgmodel._errors,
// fetched once when the module is imported. The one error type of the
// programs becomes a ModelError: a RecordError (also a ValueError) when a
// record is concerned, a FileAccessError (also an OSError, with errno and
// filename; a MissingFileError, also a FileNotFoundError, for a file that is
// not there) when a file could not be reached; its message is the programs'
// own line, and the place is kept in attributes (file, record, columns,
// field, cause). A line of uncertainty groups that the program refuses is a
// GroupsError (a RecordError) with its line and column. A Python value that
// does not fit its place is an InputError (a ModelError and a ValueError)
// naming the field.

#include <stdexcept>
#include <string>

#include <pybind11/pybind11.h>

#include "modelio/error.hpp"

namespace ghgmodel {

class input_error : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A line of the groups' text refused, at `line` and `column` of `source` (the
// file it was read from, or what the text was given as).
struct groups_error : std::runtime_error {
  groups_error(const std::string& message, std::string file, long at_line, int at_column, std::string why)
      : std::runtime_error(message),
        source(std::move(file)),
        line(at_line),
        column(at_column),
        cause(std::move(why)) {}
  std::string source;
  long line;
  int column;
  std::string cause;
};

// Fetches the classes, puts them in `m` and registers the translation of
// modelio::model_error, groups_error and input_error.
void add_exceptions(pybind11::module_& m);

// The exception object for `e`, not raised.
pybind11::object python_error(const modelio::model_error& e);

}  // namespace ghgmodel
