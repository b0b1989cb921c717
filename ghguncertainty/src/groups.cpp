// Processing/uncertainty.txt, line by line.

#include "ghguncertainty/groups.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "modelio/error.hpp"
#include "ghguncertainty/sampling.hpp"
#include "ghguncertainty/text_file.hpp"

namespace ghguncertainty {
namespace {

// The text is a view into the line, so a token is good only as long as the text it was cut from.
struct token {
  std::string_view text;
  int column = 0;  // 1-based
  // The column of the last character: "oil" at column 5 ends at column 7.
  int end_column() const noexcept { return column + static_cast<int>(text.size()) - 1; }
};

bool is_blank(char c) noexcept { return c == ' ' || c == '\t'; }

// Cuts at runs of blanks and tabs and remembers where each word began, for the error messages.
// "factor  oil", with two blanks, gives tokens at columns 1 and 9.
std::vector<token> split(std::string_view line) {
  std::vector<token> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    // Blanks at the end of a line leave i equal to start, and without this test they would add an
    // empty token.
    if (i > start) tokens.push_back({line.substr(start, i - start), static_cast<int>(start) + 1});
  }
  return tokens;
}

// Folds just A to Z, whatever the locale, so keywords may be written in either case. Group names
// and production names are compared elsewhere, and exactly.
bool same_word(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Searches the table in order and gives nothing for an unknown word, so the caller can decide
// whether that is an error.
template <class T, std::size_t N>
std::optional<T> word_of(std::string_view text, const std::array<std::pair<std::string_view, T>, N>& words) {
  for (const auto& [word, value] : words)
    if (same_word(text, word)) return value;
  return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, group_kind>, 6> kind_words{{
    {"production", group_kind::production},
    {"onsite", group_kind::onsite},
    {"factor", group_kind::factor},
    {"consumption", group_kind::consumption},
    {"midstream", group_kind::midstream},
    {"excluded", group_kind::excluded},
}};
// clang-format off
constexpr std::array<std::pair<std::string_view, fuel>, 3> fuel_words{{
    {"oil", fuel::oil}, {"gas", fuel::natural_gas}, {"coal", fuel::coal}}};
constexpr std::array<std::pair<std::string_view, gas>, 3> gas_words{{
    {"co2", gas::co2}, {"ch4", gas::ch4}, {"n2o", gas::n2o}}};
// co2, ch4 and n2o also stand in gas_words with another meaning; which table is searched depends
// on the kind of line, as chosen in parse_line.
constexpr std::array<std::pair<std::string_view, midstream_field>, 4> midstream_words{{
    {"co2", midstream_field::process_co2},
    {"ch4", midstream_field::process_ch4},
    {"n2o", midstream_field::process_n2o},
    {"output", midstream_field::national_output}}};
constexpr std::array<std::pair<std::string_view, distribution_kind>, 5> distribution_words{{
    {"normal", distribution_kind::normal},
    {"lognormal", distribution_kind::lognormal},
    {"uniform", distribution_kind::uniform},
    {"triangular", distribution_kind::triangular},
    {"pert", distribution_kind::pert}}};
// clang-format on

// The words that may follow a range.
enum class range_option : std::uint8_t {
  mean,
  truncated,
  years
};
// clang-format off
constexpr std::array<std::pair<std::string_view, range_option>, 3> option_words{{
    {"mean", range_option::mean}, {"truncated", range_option::truncated}, {"years", range_option::years}}};
constexpr std::array<std::pair<std::string_view, year_behaviour>, 3> year_words{{
    {"same", year_behaviour::same},
    {"independent", year_behaviour::independent},
    {"correlated", year_behaviour::correlated}}};
// clang-format on
constexpr std::string_view year_choice = "same, independent or correlated RHO";

constexpr std::string_view fuel_choice = "oil, gas or coal";
constexpr std::string_view gas_choice = "co2, ch4 or n2o";
constexpr std::string_view distribution_choice = "normal, lognormal, uniform, triangular or pert";
constexpr std::string_view three_point_example = "MIN MODE MAX in per cent, such as -20 0 +40";

// Gives the word the file itself uses for the fuel, so a message about natural gas says "gas", as
// the reader typed it.
std::string_view fuel_table_name(fuel f) noexcept {
  switch (f) {
    case fuel::oil: return "oil";
    case fuel::natural_gas: return "gas";
    case fuel::coal: break;
  }
  return "coal";
}

// Reads one line's tokens in order and raises its errors.
class line_reader {
 public:
  // Keeps views of the file name and the line, so both must outlive the reader. The token list is
  // filled here and not changed later, so a reference handed out by take() stays good while
  // further tokens are taken.
  line_reader(std::string_view file, long line, std::string_view text)
      : file_(file), line_(line), tokens_(split(text)) {}

  bool at_end() const noexcept { return next_ >= tokens_.size(); }
  // Needs a token to be left; callers ask at_end() first. The same holds for take() without a
  // message.
  const token& peek() const { return tokens_[next_]; }
  // The token after the next one, or none.
  const token* peek_second() const { return next_ + 1 < tokens_.size() ? &tokens_[next_ + 1] : nullptr; }
  const token& take() { return tokens_[next_++]; }

  // The next token, or an error just after the last one.
  const token& take(std::string_view missing) {
    if (at_end()) fail_after_end(missing);
    return take();
  }

  // Takes one keyword and turns it into its value. A missing word is reported just after the end
  // of the line and an unknown one at its own column, both with the list of choices.
  template <class T, std::size_t N>
  T take_word(const std::array<std::pair<std::string_view, T>, N>& words, std::string_view what,
              std::string_view choice) {
    const token& t = take(std::string("a ") + std::string(what) + " is missing: " + std::string(choice));
    const auto value = word_of(t.text, words);
    if (!value) fail_at(t, "unknown " + std::string(what) + " \"" + std::string(t.text) + "\": " + std::string(choice));
    return *value;
  }

  [[noreturn]] void fail_at(const token& t, const std::string& cause) const { fail_at_column(t.column, cause); }
  [[noreturn]] void fail_after_end(std::string_view cause) const {
    // "factor oil" ends at column 10, so a missing word is reported at column 11. A line without
    // tokens gives column 1.
    fail_at_column(tokens_.empty() ? 1 : tokens_.back().end_column() + 1, std::string(cause));
  }
  [[noreturn]] void fail_at_column(int column, const std::string& cause) const {
    modelio::fail({std::string(file_)},
                  "line " + std::to_string(line_) + ", column " + std::to_string(column) + ": " + cause);
  }

  // The tokens joined by one blank, commas as ';'.
  std::string folded() const {
    std::string out;
    for (const token& t : tokens_) {
      if (!out.empty()) out.push_back(' ');
      for (const char c : t.text) out.push_back(c == ',' ? ';' : c);
    }
    return out;
  }

 private:
  std::string_view file_;
  long line_;
  std::vector<token> tokens_;
  std::size_t next_ = 0;
};

bool is_distribution(std::string_view text) { return word_of(text, distribution_words).has_value(); }

// At most nine digits are taken, so the value is at most 999999999 and fits a 32-bit integer, also
// when resolve casts it to long. The whole word must be used up: "2x" and "+2" are not numbers,
// while "007" is 7.
std::optional<std::size_t> whole_number(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Tries the word as a number first and as a production name second, so a name made of digits is
// found only when its number is out of range. The result counts from 1, which leaves 0 for "every
// sub-project".
std::size_t take_subproject(line_reader& in, const workspace_shape& shape) {
  const token& t = in.take();
  const std::size_t n = shape.production_names.size();
  if (const auto number = whole_number(t.text); number && *number >= 1 && *number <= n) return *number;
  for (std::size_t k = 0; k < n; ++k)
    if (shape.production_names[k] == t.text) return k + 1;
  in.fail_at(t, "no sub-project \"" + std::string(t.text) + "\": a number from 1 to " + std::to_string(n) +
                    " or a production file named in Processing/project_areas.txt");
}

// Gives a row counted from 1, within the rows of that fuel's table. As in take_subproject, a token
// must be waiting.
std::size_t take_row(line_reader& in, const workspace_shape& shape, fuel f) {
  const std::size_t rows = shape.rows[static_cast<std::size_t>(f)];
  const token& t = in.take();
  if (const auto number = whole_number(t.text); number && *number >= 1 && *number <= rows) return *number;
  const std::string table = std::string(fuel_table_name(f)) + " table";
  // An empty table has its own message, since "a number from 1 to 0" would offer no choice at all.
  if (rows == 0) in.fail_at(t, "no row \"" + std::string(t.text) + "\" in the " + table + ": it has no rows");
  in.fail_at(t, "no row \"" + std::string(t.text) + "\" in the " + table + ": a number from 1 to " +
                    std::to_string(rows));
}

// "10", "10%", "-10", "+10%": the sign as written and the per cent.
struct percent_token {
  // 0 when no sign was written. take_range needs the difference: "10" is a range to both sides,
  // while "-10" is the lower end of an uneven one.
  char sign = 0;
  double value = 0.0;
};

// Takes off one leading sign and one trailing per cent sign, then demands that the rest be a
// number to its last character. "+10%" gives the sign + and the value 10; the value itself carries
// no sign.
percent_token take_percent(line_reader& in, const token& t) {
  std::string_view text = t.text;
  percent_token result;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    result.sign = text.front();
    text.remove_prefix(1);
  }
  if (!text.empty() && text.back() == '%') text.remove_suffix(1);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result.value);
  // The test for empty text comes first because front() needs a character; "-" and "%" alone end
  // up here. A second minus is refused by hand, since from_chars would accept it, and isfinite
  // refuses "inf" and "nan".
  if (text.empty() || text.front() == '-' || ec != std::errc() || end != text.data() + text.size() ||
      !std::isfinite(result.value))
    in.fail_at(t, "bad range \"" + std::string(t.text) + "\": a number of per cent, such as 10 or 2.5");
  return result;
}

// A probability in a message: three significant digits.
std::string probability_text(double p) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", p);
  return text;
}

double signed_percent(const percent_token& p) noexcept { return p.sign == '-' ? -p.value : p.value; }

// triangular MIN MODE MAX, pert MIN MODE MAX: the first point already read.
void take_three_points(line_reader& in, const token& first, distribution& d) {
  // The second and third points are taken before the first is converted, so "pert x" is reported
  // as lacking its most likely point, not as a bad number.
  const token& second = in.take("the most likely point is missing: " + std::string(three_point_example));
  const percent_token mode = take_percent(in, second);
  const token& third = in.take("the greatest point is missing: " + std::string(three_point_example));
  const percent_token greatest = take_percent(in, third);
  d.three_point = true;
  d.minimum_percent = signed_percent(take_percent(in, first));
  d.most_likely_percent = signed_percent(mode);
  d.maximum_percent = signed_percent(greatest);
  // Equal neighbours pass this test; only a falling order is an error, and it is placed at the
  // first point.
  if (d.most_likely_percent < d.minimum_percent || d.maximum_percent < d.most_likely_percent)
    in.fail_at(first, "the three points go from the least to the greatest: " + std::string(three_point_example));
}

// The ranges a distribution other than lognormal takes, for a message.
std::string_view range_forms(distribution_kind kind) noexcept {
  // take_range asks for this text only when the distribution is not lognormal, and pert does not
  // get that far because it is read as three points. The last line covers both so that every path
  // returns.
  switch (kind) {
    case distribution_kind::normal: return "normal takes one range, such as 10 (for -10 % to +10 %)";
    case distribution_kind::uniform: return "uniform takes one range, such as 10 (for -10 % to +10 %)";
    case distribution_kind::triangular:
      return "triangular takes one range, such as 10 (for -10 % to +10 %), or three points, such as -20 0 +40";
    case distribution_kind::lognormal:
    case distribution_kind::pert: break;
  }
  return "lognormal takes one range, such as 10, or an uneven one, such as -20 +30";
}

// Stores both ends as distances from the value, without signs: "10" gives 10 and 10, "-20 +30"
// gives 20 and 30.
void take_range(line_reader& in, const token& first, distribution& d) {
  const percent_token lower = take_percent(in, first);
  if (lower.sign == 0) {
    d.lower_percent = lower.value;
    d.upper_percent = lower.value;
    return;
  }
  if (lower.sign != '-') in.fail_at(first, "an uneven range begins with its lower end, such as -20 +30");
  // A lone "-10" is most often meant as a range of 10: the answer shows the
  // forms this distribution takes, not lognormal's.
  if (in.at_end() && d.kind != distribution_kind::lognormal)
    in.fail_at(first, "an uneven range needs lognormal: " + std::string(range_forms(d.kind)));
  const token& second = in.take("the upper end of the range is missing: such as -20 +30");
  const percent_token upper = take_percent(in, second);
  // Without the demand for a plus, "-20 30" would leave open whether the second number is an upper
  // end or a slip.
  if (upper.sign != '+') in.fail_at(second, "the upper end of an uneven range begins with +, such as -20 +30");
  // Equal ends are the same as a single number, so "normal -10 +10" passes with 10 and 10, while
  // "normal -20 +30" is refused.
  if (d.kind != distribution_kind::lognormal && (lower.value < upper.value || upper.value < lower.value))
    in.fail_at(first,
               "an uneven range needs lognormal: normal, uniform and triangular take one range, such as 10, and "
               "triangular and pert also three points, such as -20 0 +40");
  d.lower_percent = lower.value;
  d.upper_percent = upper.value;
}

// A rank or year-to-year correlation: a number from -1 to 1 ("+0.6" as 0.6).
std::optional<double> correlation_number(std::string_view number) {
  // The plus is dropped because from_chars does not accept one. It is kept before a minus, so that
  // "+-0.5" fails instead of being read as -0.5.
  if (number.size() > 1 && number.front() == '+' && number[1] != '-') number.remove_prefix(1);
  double rho = 0.0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), rho);
  // The range test is written as a negation so that "nan", which from_chars can read, is refused
  // as well.
  if (ec != std::errc() || end != number.data() + number.size() || !(rho >= -1.0 && rho <= 1.0)) return std::nullopt;
  return rho;
}

