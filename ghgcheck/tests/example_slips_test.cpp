// The everyday slips of a modeller, each made once in a copy of the example
// working directory: what the check finds (code, place, severity and the
// words that say what the slip likely is), and the legitimate values and
// series that must pass.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "example_workspace.hpp"
#include "ghgcheck/check.hpp"
#include "temp_workspace.hpp"

namespace {

using testsupport::temp_workspace;

// The lines of `text`.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  // Text after the last newline is not returned, so a file whose last line lacks its newline would
  // lose that line when it is written back.
  for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
    lines.push_back(text.substr(from, at - from));
  return lines;
}

// Puts a newline after each line, which undoes lines_of exactly for text that ends in a newline;
// no lines give empty text.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// Replaces columns [first, first + text.size()) of line `line` (1-based) of `file`.
void put(const temp_workspace& ws, const char* file, std::size_t line, std::size_t first, const std::string& text) {
  std::vector<std::string> lines = lines_of(ws.read(file));
  // As many characters go out as come in, so the later columns stay where they are. Callers
  // therefore pad the text to the field: "   6022.5" at column 16 covers columns 16 to 24. A line
  // the file does not have makes at() throw.
  lines.at(line - 1).replace(first - 1, text.size(), text);
  ws.write(file, joined(lines));
}

// Value `column` (0-2) of every annual record of `file`, changed by `change(year, value)`.
void change_annual(const temp_workspace& ws, const char* file, std::size_t column,
                   const std::function<double(int, double)>& change) {
  std::vector<std::string> lines = lines_of(ws.read(file));
  for (std::string& l : lines) {
    // Offset from zero, after the four digits of the year and 13 characters for each earlier
    // column: column 1 starts at 4 + 13 = 17, which a finding reports as column 18.
    const std::size_t first = 4 + 13 * column;
    // stod skips the blanks that pad the number and throws on a field without one, so every line
    // of the file must be a full annual record.
    const double value = std::stod(l.substr(first, 13));
    char field[32];
    // Twelve characters and the point fill the 13 of the field. The value is rounded to a whole
    // number, so a result below 0.5 is written as "0."; one of more than 12 digits would widen the
    // field and shift the columns after it.
    std::snprintf(field, sizeof field, "%12.0f.", change(std::stoi(l.substr(0, 4)), value));
    l.replace(first, 13, field);
  }
  ws.write(file, joined(lines));
}

struct expected {
  const char* code;
  const char* where;  // FILE:LINE:COLUMN
  // Looked for anywhere in the message, so it can leave out numbers that do not matter to the
  // case.
  const char* words;  // a part of the message
};

struct slip {
  const char* what;
  std::function<void(const temp_workspace&)> make;
  // Empty for a change that must pass.
  std::vector<expected> found;  // every warning and error, in order
};

// Builds the same FILE:LINE:COLUMN form as expected::where, so that the two compare as plain
// strings.
std::string place(const ghgcheck::finding& f) {
  return f.where.file + ":" + std::to_string(f.where.line) + ":" + std::to_string(f.where.column);
}

// Makes the slip in a fresh copy of the example and compares the report with the list, position by
// position. The check takes no path and reads the working directory, so the slip must be on disk
// before it runs.
void expect_findings(const slip& s) {
  temp_workspace ws;
  ws.copy_from(testsupport::example_dir());
  s.make(ws);
  const ghgcheck::report r = ghgcheck::check_working_directory();
  // The pointers are used after the loop that collects them, so the report must stay alive as long
  // as this list.
  std::vector<const ghgcheck::finding*> found;
  for (const ghgcheck::finding& f : r.findings())
    if (f.level == ghgcheck::severity::error || f.level == ghgcheck::severity::warning) found.push_back(&f);
  // Stops here on a different count, because the loop below indexes both lists with the same i.
  // ASSERT_EQ returns from this function alone, so the caller goes on to its next slip.
  ASSERT_EQ(found.size(), s.found.size()) << s.what << (found.empty() ? "" : ": " + found[0]->message);
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i]->code, s.found[i].code) << s.what << ": " << found[i]->message;
    EXPECT_EQ(place(*found[i]), s.found[i].where) << s.what << ": " << found[i]->message;
    // Errors are collected too, so that an unexpected one shows up in the count or fails here: a
    // slip must give warnings.
    EXPECT_EQ(found[i]->level, ghgcheck::severity::warning) << s.what;
    EXPECT_NE(found[i]->message.find(s.found[i].words), std::string::npos) << s.what << ": " << found[i]->message;
  }
}

