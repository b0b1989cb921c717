// libFuzzer target for ghgreport's readers of ghguncertainty's files and its
// chart.
//
// The working directory is fixed: one sub-project, Production/prod_a.txt,
// years 2015 to 2017. An input is three parts:
//   line 1: the CO2e texts of the stage records, comma-separated, stage by
//           stage (total, upstream, midstream, downstream), year by year;
//           a missing one is "1.", each read by the F14.0 rule; after a
//           '|', the 2.5th and 97.5th percentiles of the total by year as
//           doubles, comma-separated, a band given to the chart directly;
//   then:   the text of Report/uncertainty.csv,
//   after a form feed: the text of Report/uncertainty-drivers.csv.
// Each file is read against the workspace, and the chart drawn without a
// band, with the band of line 1, and with the band of the uncertainty file
// when it is accepted.
//
// Whatever the bytes, a reading gives results or a problem with a line and a
// cause, and a chart is finite: its coordinates stay near the drawing and no
// value it writes is NaN or infinite. Any other outcome stops the fuzzer with
// a message; a chart that never ends is caught by libFuzzer's -timeout.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ghgreport/chart.hpp"
#include "ghgreport/csv.hpp"
#include "ghgreport/summary.hpp"
#include "ghgreport/uncertainty.hpp"
#include "modelio/error.hpp"

