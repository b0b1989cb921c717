// Report/stages.csv.

#include "ghgreport/csv.hpp"

#include <string>

namespace ghgreport {
namespace {

constexpr std::string_view row_end = "\r\n";

bool needs_quotes(std::string_view field) noexcept {
  if (field.empty()) return false;
  if (field.front() == ' ' || field.back() == ' ') return true;
  for (const char c : field)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

}  // namespace

void append_csv_field(std::string& out, std::string_view field) {
  if (!needs_quotes(field)) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (const char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

std::string stages_csv(const workspace_stages& workspace) {
  std::string out;
  std::size_t rows = 0;
  for (const auto& sub : workspace.subprojects) rows += 4 * sub.year_count();
  out.reserve(csv_header.size() + 2 + rows * 96);
  out += csv_header;
  out += row_end;
  for (const subproject_stages& sub : workspace.subprojects) {
    const std::string number = std::to_string(sub.number);
    for (const modelio::stage s : modelio::stages) {
      for (const stage_year& year : sub[s].years) {
        out += number;
        out.push_back(',');
        append_csv_field(out, sub.prodfilename.trimmed());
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
