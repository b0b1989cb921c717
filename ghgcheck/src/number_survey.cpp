#include "number_survey.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "modelio/fields.hpp"
#include "modelio/record_codec.hpp"
#include "wording.hpp"

namespace ghgcheck::detail {
namespace {

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// How far a number may run on past its field and still be taken as shifted.
constexpr std::size_t max_run_on = 2;
bool ends_token(char c) noexcept { return c == ' ' || c == ','; }

// How `text` reads with the field's descriptor, in the shortest form that
// reads back; whether it reads as 0, and whether it reads at all.
struct field_reading {
  std::string value;
  bool zero = false;
  bool ok = false;
};

field_reading read_as(std::string_view text, const modelio::field_descriptor& field) {
  if (field.kind == modelio::field_kind::real) {
    const auto r = modelio::read_real_field(text, field.decimals);
    return {shortest(r.value), std::fpclassify(r.value) == FP_ZERO, r.ok()};
  }
  const auto r = modelio::read_integer_field(text, std::numeric_limits<std::int32_t>::min(),
                                             std::numeric_limits<std::int32_t>::max());
  return {std::to_string(r.value), r.value == 0, r.ok()};
}

// How the field's columns read (those of a field that read), and whether as 0.
std::pair<std::string, bool> reading(std::string_view columns, const modelio::field_descriptor& field) {
  field_reading r = read_as(columns, field);
  return {std::move(r.value), r.zero};
}

// How `token` reads on its own with the field's descriptor; empty when it cannot be read.
std::string written_reading(std::string_view token, const modelio::field_descriptor& field) {
  field_reading r = read_as(token, field);
  return r.ok ? std::move(r.value) : std::string();
}

std::string without(std::string_view text, char c) {
  std::string out;
  for (const char ch : text)
    if (ch != c) out.push_back(ch);
  return out;
}

// Digits grouped by commas in threes: "1,590,000", "12,500.5", "-3,000".
bool grouped_digits(std::string_view t) {
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) t.remove_prefix(1);
  const auto point = t.find('.');
  const std::string_view whole = t.substr(0, point);
  if (point != std::string_view::npos) {
    for (const char c : t.substr(point + 1))
      if (!is_digit(c)) return false;
  }
  std::size_t groups = 0;
  std::size_t start = 0;
  while (true) {
    const auto comma = whole.find(',', start);
    const std::string_view group = whole.substr(start, comma == std::string_view::npos ? whole.npos : comma - start);
    if (group.empty() || group.size() > 3 || (groups > 0 && group.size() != 3)) return false;
    if (groups == 0 && group.front() == '0') return false;  // "0,100" groups nothing
    for (const char c : group)
      if (!is_digit(c)) return false;
    ++groups;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return groups > 1;
}

// A comma after a number that has its point, or before a blank or the end
// of the record, ends the field on purpose (the record rules allow it).
bool separates_fields(std::string_view token) {
  const auto comma = token.find(',');
  return comma + 1 == token.size() || token.substr(0, comma).find('.') != std::string_view::npos;
}

// The finding for a number that a comma ends: its kind and message. `token`
// runs from the first nonblank column of the field through the comma and what
// follows it.
std::pair<const finding_kind*, std::string> comma_message(std::string_view name, std::string_view token,
                                                          const std::string& read_as, const std::string& moved) {
  const std::string head = std::string(name) + ": " + quoted(token);
  const std::string effect = ", and a comma ends a number: it reads as " + read_as + moved + "; ";
  const auto comma = token.find(',');
  const std::string_view before = token.substr(0, comma);
  const std::string_view after = token.substr(comma + 1);
  const bool one_comma = after.find(',') == std::string_view::npos;
  bool digits_after = !after.empty();
  for (const char c : after) digits_after = digits_after && is_digit(c);
  bool digits_before = !before.empty();
  for (const char c : before.substr(before.starts_with('-') || before.starts_with('+') ? 1 : 0))
    digits_before = digits_before && is_digit(c);
  if (grouped_digits(token) && !(one_comma && after.size() == 3 && after.find('.') == std::string_view::npos)) {
    return {&kinds::grouped_digits,
            head + " groups its digits with commas" + effect + "write it without commas: " + without(token, ',')};
  }
  if (one_comma && digits_before && digits_after && after.size() == 3 && before.size() <= 4 &&
      grouped_digits(token)) {
    std::string point(token);
    point[comma] = '.';
    return {&kinds::grouped_digits, head + " has a comma" + effect + "write " + without(token, ',') +
                                        " if it groups digits, or " + point + " if it is a decimal comma"};
  }
  if (one_comma && digits_before && digits_after) {
    std::string point(token);
    point[comma] = '.';
    return {&kinds::decimal_comma, head + " has a decimal comma" + effect + "write a decimal point: " + point};
  }
  return {&kinds::comma_in_number, head + " has a comma inside the number" + effect + "write the number without it"};
}

// A line of comma-separated values, as a spreadsheet saves it: at least as
// many nonblank parts between commas as the layout has fields. The programs
// read fixed columns, and a comma only ends an I or F field, so the values
// land in other fields than they were written for.
bool comma_separated(std::string_view record, std::size_t fields) {
  if (fields < 2 || record.find(',') == std::string_view::npos) return false;
  std::size_t parts = 0;
  std::size_t start = 0;
  while (true) {
    const auto comma = record.find(',', start);
    const std::string_view part = record.substr(start, comma == std::string_view::npos ? record.npos : comma - start);
    if (part.find_first_not_of(' ') != std::string_view::npos) ++parts;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return parts >= fields;
}

// A field's name for messages.
std::string_view name_of(std::span<const std::string_view> field_names, std::size_t i) {
  return i < field_names.size() ? field_names[i] : "field";
}

// "oil produced reads as 0, natural gas produced as 1000, coal produced as 20000"
std::string csv_readings(std::string_view record, const modelio::record_layout& layout,
                         std::span<const std::string_view> field_names, const std::vector<bool>& bad_field) {
  std::string text;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const modelio::field_place place = modelio::next_field_place(record, layout.fields[i], pos);
    pos += place.taken;
    if (layout.fields[i].kind == modelio::field_kind::text) continue;
    const std::string_view name = name_of(field_names, i);
    text += text.empty() ? std::string(name) + " reads as " : ", " + std::string(name) + " as ";
    text += bad_field[i] ? std::string("nothing (it cannot be read)") : reading(place.columns, layout.fields[i]).first;
  }
  return text;
}

// A line that holds comma-separated values where fixed columns are read.
finding csv_line_finding(std::string_view file, long line, std::string_view record,
                         const modelio::record_layout& layout, std::span<const std::string_view> field_names,
                         const std::vector<bool>& bad_field) {
  return make_finding(kinds::csv_line, location{std::string(file), line, 1},
                      "the line holds comma-separated values, " + quoted(record) +
                          ", where both programs read fixed columns and a comma only ends a number: " +
                          csv_readings(record, layout, field_names, bad_field) +
                          "; save the file as text in fixed columns, " + layout.format);
}

// The finding of a number that a comma ends, from the field's first
// nonblank column through the comma and what follows it up to a blank; none
// when the comma separates fields on purpose, or belongs to a number with
// digit groups already warned of (which runs up to `warned_upto`, 0-based and
// exclusive: moved on past this number). `fields_follow` when the layout has
// fields after this one, which the comma moves.
std::optional<finding> comma_finding(std::string_view file, long line, std::string_view record,
                                     const modelio::field_descriptor& field, const modelio::field_place& place,
                                     const std::string& name, bool fields_follow, std::size_t& warned_upto) {
  const std::size_t comma = place.start + place.taken - 1;
  if (comma < warned_upto) return std::nullopt;  // part of a number with digit groups
  const std::string_view c = place.columns;
  const auto first_nonblank = c.find_first_not_of(' ');
  const std::size_t from = first_nonblank == std::string_view::npos ? comma : place.start + first_nonblank;
  std::size_t to = comma + 1;
  while (to < record.size() && record[to] != ' ') ++to;
  const std::string_view token = record.substr(from, to - from);
  if (separates_fields(token)) return std::nullopt;
  warned_upto = to;
  std::string moved;
  const auto planned = place.start + static_cast<std::size_t>(field.width);
  if (fields_follow && place.start + place.taken != planned) {
    moved = ", and the fields after it start at column " + std::to_string(place.start + place.taken + 1) +
            ", not " + std::to_string(planned + 1);
  }
  auto [kind, message] = comma_message(name, token, reading(c, field).first, moved);
  return make_finding(*kind, location{std::string(file), line, static_cast<int>(from + 1)}, std::move(message));
}

// Field `i` as the layout places it, with the number written for it in
// record[begin, end) and how both read.
written_number number_of(std::size_t i, const std::string& name, const modelio::field_descriptor& field,
                         const modelio::field_place& place, std::string_view record, std::size_t begin,
                         std::size_t end) {
  written_number n;
  n.field = i;
  n.name = name;
  n.columns = std::string(place.columns);
  n.first = static_cast<int>(place.start + 1);
  n.last = static_cast<int>(place.start) + field.width;
  n.token = std::string(record.substr(begin, end - begin));
  n.token_first = static_cast<int>(begin + 1);
  n.token_last = static_cast<int>(end);
  n.implied = field.kind == modelio::field_kind::real ? field.decimals : 0;
  n.descriptor = modelio::descriptor_text(field);
  std::tie(n.value, n.zero) = reading(place.columns, field);
  n.written = written_reading(n.token, field);
  return n;
}

// A blank field whose number lies just past it, as a count written one
// column too far right ("   2" for an I3 field) does: it reads as 0. None
// when nothing lies there, or what does runs on too far or into a comma.
std::optional<written_number> number_past_blank_field(std::size_t i, const std::string& name,
                                                      const modelio::field_descriptor& field,
                                                      const modelio::field_place& place, std::string_view record) {
  const std::size_t field_end = place.start + static_cast<std::size_t>(field.width);  // first column after it
  std::size_t begin = field_end;
  while (begin < record.size() && begin < field_end + max_run_on && record[begin] == ' ') ++begin;
  std::size_t end = begin;
  while (end < record.size() && !ends_token(record[end])) ++end;
  if (begin == end || end > field_end + max_run_on || (end < record.size() && record[end] == ',')) return std::nullopt;
  written_number n = number_of(i, name, field, place, record, begin, end);
  for (const char ch : n.token) n.digits = n.digits || is_digit(ch);
  n.point = n.token.find('.') != std::string::npos;
  return n;
}

// A field with something written in it: the written number through the
// field's last nonblank column, from where it starts in the field. It may
// run on past the field by a column or two and end there (a line shifted
// right); one that runs on further is the next field's number written
// against it, and ends with the field.
written_number number_in_field(std::size_t i, const std::string& name, const modelio::field_descriptor& field,
                               const modelio::field_place& place, std::string_view record) {
  const std::string_view c = place.columns;
  const std::size_t field_end = place.start + c.find_last_not_of(' ');
  std::size_t begin = field_end;
  while (begin > place.start && !ends_token(record[begin - 1])) --begin;
  std::size_t end = field_end;
  while (end + 1 < record.size() && !ends_token(record[end + 1]) && end < field_end + max_run_on + 1) ++end;
  if (end > field_end + max_run_on) end = field_end;
  written_number n = number_of(i, name, field, place, record, begin, end + 1);
  const auto first_nonblank = c.find_first_not_of(' ');
  const std::string_view used = c.substr(first_nonblank, c.find_last_not_of(' ') - first_nonblank + 1);
  for (const char ch : c) {
    n.digits = n.digits || is_digit(ch);
    n.point = n.point || ch == '.';
  }
  n.inner_blank = used.find(' ') != std::string_view::npos;
  return n;
}

// A run of characters across the border of two number fields that fills
// neither of them is one number written over the border: a right-aligned
// number ends at its field's last column, and one that runs on into the
// next field fills its own. `places` holds the fields up to the first comma.
std::vector<finding> split_number_findings(std::string_view file, long line, std::string_view record,
                                           const modelio::record_layout& layout,
                                           std::span<const std::string_view> field_names,
                                           const std::vector<bool>& bad_field,
                                           const std::vector<modelio::field_place>& places) {
  std::vector<finding> splits;
  for (std::size_t i = 0; i + 1 < places.size(); ++i) {
    const modelio::field_descriptor& left = layout.fields[i];
    const modelio::field_descriptor& right = layout.fields[i + 1];
    if (left.kind == modelio::field_kind::text || right.kind == modelio::field_kind::text) continue;
    if (bad_field[i] || bad_field[i + 1]) continue;
    const std::size_t border = places[i + 1].start;
    if (border == 0 || border >= record.size() || ends_token(record[border - 1]) || ends_token(record[border]))
      continue;
    std::size_t a = border - 1;
    while (a > 0 && !ends_token(record[a - 1])) --a;
    std::size_t z = border;
    while (z + 1 < record.size() && !ends_token(record[z + 1])) ++z;
    const std::size_t right_last = places[i + 1].start + static_cast<std::size_t>(right.width) - 1;
    if (a <= places[i].start || z >= right_last) continue;
    const std::string left_name(name_of(field_names, i));
    const std::string right_name(name_of(field_names, i + 1));
    splits.push_back(make_finding(
        kinds::split_number, location{std::string(file), line, static_cast<int>(a + 1)},
        left_name + " and " + right_name + ": " + quoted(record.substr(a, z - a + 1)) +
            " runs across the border of the two fields at column " + std::to_string(border + 1) +
            ", filling neither: " + left_name + " reads as " + reading(places[i].columns, left).first + ", " +
            right_name + " as " + reading(places[i + 1].columns, right).first + "; write each number within its " +
            "field (columns " + std::to_string(places[i].start + 1) + "-" + std::to_string(border) + " and " +
            std::to_string(border + 1) + "-" + std::to_string(right_last + 1) +
            "): was the file written with other field widths?"));
  }
  return splits;
}

}  // namespace

surveyed_line survey_record(std::string_view file, long line, std::string_view record,
                            const modelio::record_layout& layout, std::span<const std::string_view> field_names,
                            const std::vector<bool>& bad_field, bool year_first) {
  surveyed_line s;
  s.line = line;
  s.format = layout.format;
  if (comma_separated(record, layout.fields.size())) {
    s.comma_separated = true;
    s.commas.push_back(csv_line_finding(file, line, record, layout, field_names, bad_field));
    return s;
  }
  std::size_t pos = 0;
  std::vector<modelio::field_place> places;  // the fields up to the first comma
  bool after_comma = false;                  // the fields from here on do not lie where the layout puts them
  std::size_t warned_upto = 0;               // a comma number already warned of runs up to here (0-based, exclusive)
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const modelio::field_descriptor& field = layout.fields[i];
    const modelio::field_place place = modelio::next_field_place(record, field, pos);
    pos += place.taken;
    if (!after_comma && !place.ended_by_comma) places.push_back(place);
    if (i == 0 && year_first && field.kind == modelio::field_kind::text) {
      s.has_year = true;
      s.year = std::string(place.columns);
    }
    if (field.kind == modelio::field_kind::text) continue;
    ++s.number_fields;
    if (bad_field[i]) continue;
    const std::string name(name_of(field_names, i));
    if (place.ended_by_comma) {
      after_comma = true;
      const bool fields_follow = i + 1 < layout.fields.size();
      if (auto f = comma_finding(file, line, record, field, place, name, fields_follow, warned_upto))
        s.commas.push_back(std::move(*f));
      continue;
    }
    if (after_comma) continue;
    std::optional<written_number> n = place.columns.find_first_not_of(' ') == std::string_view::npos
                                          ? number_past_blank_field(i, name, field, place, record)
                                          : number_in_field(i, name, field, place, record);
    if (n && n->digits) s.numbers.push_back(std::move(*n));
  }
  s.splits = split_number_findings(file, line, record, layout, field_names, bad_field, places);
  return s;
}

