// libFuzzer target for the record codec.
//
// An input is a small text file. Every line of it is a record: it is decoded
// under each layout the programs use, and the whole input is also written to
// a real file and read back record by record with read_record. The first line
// is, in addition, a format string: when parse_format accepts it, the other
// lines are decoded under the parsed layout.
//
// Whatever the bytes, a read gives values or the one failure (a
// record_problem from decode_record, a model_error from read_record), and
// every value read is written back in fields of exactly their width. Any
// other outcome stops the fuzzer with a message.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "modelio/records.hpp"
#include "modelio/workspace_files.hpp"

namespace {

using modelio::field_kind;
using modelio::field_problem;
using modelio::item_target;
using modelio::item_value;
using modelio::record_layout;

[[noreturn]] void fault(const std::string& what) {
  std::fprintf(stderr, "record_fuzzer: %s\n", modelio::printable(what).c_str());
  std::abort();
}

// The message is built only when the check fails: the checks run for every
// field of every record, and the fuzzer's speed is its reach.
#define CHECK(condition, message)     \
  do {                                \
    if (!(condition)) fault(message); \
  } while (false)

// The layouts of the system, with the items the programs read them into.
struct system_layout {
  std::string_view format;
  std::size_t text_length;         // length of the text item of its A field
  item_target::type integer_item;  // item of its I field
};

constexpr std::array<system_layout, 10> system_layouts{{
    {modelio::count_format.text(), 0, item_target::type::int16},
    {modelio::numyears_format.text(), 0, item_target::type::int32},
    {modelio::name_format.text(), 24, item_target::type::int32},
    {modelio::annual_format.text(), 4, item_target::type::int32},
    {modelio::overall_format.text(), 0, item_target::type::int32},
    {modelio::liquid_gas_factor_format.text(), 22, item_target::type::int32},
    {modelio::coal_factor_format.text(), 22, item_target::type::int32},
    {modelio::stage_format.text(), 4, item_target::type::int32},
    {modelio::rates_header_format.text(), 49, item_target::type::int32},
    {modelio::rates_line_format.text(), 13, item_target::type::int32},
}};

const std::vector<record_layout>& parsed_system_layouts() {
  static const std::vector<record_layout> layouts = [] {
    std::vector<record_layout> v;
    for (const auto& s : system_layouts) v.push_back(modelio::layout(s.format));
    return v;
  }();
  return layouts;
}

// Items for one layout: storage for every field and the targets into it.
// Texts of the lengths the system uses are taken in turn for a parsed layout.
class items {
 public:
  items(const record_layout& layout, std::size_t text_length, item_target::type integer_item, bool vary) {
    static constexpr std::array<std::size_t, 6> lengths{4, 13, 22, 24, 31, 49};
    const std::size_t n = layout.fields.size();
    reals_.assign(n, 0.0f);
    int16_.assign(n, 0);
    int32_.assign(n, 0);
    texts_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      switch (layout.fields[i].kind) {
        case field_kind::real:
          targets_.push_back(modelio::item(reals_[i]));
          break;
        case field_kind::integer: {
          const auto type = vary ? (i % 2 == 0 ? item_target::type::int16 : item_target::type::int32)
                                 : integer_item;
          targets_.push_back(type == item_target::type::int16 ? modelio::item(int16_[i])
                                                              : modelio::item(int32_[i]));
          break;
        }
        case field_kind::text:
          texts_[i].assign(vary ? lengths[i % lengths.size()] : text_length, '?');
          targets_.push_back({item_target::type::text, texts_[i].data(), texts_[i].size()});
          break;
      }
    }
  }

  const std::vector<item_target>& targets() const { return targets_; }

  // Back to the values before any read, so that an input's outcome does not
  // depend on the inputs before it.
  void reset() {
    std::fill(reals_.begin(), reals_.end(), 0.0f);
    std::fill(int16_.begin(), int16_.end(), std::int16_t{0});
    std::fill(int32_.begin(), int32_.end(), 0);
    for (auto& t : texts_) std::fill(t.begin(), t.end(), '?');
  }

