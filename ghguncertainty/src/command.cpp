// The command line.

#include "ghguncertainty/command.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ghguncertainty {
namespace {

// The ranges, and the limit of 64 percentiles, stand here as plain text, apart from the checks in
// arguments_from and percentiles_problem and from the wording of their refusals. A changed limit
// or option has to be carried through all of them.
constexpr std::string_view help_text =
    R"(Usage: ghguncertainty [DIR] [--draws N] [--seed S] [--threads T] [--sampling plain|lhs]
                      [--base-year YEAR] [--percentiles P,...] [--progress]
                      [--against OTHER]
       ghguncertainty --template
       ghguncertainty --help | -h | --version

How sure is each result? Runs ghgtally's accounting on the working directory
DIR (the current directory when none is given) N times, each time with the
inputs that Processing/uncertainty.txt names scaled by multipliers drawn from
their distributions, and writes

  DIR/Report/uncertainty.csv          per sub-project, stage and year, and
                                      summed over the years and over all
                                      sub-projects: CO2e (and the total's CO2,
                                      CH4, N2O) mean, 2.5th, 50th and 97.5th
                                      percentiles, and ghgtally's value
  DIR/Report/uncertainty-drivers.csv  which inputs drive each sub-project's
                                      stages and total: rank correlation and
                                      share
  DIR/Report/uncertainty-trend.csv    the change of total CO2e from the base
                                      year to each later year: mean and 95 %
                                      range, absolute and in per cent
  DIR/Report/uncertainty-inventory.csv  the table an inventory reports: per
                                      sub-project and gas, the total over the
                                      years, its 95 % range in per cent of the
                                      estimate, and the trend's range
  DIR/Report/uncertainty-manifest.txt the run's settings (draws, seed,
                                      sampling, base year) and the SHA-256
                                      digests of every file it read and of the
                                      four files above, which ghgreport checks

Nothing else is written; the stage files are not touched.

Options:
  --draws N     draws to run, 1 to 100000000 (default 10000)
  --seed S      seed of the random streams, 0 to 18446744073709551615
                (default 14); the same seed gives the same files
  --threads T   threads to use, 1 to 1024 (default: every core); the files
                do not depend on it
  --sampling M  plain (each draw's own random numbers, the default) or lhs
                (a Latin hypercube: every group's draws spread evenly over
                its distribution); the files do not depend on --threads
  --base-year YEAR  the year the trends start from, as the production files
                give it (default: each sub-project's first year)
  --percentiles P,...  percentiles to give beside the 2.5th, 50th and
                97.5th, such as 5,95: each strictly between 0 and 100, at
                most 64, none twice; uncertainty.csv, uncertainty-trend.csv
                and uncertainty-difference.csv (--against) get for each P
                but those three the columns pP, pP_low, pP_high (the
                trend's change_pP... then percent_pP...), in the order
                asked, after their others
  --draws-out FILE  also write the totals' draws (CO2e, CO2, CH4 and N2O of
                each sub-project and year, then the CO2e of all sub-projects
                in each year) to FILE, a NumPy .npy array of float64 of
                shape (cells, draws), and the index of its cells to FILE.csv
                (row, subproject, tag, production_file, all_subprojects,
                stage, gas, year), with the files above
  --progress    show progress on standard error also when it is not a
                terminal
  --against OTHER  also the uncertainty of DIR's CO2e less OTHER's (another
                working directory, such as an alternative or a scenario's
                base, with the same groups in its uncertainty file): each
                draw applies the same multipliers to both, and their
                difference is summarized, in
                DIR/Report/uncertainty-difference.csv, written with the
                files above; sub-projects are matched by tag, years by
                text, and cells of one side alone are left out
  --template    print a starting Processing/uncertainty.txt and exit, reading
                nothing
  -h, --help    show this text
  --version     show the version
  --            end of options: a DIR that begins with - follows

Exit status: 0 the files were written; 2 a bad argument, a missing or bad
input file, or a file that could not be written.
)";

// Gives a number only when the whole text is one and lies within low and high, both included. An
// overflow of T is an error in ec, not a wrapped value, and trailing characters show as end short
// of the text's end, so "10k" gives nothing.
template <class T>
std::optional<T> whole_number(std::string_view text, T low, T high) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// clang-format off
const modelio::option_spec options[] = {
    {"--draws", "N"}, {"--seed", "S"}, {"--threads", "T"}, {"--base-year", "YEAR"}, {"--sampling", "M"}, {"--progress", ""},
    {"--template", ""}, {"--against", "OTHER"}, {"--percentiles", "P,..."}, {"--draws-out", "FILE"}};
// clang-format on

// A percentile as --percentiles gives it: digits, a point and digits at
// most, strictly between 0 and 100.
std::optional<double> percentile_of(std::string_view text) {
  // With no point, find gives npos and whole is the entire text; with one, the text is split at
  // the first, so in "1.2.3" the part is "2.3", whose second point fails the digit test.
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view part = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // One to nine decimal digits. This test comes before from_chars because that would also read
  // signs, exponents, "inf" and "nan" as a double.
  const auto digits = [](std::string_view t) {
    return !t.empty() && t.size() <= 9 && t.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // A point needs digits on both sides: "97.5" passes, "5." and ".5" don't.
  if (!digits(whole) || (point != std::string_view::npos && !digits(part))) return std::nullopt;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The bounds themselves are refused, so "0", "0.0" and "100" give nothing; divided by 100, what
  // passes is a fraction strictly between 0 and 1, as summary_scratch::ask wants it.
  if (ec != std::errc() || end != text.data() + text.size() || !(value > 0.0) || !(value < 100.0)) return std::nullopt;
  return value;
}

// Returns an empty string when the list is good, otherwise the refusal. Settings are filled while
// the list is read, so after a refusal they may hold the items before the bad one. Items are
// appended, which counts on both percentile lists being empty at the start. For "5,50,95" the
// names become "5" and "95" and the fractions 0.05 and 0.95, while percentiles_asked keeps all
// three.
std::string percentiles_problem(const std::string& list, run_settings& settings) {
  const std::string bad = "bad --percentiles \"" + list + "\": ";
  settings.percentiles_asked = list;
  std::vector<double> seen;
  std::string_view rest = list;
  // One item per pass. An empty item fails in percentile_of, so an empty list, "5,,95" and the
  // trailing comma of "5," are all refused.
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    const std::optional<double> p = percentile_of(item);
    if (!p) return bad + "percentiles such as 5,95, each above 0 and below 100";
    // Equality by value, not by spelling: "5" and "5.0" are the same percentile and count as asked
    // twice.
    const auto same = [&](double q) { return !(q < *p) && !(*p < q); };
    if (std::any_of(seen.begin(), seen.end(), same))
      return bad + "\"" + std::string(item) + "\" is asked twice";
    // The standard three are recorded as well, so "50,50" is refused and they count towards the
    // 64. The size is tested after the push: the 64th item passes and the 65th doesn't.
    seen.push_back(*p);
    if (seen.size() > 64) return bad + "at most 64 percentiles";
    // The three of every summary are there already.
    if (!same(2.5) && !same(50.0) && !same(97.5)) {
      // The two lists run in parallel, entry k of one belonging to entry k of the other. The name
      // keeps the spelling typed, the number is the fraction.
      settings.percentile_names.emplace_back(item);
      settings.percentiles.push_back(*p / 100.0);
    }
    if (comma == std::string_view::npos) return {};
    rest.remove_prefix(comma + 1);
  }
}

}  // namespace

