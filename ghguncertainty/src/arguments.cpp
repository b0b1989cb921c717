// The command line.

#include "ghguncertainty/arguments.hpp"

#include <charconv>
#include <optional>
#include <vector>

namespace ghguncertainty {

// The limits in this text are typed out by hand and repeated in the refusals of parse_arguments,
// while the checks there use max_draws and max_threads. Whoever changes a limit has to change all
// of these together.
const std::string_view help_text =
    R"(Usage: ghguncertainty [DIR] [--draws N] [--seed S] [--threads T] [--progress]
       ghguncertainty --template

How sure is each result? Runs ghgtally's accounting on the working directory
DIR (the current directory when none is given) N times, each time with the
inputs that Processing/uncertainty.txt names scaled by multipliers drawn from
their distributions, and writes

  DIR/Report/uncertainty.csv          per sub-project, stage and year, and
                                      summed over the years and over all
                                      sub-projects: CO2e mean, 2.5th, 50th and
                                      97.5th percentiles, and ghgtally's value
  DIR/Report/uncertainty-drivers.csv  which inputs drive each sub-project's
                                      total: rank correlation and share

Nothing else is written; the stage files are not touched.

Options:
  --draws N     draws to run, 1 to 100000000 (default 1000)
  --seed S      seed of the random streams, 0 to 18446744073709551615
                (default 14); the same seed gives the same files
  --threads T   threads to use, 1 to 1024 (default: every core); the files
                do not depend on it
  --progress    show progress on standard error also when it is not a
                terminal
  --template    print a starting Processing/uncertainty.txt and exit
  -h, --help    show this text
  --version     show the version
  --            end of options: a DIR that begins with - follows

Exit status: 0 the files were written; 2 a bad argument, a missing or bad
input file, or a file that could not be written.
)";

namespace {

// The text must be the number and nothing else. For the unsigned types used here from_chars takes
// neither a sign nor leading blanks, so "+5", "-5" and " 5" fail at once, "1e3" stops at the e
// with end short of the text's end, and a number too large for T comes back as an error in ec.
// Leading zeros pass: "007" gives 7.
template <class T>
std::optional<T> whole_number(std::string_view text, T low, T high) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

}  // namespace

// Reads the arguments left to right. A help or version request returns at once, so what follows it
// is not looked at, but a bad option before it is refused first. An option given twice keeps its
// last value.
arguments parse_arguments(std::span<const std::string_view> args) {
  arguments result;
  std::vector<std::string_view> directories;
  bool options = true;
  // The copy returned still carries the settings read so far; what tells the caller that they
  // don't count.
  const auto refuse = [&](std::string problem) {
    result.what = arguments::action::refuse;
    result.problem = std::move(problem);
    return result;
  };
  bool print_template = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    // A lone "-" and an empty argument count as directories, as does everything after "--".
    if (!options || a.size() < 2 || a.front() != '-') {
      directories.push_back(a);
      continue;
    }
    if (a == "--") {
      options = false;
      continue;
    }
    if (a == "-h" || a == "--help") {
      result.what = arguments::action::help;
      return result;
    }
    if (a == "--version") {
      result.what = arguments::action::version;
      return result;
    }
    if (a == "--template") {
      print_template = true;
      continue;
    }
    if (a == "--progress") {
      result.progress = true;
      continue;
    }
    // Both "--draws=500" and "--draws 500" are taken. Without an equals sign find gives npos, and
    // substr then keeps the whole argument as the name.
    const std::size_t equals = a.find('=');
    const std::string_view name = a.substr(0, equals);
    if (name != "--draws" && name != "--seed" && name != "--threads") return refuse("unknown option " + std::string(a));
    std::string_view value;
    if (equals != std::string_view::npos) {
      value = a.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next argument is consumed whatever it looks like: "--draws --progress" takes
      // "--progress" as the value, which whole_number then turns down.
      value = args[++i];
    } else {
      return refuse(std::string(name) + " needs a value");
    }
    if (name == "--draws") {
      const auto n = whole_number<std::uint64_t>(value, 1, max_draws);
      if (!n) return refuse("bad --draws \"" + std::string(value) + "\": a whole number from 1 to 100000000");
      result.settings.draws = *n;
    } else if (name == "--seed") {
      // The range is all of the type, so only from_chars can refuse a number as too large:
      // 18446744073709551616 overflows and fails.
      const auto n = whole_number<std::uint64_t>(value, 0, UINT64_MAX);
      if (!n) return refuse("bad --seed \"" + std::string(value) + "\": a whole number from 0 to 18446744073709551615");
      result.settings.seed = *n;
    } else {
      const auto n = whole_number<unsigned>(value, 1, max_threads);
      if (!n) return refuse("bad --threads \"" + std::string(value) + "\": a whole number from 1 to 1024");
      result.settings.threads = *n;
    }
  }
  // Counted after the loop, so a bad option is reported before a surplus directory.
  if (directories.size() > 1)
    return refuse("one working directory at most, got " + std::to_string(directories.size()));
  if (print_template) {
    if (!directories.empty()) return refuse("--template reads no working directory");
    result.what = arguments::action::print_template;
    return result;
  }
  if (!directories.empty()) result.directory = std::string(directories.front());
  return result;
}

}  // namespace ghguncertainty