std::vector<finding> number_survey::findings(std::string_view file) const {
  // Per layout and field: how many lines end the number in the field's last
  // column, how many elsewhere, and how many write a point.
  struct column_habit {
    int at_last = 0;
    int elsewhere = 0;
    int with_point = 0;
  };
  std::map<std::pair<std::string, std::size_t>, column_habit> habits;
  for (const surveyed_line& l : lines_) {
    for (const written_number& n : l.numbers) {
      column_habit& h = habits[{l.format, n.field}];
      (n.token_last == n.last ? h.at_last : h.elsewhere) += 1;
      if (n.point) ++h.with_point;
    }
  }
  std::vector<finding> out;
  const auto warn = [&](const finding_kind& kind, long line, int column, std::string message) {
    out.push_back(make_finding(kind, location{std::string(file), line, column}, std::move(message)));
  };
  // Out of place, a number is an error when the program reads it as another
  // number than the one written, and a warning when it reads the same.
  const auto shift_kind = [](bool misread) -> const finding_kind& {
    return misread ? kinds::misread_shift : kinds::harmless_shift;
  };
  for (const surveyed_line& l : lines_) {
    const std::size_t found_before = out.size();
    // Whether most of the file's other lines end this field's number in its last column.
    const auto others_end_at_last = [&](const written_number& n) {
      column_habit h = habits.at({l.format, n.field});
      (n.token_last == n.last ? h.at_last : h.elsewhere) -= 1;
      return h.at_last > h.elsewhere;
    };
    const int shift = l.numbers.empty() ? 0 : l.numbers.front().token_last - l.numbers.front().last;
    // The whole line is judged only when all its numbers could be.
    bool whole_line = shift != 0 && l.numbers.size() == l.number_fields;
    for (const written_number& n : l.numbers)
      whole_line = whole_line && n.token_last - n.last == shift && others_end_at_last(n);
    if (whole_line) {
      // A line moved right also moves its year out of columns 1-4.
      bool misread = shift > 0 && l.has_year;
      for (const written_number& m : l.numbers) misread = misread || m.written != m.value;
      const written_number& n = l.numbers.front();
      const int by = shift > 0 ? shift : -shift;
      const std::string side = shift > 0 ? "right" : "left";
      const std::string back = shift > 0 ? "left" : "right";
      warn(shift_kind(misread), l.line, n.token_first,
           "the line is shifted " + counted(by, "column") + " to the " + side + " of the file's other lines: " +
               n.name + " " + quoted(n.token) + " ends in column " + std::to_string(n.token_last) +
               ", where they end it in column " + std::to_string(n.last) + ", the last of its field" +
               (shift > 0 ? ", and reads as " + n.value : std::string()) + "; move the line " + counted(by, "column") +
               " to the " + back);
    } else {
      if (l.has_year) {
        bool four_digits = l.year.size() == 4;
        for (const char ch : l.year) four_digits = four_digits && is_digit(ch);
        if (!four_digits) {
          warn(kinds::not_a_year, l.line, 1,
               "year: " + quoted(l.year) +
                   " is not four digits: both programs take it as the year as it stands; write the year in "
                   "columns 1-4");
        }
      }
      for (const written_number& n : l.numbers) {
        const int off = n.token_last - n.last;
        if (n.inner_blank) {
          warn(kinds::inner_blank, l.line, n.first,
               n.name + ": " + quoted(n.columns) + " has a blank inside the number, and blanks in a number are " +
                   "ignored, so it reads as " + n.value + ": remove the blank, or move the digits into their field");
        } else if (off != 0 && others_end_at_last(n)) {
          const int by = off > 0 ? off : -off;
          warn(shift_kind(n.written != n.value), l.line, n.token_first,
               n.name + ": " + quoted(n.token) + " ends in column " + std::to_string(n.token_last) +
                   ", where the file's other lines end it in column " + std::to_string(n.last) +
                   ", the last of its field; it reads as " + n.value + ": move it " + counted(by, "column") +
                   " to the " + (off > 0 ? "left" : "right"));
        } else if (n.implied > 0 && !n.point && !n.zero && habits.at({l.format, n.field}).with_point > 0) {
          warn(kinds::missing_point, l.line, n.token_first,
               n.name + ": " + quoted(n.token) + " has no decimal point, so " + n.descriptor + " reads it as " +
                   n.value + " (" + counted(n.implied, "implied decimal") + "), where other lines of the file " +
                   "write a point in this field: write the value with its point");
        }
      }
    }
    if (out.size() == found_before) out.insert(out.end(), l.splits.begin(), l.splits.end());
    out.insert(out.end(), l.commas.begin(), l.commas.end());
  }
  return out;
}

}  // namespace ghgcheck::detail