// The option names in the table passed here are spelled again in arguments_from, which looks each
// one up by its text; the two spellings must agree.
const modelio::command_spec command{"ghguncertainty", help_text, true, options};

// Checks the values in a fixed order, whatever their order on the command line. Each check after
// the first runs only while problem is empty, so the first refusal is the one kept. A non-empty
// problem is the only sign of failure: settings accepted before it stay filled in, and a caller
// must look at it before using them. An option that was not given leaves its setting as the record
// starts it.
arguments arguments_from(const modelio::command_line& line) {
  arguments result;
  result.directory = line.directory;
  result.progress = line.has("--progress");
  result.print_template = line.has("--template");
  if (const std::string* v = line.value("--draws")) {
    const auto n = whole_number<std::uint64_t>(*v, 1, max_draws);
    if (!n) result.problem = "bad --draws \"" + *v + "\": a whole number from 1 to 100000000";
    else result.settings.draws = *n;
  }
  if (const std::string* v = line.value("--seed"); v != nullptr && result.problem.empty()) {
    const auto n = whole_number<std::uint64_t>(*v, 0, UINT64_MAX);
    if (!n) result.problem = "bad --seed \"" + *v + "\": a whole number from 0 to 18446744073709551615";
    else result.settings.seed = *n;
  }
  // Parsed as unsigned, the type of the limit's arguments, so a number beyond that type fails in
  // from_chars before the range is compared.
  if (const std::string* v = line.value("--threads"); v != nullptr && result.problem.empty()) {
    const auto n = whole_number<unsigned>(*v, 1, max_threads);
    if (!n) result.problem = "bad --threads \"" + *v + "\": a whole number from 1 to 1024";
    else result.settings.threads = *n;
  }
  // "plain" assigns nothing and relies on the setting starting out as plain sampling. The match is
  // exact, so "LHS" is refused.
  if (const std::string* v = line.value("--sampling"); v != nullptr && result.problem.empty()) {
    if (*v == "lhs") result.settings.sampling = sampling_method::latin_hypercube;
    else if (*v != "plain") result.problem = "bad --sampling \"" + *v + "\": plain or lhs";
  }
  // Only the form is checked: one to four bytes without a space, not necessarily digits. Whether
  // the sub-projects have that year can't be known before their files are read; base_year_problem
  // answers that.
  if (const std::string* v = line.value("--base-year"); v != nullptr && result.problem.empty()) {
    if (v->empty() || v->size() > 4 || v->find(' ') != std::string::npos)
      result.problem = "bad --base-year \"" + *v + "\": a year as the production files give it, such as 2015";
    else result.settings.base_year = *v;
  }
  // The result can be assigned directly because problem is empty here, and a good list returns an
  // empty string again.
  if (const std::string* v = line.value("--percentiles"); v != nullptr && result.problem.empty())
    result.problem = percentiles_problem(*v, result.settings);
  // The path and keep_draws are set together: the path goes with the arguments, the flag with the
  // run's settings. One without the other would leave a file with no draws kept for it, or draws
  // kept with nowhere to go.
  if (const std::string* v = line.value("--draws-out"); v != nullptr && result.problem.empty()) {
    if (v->empty()) result.problem = "bad --draws-out \"\": the file to write the draws to, such as draws.npy";
    else {
      result.draws_out = *v;
      result.settings.keep_draws = true;
    }
  }
  // Refuses only an empty name; whether the directory exists is not looked at here.
  if (const std::string* v = line.value("--against"); v != nullptr && result.problem.empty()) {
    if (v->empty()) result.problem = "bad --against \"\": the working directory to compare with";
    else result.against = *v;
  }
  return result;
}

}  // namespace ghguncertainty
