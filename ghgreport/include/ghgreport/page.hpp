#pragma once
// Report/index.html: one self-contained page (inline CSS and SVG, no script,
// nothing fetched) that reads offline and prints. It holds
//   - at the top, in plain words, when the inputs have errors or warnings
//     (findings.hpp), when some sub-project's results are incomplete (the
//     run that wrote them stopped), and when some are older than their
//     inputs;
//   - the headline figures and one chart comparing the sub-projects by stage
//     (overview.hpp), marked like the tables;
//   - a summary table: every sub-project's sums over its years by stage and
//     gas in millions of the unit (the exact value on hover), a mark where a
//     sum of totals differs from the sum of its stages by more than rounding
//     explains, the 95 % range of each total when ghguncertainty's results
//     are current;
//   - the sums under every climate metric (metrics.hpp), side by side, and
//     how much the choice changes each total;
//   - every finding of the checks, with its file, line and the
//     sub-projects it concerns;
//   - for each sub-project a section with its findings, its chart
//     (chart.hpp, marked like the tables), the leading
//     drivers of its spread, a note on every year whose values are not
//     numbers, and one sentence on where a total differs from upstream +
//     midstream + downstream, its rows in a <details> element closed by
//     default;
//   - last, how to read it: units, what the sums are, what a gap is, why a
//     total can differ from its stages.
// A sub-project with findings, incomplete or stale results is marked in the
// chart at the top, the summary table, the metrics table, its section and its
// chart. An incomplete
// one has no sums: what its stage files hold is shown year by year, and the
// sums of all sub-projects together are not given either.
// The markup is well-formed XML as well as HTML (every element closed, every
// attribute quoted), and every name and year text is escaped.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ghgreport/findings.hpp"
#include "ghgreport/freshness.hpp"
#include "ghgreport/stage_data.hpp"
#include "ghgreport/uncertainty.hpp"

namespace ghgreport {

struct page_inputs {
  const workspace_stages& workspace;
  std::string_view workspace_label;  // how the page names the working directory
  std::string_view unit = "t";       // the mass unit of the results
  // By sub-project, set where its results are older than their inputs;
  // empty when not looked at.
  std::vector<std::optional<stale_results>> stale{};
  // Judged by dates, for want of ghgtally's run manifest; and what was wrong
  // with the manifest, when one is there (freshness.hpp).
  bool stale_by_dates = false;
  std::string_view manifest_problem{};
  const uncertainty_results* uncertainty = nullptr;  // when current
  // When ghguncertainty's results are there but not shown: why, said where
  // the ranges would be ("... run ghguncertainty again"); and whether they
  // were judged by dates, for want of its run manifest.
  std::string_view uncertainty_left_off{};
  bool uncertainty_by_dates = false;
  const input_findings* findings = nullptr;  // when the inputs were checked
  // The coal factors look as if entered per short ton, or could not be read
  // (coal_units.hpp): the page says what that does to the coal part.
  bool coal_per_short_ton = true;
  // With --against: the comparison's section (comparison_page.hpp), at the
  // top of the page under the alarms.
  std::string_view comparison_html{};
};

std::string report_page(const page_inputs& in);

}  // namespace ghgreport
