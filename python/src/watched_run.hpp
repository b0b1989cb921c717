#pragma once
// A long computation run from Python as a notebook user expects of it: on a
// thread of its own, without the GIL, while the calling thread looks every
// tenth of a second for Ctrl-C (Python's own signal check, which only the
// main thread can make) and reports progress.

#include <pybind11/pybind11.h>

#include "ghguncertainty/monte_carlo.hpp"
#include "helpers.hpp"

namespace ghgmodel {

// plan.draw(), called with the GIL held. An interruption stops the draws
// at their next piece of work and raises KeyboardInterrupt once they have
// stopped (nothing of the run is kept). `report`, unless None, is called
// about twice a second with (done, total, line) of the work units, `line`
// being ghguncertainty's progress line, and once more at the end; what it
// raises stops the run the same way.
ghguncertainty::monte_carlo_result draw_watched(const uncertainty_run& plan, const pybind11::object& report);

}  // namespace ghgmodel
