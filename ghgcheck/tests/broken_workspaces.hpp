/*
 * Holds the contents of a small working directory that gives no findings, and a list of named
 * cases that each spoil it in one way and state the finding lines and status expected. The base
 * has to be written before a case's damage is applied, since many cases remove or overwrite files
 * that must already be there. finding_lines cuts the checker's output down to the lines a case
 * lists. Snapshots taken before and after a run can be compared to see whether the directory was
 * changed.
 */
#pragma once
// A small clean working directory for both programs (two sub-projects of two
// years), and a table of ways to break it, each with the exact finding lines
// ghgcheck gives for it.

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "workspace_builder.hpp"

namespace ghgchecktest {

namespace fs = std::filesystem;
using testsupport::temp_workspace;

using testsupport::annual_line;
using testsupport::annual_text;

// The three numbers are oil, natural gas and coal produced. Sub-project a has all three fuels, so
// a fault in the parameters of one fuel shows up in its results.
inline const std::string production_a = annual_line("2015", 1000, 20000, 3000) + annual_line("2016", 1100, 21000, 3100);
// Coal is 0 in both years. That matters where a factor becomes infinite: 0 times infinity is NaN,
// so this sub-project shows NaN where sub-project a shows Infinity.
inline const std::string production_b = annual_line("2015", 500, 90000, 0) + annual_line("2016", 600, 95000, 0);
// The three numbers are the onsite CO2, CH4 and N2O, taken as tonnes. They fit production_a: the
// intensity comes to about 8.8 g CO2e/MJ, inside the published 0.5 to 50, so the base raises no
// plausibility warning.
inline const std::string onsite_a = annual_line("2015", 400, 3, 1) + annual_line("2016", 410, 3, 1);
// Fits production_b with about 11.8 g CO2e/MJ. Changing either file's numbers by a large factor
// would add a GC501 line to cases that are about something else.
inline const std::string onsite_b = annual_line("2015", 900, 12, 0) + annual_line("2016", 950, 12, 0);
// Two variants that most checks meet: onsite_b surveyed in 2017 where its
// production has 2016 (one warning), and production_a with a second record
// that cannot be read (one error).
inline const std::string onsite_b_in_2017 = annual_line("2015", 900, 12, 0) + annual_line("2017", 950, 12, 0);
// The first record is the same as in production_a, so the fault lies in record 2 alone: the x
// falls in the oil field, where a number is expected.
inline const std::string production_a_unreadable = annual_line("2015", 1000, 20000, 3000) + "2016 x\n";

// Returned by value, so a caller can change single members before writing it. The numbers are
// chosen to pass the checks: national outputs are not 0, excluded shares lie between 0 and 1, and
// the rate columns each sum to 100 (oil 90 + 5 + 0 + 5 + 0, gas 0 + 85 + 5 + 10 + 0, coal 0 + 20 +
// 70 + 10 + 0). The blanks inside the strings are part of the data, because the fields are found
// by column. The expected lines below quote columns and values from here, so a change to this text
// has to be followed there.
inline testsupport::workspace_files base_workspace() {
  // The midstream fields are 5, 5, 5, 9 and 6 columns wide, so they start at columns 1, 6, 11, 16
  // and 25. Those are the columns that the GC402 and GC403 lines below point at.
  return {.overall_parameters = "178.9  0.7  0.4  6022500 0.100\n"
                                " 34.5  6.6  0.1 34000000 0.050\n"
                                "  2.1  2.3  0.0   706300 0.060\n",
          //           label (22)            F7.0    F8.6      F11.9      F11.9
          .oil_factors = "Transportation          4975.   9.080    0.00035   0.000220\n",
          .gas_factors = "Residential             4650. 0.05444 .000005168 .000000103\n",
          .coal_factors = "Electric Power          637.9   1885.      0.220      0.032\n",
          .substitution_rates = "Substitute    Oil%  Gas% Coal%\n"
                                "Oil           90.00  0.00  0.00\n"
                                "Natural Gas    5.00 85.00 20.00\n"
                                "Coal           0.00  5.00 70.00\n"
                                "Renewables     5.00 10.00 10.00\n"
                                "Other          0.00  0.00  0.00\n",
          .subprojects = {{"Onsite/onem_a.txt", "Production/prod_a.txt", 2, onsite_a, production_a},
                          {"Onsite/onem_b.txt", "Production/prod_b.txt", 2, onsite_b, production_b}},
          .substitutes_folder = true};
}

// Every case starts from this state, including those that then remove or replace most of it.
inline void write_base(const temp_workspace& ws) { testsupport::write_workspace(ws, base_workspace()); }

// Everything under the root: each path with its type and, for files, its
// bytes; links as their targets. Equal snapshots mean nothing was written.
inline std::map<std::string, std::string> snapshot(const fs::path& root) {
  // A sorted map, so two snapshots compare equal whatever order the file system lists its entries
  // in.
  std::map<std::string, std::string> tree;
  // The iterator does not go into directories reached through symbolic links, so a link to a
  // folder gives one entry and the contents of its target are not repeated under it.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const auto relative = fs::relative(it->path(), root).string();
    // symlink_status describes the link itself. With status() a link would be recorded as whatever
    // it leads to, and a dangling one would look as if nothing were there.
    const auto status = it->symlink_status();
    // The contents are read for regular files only. A FIFO or a device becomes "other" without
    // being opened, since opening a FIFO for reading waits until something writes to it.
    if (fs::is_symlink(status)) tree[relative] = "link " + fs::read_symlink(it->path()).string();
    else if (fs::is_directory(status)) tree[relative] = "directory";
    else if (fs::is_regular_file(status)) tree[relative] = "file " + temp_workspace::read_file(it->path());
    else tree[relative] = "other";
  }
  return tree;
}

// The lines of ghgcheck's output `text` before the note and the summary.
inline std::vector<std::string> finding_lines(const std::string& text) {
  // Finding lines begin with the path of a file in the working directory, while the checker's own
  // remarks begin with "ghgcheck: ". That prefix is what tells them apart, wherever in the text
  // such a line stands.
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the line feed and also returns a last line that has none, so the strings can be
  // compared directly with those in broken_case::findings. Blank lines are kept and would show up
  // as a difference.
  for (std::string line; std::getline(in, line);)
    if (!line.starts_with("ghgcheck: ")) lines.push_back(line);
  return lines;
}