namespace {

[[noreturn]] void fault(const std::string& what) {
  std::fprintf(stderr, "report_fuzzer: %s\n", modelio::printable(what).c_str());
  std::abort();
}

#define CHECK(condition, message)     \
  do {                                \
    if (!(condition)) fault(message); \
  } while (false)

constexpr std::array<std::string_view, 3> year_texts{"2015", "2016", "2017"};

std::string field14(std::string_view text) {
  if (text.size() > 14) text = text.substr(0, 14);
  return std::string(14 - text.size(), ' ') + std::string(text);
}

// The next comma-separated part of `list`, taken off it.
std::string_view next_part(std::string_view& list) {
  const auto comma = list.find(',');
  const std::string_view part = list.substr(0, comma);
  list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  return part;
}

ghgreport::workspace_stages workspace_of(std::string_view values) {
  std::array<std::string_view, 4 * year_texts.size()> texts;
  texts.fill("1.");
  for (std::size_t i = 0; i < texts.size() && !values.empty(); ++i) texts[i] = next_part(values);
  ghgreport::workspace_stages ws;
  ws.numfiles = 2;
  ghgreport::subproject_stages& sub = ws.subprojects.emplace_back();
  sub.number = 1;
  sub.prodfilename = modelio::text24("Production/prod_a.txt");
  for (const modelio::stage s : modelio::stages) {
    const auto k = static_cast<std::size_t>(s);
    sub.stages[k].filename = modelio::stage_file_name(sub.prodfilename, s);
    for (std::size_t y = 0; y < year_texts.size(); ++y) {
      ghgreport::stage_year& year = sub.stages[k].years.emplace_back();
      year.year = modelio::text4(year_texts[y]);
      year.values[0] = ghgreport::read_stage_value(field14(texts[k * year_texts.size() + y]));
      for (std::size_t g = 1; g < 4; ++g) year.values[g] = ghgreport::read_stage_value(field14("0."));
    }
  }
  return ws;
}

// Any doubles at all, none of them checked: the chart bounds what it draws.
ghgreport::subproject_spread band_of(std::string_view list) {
  ghgreport::subproject_spread band;
  for (std::size_t y = 0; y < year_texts.size(); ++y) {
    ghgreport::spread& s = band.total_by_year.emplace_back();
    s.draws = 1;
    for (double* end : {&s.p2_5, &s.p97_5}) {
      const std::string part(next_part(list));
      *end = std::strtod(part.c_str(), nullptr);
    }
  }
  return band;
}

void check_csv(std::string_view text) {
  const ghgreport::csv_text csv = ghgreport::parse_csv(text);
  CHECK((csv.problem_line == 0) == csv.problem.empty(), "a CSV problem without a line, or a line without a cause");
  std::size_t line = 0;
  for (const auto& r : csv.records) {
    CHECK(r.line > line, "CSV records out of line order");
    CHECK(!r.fields.empty(), "a CSV record without a field");
    line = r.line;
  }
}

// The numbers written in the attributes that place things (coordinates,
// sizes, path data) stay near the 960 x 406 drawing.
void check_geometry(std::string_view svg) {
  CHECK(svg.size() < (1u << 20), "a chart of three years larger than 1 MiB");
  for (const std::string_view label : {">inf<", ">-inf<", ">nan<", ">-nan<"})
    CHECK(svg.find(label) == std::string_view::npos, "a tick label that is not a number");
  static constexpr std::array<std::string_view, 9> placing{" x=\"", " y=\"", " x1=\"", " x2=\"", " y1=\"",
                                                           " y2=\"", " width=\"", " height=\"", " d=\""};
  for (const std::string_view name : placing) {
    for (std::size_t at = svg.find(name); at != std::string_view::npos; at = svg.find(name, at + 1)) {
      const std::size_t begin = at + name.size();
      const std::size_t end = svg.find('"', begin);
      CHECK(end != std::string_view::npos, "an attribute that is never closed");
      const std::string value(svg.substr(begin, end - begin));
      CHECK(value.find("nan") == std::string::npos && value.find("inf") == std::string::npos,
            "a coordinate that is not a number: " + value);
      for (std::size_t i = 0; i < value.size();) {
        if (value[i] != '-' && (value[i] < '0' || value[i] > '9')) {
          ++i;
          continue;
        }
        char* stop = nullptr;
        const double v = std::strtod(value.c_str() + i, &stop);
        const auto used = static_cast<std::size_t>(stop - (value.c_str() + i));
        CHECK(!(std::fabs(v) > 5000.0), "a coordinate far off the drawing: " + value);
        i += used == 0 ? 1 : used;
      }
    }
  }
}

void check_spread(const ghgreport::uncertainty_results& results) {
  CHECK(results.subprojects.size() == 1, "the results of another number of sub-projects");
  CHECK(results.subprojects[0].total_by_year.size() == year_texts.size(), "the band of another number of years");
  for (const ghgreport::spread& s : results.subprojects[0].total_by_year) {
    CHECK(s.draws > 0, "a year's range from no draws");
    CHECK(!(s.p2_5 > s.p97_5), "a range upside down");
    for (const double v : {s.mean, s.p2_5, s.p50, s.p97_5, s.deterministic})
      CHECK(!std::isfinite(v) || std::fabs(v) < 3.5e38, "a year's value no float can hold");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = bytes.find('\n');
  const std::string_view first_line = bytes.substr(0, line_end);
  const std::size_t bar = first_line.find('|');
  const std::string_view values = first_line.substr(0, bar);
  const std::string_view band = bar == std::string_view::npos ? std::string_view() : first_line.substr(bar + 1);
  const std::string_view files = line_end == std::string_view::npos ? std::string_view() : bytes.substr(line_end + 1);
  const std::size_t feed = files.find('\f');
  const std::string_view uncertainty = files.substr(0, feed);
  const std::string_view drivers = feed == std::string_view::npos ? std::string_view() : files.substr(feed + 1);

  check_csv(uncertainty);
  check_csv(drivers);
  const ghgreport::workspace_stages ws = workspace_of(values);
  const ghgreport::subproject_summary summary = ghgreport::summarize(ws.subprojects[0]);

  std::string svg;
  ghgreport::append_chart(svg, ws.subprojects[0], summary);
  check_geometry(svg);
  const ghgreport::subproject_spread given = band_of(band);
  ghgreport::chart_extras with_given;
  with_given.spread = &given;
  svg.clear();
  ghgreport::append_chart(svg, ws.subprojects[0], summary, with_given);
  check_geometry(svg);

  ghgreport::spread_reading reading = ghgreport::parse_uncertainty(uncertainty, ws);
  if (reading.problem) {
    CHECK(reading.problem->line > 0 && !reading.problem->cause.empty(), "a problem without its line or cause");
    return 0;
  }
  check_spread(reading.results);
  if (const auto p = ghgreport::parse_drivers(drivers, ws, reading.results))
    CHECK(p->line > 0 && !p->cause.empty(), "a drivers problem without its line or cause");
  ghgreport::chart_extras extras;
  extras.spread = &reading.results.subprojects[0];
  svg.clear();
  ghgreport::append_chart(svg, ws.subprojects[0], summary, extras);
  check_geometry(svg);
  return 0;
}