// years same | independent | correlated RHO, the word years already read.
void take_years(line_reader& in, group& g) {
  g.years = in.take_word(year_words, "behaviour over the years", year_choice);
  // For same and independent, year_rho keeps its default, so two such groups compare equal when a
  // correlation joins them.
  if (g.years != year_behaviour::correlated) return;
  const token& t = in.take("the correlation from one year to the next is missing: a number from -1 to 1, such as 0.6");
  const auto rho = correlation_number(t.text);
  if (!rho)
    in.fail_at(t, "bad correlation from one year to the next \"" + std::string(t.text) +
                      "\": a number from -1 to 1, such as 0.6");
  g.year_rho = *rho;
}

// Reads the rest of the line: the distribution, its range or three points, then the options.
// g.kind must be set already, because it decides whether years is allowed. The test against zero
// comes last, when the options are known.
distribution take_distribution(line_reader& in, group& g) {
  distribution d;
  d.kind = in.take_word(distribution_words, "distribution", distribution_choice);
  const bool pert = d.kind == distribution_kind::pert;
  const token& first = in.take(pert ? "the three points are missing: " + std::string(three_point_example)
                                    : "the range is missing: the 95 % range in per cent, such as 10 (for -10 % to "
                                      "+10 %)");
  // A triangular line is told apart by the word after its first number: "triangular 10" and
  // "triangular 10 truncated" have one range, while "triangular -20 0 +40" has three points.
  const bool three_points = pert || (d.kind == distribution_kind::triangular && !in.at_end() &&
                                     !word_of(in.peek().text, option_words).has_value());
  if (three_points) {
    take_three_points(in, first, d);
  } else {
    take_range(in, first, d);
  }
  // A lower end of 100 % would put the multiplier at 1 - 100 / 100 = 0, which has no logarithm.
  if (d.kind == distribution_kind::lognormal && !(d.lower_percent < 100.0))
    in.fail_at(first, "a lognormal range stays above zero: its lower end must be below 100 %");
  // Once years has been read, any further word is an error, so years comes last on the line. mean
  // and truncated may stand in either order before it.
  bool years_given = false;
  while (!in.at_end()) {
    const token& t = in.take();
    const auto option = word_of(t.text, option_words);
    if (!option || years_given)
      in.fail_at(t, "unexpected \"" + std::string(t.text) + "\" after the range: mean, truncated or years");
    if (*option == range_option::years) {
      // account_subproject can scale production and onsite values year by year, whereas
      // prepare_national applies a single multiplier to tables that serve all the years.
      if (g.kind != group_kind::production && g.kind != group_kind::onsite)
        in.fail_at(t, "years is for production and onsite lines: the factor tables, consumption, midstream and "
                      "excluded shares are one set for every year");
      take_years(in, g);
      years_given = true;
    } else if (*option == range_option::mean) {
      if (d.kind != distribution_kind::lognormal)
        in.fail_at(t, "mean is for lognormal: the others have their mean at the value already, or at their "
                      "three points'");
      d.mean_at_value = true;
    } else {
      d.truncated_at_zero = true;
    }
  }
  // Asked only after the options, since truncated stands behind the range on the line. A range
  // that lies wholly at or below zero is refused even with truncated, because there would be
  // nothing left to draw from.
  if (reaches_zero(d)) {
    const double below = probability_below_zero(d);
    if (!(below < 1.0)) in.fail_at(first, "the whole range is at or below zero: a multiplier must be above zero");
    if (!d.truncated_at_zero)
      in.fail_at(first, "the range allows a multiplier at or below zero (a negative one with probability " +
                            probability_text(below) +
                            "): narrow it, use lognormal, or add truncated to draw only above zero");
  }
  return d;
}

