#pragma once
// A working directory written from model_inputs, in the programs' fixed
// columns, so that they read back every value and text as it was.

#include "inputs.hpp"

namespace ghgmodel {

// Writes every input file into the current directory, making the folders
// its files lie in and Input/Substitutes/ (which fuelswap needs): the control
// files with the counts the inputs give (twice the sub-projects as the
// number of file names, each sub-project's years), the tables, each
// sub-project's production and onsite-emission files, the rate table and
// the uncertainty groups and the accepted findings when there are some. Every record is formed first
// (exact_fields.hpp), so a value that no field can hold fails before any
// file is touched. A file name that leaves the directory (absolute, or with
// a ".." part), and one file given two different contents, are refused.
void write_inputs(const model_inputs& in);

}  // namespace ghgmodel