  // The values held now, for writing.
  const std::vector<item_value>& values() {
    values_.clear();
    for (std::size_t i = 0; i < targets_.size(); ++i) {
      switch (targets_[i].kind) {
        case item_target::type::real: values_.push_back(modelio::value_of(reals_[i])); break;
        case item_target::type::int16: values_.push_back(modelio::value_of(int16_[i])); break;
        case item_target::type::int32: values_.push_back(modelio::value_of(int32_[i])); break;
        case item_target::type::text: values_.push_back({item_value::type::text, 0, 0.0f, texts_[i]}); break;
      }
    }
    return values_;
  }

  // A summary to compare two reads of the same record by.
  std::string fingerprint() const {
    std::string s;
    for (std::size_t i = 0; i < targets_.size(); ++i) {
      switch (targets_[i].kind) {
        case item_target::type::real: s += std::to_string(std::bit_cast<std::uint32_t>(reals_[i])); break;
        case item_target::type::int16: s += std::to_string(int16_[i]); break;
        case item_target::type::int32: s += std::to_string(int32_[i]); break;
        case item_target::type::text: s += texts_[i]; break;
      }
      s += '|';
    }
    return s;
  }

  const std::vector<float>& reals() const { return reals_; }

 private:
  std::vector<float> reals_;
  std::vector<std::int16_t> int16_;
  std::vector<std::int32_t> int32_;
  std::vector<std::string> texts_;
  std::vector<item_target> targets_;
  std::vector<item_value> values_;
};

// Items for each system layout, made once and reset before each read.
items& system_items(std::size_t k) {
  static std::vector<items> all = [] {
    std::vector<items> v;
    for (std::size_t i = 0; i < system_layouts.size(); ++i)
      v.emplace_back(parsed_system_layouts()[i], system_layouts[i].text_length, system_layouts[i].integer_item,
                     false);
    return v;
  }();
  items& chosen = all[k];
  chosen.reset();
  return chosen;
}

// F14.0 output of a value read: exactly 14 characters, either 14 asterisks or
// a text that reads back, through F14.0, to the whole number it shows.
void check_written_real(float value) {
  std::string out = "#";
  modelio::write_real_field(out, 14, 0, value);
  CHECK(out.size() == 15, "F14.0 output is not 14 characters: \"" + out + "\"");
  const std::string_view text = std::string_view(out).substr(1);
  if (text == "**************") {
    // 13 digits and the point fit, or a minus sign and 12 digits.
    const double least = std::signbit(value) ? 999999999999.5 : 9999999999999.5;
    CHECK(std::isfinite(value) && std::fabs(static_cast<double>(value)) >= least,
          "asterisks for a value that fits: " + std::to_string(value));
    return;
  }
  const auto back = modelio::read_real_field(text, 0);
  CHECK(back.ok(), "F14.0 output does not read back: \"" + std::string(text) + "\"");
  if (std::isnan(value)) {
    CHECK(std::isnan(back.value), "NaN written as \"" + std::string(text) + "\"");
    return;
  }
  CHECK(std::signbit(back.value) == std::signbit(value), "sign lost in \"" + std::string(text) + "\"");
  const double off = static_cast<double>(back.value) - static_cast<double>(value);
  CHECK(std::isinf(value) ? std::bit_cast<std::uint32_t>(back.value) == std::bit_cast<std::uint32_t>(value)
                          : std::fabs(off) <= 0.5,
        "F14.0 output \"" + std::string(text) + "\" is not the nearest whole number");
  std::string again;
  modelio::write_real_field(again, 14, 0, back.value);
  CHECK(again == text, "F14.0 output \"" + std::string(text) + "\" rewrites as \"" + again + "\"");
}

