#pragma once
// Everything a draw reads, read once with ghgtally's and modelio's readers:
// the counts, the midstream lines as read, the three factor tables before
// their shares are formed, and every sub-project's production and
// onsite-emission records. A missing or bad file fails here, before any
// draw is run.

#include <cstdint>
#include <vector>

#include "accounting/factor_tables.hpp"
#include "accounting/midstream.hpp"
#include "ghguncertainty/groups.hpp"
#include "modelio/workspace.hpp"

namespace ghguncertainty {

struct subproject_inputs {
  modelio::text24 prodfilename;
  modelio::text24 onemfilename;
  std::vector<modelio::annual_record> production;  // one per year processed, in file order
  std::vector<modelio::annual_record> onsite;      // paired with production by position
};

struct workspace_inputs {
  modelio::fuel_parameters counts;
  modelio::subproject_count count;
  accounting::overall_parameters midstream_as_read;  // before derive_midstream_intensities
  // As read_factor_table leaves them: value 1 is consumption, factors converted.
  accounting::factor_table oil;
  accounting::factor_table natural_gas;
  accounting::factor_table coal;
  std::vector<subproject_inputs> subprojects;

  const accounting::factor_table& table(fuel f) const noexcept {
    return f == fuel::oil           ? oil
           : f == fuel::natural_gas ? natural_gas
                                    : coal;
  }
  // The production names and table sizes that uncertainty.txt may name.
  workspace_shape shape() const;
};

// Reads the working directory (the current one) in ghgtally's order.
workspace_inputs read_workspace();

// Sub-project k of `areas` (0-based): its file names and the records of the
// years numyears asks for, read year by year, production before onsite, as
// ghgtally meets them.
subproject_inputs read_subproject_inputs(std::size_t k, const modelio::project_areas& areas);

}  // namespace ghguncertainty
