#pragma once
// Report/index.html: one self-contained page (inline CSS and SVG, no script,
// nothing fetched) that reads offline and prints. It holds
//   - how to read it: units, what the sums are, what a gap is, why a total
//     can differ from its stages;
//   - a summary table: every sub-project's sums over its years by stage and
//     gas, a mark where a sum of totals differs from the sum of its stages;
//   - for each sub-project a section with its chart (chart.hpp), a note on
//     every year whose values are not numbers, and a note where a total
//     differs from upstream + midstream + downstream.
// The markup is well-formed XML as well as HTML (every element closed, every
// attribute quoted), and every name and year text is escaped.

#include <string>
#include <string_view>

#include "ghgreport/stage_data.hpp"

namespace ghgreport {

// `workspace_label` is how the page names the working directory.
std::string report_page(const workspace_stages& workspace, std::string_view workspace_label);

}  // namespace ghgreport