TEST(ExampleSlips, EachSlipIsFoundAndNamed) {
  const char* prod = "Production/prod_bakk.txt";
  const char* onem = "Onsite/onem_bakk.txt";
  const slip slips[] = {
      {"midstream CH4 with its point moved",
       [](auto& ws) { put(ws, "Processing/overall_parameters.txt", 2, 6, "6600."); },
       {{"GC505", "Processing/overall_parameters.txt:2:6", "1000 times above the band's centre"}}},
      {"gas systems' CO2 with its point moved left",
       [](auto& ws) { put(ws, "Processing/overall_parameters.txt", 2, 1, "0.345"); },
       {{"GC505", "Processing/overall_parameters.txt:2:1", "100 times below the band's centre"}}},
      {"refinery output in millions of barrels",
       [](auto& ws) { put(ws, "Processing/overall_parameters.txt", 1, 16, "   6022.5"); },
       {{"GC505", "Processing/overall_parameters.txt:1:16", "is the output in millions instead of thousands"}}},
      {"coal processing CH4 in kt",
       [](auto& ws) { put(ws, "Processing/overall_parameters.txt", 3, 6, "2300."); },
       {{"GC505", "Processing/overall_parameters.txt:3:6", "CH4 3256 kg per short ton"}}},
      {"the gas column in MMcf from 2020 on",
       [=](auto& ws) { change_annual(ws, prod, 1, [](int y, double v) { return y >= 2020 ? v / 1000 : v; }); },
       {{"GC507", "Production/prod_bakk.txt:6:18", "from year \"2020\" on, the values are 1/1011 of those before"}}},
      {"one year typed with an extra zero",
       [=](auto& ws) { change_annual(ws, prod, 0, [](int y, double v) { return y == 2018 ? v * 10 : v; }); },
       {{"GC502", "Production/prod_bakk.txt:4:5", "10.23 times the median"}}},
      {"two neighbouring years slipped together",
       [=](auto& ws) { change_annual(ws, prod, 0, [](int y, double v) { return y == 2018 || y == 2019 ? v * 10 : v; }); },
       {{"GC502", "Production/prod_bakk.txt:4:5", "times the median"},
        {"GC502", "Production/prod_bakk.txt:5:5", "times the median"}}},
      {"the last year slipped",
       [=](auto& ws) { change_annual(ws, prod, 0, [](int y, double v) { return y == 2026 ? v * 10 : v; }); },
       {{"GC502", "Production/prod_bakk.txt:12:5", "in year \"2026\""}}},
      {"CH4 of the first year in kg",
       [=](auto& ws) { change_annual(ws, onem, 1, [](int y, double v) { return y == 2015 ? v * 1000 : v; }); },
       {{"GC506", "Onsite/onem_bakk.txt:1:18", "is the CH4 column in kg instead of t?"},
        {"GC502", "Onsite/onem_bakk.txt:1:18", "in year \"2015\" is 811 times the median"}}},
      {"the CH4 column alone in kt",
       [=](auto& ws) { change_annual(ws, onem, 1, [](int, double v) { return v / 1000; }); },
       {{"GC506", "Onsite/onem_bakk.txt:1:18", "is the CH4 column in kt instead of t?"}}},
      {"distillate CO2 in t per barrel",
       [](auto& ws) { put(ws, "Processing/consemis_oils.txt", 1, 30, "  0.4288"); },
       {{"GC504", "Processing/consemis_oils.txt:1:30", "0.4288 looks like t per barrel, 10.21 kg per US gallon; "
                                                       "this column is kg per US gallon, published range 4.05 to "
                                                       "14.64 kg per US gallon (EPA GHG Emission Factors Hub, 2024 "
                                                       "edition"}}},
      {"oil CO2 in kg/MMBtu, kg/L and lb/gal",
       [](auto& ws) {
         put(ws, "Processing/consemis_oils.txt", 1, 30, "   73.96");
         put(ws, "Processing/consemis_oils.txt", 2, 30, "   2.697");
         put(ws, "Processing/consemis_oils.txt", 3, 30, "   22.51");
       },
       {{"GC504", "Processing/consemis_oils.txt:1:30", "looks like kg per MMBtu"},
        {"GC504", "Processing/consemis_oils.txt:2:30", "looks like kg per litre"},
        {"GC504", "Processing/consemis_oils.txt:3:30", "looks like lb per US gallon"}}},
      {"coal CO2 in lb per short ton",
       [](auto& ws) { put(ws, "Processing/consemis_coal.txt", 4, 30, " 4156.0"); },
       {{"GC504", "Processing/consemis_coal.txt:4:30",
         "4156 looks like lb per short ton, 1710 kg per short ton x 0.907185; this column is kg per short ton x "
         "0.907185"}}},
  };
  for (const slip& s : slips) expect_findings(s);
}

TEST(ExampleSlips, LegitimateValuesAndSeriesPass) {
  const char* onem = "Onsite/onem_bakk.txt";
  const char* prod = "Production/prod_bakk.txt";
  // The same helper runs these with empty lists, so a single warning or error of any code fails
  // the case.
  const slip legitimate[] = {
      {"the example as it is", [](auto&) {}, {}},
      {"a heavy-oil field near 40 g CO2e/MJ",
       [=](auto& ws) { change_annual(ws, onem, 0, [](int, double v) { return v * 4; }); },
       {}},
      {"an electrified field near 0.1 g CO2e/MJ",
       [=](auto& ws) {
         // Dividing all three gases alike keeps their proportions, apart from rounding, so the
         // case tests a low total and not one column out of step with the others.
         for (std::size_t gas = 0; gas < 3; ++gas) change_annual(ws, onem, gas, [](int, double v) { return v / 100; });
       },
       {}},
      {"a shut-in year",
       [=](auto& ws) {
         // Production and onsite emissions go to zero in the same year, in all three columns. The
         // record itself stays, so the files keep their number of years.
         for (std::size_t column = 0; column < 3; ++column) {
           change_annual(ws, prod, column, [](int y, double v) { return y == 2020 ? 0 : v; });
           change_annual(ws, onem, column, [](int y, double v) { return y == 2020 ? 0 : v; });
         }
       },
       {}},
  };
  for (const slip& s : legitimate) expect_findings(s);
}

}  // namespace
