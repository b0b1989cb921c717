// The command line.

#include "ghgreport/command.hpp"

#include <array>

namespace ghgreport {
namespace {

// The help text, as one raw string literal: line breaks and indentation are part of the value, and
// the first closing parenthesis directly followed by a double quote ends it, so that pair must not
// occur in the prose. It starts right after the opening parenthesis, so there is no blank first
// line, and it ends with a line break. Nothing ties the wording to the code at compile time. A
// changed option has to be changed here and in the options array, and a changed column of
// comparison.csv both here and in comparison_csv.
constexpr std::string_view usage =
    R"(Usage: ghgreport [--unit TEXT] [--against OTHER [--labels A,B]] [DIR]
       ghgreport --help | -h | --version

Reads the stage files that ghgtally wrote in the working directory DIR (the
current directory when none is given) and writes

  DIR/Report/stages.csv   one row per sub-project, stage and year: sub-project
                          number, tag (the production file's name less prod_
                          and .txt), production file, display name, stage,
                          year, CO2e, CO2, CH4, N2O, the values as the stage
                          files hold them
  DIR/Report/metrics.csv  one row per sub-project, stage, year and climate
                          metric (AR4, AR5 and AR6 100-year, AR6 20-year): the
                          CO2e worked out again from the three gases
  DIR/Report/findings.csv what ghgcheck's checks find in the inputs ghgtally
                          reads: the sub-project it concerns (number, tag,
                          production file, display name; empty for several or
                          none), code, severity, file, line, column, message
  DIR/Report/index.html   a page to look at: the sums over the years of every
                          sub-project, stage and gas, the sums under every
                          metric, the findings, and a chart of CO2e by year
                          for each sub-project, with a mark on every
                          sub-project that has findings or incomplete or
                          stale results

The sub-projects and their years come from Processing/fuel_parameters.txt,
Processing/project_areas.txt and Processing/numyears.txt, read as ghgtally
reads them; Processing/display_names.txt, optional, gives sub-projects
display names, one "TAG NAME" a line. Report/ is made when missing; only
these four files are replaced (five with --against).

Whether results are current is judged by content: Report/ghgtally-manifest.txt
and Report/uncertainty-manifest.txt, which ghgtally and ghguncertainty write,
hold the SHA-256 digest of every file each run read. Results whose inputs now
hold other bytes are stale, whatever the files' dates. Without a manifest
(results of an earlier version, or a ghgtally run that did not finish) the
dates decide, and the page says so: the stage files must be at least as new
as their inputs, and ghguncertainty's files at least as new as the stage
files, their inputs and Processing/uncertainty.txt. The page shows each
total's 95 % range only when ghguncertainty's results are current and its
three files are one run's, by its manifest, with every row in its place.

Exit status: 0 the report was written and nothing in it is marked; 1 it was
written with marks: the checks find errors or warnings in the inputs, or some
sub-project's stage files hold fewer years than numyears.txt asks (the run
stopped) or are not from their inputs as they are now (run ghgtally again),
or ghguncertainty's results are there but stale or not one run's whole set
(run ghguncertainty again; the page says why where the ranges would be); 2
nothing was written: a control file is missing or unreadable, no stage file
is there (has ghgtally been run?), or ghgreport could not run (bad
arguments, DIR cannot be entered, Report/ cannot be written).

Options:
  --unit TEXT  the mass unit of the onsite-emission files, which all results
               are in (default t); shown on the axes, in the table headings
               and in the CSV headers (co2e_t, ...)
  --against OTHER
               compare DIR with the working directory OTHER (named as from
               where ghgreport starts): also writes DIR/Report/comparison.csv,
               every sub-project matched by its tag, every stage and gas,
               year by year and over the years: the value in DIR, in OTHER,
               the difference and the change in per cent; sub-projects on
               one side only are listed. The page opens with the difference
               in one sentence and two charts, and marks what marks either
               side (findings, incomplete or stale results). When OTHER
               holds Processing/alternative.txt (a substitution
               alternative), the difference is the project's net emissions.
               OTHER is only read; the exit status counts its marks too
  --labels A,B the two sides' names on the page (default: the directories'
               names)
  -h, --help   show this text
  --version    show the version
  --           end of options: a DIR that begins with - follows
)";

// The options that take a value, each with the placeholder that usage shows for it. --help, -h,
// --version and -- stand in the text above but not here, as they take none. An entry is just a
// pair of texts, so the rule that --labels goes with --against cannot be expressed in this table.
// The size is part of the type: a fourth entry fails to compile until the 3 is raised, while
// removing one without lowering it leaves an entry with empty members at the end. The outermost
// braces are the std::array, the next its inner array, the innermost one option.
constexpr std::array<modelio::option_spec, 3> options{{{"--unit", "TEXT"}, {"--against", "OTHER"}, {"--labels", "A,B"}}};

}  // namespace

// Defined outside the unnamed namespace so that other source files can use it; a const at
// namespace scope is otherwise local to its file, so this depends on an extern declaration coming
// before it. The usage text and the options stay private and are reached through this object. Both
// are constexpr with static storage, so they are ready before any dynamic initialisation and last
// for the whole run, whether the object copies them or only refers to them.
const modelio::command_spec command{"ghgreport", usage, true, options};

}  // namespace ghgreport