// One problem of a record, checked against what a problem may be.
void check_problem(const modelio::record_problem& p, std::string_view record, const record_layout& layout) {
  CHECK(p.field < layout.fields.size(), "problem names a field past the layout");
  const field_kind kind = layout.fields[p.field].kind;
  const bool fits_kind = kind == field_kind::real ? p.problem == field_problem::malformed_real
                         : kind == field_kind::integer
                             ? (p.problem == field_problem::malformed_integer ||
                                p.problem == field_problem::integer_overflow)
                             : false;
  CHECK(fits_kind, "problem " + std::string(modelio::problem_text(p.problem)) + " for a " +
                       modelio::descriptor_text(layout.fields[p.field]) + " field");
  CHECK(p.first_column >= 1 && p.first_column <= p.last_column &&
            p.last_column - p.first_column < layout.fields[p.field].width,
        "problem columns out of the field");
  CHECK(p.text.empty() || (p.text.data() >= record.data() &&
                           p.text.data() + p.text.size() <= record.data() + record.size()),
        "problem text outside the record");
  CHECK(p.text.find(',') == std::string_view::npos, "problem text holds the comma that ends it");
}

// Decodes one record twice: with decode_record_each, which reports every bad
// field in field order, and with decode_record, which gives the first. Both
// must leave the same values in the items and agree on the first problem.
void decode_checked(std::string_view record, const record_layout& layout, items& into) {
  std::vector<modelio::record_problem> all;
  modelio::decode_record_each(record, layout, into.targets(),
                              [&](const modelio::record_problem& p) { all.push_back(p); });
  const std::string each_values = into.fingerprint();
  for (std::size_t i = 0; i < all.size(); ++i) {
    CHECK(!all[i].ok(), "a report of no problem");
    check_problem(all[i], record, layout);
    CHECK(i == 0 || all[i - 1].field < all[i].field, "problems out of field order");
  }
  into.reset();
  const modelio::record_problem first = modelio::decode_record(record, layout, into.targets());
  CHECK(into.fingerprint() == each_values, "decode_record and decode_record_each read different values");
  CHECK(first.ok() == all.empty(), "decode_record and decode_record_each disagree on a problem");
  if (!first.ok()) {
    const auto& a = all.front();
    CHECK(first.problem == a.problem && first.field == a.field && first.first_column == a.first_column &&
              first.last_column == a.last_column && first.text == a.text,
          "decode_record's problem is not the first that decode_record_each reports");
  }
}

// The values whose F14.0 output this input has checked already: most fields
// of most records read the same few values, blank ones as 0.
std::unordered_set<std::uint32_t>& written_reals() {
  static std::unordered_set<std::uint32_t> seen;
  return seen;
}

// Writes what was read back under the same layout: a record of its full width.
void check_written_record(const record_layout& layout, items& from) {
  std::string out;
  modelio::encode_record(out, layout, from.values());
  CHECK(out.size() == static_cast<std::size_t>(layout.width()),
        "record written under " + layout.format + " is " + std::to_string(out.size()) + " characters");
  for (const float v : from.reals())
    if (written_reals().insert(std::bit_cast<std::uint32_t>(v)).second) check_written_real(v);
}

// The records of a file's bytes by the record rules: the characters before
// each line feed, less a carriage return directly before it; a last line
// without its line feed is a record too.
std::vector<std::string_view> split_records(std::string_view bytes) {
  std::vector<std::string_view> records;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t lf = bytes.find('\n', start);
    if (lf == std::string_view::npos) {
      records.push_back(bytes.substr(start));
      break;
    }
    std::size_t end = lf;
    if (end > start && bytes[end - 1] == '\r') --end;
    records.push_back(bytes.substr(start, end - start));
    start = lf + 1;
  }
  return records;
}

// A scratch file for the file path, one per fuzzing process.
const std::string& scratch_path() {
  static const std::string path = [] {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::is_directory("/dev/shm", ec)
                                    ? std::filesystem::path("/dev/shm")
                                    : std::filesystem::temp_directory_path();
    std::string p = (dir / ("record_fuzzer-" + std::to_string(::getpid()) + ".txt")).string();
    std::atexit([] { std::remove(scratch_path().c_str()); });
    return p;
  }();
  return path;
}

