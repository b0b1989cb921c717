/*
 * Reads an input file record by record and turns problems in it into findings in the caller's
 * list, so that checking can go on after one. The constructor opens the file; read() decodes
 * records against a layout, next_line() hands out raw lines and read_rest() uses up what remains,
 * all three advancing the same file_. Once the end or a refused read sets ended_, they return at
 * once. Unmarked, tab-free lines from read() also go to survey_, whose findings depend on
 * comparing lines; merge_by_line() can then put such later findings in line order among the
 * earlier ones.
 */
#include "input_file.hpp"

#include <sys/stat.h>
#include <array>
#include <string>

#include "modelio/error.hpp"

namespace ghgcheck::detail {
namespace {

std::string_view expected(modelio::field_problem problem) noexcept {
  switch (problem) {
    case modelio::field_problem::malformed_integer:
      return "a whole number";
    case modelio::field_problem::integer_overflow:
      return "a whole number that fits its item";
    case modelio::field_problem::malformed_real:
    case modelio::field_problem::none:
      break;
  }
  return "a number";
}

// A byte-order mark at the start of a file: the programs take its bytes as
// the first characters of the first field, and the whole line moves.
bool find_byte_order_mark(std::string_view record, const std::string& file, std::vector<finding>& out) {
  struct mark {
    std::string_view bytes;
    std::string_view what;
    std::string_view advice;
  };
  static constexpr std::array<mark, 3> marks{{
      {"\xEF\xBB\xBF", "a UTF-8 byte-order mark (bytes EF BB BF)", "save it as UTF-8 without BOM, or as plain ASCII"},
      {"\xFF\xFE", "a UTF-16 byte-order mark (bytes FF FE)", "save it as plain ASCII"},
      {"\xFE\xFF", "a UTF-16 byte-order mark (bytes FE FF)", "save it as plain ASCII"},
  }};
  for (const mark& m : marks) {
    if (!record.starts_with(m.bytes)) continue;
    // The message counts the mark in bytes, one character each: 3 for UTF-8, 2 for UTF-16.
    out.push_back(make_finding(kinds::byte_order_mark, location{file, 1, 1},
                               "the file begins with " + std::string(m.what) + ", which both programs read as " +
                                   counted(static_cast<long>(m.bytes.size()), "character") +
                                   " of the first field, moving the whole line so that its numbers are misread: " +
                                   std::string(m.advice)));
    return true;
  }
  return false;
}

// A tab in a text field is taken as one character of the text, not as blanks.
// (In a number it is an error, and the error says so; in a year it makes the
// year no year.)
void find_tabs_in_text(std::string_view record, const modelio::record_layout& layout,
                       std::span<const std::string_view> field_names, long line, std::vector<finding>& out,
                       const std::string& file, bool year_first) {
  // The 0-based column where the next field starts. It advances by what a field took, not by its
  // width, because a comma can end a number early and pull later fields left. Number fields are
  // therefore walked too, though only text fields are searched.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const modelio::field_place place = modelio::next_field_place(record, layout.fields[i], pos);
    pos += place.taken;
    if (layout.fields[i].kind != modelio::field_kind::text) continue;
    const auto tab = place.columns.find('\t');
    if (tab == std::string_view::npos) continue;
    const std::string_view name = i < field_names.size() ? field_names[i] : "field";
    const bool year = i == 0 && year_first;
    // Columns are 0-based here and 1-based in findings: a tab at index 2 of a field starting at 10
    // is reported at column 13.
    out.push_back(make_finding(year ? kinds::not_a_year : kinds::tab_in_text,
                               location{file, line, static_cast<int>(place.start + tab + 1)},
                               std::string(name) + ": " + quoted(place.columns) +
                                   " holds a tab, which the programs take as one character, not as blanks: use blanks, not tabs"));
    return;  // one a line
  }
}

}  // namespace

