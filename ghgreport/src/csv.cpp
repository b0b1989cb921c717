// Report/stages.csv.

#include "ghgreport/csv.hpp"

#include "modelio/csv_text.hpp"

#include <string>

namespace ghgreport {
using modelio::append_csv_field;
// Writes the stage results as CSV and, separately, parses CSV text into records. stages_csv puts
// the line from stages_csv_header first and then one row per sub-project, stage and year.
// parse_csv is a single forward scan that notes the line each record starts on and stops at the
// first malformed spot.
constexpr std::string_view row_end = modelio::csv_row_end;

std::string value_column(std::string_view gas_column, std::string_view unit) {
  std::string name(gas_column);
  name.push_back('_');
  // A blank in a column name makes every pandas user quote it: "kt CO2e" -> "co2e_kt_CO2e".
  for (const char c : unit) name.push_back(c == ' ' ? '_' : c);
  return name;
}

// The gas columns must stay in the order in which a year's values are stored, since stages_csv
// writes those by position and without names.
std::string stages_csv_header(std::string_view unit) {
  std::string header = "subproject,tag,production_file,name,stage,year";
  for (const std::string_view column : {"co2e", "co2", "ch4", "n2o"}) {
    header.push_back(',');
    append_csv_field(header, value_column(column, unit));
  }
  return header;
}

std::string stages_csv(const workspace_stages& workspace, std::string_view unit) {
  std::string out;
  std::size_t rows = 0;
  // This count only sizes the reservation below. A wrong estimate costs memory or a reallocation
  // but does not change the text.
  for (const auto& sub : workspace.subprojects) rows += 4 * sub.year_count();
  const std::string header = stages_csv_header(unit);
  out.reserve(header.size() + 2 + rows * 96);
  out += header;
  out += row_end;
  for (const subproject_stages& sub : workspace.subprojects) {
    const std::string number = std::to_string(sub.number);
    for (const modelio::stage s : modelio::stages) {
      for (const stage_year& year : sub[s].years) {
        out += number;
        out.push_back(',');
        append_csv_field(out, sub.tag);
        out.push_back(',');
        append_csv_field(out, sub.prodfilename.trimmed());
        out.push_back(',');
        append_csv_field(out, sub.name);
        out.push_back(',');
        out += stage_name(s);
        out.push_back(',');
        append_csv_field(out, year.year.view());
        for (const stage_value& v : year.values) {
          out.push_back(',');
          append_csv_field(out, v.text());
        }
        out += row_end;
      }
    }
  }
  return out;
}

}  // namespace ghgreport

namespace ghgreport {

// On a malformed record the result holds the problem, its line and the records finished before it,
// so callers have to look at the problem first. Empty text gives no records, and a blank line
// gives one record with a single empty field.
csv_text parse_csv(std::string_view text) {
  csv_text out;
  std::size_t i = 0;
  std::size_t line = 1;
  const auto refuse = [&](std::size_t at, std::string why) {
    out.problem_line = at;
    out.problem = std::move(why);
    return out;
  };
  while (i < text.size()) {
    csv_record record;
    record.line = line;
    while (true) {
      std::string field;
      if (i < text.size() && text[i] == '"') {
        ++i;
        while (true) {
          // Reports the line where the record began, because the search for the closing quote has
          // by then moved the line counter on.
          if (i >= text.size()) return refuse(record.line, "a quoted field is never closed");
          if (text[i] == '"') {
            // Two quotes inside a quoted field stand for one: "a""b" is read as a"b.
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field.push_back('"');
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          // Line breaks inside quotes belong to the field but still count, which keeps later line
          // numbers right.
          if (text[i] == '\n') ++line;
          field.push_back(text[i++]);
        }
        if (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
          return refuse(line, "text after the closing quote of a field");
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
          if (text[i] == '"') return refuse(line, "a quote inside a field that is not quoted");
          field.push_back(text[i++]);
        }
      }
      record.fields.push_back(std::move(field));
      // A comma promises another field even at the end of the text, so "a," gives two fields, the
      // second one empty.
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      break;
    }
    // The last record may end without a line break. A final line break ends the outer loop and
    // adds no empty record.
    if (i < text.size()) {
      if (text[i] == '\r') {
        if (i + 1 >= text.size() || text[i + 1] != '\n') return refuse(line, "a carriage return without a line feed");
        ++i;
      }
      ++i;  // the line feed
      ++line;
    }
    out.records.push_back(std::move(record));
  }
  return out;
}

}  // namespace ghgreport