// One way of spoiling the base, with what the checker is to say about it. The damage is stored as
// a function, so it can be applied to whichever fresh directory a test has set up.
struct broken_case {
  const char* name;
  // The cases give generic lambdas. They are called with a const workspace, so auto& becomes a
  // const reference and only const members of temp_workspace can be used in them.
  std::function<void(const temp_workspace&)> damage;
  // The text is exact, with path, line, column, severity and code. A tag such as [ghgtally] at the
  // end marks a finding that concerns one program; lines without a tag concern both.
  std::vector<std::string> findings;  // every line before the note and the summary
  // Cases with findings leave this at 1, including those that expect warnings only, such as
  // StageFileThroughALink. Only the undamaged case sets 0.
  int status = 1;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name. It
// has to stay in the same namespace as broken_case; otherwise failures would show the raw bytes of
// the struct.
inline void PrintTo(const broken_case& c, std::ostream* os) { *os << c.name; }

// Writes the whole file anew, so a case has to give every line it wants to keep, not just the one
// it damages.
inline void replace(const temp_workspace& ws, const char* file, const std::string& content) { ws.write(file, content); }
// remove_all takes files and whole folders alike, which the cases that drop Input rely on. A path
// that does not exist is no error, so a mistyped name would leave the base undamaged and the case
// would fail for want of its findings.
inline void remove(const temp_workspace& ws, const char* file) { fs::remove_all(ws.root() / file); }

// The list is built on the first call and then shared by reference, so the strings are made once
// and references to single cases stay valid until the program ends.
inline const std::vector<broken_case>& broken_cases() {
  // Line and column numbers in the findings are counted from the text each damage writes. When one
  // is edited, the other has to be counted again.
  static const std::vector<broken_case> cases{
      {"Clean",
       [](auto&) {},
       {},
       0},
      // The count file.
      {"MissingCountFile",
       [](auto& ws) { remove(ws, "Processing/fuel_parameters.txt"); },
       {
           "Processing/fuel_parameters.txt:1:1: error: [GC101] count file \"Processing/fuel_parameters.txt\": cannot open for reading: No such file or directory",
       }},
      {"ShortCountFile",
       [](auto& ws) { replace(ws, "Processing/fuel_parameters.txt", " 1\n 1\n 1\n"); },
       {
           "Processing/fuel_parameters.txt:4:1: error: [GC102] record 4 (number of file names) is missing: the file ends after 3 records, and both programs read 4",
       }},
      {"BadCount",
       [](auto& ws) { replace(ws, "Processing/fuel_parameters.txt", " 1\nx1\n 1\n 4\n"); },
       {
           "Processing/fuel_parameters.txt:2:1: error: [GC103] rows of the natural gas table: found \"x1\" where I2 expects a whole number",
       }},
      {"OddCountAndTooFewNames",
       [](auto& ws) { replace(ws, "Processing/fuel_parameters.txt", " 1\n 1\n 1\n 3\n"); },
       {
           "Processing/fuel_parameters.txt:4:1: error: [GC107] the number of file names is 3, an odd number: there must be as many production as onsite-emission files; both programs print their error line and go on with 3 sub-projects, reading 6 names from Processing/project_areas.txt; give the number of names in Processing/project_areas.txt, twice the number of sub-projects",
           "Processing/project_areas.txt:5:1: error: [GC102] record 5 is missing: the file ends after 4 records, and Processing/fuel_parameters.txt:4 gives 3 file names, an odd count taken as 3 sub-projects: 6 names are read",
           "Processing/numyears.txt:3:1: error: [GC102] record 3 is missing: the file ends after 2 records, and Processing/fuel_parameters.txt:4 gives 3 file names, an odd count taken as 3 sub-projects: 3 year counts are read",
           "Processing/project_areas.txt:1:1: warning: [GC303] onsite-emission file \"Onsite/onem_a.txt\" is paired with production file \"Production/prod_b.txt\" (Processing/project_areas.txt:4), but their names differ after the folder (\"a\" and \"b\"): are these the same sub-project? ghgtally pairs the two halves of the list in order; list the names in the same order in both halves [ghgtally]",
       }},
      {"OddCountWithNamesForIt",
       [](auto& ws) {
         // The count 3 is odd and is taken as 3 sub-projects, so 6 names and 3 year counts are
         // read. Unlike the case before, the lists written here are long enough, which leaves the
         // odd count itself as the only error.
         replace(ws, "Processing/fuel_parameters.txt", " 1\n 1\n 1\n 3\n");
         // Onem_a.txt is listed a second time as the onsite file of sub-project 3. Its partner is
         // name 3 + 3 = 6, prod_c.txt, so the names end in a and c and the pairing is questioned.
         // Reading the same onsite file twice gives no finding of its own.
         replace(ws, "Processing/project_areas.txt",
                 "Onsite/onem_a.txt\nOnsite/onem_b.txt\nOnsite/onem_a.txt\n"
                 "Production/prod_a.txt\nProduction/prod_b.txt\nProduction/prod_c.txt\n");
         // The third count is 1 although prod_c.txt gets two records. No finding is expected for
         // the record left unread.
         replace(ws, "Processing/numyears.txt", "  2\n  2\n  1\n");
         // The base has no such file. Without it, a GC101 line for a missing production file would
         // join the expected ones.
         ws.write("Production/prod_c.txt", production_a);
       },
       {
           "Processing/fuel_parameters.txt:4:1: error: [GC107] the number of file names is 3, an odd number: there must be as many production as onsite-emission files; both programs print their error line and go on with 3 sub-projects, reading 6 names from Processing/project_areas.txt; give the number of names in Processing/project_areas.txt, twice the number of sub-projects",
           "Processing/project_areas.txt:3:1: warning: [GC303] onsite-emission file \"Onsite/onem_a.txt\" is paired with production file \"Production/prod_c.txt\" (Processing/project_areas.txt:6), but their names differ after the folder (\"a\" and \"c\"): are these the same sub-project? ghgtally pairs the two halves of the list in order; list the names in the same order in both halves [ghgtally]",
       }},
      // Each program's second file.
      {"MissingMidstreamParameters",
       [](auto& ws) { remove(ws, "Processing/overall_parameters.txt"); },
       {
           "Processing/overall_parameters.txt:1:1: error: [GC101] midstream parameter file \"Processing/overall_parameters.txt\": cannot open for reading: No such file or directory [ghgtally]",
       }},
      {"BadMidstreamFields",
       [](auto& ws) {
         // Record 2 has two bad fields and both are reported, so reading does not stop at the
         // first. The gap for record 3 is reported as well, which shows that a faulty record does
         // not end the reading either. The quoted text is the whole field, blanks included:
         // columns 6 to 10 hold two blanks and abc.
         replace(ws, "Processing/overall_parameters.txt",
                 "178.9  0.7  0.4  6022500 0.100\n 34.5  abc  0.1 3400x000 0.050\n");
       },
       {
           "Processing/overall_parameters.txt:2:6: error: [GC103] national CH4 of natural gas systems: found \"  abc\" where F5.1 expects a number [ghgtally]",
           "Processing/overall_parameters.txt:2:16: error: [GC103] national natural gas output: found \" 3400x000\" where F9.0 expects a number [ghgtally]",
           "Processing/overall_parameters.txt:3:1: error: [GC102] record 3 (coal) is missing: the file ends after 2 records, and ghgtally reads 3, oil, natural gas and coal [ghgtally]",
       }},
      {"ZeroOutputAndExcludedShareAboveOne",
       [](auto& ws) {
         // Coal has an output of 0, with national figures of 2.1, 2.3 and 0.0. Dividing by 0 makes
         // the CO2 and CH4 intensities infinite and the N2O one NaN. Sub-project a produces coal,
         // so it shows Infinity for CO2 and CH4; sub-project b has 0 coal, and 0 times infinity
         // turns all its values into NaN. Only the total and midstream stages are affected. The
         // share of 1.5 is a second, separate fault on the same line.
         replace(ws, "Processing/overall_parameters.txt",
                 "178.9  0.7  0.4  6022500 0.100\n 34.5  6.6  0.1 34000000 0.050\n  2.1  2.3  0.0        0 1.500\n");
       },
       {
           "Processing/overall_parameters.txt:3:16: warning: [GC402] national output of coal is 0: its midstream intensities become infinite or NaN [ghgtally]",
           "Processing/overall_parameters.txt:3:25: error: [GC403] excluded share of coal is 1.5, expected 0 to 1 [ghgtally]",
           "Production/prod_a.txt:1:1: warning: [GC407] year \"2015\" would be written to \"Production/totl_a.txt\" with CO2e NaN, CO2 Infinity, CH4 Infinity, N2O NaN (F14.0); such values in 2 of 2 years [ghgtally]",
           "Production/prod_a.txt:1:1: warning: [GC407] year \"2015\" would be written to \"Production/mdst_a.txt\" with CO2e NaN, CO2 Infinity, CH4 Infinity, N2O NaN (F14.0); such values in 2 of 2 years [ghgtally]",
           "Production/prod_b.txt:1:1: warning: [GC407] year \"2015\" would be written to \"Production/totl_b.txt\" with CO2e NaN, CO2 NaN, CH4 NaN, N2O NaN (F14.0); such values in 2 of 2 years [ghgtally]",
           "Production/prod_b.txt:1:1: warning: [GC407] year \"2015\" would be written to \"Production/mdst_b.txt\" with CO2e NaN, CO2 NaN, CH4 NaN, N2O NaN (F14.0); such values in 2 of 2 years [ghgtally]",
       }},
      {"ShortRateTable",
       [](auto& ws) { replace(ws, "Processing/substitution_rates.txt", "Substitute\nOil           90.00\n"); },
       {
           "Processing/substitution_rates.txt:3:1: error: [GC102] record 3 (data line 2) is missing: the file ends after 2 records, and fuelswap reads 6, a header and 5 data lines [fuelswap]",
       }},
      {"RateColumnOff",
       [](auto& ws) {
         replace(ws, "Processing/substitution_rates.txt",
                 "Substitute    Oil%  Gas% Coal%\n"
                 "Oil           90.00  0.00  0.00\n"
                 "Natural Gas    5.00 85.00 20.00\n"
                 "Coal           0.00  5.00 70.00\n"
                 "Renewables    10.00 10.00 10.00\n"
                 "Other          0.00  0.00  0.00\n");
       },
       {
           "Processing/substitution_rates.txt:2:14: warning: [GC404] the oil percentages of data lines 1 to 5 sum to 105, not 100 [fuelswap]",
       }},
      {"BadRate",
       [](auto& ws) {
         // The last character of 85.0O is the letter O, not a zero. Because one field did not
         // read, the table is not read again and the sums are not judged, so no GC404 line follows
         // for the gas column.
         replace(ws, "Processing/substitution_rates.txt",
                 "Substitute    Oil%  Gas% Coal%\n"
                 "Oil           90.00  0.00  0.00\n"
                 "Natural Gas    5.00 85.0O 20.00\n"
                 "Coal           0.00  5.00 70.00\n"
                 "Renewables     5.00 10.00 10.00\n"
                 "Other          0.00  0.00  0.00\n");
       },
       {
           "Processing/substitution_rates.txt:3:20: error: [GC103] percentage of natural gas energy: found \" 85.0O\" where F6.2 expects a number [fuelswap]",
       }},
      // The factor tables.
      {"ShortFactorTable",
       [](auto& ws) { replace(ws, "Processing/fuel_parameters.txt", " 2\n 1\n 1\n 4\n"); },
       {
           "Processing/consemis_oils.txt:2:1: error: [GC102] record 2 is missing: the file ends after 1 record, and Processing/fuel_parameters.txt:1 gives 2 rows for the oil factor table [ghgtally]",
       }},
      {"ZeroConsumptionColumn",
       [](auto& ws) {
         // The only row has a consumption of 0, so its share is 0 divided by 0, which is NaN. Both
         // sub-projects produce gas, and the NaN reaches their downstream and total stages but not
         // the upstream and midstream ones. Column 23 is the start of the consumption field, after
         // the 22-column label.
         replace(ws, "Processing/consemis_ngas.txt", "Residential                0. 0.05444 .000005168 .000000103\n");
       },
       {
           "Processing/consemis_ngas.txt:1:23: warning: [GC401] the consumption column of the natural gas factor table sums to 0 over 1 row: every share becomes NaN or infinite [ghgtally]",
           "Production/prod_a.txt:1:1: warning: [GC407] year \"2015\" would be written to \"Production/totl_a.txt\" with CO2e NaN, CO2 NaN, CH4 NaN, N2O NaN (F14.0); such values in 2 of 2 years [ghgtally]",
           "Production/prod_a.txt:1:1: warning: [GC407] year \"2015\" would be written to \"Production/dnst_a.txt\" with CO2e NaN, CO2 NaN, CH4 NaN, N2O NaN (F14.0); such values in 2 of 2 years [ghgtally]",
           "Production/prod_b.txt:1:1: warning: [GC407] year \"2015\" would be written to \"Production/totl_b.txt\" with CO2e NaN, CO2 NaN, CH4 NaN, N2O NaN (F14.0); such values in 2 of 2 years [ghgtally]",
           "Production/prod_b.txt:1:1: warning: [GC407] year \"2015\" would be written to \"Production/dnst_b.txt\" with CO2e NaN, CO2 NaN, CH4 NaN, N2O NaN (F14.0); such values in 2 of 2 years [ghgtally]",
       }},
      {"MissingCoalTable",
       [](auto& ws) { remove(ws, "Processing/consemis_coal.txt"); },
       {
           "Processing/consemis_coal.txt:1:1: error: [GC101] coal factor table \"Processing/consemis_coal.txt\": cannot open for reading: No such file or directory [ghgtally]",
       }},
      // The sub-project lists.
      {"MissingNumyears",
       [](auto& ws) { remove(ws, "Processing/numyears.txt"); },
       {
           "Processing/numyears.txt:1:1: error: [GC101] year-count file \"Processing/numyears.txt\": cannot open for reading: No such file or directory",
       }},
      {"BadNumyears",
       [](auto& ws) { replace(ws, "Processing/numyears.txt", "  2\n1.5\n"); },
       {
           "Processing/numyears.txt:2:1: error: [GC103] number of years: found \"1.5\" where I3 expects a whole number",
       }},
      {"NameLongerThan24",
       [](auto& ws) {
         // The name has 21 characters and is followed by four blanks and a remark. The first 24
         // columns therefore hold the full name, and the file is still found, so this is a warning
         // only. It points at column 25, the first one past the field, not at the remark itself.
         replace(ws, "Processing/project_areas.txt",
                 "Onsite/onem_a.txt\nOnsite/onem_b.txt\nProduction/prod_a.txt\nProduction/prod_b.txt    # b\n");
       },
       {
           "Processing/project_areas.txt:4:25: warning: [GC301] the name goes on past column 24: both programs use only its first 24 characters, \"Production/prod_b.txt\"",
       }},
      // The files of the sub-projects.
      {"MissingProduction",
       [](auto& ws) { remove(ws, "Production/prod_b.txt"); },
       {
           "Processing/project_areas.txt:4:1: error: [GC101] production file \"Production/prod_b.txt\": cannot open for reading: No such file or directory",
       }},
      {"ShortProduction",
       [](auto& ws) { replace(ws, "Production/prod_b.txt", annual_line("2015", 500, 90000, 0)); },
       {
           "Production/prod_b.txt:2:1: error: [GC102] record 2 is missing: the file ends after 1 record, and Processing/numyears.txt:2 gives 2 years",
       }},
      {"BadProductionFields",
       [](auto& ws) {
         // Oil and coal hold a letter inside the number and do not read. Gas reads correctly as
         // 20000, but it ends in column 29 instead of 30, which gives a warning of its own. The
         // case shows that the layout of a line is still looked at when other fields on it have
         // failed.
         replace(ws, "Production/prod_a.txt", annual_line("2015", 1000, 20000, 3000) + "2016       12x4         20000          1e3x\n");
       },
       {
           "Production/prod_a.txt:2:5: error: [GC103] oil produced: found \"       12x4  \" where F13.0 expects a number",
           "Production/prod_a.txt:2:31: error: [GC103] coal produced: found \"         1e3x\" where F13.0 expects a number",
           "Production/prod_a.txt:2:25: warning: [GC203] natural gas produced: \"20000\" ends in column 29, where the file's other lines end it in column 30, the last of its field; it reads as 20000: move it 1 column to the right",
       }},
      // A decimal comma ends the gas field early and moves coal; a blank
      // inside a number is ignored. Both read, both are worth a look.
      // Production names listed first: the stage tag lands inside the names.
      {"ListsSwapped",
       [](auto& ws) {
         replace(ws, "Processing/project_areas.txt",
                 "Production/prod_a.txt\nProduction/prod_b.txt\nOnsite/onem_a.txt\nOnsite/onem_b.txt\n");
       },
       {
           "Processing/project_areas.txt:1:1: error: [GC304] the two halves of Processing/project_areas.txt look swapped: \"Production/prod_a.txt\" is read as the onsite-emission file of sub-project 1, and \"Onsite/onem_a.txt\" (Processing/project_areas.txt:3) as its production file, whose total stage file would be \"Onsite/onemtotlxt\"; list all onsite-emission names first, then all production names [ghgtally]",
           "Production/prod_a.txt:1:1: warning: [GC501] onsite CO2e per unit of energy produced is 568731 g CO2e/MJ over 2 years (the onsite emissions taken as tonnes), far outside 0.5 to 50 g CO2e/MJ for published upstream intensities of oil fields, gas supply and coal mining (flagged below 0.05 or above 500): are the onsite emissions in kg instead of t, or the production 1000 times too small? [ghgtally]",
           "Processing/project_areas.txt:2:1: error: [GC304] the two halves of Processing/project_areas.txt look swapped: \"Production/prod_b.txt\" is read as the onsite-emission file of sub-project 2, and \"Onsite/onem_b.txt\" (Processing/project_areas.txt:4) as its production file, whose total stage file would be \"Onsite/onemtotlxt\"; list all onsite-emission names first, then all production names [ghgtally]",
           "Processing/project_areas.txt:4:1: error: [GC113] totl stage file \"Onsite/onemtotlxt\": is also written as the totl stage file of sub-project 1 (Processing/project_areas.txt:3): one of them loses its records [ghgtally]",
           "Processing/project_areas.txt:4:1: error: [GC113] upst stage file \"Onsite/onemupstxt\": is also written as the upst stage file of sub-project 1 (Processing/project_areas.txt:3): one of them loses its records [ghgtally]",
           "Processing/project_areas.txt:4:1: error: [GC113] mdst stage file \"Onsite/onemmdstxt\": is also written as the mdst stage file of sub-project 1 (Processing/project_areas.txt:3): one of them loses its records [ghgtally]",
           "Processing/project_areas.txt:4:1: error: [GC113] dnst stage file \"Onsite/onemdnstxt\": is also written as the dnst stage file of sub-project 1 (Processing/project_areas.txt:3): one of them loses its records [ghgtally]",
           "Production/prod_b.txt:1:1: warning: [GC501] onsite CO2e per unit of energy produced is 407702 g CO2e/MJ over 2 years (the onsite emissions taken as tonnes), far outside 0.5 to 50 g CO2e/MJ for published upstream intensities of oil fields, gas supply and coal mining (flagged below 0.05 or above 500): are the onsite emissions in kg instead of t, or the production 1000 times too small? [ghgtally]",
       }},
      {"DecimalCommaAndInnerBlank",
       [](auto& ws) {
         // Oil has a blank between its digits and reads as 1100 all the same. The gas number
         // starts in column 23 and its comma stands in column 28, which ends the field there. Coal
         // then begins in column 29 with the stray 5 instead of in column 31. The pieces are
         // written apart so that each string shows one field as typed.
         replace(ws, "Production/prod_a.txt",
                 annual_line("2015", 1000, 20000, 3000) + "2016"
                                                          "       11 00."
                                                          "     21000,"
                                                          "5       3100.\n");
       },
       {
           "Production/prod_a.txt:2:5: error: [GC204] oil produced: \"       11 00.\" has a blank inside the number, and blanks in a number are ignored, so it reads as 1100: remove the blank, or move the digits into their field",
           "Production/prod_a.txt:2:23: error: [GC206] natural gas produced: \"21000,5\" has a decimal comma, and a comma ends a number: it reads as 21000, and the fields after it start at column 29, not 31; write a decimal point: 21000.5",
       }},
      {"ShortOnsite",
       [](auto& ws) { replace(ws, "Onsite/onem_a.txt", ""); },
       {
           "Onsite/onem_a.txt:1:1: error: [GC102] record 1 is missing: the file is empty, and Processing/numyears.txt:1 gives 2 years [ghgtally]",
       }},
      {"OnsiteIsTheProductionFile",
       [](auto& ws) {
         // The extra ./ makes the two names differ as text while they lead to the same file. The
         // expected finding therefore depends on comparing the files themselves and not their
         // spelling. With 23 characters the name still fits its 24-column field.
         replace(ws, "Processing/project_areas.txt",
                 "Onsite/onem_a.txt\nProduction/./prod_b.txt\nProduction/prod_a.txt\nProduction/prod_b.txt\n");
       },
       {
           "Processing/project_areas.txt:2:1: error: [GC108] onsite-emission file \"Production/./prod_b.txt\" is the production file of this sub-project (Processing/project_areas.txt:4): ghgtally stops when it opens it a second time [ghgtally]",
       }},
      {"OnsiteIsADirectory",
       [](auto& ws) { remove(ws, "Onsite/onem_b.txt"); ws.make_dir("Onsite/onem_b.txt"); },
       {
           "Processing/project_areas.txt:2:1: error: [GC101] onsite-emission file \"Onsite/onem_b.txt\": cannot open for reading: Is a directory [ghgtally]",
       }},
      {"OnsiteIsAFifo",
       [](auto& ws) {
         // The base file has to go first, because mkfifo fails when the path exists. Nothing ever
         // writes to this FIFO, so a checker that opened it in the ordinary way would wait without
         // end; the expected line shows it being recognised by its type.
         remove(ws, "Onsite/onem_b.txt");
         ::mkfifo((ws.root() / "Onsite/onem_b.txt").c_str(), 0644);
       },
       {
           "Processing/project_areas.txt:2:1: error: [GC101] onsite-emission file \"Onsite/onem_b.txt\": cannot open for reading: it is a FIFO, not a regular file [ghgtally]",
       }},
      {"YearsDiffer",
       [](auto& ws) {
         // Only the year of the second record changes, from 2016 to 2017, and the amounts stay as
         // they were. The records are paired by position, so a differing year is a warning and the
         // production year is the one written.
         replace(ws, "Onsite/onem_b.txt", onsite_b_in_2017);
       },
       {
           "Onsite/onem_b.txt:2:1: warning: [GC405] year \"2017\" differs from \"2016\" at Production/prod_b.txt:2, the production record it is paired with (ghgtally writes the production year); years differ in 1 of 2 positions [ghgtally]",
       }},
      // Output names.
      {"ProductionNameCarriesTheTotalTag",
       [](auto& ws) {
         // Same contents as the base's prod_b.txt, so the new name is the only thing that differs.
         ws.write("Production/totl_b.txt", production_b);
         // Putting the tag totl into columns 12 to 15 of Production/totl_b.txt gives back the same
         // name, so the output is the input. The other three tags give other names and raise
         // nothing. The sub-project part of the name is still b, so the pairing with onem_b.txt is
         // not questioned.
         replace(ws, "Processing/project_areas.txt",
                 "Onsite/onem_a.txt\nOnsite/onem_b.txt\nProduction/prod_a.txt\nProduction/totl_b.txt\n");
       },
       {
           "Processing/project_areas.txt:4:1: error: [GC112] totl stage file \"Production/totl_b.txt\": is the production file of sub-project 2 (Processing/project_areas.txt:4), open at that moment: ghgtally stops when it opens it again [ghgtally]",
       }},
      {"StageFileIsAnotherInput",
       [](auto& ws) {
         // The file has to hold sound onsite records; otherwise findings about its contents would
         // be added to those about its name.
         ws.write("Production/mdst_a.txt", onsite_b);
         // The clash runs across sub-projects: the midstream stage file made from prod_a.txt is
         // the file that sub-project 2 reads as its onsite emissions. Its name also ends in a
         // while its partner ends in b, which explains the second line.
         replace(ws, "Processing/project_areas.txt",
                 "Onsite/onem_a.txt\nProduction/mdst_a.txt\nProduction/prod_a.txt\nProduction/prod_b.txt\n");
       },
       {
           "Processing/project_areas.txt:3:1: error: [GC112] mdst stage file \"Production/mdst_a.txt\": is the onsite-emission file of sub-project 2 (Processing/project_areas.txt:2): ghgtally would overwrite that input [ghgtally]",
           "Processing/project_areas.txt:2:1: warning: [GC303] onsite-emission file \"Production/mdst_a.txt\" is paired with production file \"Production/prod_b.txt\" (Processing/project_areas.txt:4), but their names differ after the folder (\"a\" and \"b\"): are these the same sub-project? ghgtally pairs the two halves of the list in order; list the names in the same order in both halves [ghgtally]",
       }},
      {"SubstitutedNameShared",
       [](auto& ws) {
         // Holds production_b, so it goes with the onsite_b file that sub-project 2 pairs it with.
         ws.write("Productio2/prod_a.txt", production_b);
         // Both folder names are 11 characters long with their slash. The substituted-production
         // name keeps only what follows column 11, so both sub-projects end up at
         // Input/Substitutes/prod_a.txt. The stage files keep their folder and stay apart, which
         // is why only fuelswap has a clash.
         replace(ws, "Processing/project_areas.txt",
                 "Onsite/onem_a.txt\nOnsite/onem_b.txt\nProduction/prod_a.txt\nProductio2/prod_a.txt\n");
       },
       {
           "Processing/project_areas.txt:2:1: warning: [GC303] onsite-emission file \"Onsite/onem_b.txt\" is paired with production file \"Productio2/prod_a.txt\" (Processing/project_areas.txt:4), but their names differ after the folder (\"b\" and \"a\"): are these the same sub-project? ghgtally pairs the two halves of the list in order; list the names in the same order in both halves [ghgtally]",
           "Processing/project_areas.txt:4:1: error: [GC113] substituted-production file \"Input/Substitutes/prod_a.txt\": is also written as the substituted-production file of sub-project 1 (Processing/project_areas.txt:3): one of them loses its records [fuelswap]",
       }},
      {"SameProductionTwice",
       [](auto& ws) {
         // Reading one production file twice is accepted; the harm is in the outputs. All four
         // stage files and the substituted file of sub-project 2 get the names already used by
         // sub-project 1. Each is a finding of its own, because each is a separate file that loses
         // records.
         replace(ws, "Processing/project_areas.txt",
                 "Onsite/onem_a.txt\nOnsite/onem_b.txt\nProduction/prod_a.txt\nProduction/prod_a.txt\n");
       },
       {
           "Processing/project_areas.txt:2:1: warning: [GC303] onsite-emission file \"Onsite/onem_b.txt\" is paired with production file \"Production/prod_a.txt\" (Processing/project_areas.txt:4), but their names differ after the folder (\"b\" and \"a\"): are these the same sub-project? ghgtally pairs the two halves of the list in order; list the names in the same order in both halves [ghgtally]",
           "Processing/project_areas.txt:4:1: error: [GC113] totl stage file \"Production/totl_a.txt\": is also written as the totl stage file of sub-project 1 (Processing/project_areas.txt:3): one of them loses its records [ghgtally]",
           "Processing/project_areas.txt:4:1: error: [GC113] upst stage file \"Production/upst_a.txt\": is also written as the upst stage file of sub-project 1 (Processing/project_areas.txt:3): one of them loses its records [ghgtally]",
           "Processing/project_areas.txt:4:1: error: [GC113] mdst stage file \"Production/mdst_a.txt\": is also written as the mdst stage file of sub-project 1 (Processing/project_areas.txt:3): one of them loses its records [ghgtally]",
           "Processing/project_areas.txt:4:1: error: [GC113] dnst stage file \"Production/dnst_a.txt\": is also written as the dnst stage file of sub-project 1 (Processing/project_areas.txt:3): one of them loses its records [ghgtally]",
           "Processing/project_areas.txt:4:1: error: [GC113] substituted-production file \"Input/Substitutes/prod_a.txt\": is also written as the substituted-production file of sub-project 1 (Processing/project_areas.txt:3): one of them loses its records [fuelswap]",
       }},
      {"StageDirectoryMissing",
       [](auto& ws) {
         // The folder part Pr/xxxxxxx/ is exactly 11 characters, so columns 12 to 15 hold the
         // directory name prod instead of the start of a file name.
         ws.write("Pr/xxxxxxx/prod/b.txt", production_b);
         // The tag therefore changes a directory: totl, upst, mdst and dnst would have to exist
         // beside prod, and none does. The substituted name keeps prod/b.txt, which needs a
         // subfolder of Input/Substitutes that is missing too. The file itself reads without a
         // fault, so the findings are about outputs only.
         replace(ws, "Processing/project_areas.txt",
                 "Onsite/onem_a.txt\nOnsite/onem_b.txt\nProduction/prod_a.txt\nPr/xxxxxxx/prod/b.txt\n");
       },
       {
           "Processing/project_areas.txt:4:1: error: [GC111] totl stage file \"Pr/xxxxxxx/totl/b.txt\": its directory \"Pr/xxxxxxx/totl\" does not exist [ghgtally]",
           "Processing/project_areas.txt:4:1: error: [GC111] upst stage file \"Pr/xxxxxxx/upst/b.txt\": its directory \"Pr/xxxxxxx/upst\" does not exist [ghgtally]",
           "Processing/project_areas.txt:4:1: error: [GC111] mdst stage file \"Pr/xxxxxxx/mdst/b.txt\": its directory \"Pr/xxxxxxx/mdst\" does not exist [ghgtally]",
           "Processing/project_areas.txt:4:1: error: [GC111] dnst stage file \"Pr/xxxxxxx/dnst/b.txt\": its directory \"Pr/xxxxxxx/dnst\" does not exist [ghgtally]",
           "Processing/project_areas.txt:4:1: error: [GC111] substituted-production file \"Input/Substitutes/prod/b.txt\": its directory \"Input/Substitutes/prod\" does not exist [fuelswap]",
       }},
      {"StageFileIsADirectory",
       [](auto& ws) { ws.make_dir("Production/dnst_b.txt"); },
       {
           "Processing/project_areas.txt:4:1: error: [GC111] dnst stage file \"Production/dnst_b.txt\": is a directory: ghgtally cannot open it for writing [ghgtally]",
       }},
      {"SubstitutesDirectoryMissing",
       [](auto& ws) { remove(ws, "Input"); },
       {
           "Processing/project_areas.txt:3:1: error: [GC111] substituted-production file \"Input/Substitutes/prod_a.txt\": its directory \"Input/Substitutes\" does not exist [fuelswap]",
           "Processing/project_areas.txt:4:1: error: [GC111] substituted-production file \"Input/Substitutes/prod_b.txt\": its directory \"Input/Substitutes\" does not exist [fuelswap]",
       }},
      {"ProductionNameOfElevenCharacters",
       [](auto& ws) {
         // Prod/11.txt has exactly 11 characters, the longest name that leaves nothing after
         // column 11.
         ws.write("Prod/11.txt", production_b);
         // With the first 11 characters dropped, the substituted name is just Input/Substitutes/,
         // a directory. A name one character longer would already leave something to write to, so
         // this case sits on the border of the rule. The GC303 line comes from comparing b with
         // 11.
         replace(ws, "Processing/project_areas.txt",
                 "Onsite/onem_a.txt\nOnsite/onem_b.txt\nProduction/prod_a.txt\nProd/11.txt\n");
       },
       {
           "Processing/project_areas.txt:2:1: warning: [GC303] onsite-emission file \"Onsite/onem_b.txt\" is paired with production file \"Prod/11.txt\" (Processing/project_areas.txt:4), but their names differ after the folder (\"b\" and \"11\"): are these the same sub-project? ghgtally pairs the two halves of the list in order; list the names in the same order in both halves [ghgtally]",
           "Processing/project_areas.txt:4:1: error: [GC111] production file name \"Prod/11.txt\" has 11 characters: with 11 or fewer its substituted-production file name is \"Input/Substitutes/\", the directory itself, and fuelswap stops when it opens it [fuelswap]",
       }},
      {"SubstitutedFileLinksToItsProduction",
       [](auto& ws) {
         // A relative link target is resolved from the folder the link lies in, so two steps up
         // from Input/Substitutes reach the root. The output path then leads to the production
         // file being read. The expected line is the error about that file, without the milder
         // warning for output through a link.
         fs::create_symlink("../../Production/prod_b.txt", ws.root() / "Input/Substitutes/prod_b.txt");
       },
       {
           "Processing/project_areas.txt:4:1: error: [GC112] substituted-production file \"Input/Substitutes/prod_b.txt\": is the production file of sub-project 2 (Processing/project_areas.txt:4), open at that moment: fuelswap stops when it opens it again [fuelswap]",
       }},
      {"ListsMissingWithNoSubproject",
       [](auto& ws) {
         // With 0 names there is nothing to read from the list.
         replace(ws, "Processing/fuel_parameters.txt", " 1\n 1\n 1\n 0\n");
         // The list is still expected to open, even when no name is wanted from it, so its absence
         // is an error. If the count alone were changed, this finding would not appear.
         remove(ws, "Processing/project_areas.txt");
       },
       {
           "Processing/project_areas.txt:1:1: error: [GC101] file list \"Processing/project_areas.txt\": cannot open for reading: No such file or directory",
       }},
      {"OddNegativeCount",
       [](auto& ws) { replace(ws, "Processing/fuel_parameters.txt", " 1\n 1\n 1\n-3\n"); },
       {
           "Processing/fuel_parameters.txt:4:1: error: [GC107] the number of file names is -3, an odd number: there must be as many production as onsite-emission files; both programs print their error line and go on with no sub-project; give the number of names in Processing/project_areas.txt, twice the number of sub-projects",
       }},
      // The slips of hand-made working directories that read without a
      // fault but give wrong numbers.
      {"DecimalCommaInLastParameter",
       [](auto& ws) {
         // The share field covers columns 25 to 30, and the comma ends the number after its 0. A
         // share of 0 is within 0 to 1, so the range check says nothing; the slip is seen only by
         // looking at the text. Being the last field, it has no later field to move, and the
         // message leaves that part out.
         replace(ws, "Processing/overall_parameters.txt",
                 "178.9  0.7  0.4  6022500 0,100\n 34.5  6.6  0.1 34000000 0.050\n  2.1  2.3  0.0   706300 0.060\n");
       },
       {
           "Processing/overall_parameters.txt:1:26: error: [GC206] share of oil left out of downstream: \"0,100\" has a decimal comma, and a comma ends a number: it reads as 0; write a decimal point: 0.100 [ghgtally]",
       }},
      {"ThousandsSeparators",
       [](auto& ws) {
         // The number starts in column 8, so the first comma, in column 9, ends the field after
         // the 1. The next field starts at column 10 instead of 18. Two commas with three digits
         // after each can only be grouping, so the message gives the one correction, 1590000.
         replace(ws, "Production/prod_a.txt",
                 annual_line("2015", 1000, 20000, 3000) + "2016   1,590,000.       21000.        3100.\n");
         // A single comma followed by three digits could mean 1500 or 1.500. The message therefore
         // offers both readings instead of choosing one.
         replace(ws, "Production/prod_b.txt",
                 annual_line("2015", 500, 90000, 0) + "2016        1,500        95000.           0.\n");
       },
       {
           "Production/prod_a.txt:2:8: error: [GC207] oil produced: \"1,590,000.\" groups its digits with commas, and a comma ends a number: it reads as 1, and the fields after it start at column 10, not 18; write it without commas: 1590000.",
           "Production/prod_b.txt:2:13: error: [GC207] oil produced: \"1,500\" has a comma, and a comma ends a number: it reads as 1, and the fields after it start at column 15, not 18; write 1500 if it groups digits, or 1.500 if it is a decimal comma",
       }},
      {"ProductionLineShiftedRight",
       [](auto& ws) {
         // One leading blank moves everything to the right. The year field then holds a blank and
         // 201, and the 6 falls into the oil field ahead of 1100; since blanks are ignored, oil
         // reads as 61100. The wrong year is also what the onsite record is compared with, which
         // gives the second line.
         replace(ws, "Production/prod_a.txt",
                 annual_line("2015", 1000, 20000, 3000) + " " + annual_line("2016", 1100, 21000, 3100));
       },
       {
           "Production/prod_a.txt:2:14: error: [GC202] the line is shifted 1 column to the right of the file's other lines: oil produced \"1100.\" ends in column 18, where they end it in column 17, the last of its field, and reads as 61100; move the line 1 column to the left",
           "Onsite/onem_a.txt:2:1: warning: [GC405] year \"2016\" differs from \" 201\" at Production/prod_a.txt:2, the production record it is paired with (ghgtally writes the production year); years differ in 1 of 2 positions [ghgtally]",
       }},
      {"ParameterLineShiftedLeft",
       [](auto& ws) {
         // The second line lacks its leading blank. Each number moves one column but stays inside
         // its field and reads the same, so this is a warning where the shift to the right is an
         // error. One finding covers the whole line instead of one for each of its five numbers.
         replace(ws, "Processing/overall_parameters.txt",
                 "178.9  0.7  0.4  6022500 0.100\n34.5  6.6  0.1 34000000 0.050\n  2.1  2.3  0.0   706300 0.060\n");
       },
       {
           "Processing/overall_parameters.txt:2:1: warning: [GC203] the line is shifted 1 column to the left of the file's other lines: national CO2 of natural gas systems \"34.5\" ends in column 4, where they end it in column 5, the last of its field; move the line 1 column to the right [ghgtally]",
       }},
      // Every number of a year's line one column early, the year in its
      // columns: each still reads as written.
      {"ProductionLineShiftedLeftYearInPlace",
       [](auto& ws) {
         // substr(5) drops the year and one blank, and the year is put back in front, so only the
         // numbers move. Oil then ends in column 16 instead of 17 and still reads as 1100. The
         // three numbers moved alike, so they are reported as one shifted line, placed at the
         // first digit of oil.
         replace(ws, "Production/prod_a.txt",
                 annual_line("2015", 1000, 20000, 3000) + "2016" + annual_line("2016", 1100, 21000, 3100).substr(5));
       },
       {
           "Production/prod_a.txt:2:12: warning: [GC203] the line is shifted 1 column to the left of the file's other lines: oil produced \"1100.\" ends in column 16, where they end it in column 17, the last of its field; move the line 1 column to the right",
       }},
      // A number whose point lies one column past its field reads the same
      // without it: F13.0 takes "3100" as 3100.
      {"PointOnePastTheLastField",
       [](auto& ws) {
         // The first 30 columns, with year, oil and gas, are kept. The piece added is 14
         // characters long for a 13-column field, so the digits 3100 end in column 43 and the
         // point falls in column 44. The value is unchanged, which makes this a warning.
         replace(ws, "Production/prod_a.txt",
                 annual_line("2015", 1000, 20000, 3000) + annual_line("2016", 1100, 21000, 0).substr(0, 30) +
                     "         3100.\n");
       },
       {
           "Production/prod_a.txt:2:40: warning: [GC203] coal produced: \"3100.\" ends in column 44, where the file's other lines end it in column 43, the last of its field; it reads as 3100: move it 1 column to the left",
       }},
      // The point of a number written just past its blank field counts
      // among the points the field's column has in the file: the other
      // lines are then short of theirs.
      {"PointOfANumberPastItsBlankField",
       [](auto& ws) {
         replace(ws, "Processing/overall_parameters.txt",
                 "178.9  0.7  0.4  6022500      .1\n"
                 " 34.5  6.6  0.1 34000000    50\n"
                 "  2.1  2.3  0.0   706300    60\n");
       },
       {
           "Processing/overall_parameters.txt:1:31: error: [GC202] share of oil left out of downstream: \".1\" ends in column 32, where the file's other lines end it in column 30, the last of its field; it reads as 0: move it 2 columns to the left [ghgtally]",
           "Processing/overall_parameters.txt:2:29: error: [GC205] share of natural gas left out of downstream: \"50\" has no decimal point, so F6.3 reads it as 0.05 (3 implied decimals), where other lines of the file write a point in this field: write the value with its point [ghgtally]",
           "Processing/overall_parameters.txt:3:29: error: [GC205] share of coal left out of downstream: \"60\" has no decimal point, so F6.3 reads it as 0.06 (3 implied decimals), where other lines of the file write a point in this field: write the value with its point [ghgtally]",
       }},
      {"YearCountShiftedOutOfItsField",
       [](auto& ws) { replace(ws, "Processing/numyears.txt", "  2\n   2\n"); },
       {
           "Processing/numyears.txt:2:4: error: [GC202] the line is shifted 1 column to the right of the file's other lines: number of years \"2\" ends in column 4, where they end it in column 3, the last of its field, and reads as 0; move the line 1 column to the left",
       }},
      {"FactorWithoutItsPoint",
       [](auto& ws) {
         // The row count of the oil table goes from 1 to 2. Without this the second row written
         // below would not be read, and the finding would be about a table longer than its count.
         replace(ws, "Processing/fuel_parameters.txt", " 2\n 1\n 1\n 4\n");
         // 10210 stands in an F8.6 field without a point, so the last six digits count as decimals
         // and it reads as 0.01021. Two checks see it: the range check points at the start of the
         // field, column 30, and the check of the layout at the number itself, column 33. The
         // latter has the first row's 9.080 to compare with.
         replace(ws, "Processing/consemis_oils.txt",
                 "Transportation          4975.   9.080    0.00035   0.000220\n"
                 "Residential              148.   10210    0.00138   0.000083\n");
       },
       {
           "Processing/consemis_oils.txt:2:30: warning: [GC503] oil CO2 factor 0.01021 lies far outside the published range for this column, 4.05 to 14.64 kg per US gallon (EPA GHG Emission Factors Hub, 2024 edition; flagged below 0.405 or above 146.4): is its decimal point missing, or is it in another unit? [ghgtally]",
           "Processing/consemis_oils.txt:2:33: error: [GC205] CO2 factor: \"10210\" has no decimal point, so F8.6 reads it as 0.01021 (6 implied decimals), where other lines of the file write a point in this field: write the value with its point [ghgtally]",
       }},
      {"FactorTableLongerThanItsCount",
       [](auto& ws) {
         // The count stays 1, so the second row is left over. The text ends with an empty line,
         // yet only 1 more line is counted and the advice is 1 + 1 = 2; the empty line must not be
         // taken for a row.
         replace(ws, "Processing/consemis_oils.txt",
                 "Transportation          4975.   9.080    0.00035   0.000220\n"
                 "Residential              148.  10.210    0.00138   0.000083\n\n");
       },
       {
           "Processing/consemis_oils.txt:2:1: warning: [GC302] the table goes on past its 1 row (Processing/fuel_parameters.txt:1 gives 1): ghgtally ignores 1 more line from here on; make the count 2, or remove the lines [ghgtally]",
       }},
      {"OnsiteFilesSwappedBetweenSubprojects",
       [](auto& ws) {
         // Only the onsite names change places. The amounts of the two sub-projects are close
         // enough that the intensities stay plausible either way, so the letters in the names are
         // the one sign of the mix-up.
         replace(ws, "Processing/project_areas.txt",
                 "Onsite/onem_b.txt\nOnsite/onem_a.txt\nProduction/prod_a.txt\nProduction/prod_b.txt\n");
       },
       {
           "Processing/project_areas.txt:1:1: warning: [GC303] onsite-emission file \"Onsite/onem_b.txt\" is paired with production file \"Production/prod_a.txt\" (Processing/project_areas.txt:3), but their names differ after the folder (\"b\" and \"a\"): are these the same sub-project? ghgtally pairs the two halves of the list in order; list the names in the same order in both halves [ghgtally]",
           "Processing/project_areas.txt:2:1: warning: [GC303] onsite-emission file \"Onsite/onem_a.txt\" is paired with production file \"Production/prod_b.txt\" (Processing/project_areas.txt:4), but their names differ after the folder (\"a\" and \"b\"): are these the same sub-project? ghgtally pairs the two halves of the list in order; list the names in the same order in both halves [ghgtally]",
       }},
      {"ByteOrderMarkInProduction",
       [](auto& ws) { replace(ws, "Production/prod_a.txt", "\xEF\xBB\xBF" + production_a); },
       {
           "Production/prod_a.txt:1:1: error: [GC201] the file begins with a UTF-8 byte-order mark (bytes EF BB BF), which both programs read as 3 characters of the first field, moving the whole line so that its numbers are misread: save it as UTF-8 without BOM, or as plain ASCII",
           "Onsite/onem_a.txt:1:1: warning: [GC405] year \"2015\" differs from \"\\xef\\xbb\\xbf2\" at Production/prod_a.txt:1, the production record it is paired with (ghgtally writes the production year); years differ in 1 of 2 positions [ghgtally]",
       }},
      // Too small a count: the second onsite-emission name is read as sub-project 1's production file.
      {"FileCountTooSmall",
       [](auto& ws) { replace(ws, "Processing/fuel_parameters.txt", " 1\n 1\n 1\n 2\n"); },
       {
           "Processing/project_areas.txt:3:1: warning: [GC302] the file goes on past the 2 names read (Processing/fuel_parameters.txt:4 gives 2 file names): both programs ignore 2 more lines from here on; give the number of names in Processing/fuel_parameters.txt:4, or remove the lines",
           "Processing/numyears.txt:2:1: warning: [GC302] the file goes on past the 1 year count read (one per sub-project): both programs ignore 1 more line from here on; remove the lines, or list the sub-projects they are for",
           "Processing/project_areas.txt:1:1: warning: [GC303] onsite-emission file \"Onsite/onem_a.txt\" is paired with production file \"Onsite/onem_b.txt\" (Processing/project_areas.txt:2), but their names differ after the folder (\"a\" and \"b\"): are these the same sub-project? ghgtally pairs the two halves of the list in order; list the names in the same order in both halves [ghgtally]",
           "Processing/project_areas.txt:2:1: warning: [GC305] production file name \"Onsite/onem_b.txt\" has no '/' in column 11, so the stage tag in columns 12-15 lands inside a name: its total stage file would be \"Onsite/onemtotlxt\"; keep the folder in columns 1-11 (Production/prod_NAME.txt), or, if the production names come first in the list, put the onsite-emission names first [ghgtally]",
           // onsite_b read as production: its emissions taken as the energy produced.
           "Onsite/onem_a.txt:1:5: warning: [GC506] onsite CO2 per unit of energy produced is 71.39 g CO2/MJ over 2 years (the onsite emissions taken as tonnes), outside 0.05 to 50 g CO2/MJ, a plausibility band around the published upstream intensities: is the CO2 column in kg instead of t? [ghgtally]",
           "Onsite/onem_a.txt:1:31: warning: [GC506] onsite N2O per unit of energy produced is 0.1763 g N2O/MJ over 2 years (the onsite emissions taken as tonnes), outside 1e-07 to 0.05 g N2O/MJ, a plausibility band around the published upstream intensities: is the N2O column in kg instead of t? [ghgtally]",
       }},
      {"TabInANumber",
       [](auto& ws) {
         // The tab takes the place of a run of blanks but counts as one character, so everything
         // after it moves to the left. The oil field, columns 5 to 17, then holds the tab, 600.
         // and the first 9 of the gas number. The message shows the tab as an escape so that it
         // can be seen.
         replace(ws, "Production/prod_b.txt", annual_line("2015", 500, 90000, 0) + "2016\t600.       95000.           0.\n");
       },
       {
           "Production/prod_b.txt:2:5: error: [GC103] oil produced: found \"\\t600.       9\" where F13.0 expects a number: use blanks, not tabs",
       }},
      {"TabInALabel",
       [](auto& ws) {
         // Here the tab replaces a single blank, so no number leaves its columns and the row still
         // reads. Label text does not enter the results, hence a warning. Column 9 is the tab
         // itself, after the eight letters of Electric.
         replace(ws, "Processing/consemis_coal.txt", "Electric\tPower          637.9   1885.      0.220      0.032\n");
       },
       {
           "Processing/consemis_coal.txt:1:9: warning: [GC211] end use: \"Electric\\tPower        \" holds a tab, which the programs take as one character, not as blanks: use blanks, not tabs [ghgtally]",
       }},
      {"YearNotFourDigits",
       [](auto& ws) {
         // The short year is padded to its four columns, so the numbers stay in place and only the
         // year is at fault. It is reported twice: once for its form, and once because it differs
         // from the production year beside it.
         replace(ws, "Onsite/onem_a.txt", annual_line("2015", 400, 3, 1) + annual_line("16", 410, 3, 1));
       },
       {
           "Onsite/onem_a.txt:2:1: error: [GC210] year: \"16  \" is not four digits: both programs take it as the year as it stands; write the year in columns 1-4 [ghgtally]",
           "Onsite/onem_a.txt:2:1: warning: [GC405] year \"16  \" differs from \"2016\" at Production/prod_a.txt:2, the production record it is paired with (ghgtally writes the production year); years differ in 1 of 2 positions [ghgtally]",
       }},
      // Outputs that are no regular file, or not where they seem.
      {"StageFileIsAFifo",
       [](auto& ws) { ::mkfifo((ws.root() / "Production/mdst_a.txt").c_str(), 0644); },
       {
           "Processing/project_areas.txt:3:1: error: [GC111] mdst stage file \"Production/mdst_a.txt\": is a FIFO, not a regular file: ghgtally refuses to open it [ghgtally]",
       }},
      {"SubstitutedFileIsADevice",
       [](auto& ws) { fs::create_symlink("/dev/null", ws.root() / "Input/Substitutes/prod_a.txt"); },
       {
           "Processing/project_areas.txt:3:1: error: [GC111] substituted-production file \"Input/Substitutes/prod_a.txt\": is a character device, not a regular file: fuelswap refuses to open it [fuelswap]",
       }},
      {"StageFileThroughALink",
       [](auto& ws) {
         // The target is an existing regular file, so nothing stands in the way of writing to it;
         // the contents do not matter.
         ws.write("Archive/totl_b.txt", "an old result\n");
         // The program would write to the file in Archive instead of Production. That may be what
         // the user wants, so the link gives a warning and not an error.
         fs::create_symlink("../Archive/totl_b.txt", ws.root() / "Production/totl_b.txt");
       },
       {
           "Processing/project_areas.txt:4:1: warning: [GC114] totl stage file \"Production/totl_b.txt\": is reached through the symbolic link \"Production/totl_b.txt\", so it is written where that link leads [ghgtally]",
       }},
      // A link that leads to nothing yet: writing through it makes the file it leads to.
      {"StageFileADanglingLinkToAnother",
       [](auto& ws) { fs::create_symlink("totl_b.txt", ws.root() / "Production/totl_a.txt"); },
       {
           "Processing/project_areas.txt:3:1: warning: [GC114] totl stage file \"Production/totl_a.txt\": is reached through the symbolic link \"Production/totl_a.txt\", so it is written where that link leads [ghgtally]",
           "Processing/project_areas.txt:4:1: error: [GC113] totl stage file \"Production/totl_b.txt\": is also written as the totl stage file of sub-project 1 (Processing/project_areas.txt:3): one of them loses its records [ghgtally]",
       }},
      {"StageFileLinkedToTheUncertaintyGroups",
       [](auto& ws) {
         // Neither ghgtally nor fuelswap reads this file, but it still counts as an input that
         // must not be overwritten. No finding about its contents is expected.
         ws.write("Processing/uncertainty.txt", "production oil  normal 10\n");
         // The stage name itself looks harmless. Only following the link shows that writing the
         // upstream results would replace the uncertainty groups, and this error takes the place
         // of the plain warning about a link.
         fs::create_symlink("../Processing/uncertainty.txt", ws.root() / "Production/upst_b.txt");
       },
       {
           "Processing/project_areas.txt:4:1: error: [GC112] upst stage file \"Production/upst_b.txt\": is the uncertainty group file \"Processing/uncertainty.txt\": ghgtally would overwrite that input [ghgtally]",
       }},
      {"SubstitutesFolderThroughALink",
       [](auto& ws) {
         // The real folder has to make way, since a link cannot be created under a name that
         // exists.
         remove(ws, "Input/Substitutes");
         // The target must be a directory; otherwise the finding would be about a missing folder.
         ws.make_dir("Elsewhere");
         // The link is in the folder part of the path and not in the file names, and the message
         // names that folder. Both substituted files pass through it, so there is one warning for
         // each.
         fs::create_directory_symlink("../Elsewhere", ws.root() / "Input/Substitutes");
       },
       {
           "Processing/project_areas.txt:3:1: warning: [GC114] substituted-production file \"Input/Substitutes/prod_a.txt\": is reached through the symbolic link \"Input/Substitutes\", so it is written where that link leads [fuelswap]",
           "Processing/project_areas.txt:4:1: warning: [GC114] substituted-production file \"Input/Substitutes/prod_b.txt\": is reached through the symbolic link \"Input/Substitutes\", so it is written where that link leads [fuelswap]",
       }},
      // A file with no line feed is refused after a few MiB, as the programs refuse it.
      {"ProductionWithoutLineFeeds",
       [](auto& ws) { replace(ws, "Production/prod_b.txt", std::string(5u << 20, '1')); },
       {
           "Production/prod_b.txt:1:1: error: [GC104] the record is far too long: no line feed in its first 4 MiB (is it a text file?)",
       }},
      // Mistakes of hand-edited files that read without a fault, and what they are.
      {"ProductionSavedAsCsv",
       [](auto& ws) { replace(ws, "Production/prod_b.txt", "2015,500,90000,0\n2016,600,95000,0\n"); },
       {
           "Production/prod_b.txt:1:1: error: [GC209] the line holds comma-separated values, \"2015,500,90000,0\", where both programs read fixed columns and a comma only ends a number: oil produced reads as 0, natural gas produced as 500, coal produced as 90000; save the file as text in fixed columns, (A4,F13.0,F13.0,F13.0)",
           "Production/prod_b.txt:2:1: error: [GC209] the line holds comma-separated values, \"2016,600,95000,0\", where both programs read fixed columns and a comma only ends a number: oil produced reads as 0, natural gas produced as 600, coal produced as 95000; save the file as text in fixed columns, (A4,F13.0,F13.0,F13.0)",
       }},
      {"ProductionInTenColumnFields",
       [](auto& ws) {
         // The fields are 10 columns wide instead of 13. Oil still falls inside its field, but
         // columns 18 to 30 hold the gas number and the first digit of coal, with blanks between
         // them. Blanks are ignored, so 20000. and 3 become 20000.3.
         replace(ws, "Production/prod_a.txt", "2015     1000.    20000.     3000.\n2016     1100.    21000.     3100.\n");
       },
       {
           "Production/prod_a.txt:1:18: error: [GC204] natural gas produced: \" 20000.     3\" has a blank inside the number, and blanks in a number are ignored, so it reads as 20000.3: remove the blank, or move the digits into their field",
           "Production/prod_a.txt:2:18: error: [GC204] natural gas produced: \" 21000.     3\" has a blank inside the number, and blanks in a number are ignored, so it reads as 21000.3: remove the blank, or move the digits into their field",
       }},
      // Wide numbers in 10-column fields run across the fields' borders.
      {"WideNumbersInTenColumnFields",
       [](auto& ws) {
         // The numbers fill their 10 columns and touch one another. The border at column 18 cuts
         // the gas number 191500000. after its first three digits, so they become decimals of oil
         // and gas keeps only 500000. There is no blank inside a field here, so a different
         // finding is needed than in the case before.
         replace(ws, "Production/prod_b.txt", "2015 58300000.191500000.        0.\n2016 61750000.203800000.        0.\n");
         // The emissions are raised along with the production. With the base's few hundred tonnes
         // the intensity would fall far below the plausible range, and a GC501 line would be
         // added.
         replace(ws, "Onsite/onem_b.txt", annual_line("2015", 4810000, 160400, 30) + annual_line("2016", 5095000, 169900, 32));
       },
       {
           "Production/prod_b.txt:1:6: error: [GC212] oil produced and natural gas produced: \"58300000.191500000.\" runs across the border of the two fields at column 18, filling neither: oil produced reads as 58300000, natural gas produced as 500000; write each number within its field (columns 5-17 and 18-30): was the file written with other field widths?",
           "Production/prod_b.txt:2:6: error: [GC212] oil produced and natural gas produced: \"61750000.203800000.\" runs across the border of the two fields at column 18, filling neither: oil produced reads as 61750000, natural gas produced as 800000; write each number within its field (columns 5-17 and 18-30): was the file written with other field widths?",
       }},
      {"ExcludedShareAsAPercent",
       [](auto& ws) {
         // The user means 8 percent, which this field wants as 0.080. The number has its point and
         // stands in its columns, so it reads as 8 without a fault, and only the range check can
         // notice it.
         replace(ws, "Processing/overall_parameters.txt",
                 "178.9  0.7  0.4  6022500 8.000\n 34.5  6.6  0.1 34000000 0.050\n  2.1  2.3  0.0   706300 0.060\n");
       },
       {
           "Processing/overall_parameters.txt:1:25: error: [GC403] excluded share of oil is 8, expected 0 to 1 [ghgtally]",
       }},
      {"YearIsAFormula",
       [](auto& ws) { replace(ws, "Production/prod_b.txt", annual_line("2015", 500, 90000, 0) + annual_line("=1+1", 600, 95000, 0)); },
       {
           "Production/prod_b.txt:2:1: error: [GC210] year: \"=1+1\" is not four digits: both programs take it as the year as it stands; write the year in columns 1-4",
           "Onsite/onem_b.txt:2:1: warning: [GC405] year \"2016\" differs from \"=1+1\" at Production/prod_b.txt:2, the production record it is paired with (ghgtally writes the production year); years differ in 1 of 2 positions [ghgtally]",
       }},
      {"YearWithATab",
       [](auto& ws) { replace(ws, "Onsite/onem_b.txt", annual_line("2015", 900, 12, 0) + annual_line("20\t6", 950, 12, 0)); },
       {
           "Onsite/onem_b.txt:2:3: error: [GC210] year: \"20\\t6\" holds a tab, which the programs take as one character, not as blanks: use blanks, not tabs [ghgtally]",
           "Onsite/onem_b.txt:2:1: warning: [GC405] year \"20\\t6\" differs from \"2016\" at Production/prod_b.txt:2, the production record it is paired with (ghgtally writes the production year); years differ in 1 of 2 positions [ghgtally]",
       }},
      // Numbers that read as written but are very likely wrong.
      {"OnsiteInKilotonnes",
       [](auto& ws) {
         // annual_text takes the amounts as text, so that fractions can be written. All six are a
         // thousandth of the base values, and so is the intensity: 0.008823 instead of about 8.8.
         // That is below the lower limit of 0.05.
         replace(ws, "Onsite/onem_a.txt",
                 annual_text("2015", "0.400", "0.003", "0.001") + annual_text("2016", "0.410", "0.003", "0.001"));
       },
       {
           "Onsite/onem_a.txt:1:1: warning: [GC501] onsite CO2e per unit of energy produced is 0.008823 g CO2e/MJ over 2 years (the onsite emissions taken as tonnes), far outside 0.5 to 50 g CO2e/MJ for published upstream intensities of oil fields, gas supply and coal mining (flagged below 0.05 or above 500): are the onsite emissions in kt instead of t, or the production 1000 times too large? [ghgtally]",
       }},
      {"OnsiteInKilograms",
       [](auto& ws) {
         // The counterpart with amounts 1000 times too large. The intensity goes from about 11.8
         // to 11814, above the upper limit of 500. It is one finding for the file, not one for
         // each gas or year.
         replace(ws, "Onsite/onem_b.txt", annual_line("2015", 900000, 12000, 0) + annual_line("2016", 950000, 12000, 0));
       },
       {
           "Onsite/onem_b.txt:1:1: warning: [GC501] onsite CO2e per unit of energy produced is 11814 g CO2e/MJ over 2 years (the onsite emissions taken as tonnes), far outside 0.5 to 50 g CO2e/MJ for published upstream intensities of oil fields, gas supply and coal mining (flagged below 0.05 or above 500): are the onsite emissions in kg instead of t, or the production 1000 times too small? [ghgtally]",
       }},
      // Each year against its series: the running median of the five years
      // nearest it, in logarithms.
      {"ValuesFiveTimesOffTheirSeries",
       [](auto& ws) {
         // Sub-project a gets four years, enough for the median to stand apart from a single wrong
         // value. Both files of the sub-project have to grow with this count.
         replace(ws, "Processing/numyears.txt", "  4\n  2\n");
         // Oil in 2016 is a thousand times too large, and gas in 2017 has lost a digit. With four
         // values the median is the mean of the middle two in logarithms: for oil the square root
         // of 1200 times 1300, which is 1249, and 1100000 is 880.7 times that. For gas it is the
         // square root of 20000 times 21000, or 20494, and 2000 is 1/10.25 of it.
         replace(ws, "Production/prod_a.txt",
                 annual_line("2015", 1000, 20000, 3000) + annual_line("2016", 1100000, 21000, 3100) +
                     annual_line("2017", 1200, 2000, 3200) + annual_line("2018", 1300, 23000, 3300));
         // Onsite: CO2 in 2016 and CH4 in 2017 (exactly 10 times) are flagged,
         // and N2O in the last year, which is judged like the others.
         replace(ws, "Onsite/onem_a.txt",
                 annual_line("2015", 400, 3, 1) + annual_line("2016", 39, 3, 1) + annual_line("2017", 420, 30, 1) +
                     annual_line("2018", 430, 3, 10));
       },
       {
           "Production/prod_a.txt:2:5: warning: [GC502] oil produced: 1100000 in year \"2016\" is 880.7 times the median of its series around it (1249, years \"2015\" to \"2018\"), where a year is expected within 5 times of it: a digit too many or too few, or another unit?",
           "Production/prod_a.txt:3:18: warning: [GC502] natural gas produced: 2000 in year \"2017\" is 1/10.25 of the median of its series around it (20494, years \"2015\" to \"2018\"), where a year is expected within 5 times of it: a digit too many or too few, or another unit?",
           "Onsite/onem_a.txt:2:5: warning: [GC502] onsite CO2: 39 in year \"2016\" is 1/10.51 of the median of its series around it (409.9, years \"2015\" to \"2018\"), where a year is expected within 5 times of it: a digit too many or too few, or another unit? [ghgtally]",
           "Onsite/onem_a.txt:3:18: warning: [GC502] onsite CH4: 30 in year \"2017\" is 10 times the median of its series around it (3, years \"2015\" to \"2018\"), where a year is expected within 5 times of it: a digit too many or too few, or another unit? [ghgtally]",
           "Onsite/onem_a.txt:4:31: warning: [GC502] onsite N2O: 10 in year \"2018\" is 10 times the median of its series around it (1, years \"2015\" to \"2018\"), where a year is expected within 5 times of it: a digit too many or too few, or another unit? [ghgtally]",
       }},
      {"OneRowFactorWithoutItsPoint",
       [](auto& ws) {
         // 9080 reads as 0.00908 through the six implied decimals. With a single row there is no
         // other line whose point could be compared, so the GC205 finding of the two-row case does
         // not appear and the range check has to catch it alone.
         replace(ws, "Processing/consemis_oils.txt", "Transportation          4975.    9080    0.00035   0.000220\n");
       },
       {
           "Processing/consemis_oils.txt:1:30: warning: [GC503] oil CO2 factor 0.00908 lies far outside the published range for this column, 4.05 to 14.64 kg per US gallon (EPA GHG Emission Factors Hub, 2024 edition; flagged below 0.405 or above 146.4): is its decimal point missing, or is it in another unit? [ghgtally]",
       }},
      {"GasFactorInGrams",
       [](auto& ws) {
         // The CH4 factor is 1000 times the base value of .000005168. Divided by 1000 it falls
         // back into the published range, so the message can name the likely unit and not just say
         // that the value is out of range.
         replace(ws, "Processing/consemis_ngas.txt", "Residential             4650. 0.05444 0.005168   .000000103\n");
       },
       {
           "Processing/consemis_ngas.txt:1:38: warning: [GC503] natural gas CH4 factor 0.005168 looks like kg per Mcf (or t per MMcf), 5.168e-06 tonnes per Mcf; this column is tonnes per Mcf, published range 1e-06 to 1e-05 tonnes per Mcf (EPA GHG Emission Factors Hub, 2024 edition; 40 CFR 98 Table C-2; flagged below 1e-07 or above 0.0001) [ghgtally]",
       }},
      {"CoalFactorInTonnes",
       [](auto& ws) {
         // 1885 was divided by 1000. The column's unit includes the factor 0.907185, so the
         // message converts back: 1885 times 0.907185 is 1710 kg per short ton.
         replace(ws, "Processing/consemis_coal.txt", "Electric Power          637.9   1.885      0.220      0.032\n");
       },
       {
           "Processing/consemis_coal.txt:1:30: warning: [GC503] coal CO2 factor 1.885 looks like t per short ton, 1710 kg per short ton x 0.907185; this column is kg per short ton x 0.907185, published range 1260 to 2557 kg per short ton x 0.907185 (EPA GHG Emission Factors Hub, 2024 edition; flagged below 126 or above 25574) [ghgtally]",
       }},
      // Values that would not print as numbers.
      {"HugeProduction",
       [](auto& ws) {
         // The number itself reads without a fault. Oil substitution takes 90 percent of it,
         // 1.8E12, which has 13 digits; with its point it needs 14 columns, so an F13.0 field is
         // filled with asterisks. The energy produced also becomes so large that the onsite
         // intensity falls to nearly nothing, which gives the second line.
         replace(ws, "Production/prod_b.txt", annual_line("2015", 500, 90000, 0) + "2016       2.0E12       95000.           0.\n");
       },
       {
           "Production/prod_b.txt:2:1: error: [GC406] year \"2016\" would be written to \"Input/Substitutes/prod_b.txt\" with substituted oil ************* for 1.80000011E+12 (F13.0); such values in 1 of 2 years [fuelswap]",
           "Onsite/onem_b.txt:1:1: warning: [GC501] onsite CO2e per unit of energy produced is 2.002e-07 g CO2e/MJ over 2 years (the onsite emissions taken as tonnes), far outside 0.5 to 50 g CO2e/MJ for published upstream intensities of oil fields, gas supply and coal mining (flagged below 0.05 or above 500): are the onsite emissions in kt instead of t, or the production 1000 times too large? [ghgtally]",
       }},
  };
  // Returned by reference to the one static list, so callers must not expect a copy they can
  // change.
  return cases;
}

}  // namespace ghgchecktest