// Compares just the fields that the kind uses, and compares them exactly. "production oil" and
// "production oil 2" therefore count as different inputs; both are accepted, and sub-project 2 is
// scaled by both.
bool same_inputs(const group& a, const group& b) noexcept {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case group_kind::production: return a.which_fuel == b.which_fuel && a.subproject == b.subproject;
    case group_kind::onsite: return a.which_gas == b.which_gas && a.subproject == b.subproject;
    case group_kind::factor: return a.which_fuel == b.which_fuel && a.which_gas == b.which_gas && a.row == b.row;
    case group_kind::consumption: return a.which_fuel == b.which_fuel && a.row == b.row;
    case group_kind::midstream: return a.which_fuel == b.which_fuel && a.field == b.field;
    case group_kind::excluded: return a.which_fuel == b.which_fuel;
  }
  return false;
}

// Reads the kind, then what that kind needs to name its inputs, then the distribution. The line
// number and the name are left for parse_uncertainty to fill in.
group parse_line(line_reader& in, const workspace_shape& shape) {
  group g;
  g.kind = in.take_word(kind_words, "input", "production, onsite, factor, consumption, midstream or excluded");
  // The word before the distribution, when there is one, picks a sub-project
  // or a row: a word that is a whole number or a production name, or any
  // word followed by a distribution. Any other word is a misspelt
  // distribution, and is reported as one.
  const auto selector_follows = [&] {
    // A distribution word wins over a production of the same name, which can then be chosen by its
    // number. In "production oil norml 10" the word norml is no number, no known production and
    // not followed by a distribution, so take_distribution reports it.
    if (in.at_end() || is_distribution(in.peek().text)) return false;
    const std::string_view word = in.peek().text;
    const token* after = in.peek_second();
    return whole_number(word).has_value() ||
           std::find(shape.production_names.begin(), shape.production_names.end(), word) !=
               shape.production_names.end() ||
           (after != nullptr && is_distribution(after->text));
  };
  switch (g.kind) {
    case group_kind::production:
      g.which_fuel = in.take_word(fuel_words, "fuel", fuel_choice);
      if (selector_follows()) g.subproject = take_subproject(in, shape);
      break;
    case group_kind::onsite:
      g.which_gas = in.take_word(gas_words, "gas", gas_choice);
      if (selector_follows()) g.subproject = take_subproject(in, shape);
      break;
    case group_kind::factor:
      g.which_fuel = in.take_word(fuel_words, "fuel", fuel_choice);
      g.which_gas = in.take_word(gas_words, "gas", gas_choice);
      if (selector_follows()) g.row = take_row(in, shape, g.which_fuel);
      break;
    case group_kind::consumption:
      g.which_fuel = in.take_word(fuel_words, "fuel", fuel_choice);
      // Checked before take_row, which takes its token without asking whether one is left.
      if (in.at_end() || is_distribution(in.peek().text)) {
        const std::string cause = "consumption needs a row of the " + std::string(fuel_table_name(g.which_fuel)) +
                                  " table: one multiplier on every row leaves the shares as they are";
        if (in.at_end()) in.fail_after_end(cause);
        in.fail_at(in.peek(), cause);
      }
      g.row = take_row(in, shape, g.which_fuel);
      break;
    case group_kind::midstream:
      g.which_fuel = in.take_word(fuel_words, "fuel", fuel_choice);
      g.field = in.take_word(midstream_words, "midstream parameter", "co2, ch4, n2o or output");
      break;
    case group_kind::excluded:
      g.which_fuel = in.take_word(fuel_words, "fuel", fuel_choice);
      break;
  }
  g.spread = take_distribution(in, g);
  // Joins all the tokens of the line, those already taken and a leading name included, so the text
  // shows the line as a whole without its comment.
  g.text = in.folded();
  return g;
}