// The bytes as a real file, read with read_record, record i under system
// layout i mod 10: each read gives what decode_record gives for the record
// as split above, or the failure naming that record; then the end of file.
void read_through_file(std::string_view bytes, const std::vector<std::string_view>& records) {
  const std::string& path = scratch_path();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    CHECK(static_cast<bool>(out), "cannot write the scratch file " + path);
  }
  const auto& layouts = parsed_system_layouts();
  auto file = modelio::open_file(path, modelio::file_status::old_file);
  for (std::size_t i = 0; i <= records.size(); ++i) {
    const record_layout& layout = layouts[i % layouts.size()];
    items& by_file = system_items(i % layouts.size());
    std::string failure;
    try {
      modelio::read_record_items(file, {layout, {}, {}}, by_file.targets());
    } catch (const modelio::model_error& e) {
      failure = e.what();
      CHECK(e.place().file == path && e.place().record == static_cast<long>(i + 1),
            "failure names the wrong place: " + failure);
    }
    if (i == records.size()) {
      CHECK(failure.find(": missing: the file ") != std::string::npos,
            "a read past the last of " + std::to_string(records.size()) + " records gives: " + failure);
      break;
    }
    const std::string by_file_values = by_file.fingerprint();
    items& by_decode = system_items(i % layouts.size());
    const auto p = modelio::decode_record(records[i], layout, by_decode.targets());
    CHECK(p.ok() == failure.empty(), "record " + std::to_string(i + 1) + " under " + layout.format +
                                         ": read_record and decode_record disagree (" + failure + ")");
    if (p.ok()) {
      CHECK(by_file_values == by_decode.fingerprint(),
            "record " + std::to_string(i + 1) + " reads differently from a file");
    }
  }
  modelio::close_file(file);
}

// The first line as a format string.
void parse_as_format(std::string_view format, const std::vector<std::string_view>& records) {
  std::string problem;
  const auto parsed = modelio::parse_format(format, &problem);
  bool thrown = false;
  try {
    (void)modelio::layout(format);
  } catch (const modelio::model_error&) {
    thrown = true;
  }
  CHECK(thrown == !parsed.has_value(), "layout() and parse_format() disagree on " + std::string(format));
  if (!parsed) {
    CHECK(!problem.empty(), "format refused without a reason");
    return;
  }
  const record_layout& layout = *parsed;
  CHECK(!layout.fields.empty() && layout.width() <= modelio::max_field_width,
        "accepted layout has no fields or is too wide");
  // The descriptors written out again parse to the same layout.
  std::string canonical = "(";
  for (const auto& f : layout.fields) {
    CHECK(f.width >= 1, "accepted a field of no columns");
    if (canonical.size() > 1) canonical += ',';
    canonical += modelio::descriptor_text(f);
  }
  canonical += ')';
  const auto again = modelio::parse_format(canonical);
  CHECK(again && again->fields.size() == layout.fields.size(), "descriptors do not parse again: " + canonical);
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const auto& a = layout.fields[i];
    const auto& b = again->fields[i];
    CHECK(a.kind == b.kind && a.width == b.width && a.decimals == b.decimals,
          "descriptor changes when written out: " + canonical);
  }
  items into(layout, 0, item_target::type::int32, true);
  for (std::size_t i = 1; i < records.size(); ++i) {
    into.reset();
    decode_checked(records[i], layout, into);
    check_written_record(layout, into);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> records = split_records(bytes);
  written_reals().clear();
  const auto& layouts = parsed_system_layouts();
  for (const std::string_view record : records) {
    for (std::size_t k = 0; k < layouts.size(); ++k) {
      items& into = system_items(k);
      decode_checked(record, layouts[k], into);
      check_written_record(layouts[k], into);
    }
  }
  read_through_file(bytes, records);
  if (!records.empty()) parse_as_format(records.front(), records);
  return 0;
}