std::optional<file_identity> identity_of(std::string_view name) {
  const std::string path(name);
  struct stat info {};
  // c_str() stops being the whole name at an embedded NUL, and stat() would then look up a shorter
  // one, so such a name gets no identity.
  if (path.empty() || path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0) return {};
  return file_identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

input_file::input_file(std::string_view name, std::string_view role, const location& named_at,
                       std::vector<finding>& out, report& files)
    : name_(name) {
  try {
    file_ = modelio::open_file(name_, modelio::file_status::old_file);
  } catch (const modelio::model_error& e) {
    // Out of open files or memory: the check cannot run, the file is not at fault.
    if (modelio::ran_out_of_resources(e.error_number())) throw;
    add_finding(out, kinds::cannot_open, named_at, std::string(role) + " " + quoted(name_) + ": " + e.cause());
    return;
  }
  // Looked up only after the open succeeded, so a name that failed to open is never reported to
  // `files`. If stat() fails, the file can still be read but has no identity and is not counted.
  identity_ = identity_of(name_);
  if (identity_) files.file_read(identity_->device, identity_->inode);
}

read_outcome input_file::read(const modelio::record_layout& layout,
                              std::span<const modelio::item_target> items,
                              std::span<const std::string_view> field_names, const record_need& need,
                              std::vector<finding>& out, std::string_view record_name) {
  if (!file_.is_open() || ended_) return read_outcome::missing;
  // A reference to the member, so the view next_record() stores is the one record() returns. It is
  // cleared first to drop the previous record's view.
  std::string_view& record = record_;
  record = {};
  bool more = false;
  try {
    more = file_.next_record(record);
  } catch (const modelio::model_error& e) {
    if (modelio::ran_out_of_resources(e.error_number())) throw;
    // A read the system refuses (EIO, ...): the programs would stop here too.
    add_finding(out, kinds::read_refused, location{name_, file_.records() + 1, 1}, e.cause());
    ended_ = true;
    return read_outcome::missing;
  }
  if (!more) {
    ended_ = true;
    const long missing = file_.records() + 1;
    std::string message = "record " + std::to_string(missing);
    if (!record_name.empty()) message += " (" + std::string(record_name) + ")";
    message += " is missing: ";
    message += file_.records() == 0 ? std::string("the file is empty")
                                    : "the file ends after " + counted(file_.records(), "record");
    message += ", and " + need.why;
    add_finding(out, kinds::record_missing, location{name_, missing, 1}, std::move(message));
    return read_outcome::missing;
  }
  const long line = file_.records();
  const bool marked = line == 1 && find_byte_order_mark(record, name_, out);
  bool bad = false;
  // One flag per field, set while decoding, so that the survey can pass over fields that gave no
  // value.
  std::vector<bool> bad_field(layout.fields.size(), false);
  modelio::decode_record_each(record, layout, items, [&](const modelio::record_problem& p) {
    bad = true;
    if (p.field < bad_field.size()) bad_field[p.field] = true;
    const std::string_view field_name = p.field < field_names.size() ? field_names[p.field] : "field";
    std::string message = std::string(field_name) + ": found " + quoted(p.text) + " where " +
                          modelio::descriptor_text(layout.fields[p.field]) + " expects " +
                          std::string(expected(p.problem));
    if (p.text.find('\t') != std::string_view::npos) message += ": use blanks, not tabs";
    add_finding(out, kinds::unreadable_field, location{name_, line, p.first_column}, std::move(message));
  });
  find_tabs_in_text(record, layout, field_names, line, out, name_, years_);
  // A byte-order mark or a tab moves what follows it: such a line is not
  // compared with the others.
  if (!marked && record.find('\t') == std::string_view::npos)
    survey_.add(survey_record(name_, line, record, layout, field_names, bad_field, years_));
  // Only decoding problems make a record bad. A byte-order mark or a tab in text adds a finding,
  // yet the outcome is still `read` if the fields converted.
  return bad ? read_outcome::bad : read_outcome::read;
}

// A blank line still gives true, so callers must not take an empty `line` for the end.
bool input_file::next_line(std::string_view& line, std::vector<finding>& out) {
  if (!file_.is_open() || ended_) return false;
  try {
    if (file_.next_record(line)) return true;
  } catch (const modelio::model_error& e) {
    add_finding(out, kinds::read_refused, location{name_, file_.records() + 1, 1}, e.cause());
  }
  ended_ = true;
  return false;
}

input_file::rest input_file::read_rest() {
  rest r;
  if (!file_.is_open() || ended_) return r;
  try {
    std::string_view record;
    while (file_.next_record(record)) {
      if (record.find_first_not_of(' ') == std::string_view::npos) continue;
      if (r.lines++ == 0) r.first_line = file_.records();
    }
  } catch (const modelio::model_error&) {
    // What could be read is counted; the programs never get this far.
  }
  ended_ = true;
  return r;
}

void merge_by_line(std::vector<finding>& found, std::vector<finding> later) {
  if (later.empty()) return;
  std::vector<finding> merged;
  merged.reserve(found.size() + later.size());
  auto next = later.begin();
  for (finding& f : found) {
    while (next != later.end() && next->where.line < f.where.line) merged.push_back(std::move(*next++));
    merged.push_back(std::move(f));
  }
  while (next != later.end()) merged.push_back(std::move(*next++));
  found = std::move(merged);
}

// The function is noexcept, so a model_error leaving it would terminate the program; it is caught
// here instead.
void input_file::close() noexcept {
  try {
    file_.close();
  } catch (const modelio::model_error&) {
    // Closing a file opened for reading reports nothing the check could use.
  }
}

}  // namespace ghgcheck::detail
