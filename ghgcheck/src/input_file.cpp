#include "input_file.hpp"

#include <sys/stat.h>
#include <string>

#include "modelio/error.hpp"

namespace ghgcheck::detail {
namespace {

std::string_view kind_of(mode_t mode) noexcept {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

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

}  // namespace

std::optional<file_identity> identity_of(std::string_view name) {
  const std::string path(name);
  struct stat info {};
  if (path.empty() || path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0) return {};
  return file_identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

input_file::input_file(std::string_view name, std::string_view role, const location& named_at,
                       std::vector<finding>& out, report& files)
    : name_(name) {
  struct stat info {};
  if (!name_.empty() && name_.find('\0') == std::string::npos && ::stat(name_.c_str(), &info) == 0 &&
      !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    add_warning(out, named_at,
                std::string(role) + " " + quoted(name_) + " is " + std::string(kind_of(info.st_mode)) +
                    ", not a regular file: it is not read here, the programs would read it");
    skipped_ = true;
    return;
  }
  try {
    file_ = modelio::open_file(name_, modelio::file_status::old_file);
  } catch (const modelio::model_error& e) {
    add_error(out, named_at, std::string(role) + " " + quoted(name_) + ": " + e.cause());
    return;
  }
  identity_ = identity_of(name_);
  if (identity_) files.file_read(identity_->device, identity_->inode);
}

read_outcome input_file::read(const modelio::record_layout& layout,
                              std::span<const modelio::item_target> items,
                              std::span<const std::string_view> field_names, const record_need& need,
                              std::vector<finding>& out, std::string_view record_name) {
  if (!file_.is_open() || ended_) return read_outcome::missing;
  std::string_view& record = record_;
  record = {};
  bool more = false;
  try {
    more = file_.next_record(record);
  } catch (const modelio::model_error& e) {
    // A read the system refuses (EIO, ...): the programs would stop here too.
    add_error(out, location{name_, file_.records() + 1, 1}, e.cause());
    ended_ = true;
    return read_outcome::missing;
  }
  if (!more) {
    ended_ = true;
    const long missing = file_.records() + 1;
    std::string message = "record " + std::to_string(missing);
    if (!record_name.empty()) message += " (" + std::string(record_name) + ")";
    message += " is missing: the file ends after " + counted(file_.records(), "record") + ", and " + need.why;
    add_error(out, location{name_, missing, 1}, std::move(message));
    return read_outcome::missing;
  }
  bool bad = false;
  std::vector<bool> bad_field(layout.fields.size(), false);
  modelio::decode_record_each(record, layout, items, [&](const modelio::record_problem& p) {
    bad = true;
    if (p.field < bad_field.size()) bad_field[p.field] = true;
    const std::string_view field_name = p.field < field_names.size() ? field_names[p.field] : "field";
    add_error(out, location{name_, file_.records(), p.first_column},
              std::string(field_name) + ": found " + quoted(p.text) + " where " +
                  modelio::descriptor_text(layout.fields[p.field]) + " expects " +
                  std::string(expected(p.problem)));
  });
  warn_of_doubtful_numbers(layout, field_names, bad_field, out);
  return bad ? read_outcome::bad : read_outcome::read;
}

void input_file::warn_of_doubtful_numbers(const modelio::record_layout& layout,
                                          std::span<const std::string_view> field_names,
                                          const std::vector<bool>& bad_field, std::vector<finding>& out) {
  // Numbers that read, but perhaps not as meant: a comma ends a field early
  // and moves every later field; a blank inside a number is ignored. Both are
  // what a decimal comma or a shifted column looks like.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const modelio::field_place place = modelio::next_field_place(record_, layout.fields[i], pos);
    pos += place.taken;
    if (layout.fields[i].kind == modelio::field_kind::text || bad_field[i]) continue;
    const std::string field_name(i < field_names.size() ? field_names[i] : "field");
    const location at{name_, file_.records(), static_cast<int>(place.start + 1)};
    if (place.ended_by_comma) {
      const auto planned = place.start + static_cast<std::size_t>(layout.fields[i].width);
      add_warning(out, at,
                  field_name + ": " + quoted(std::string(place.columns) + ",") +
                      " ends at a comma, so the fields after it start at column " +
                      std::to_string(place.start + place.taken + 1) + " instead of " + std::to_string(planned + 1) +
                      ": a decimal comma?");
      continue;
    }
    const std::string_view c = place.columns;
    const auto first = c.find_first_not_of(' ');
    const auto last = c.find_last_not_of(' ');
    if (first != std::string_view::npos && c.substr(first, last - first + 1).find(' ') != std::string_view::npos) {
      std::string joined;
      for (const char ch : c)
        if (ch != ' ') joined.push_back(ch);
      add_warning(out, at,
                  field_name + ": " + quoted(c) + " has a blank inside the number; blanks are ignored, so it reads as " +
                      joined + ": a shifted column?");
    }
  }
}

void input_file::close() noexcept {
  try {
    file_.close();
  } catch (const modelio::model_error&) {
    // Closing a file opened for reading reports nothing the check could use.
  }
}

}  // namespace ghgcheck::detail
