#pragma once
// Every input of a working directory as the files hold it: what the Python
// package reads, lets a modeller change, computes from and writes back.
// Values stay as read (factors before their conversion, rates in per cent),
// so that writing them gives files that read back to the same bits.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "fuelswap/rates.hpp"
#include "accounting/accounting.hpp"
#include "accounting/factor_tables.hpp"
#include "accounting/midstream.hpp"
#include "ghguncertainty/inputs.hpp"
#include "modelio/error.hpp"
#include "modelio/workspace.hpp"

namespace ghgmodel {

// A sub-project's file names and the years ghgtally reads, as ghguncertainty holds them.
using subproject = ghguncertainty::subproject_inputs;

// A hand-written text file: its text when there is one and it can be read;
// otherwise why not (nothing when there is none).
struct hand_written {
  std::optional<std::string> text;
  std::optional<modelio::model_error> problem;
};

struct model_inputs {
  accounting::overall_parameters midstream;         // oil, natural gas, coal lines as read
  std::array<accounting::factor_table, 3> factors;  // modelio::fuels order, as read_factor_rows leaves them
  std::vector<subproject> subprojects;
  bool odd_count = false;  // line 4 of fuel_parameters.txt was odd and taken as the count
  // fuelswap's rate table; missing when fuelswap could not read it, which
  // ghgtally does not mind: `rates_problem` then holds fuelswap's failure.
  std::optional<fuelswap::rate_table> rates;
  std::optional<modelio::model_error> rates_problem;
  // The hand-written files of the helpers, as they stand:
  // Processing/uncertainty.txt (ghguncertainty's groups) and
  // Processing/accepted_findings.txt (the warnings ghgcheck is to accept).
  hand_written uncertainty;
  hand_written accepted_findings;
};

// Reads the current directory in ghgtally's order, so that a bad file fails
// with the model_error ghgtally would stop with; then fuelswap's rate table
// and the uncertainty groups' text, neither of which ghgtally needs.
model_inputs read_inputs();

// The national tables as ghgtally prepares them from these inputs: factors
// converted, shares formed, midstream intensities derived.
accounting::national_data national_of(const model_inputs& in);

}  // namespace ghgmodel