// Gives messages the same form as line_reader, for errors found once the reader of that line is
// gone.
[[noreturn]] void fail_in_line(std::string_view file, long line, int column, const std::string& cause) {
  modelio::fail({std::string(file)}, "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + cause);
}

// A name begins with a letter, so resolve can't mistake it for a line number.
bool is_name(std::string_view name) noexcept {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (name.empty() || !letter(name.front())) return false;
  return std::all_of(name.begin(), name.end(),
                     [&](char c) { return letter(c) || digit(c) || c == '_' || c == '-' || c == '.'; });
}

// A correlation line as read; its groups are found once every line is.
struct group_reference {
  std::string text;
  // Kept because the group is looked up after the whole file is read, and an error then still has
  // to point at this word.
  int column = 0;
};
struct pending_correlation {
  long line = 0;
  group_reference first;
  group_reference second;
  double rho = 0.0;
};

constexpr std::string_view reference_choice = "its name or the number of its line";

// Reads "correlate A B RHO" without looking the groups up, so a correlation may stand above the
// lines it refers to.
pending_correlation take_correlation(line_reader& in, long line) {
  // The caller has only peeked at this word, so it is taken here to bring the first group next.
  in.take();  // correlate
  pending_correlation p;
  p.line = line;
  for (group_reference* r : {&p.first, &p.second}) {
    const token& t = in.take("a group is missing: " + std::string(reference_choice));
    *r = {std::string(t.text), t.column};
  }
  const token& t = in.take("the rank correlation is missing: a number from -1 to 1, such as 0.6");
  const auto rho = correlation_number(t.text);
  if (!rho) in.fail_at(t, "bad rank correlation \"" + std::string(t.text) + "\": a number from -1 to 1, such as 0.6");
  p.rho = *rho;
  if (!in.at_end())
    in.fail_at(in.peek(), "unexpected \"" + std::string(in.peek().text) + "\" after the rank correlation");
  return p;
}

std::size_t resolve(const pending_correlation& p, const group_reference& r, const std::vector<group>& groups,
                    std::string_view file) {
  if (const auto number = whole_number(r.text)) {
    for (std::size_t g = 0; g < groups.size(); ++g)
      if (groups[g].line == static_cast<long>(*number)) return g;
    fail_in_line(file, p.line, r.column, "line " + r.text + " holds no group: a group is " + std::string(reference_choice));
  }
  for (std::size_t g = 0; g < groups.size(); ++g)
    if (groups[g].name == r.text) return g;
  fail_in_line(file, p.line, r.column, "no group named \"" + r.text + "\": a group is " + std::string(reference_choice));
}

}  // namespace

// Works in two passes. The first reads the lines into groups and sets correlations aside; the
// second looks up their groups and checks each pair, then the whole set. The first problem found
// ends the reading through an error with its line and column.
uncertainty_setup parse_uncertainty(std::string_view text, std::string_view file_name, const workspace_shape& shape) {
  uncertainty_setup setup;
  std::vector<pending_correlation> pending;
  long number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // When there is no further line break the rest becomes empty, so a last line without one is
    // still read and the loop then ends.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    // Takes off the carriage return of a Windows line end, which is_blank does not count as a
    // blank and which would stick to the last word.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A # starts a comment wherever it stands, even inside a word, so a production whose name has
    // one can be chosen by number only.
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line_reader in(file_name, number, line);
    // Empty lines and comments are skipped after the count went up, so the numbers agree with what
    // an editor shows.
    if (in.at_end()) continue;
    if (same_word(in.peek().text, "correlate")) {
      pending.push_back(take_correlation(in, number));
      continue;
    }
    std::string name;
    // The colon must touch the name, as in "north: production oil normal 10". A colon alone gives
    // an empty name, which is_name refuses.
    if (in.peek().text.ends_with(':')) {
      const token& t = in.take();
      name = std::string(t.text.substr(0, t.text.size() - 1));
      if (!is_name(name))
        in.fail_at(t, "bad name \"" + name + "\": a letter, then letters, digits, _, - or ., before the colon");
      // Groups without a name hold an empty one and can't match here, because this name is not
      // empty.
      for (const group& earlier : setup.groups)
        if (earlier.name == name) in.fail_at(t, "the name \"" + name + "\" is line " + std::to_string(earlier.line) + "'s already");
    }
    group g = parse_line(in, shape);
    g.line = number;
    g.name = std::move(name);
    // Only a full repeat of the same inputs is refused. An overlap, such as a whole column and one
    // row of it, passes.
    for (const group& earlier : setup.groups)
      if (same_inputs(earlier, g))
        in.fail_at_column(1, "the same inputs as line " + std::to_string(earlier.line));
    // A group's place in this list is its number from here on: multipliers, plans and correlations
    // all refer to it by that index.
    setup.groups.push_back(std::move(g));
  }
  for (const pending_correlation& p : pending) {
    correlation c;
    c.first = resolve(p, p.first, setup.groups, file_name);
    c.second = resolve(p, p.second, setup.groups, file_name);
    c.rho = p.rho;
    c.line = p.line;
    // Compares the indices, so it also catches a group given once by its name and once by its line
    // number.
    if (c.first == c.second) fail_in_line(file_name, p.line, p.second.column, "a group is not correlated with itself");
    // Two groups of one multiplier each are correlated over the draws, two
    // that change alike from year to year within each year; a pair of the
    // two kinds, or of different series, has no one correlation to hold.
    const group& a = setup.groups[c.first];
    const group& b = setup.groups[c.second];
    // The two comparisons together ask whether the year_rho values are equal. Groups with
    // "correlated 0.6" and "correlated 0.5" are therefore refused, as are one with same and one
    // with independent.
    if (a.years != b.years || !(a.year_rho >= b.year_rho && a.year_rho <= b.year_rho))
      fail_in_line(file_name, p.line, p.second.column,
                   "lines " + std::to_string(a.line) + " and " + std::to_string(b.line) +
                       " change differently from year to year: a correlation joins two groups of the same years "
                       "words (years same, the default; years independent; or years correlated with one RHO)");
    // A pair counts as the same in either order, so "correlate A B" and "correlate B A" cannot
    // give two values for one correlation.
    for (const correlation& earlier : setup.correlations)
      if ((earlier.first == c.first && earlier.second == c.second) ||
          (earlier.first == c.second && earlier.second == c.first))
        fail_in_line(file_name, p.line, 1, "the same two groups as line " + std::to_string(earlier.line));
    setup.correlations.push_back(c);
  }
  // Needs the whole set, since correlations that are each possible can clash together: with A-B
  // 0.9, B-C 0.9 and A-C -0.9 the determinant is 1 - 1.458 - 2.43 = -2.888, below zero.
  if (const auto lines = impossible_correlations(setup.groups.size(), setup.correlations)) {
    std::string list;
    for (std::size_t i = 0; i < lines->size(); ++i) {
      // Puts "and" before the last number and commas before the others, as in "3, 5 and 8".
      if (i > 0) list += i + 1 == lines->size() ? " and " : ", ";
      list += std::to_string((*lines)[i]);
    }
    // Placed at the last of them, where the set became impossible, as every
    // other problem is placed at its line.
    fail_in_line(file_name, lines->back(), 1,
                 "the correlations of lines " + list +
                     " cannot hold together: the matrix of their rank correlations is not positive semi-definite, "
                     "so no variables have them; weaken one of them");
  }
  return setup;
}

// Returns the groups alone, but the correlation lines are still read and checked, so a bad one
// makes this fail too.
std::vector<group> parse_groups(std::string_view text, std::string_view file_name, const workspace_shape& shape) {
  return parse_uncertainty(text, file_name, shape).groups;
}

// The path serves both to read the file and to name it in the messages.
uncertainty_setup read_uncertainty(const workspace_shape& shape) {
  return parse_uncertainty(read_text_file(uncertainty_path), uncertainty_path, shape);
}

std::vector<group> read_groups(const workspace_shape& shape) { return read_uncertainty(shape).groups; }

}  // namespace ghguncertainty
