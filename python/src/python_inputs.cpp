/*
 * Converts the model's inputs to a Python dict (to_python) and builds them again from one
 * (from_python). Both use the same keys and the same order of fields, so a change in one has to be
 * made in the other. Going in, each value is checked for type, shape and length before it is
 * copied, and a misfit throws an input_error that names the place. from_python does not read the
 * `_problem` entries that to_python writes, so they do not come back.
 */
#include "python_inputs.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <tuple>

namespace ghgmodel {
namespace {

namespace py = pybind11;
using floats = py::array_t<float, py::array::c_style>;

// --- To Python --------------------------------------------------------------

py::list texts(const auto& values) {
  py::list out;
  for (const auto& v : values) out.append(text_to_python(v.trimmed()));
  return out;
}

// Gathers one member of each record into an array of its own, as long as the source; `member` is a
// function that picks the value.
floats column(const auto& source, auto member) {
  floats out(static_cast<py::ssize_t>(source.size()));
  float* p = out.mutable_data();
  for (const auto& v : source) *p++ = member(v);
  return out;
}

// Built without a base object, the array copies the floats, so it does not depend on the life of
// the vector.
floats values(const std::vector<float>& source) { return floats(static_cast<py::ssize_t>(source.size()), source.data()); }

// The names are taken as a reference to an array of exactly three, so a list of another length
// does not compile. names[0] goes with value1, names[1] with value2 and names[2] with value3;
// annual_from relies on the same pairing.
py::dict annual(const std::vector<modelio::annual_record>& years, const char* (&names)[3]) {
  py::dict out;
  py::list year;
  for (const auto& r : years) year.append(text_to_python(r.year.trimmed()));
  out["year"] = year;
  out[names[0]] = column(years, [](const modelio::annual_record& r) { return r.value1; });
  out[names[1]] = column(years, [](const modelio::annual_record& r) { return r.value2; });
  out[names[2]] = column(years, [](const modelio::annual_record& r) { return r.value3; });
  return out;
}

const char* production_columns[3] = {"oil", "gas", "coal"};
const char* onsite_columns[3] = {"co2", "ch4", "n2o"};

// --- From Python ------------------------------------------------------------

py::handle entry(const py::dict& d, const char* key, const std::string& where) {
  // Tested first so that a missing key becomes an input_error that says where, not a bare
  // KeyError. The handle returned is borrowed: it is good only while the dict still holds the
  // value.
  if (!d.contains(key)) throw input_error(where + ": no " + key);
  return d[key];
}

py::dict dict_of(const py::handle& value, const std::string& field) {
  // reinterpret_borrow checks nothing itself, so the type has to be tested before it; list_of does
  // the same.
  if (!py::isinstance<py::dict>(value)) throw input_error(field + ": expected a dict");
  return py::reinterpret_borrow<py::dict>(value);
}

py::list list_of(const py::handle& value, const std::string& field) {
  if (!py::isinstance<py::list>(value)) throw input_error(field + ": expected a list");
  return py::reinterpret_borrow<py::list>(value);
}

// A 1-D float32 array of `size` values (any size when negative).
std::vector<float> floats_from(const py::handle& value, const std::string& field, py::ssize_t size = -1) {
  // check_ looks at the array as it is and converts nothing: a float64 array or a list of numbers
  // is refused, not rounded silently to single precision.
  if (!floats::check_(value)) throw input_error(field + ": expected single-precision (float32) values");
  const auto a = py::reinterpret_borrow<floats>(value);
  // The number of dimensions comes before the length, as shape(0) does not exist for an array of
  // none.
  if (a.ndim() != 1) throw input_error(field + ": expected one column of values");
  if (size >= 0 && a.shape(0) != size)
    throw input_error(field + ": " + std::to_string(a.shape(0)) + " values where " + std::to_string(size) +
                      " are needed");
  const float* p = a.data();
  // Copied out, so the values no longer depend on the Python array.
  return {p, p + a.shape(0)};
}

template <std::size_t N>
modelio::fixed_text<N> fixed_from(const py::handle& value, const std::string& field) {
  // The length is measured in encoded bytes, not in Python characters: an "é" typed in Python
  // takes two of the N, while a byte that came in as a surrogate escape takes one again.
  const std::string bytes = text_from_python(value, field);
  if (bytes.size() > N)
    throw input_error(field + ": \"" + modelio::printable(bytes) + "\" is longer than the " + std::to_string(N) +
                      " characters of its field");
  return modelio::fixed_text<N>(bytes);
}

std::vector<modelio::annual_record> annual_from(const py::dict& d, const std::string& where,
                                                const char* (&names)[3]) {
  // The list of years sets the length that the three columns must have: with 3 years, a column of
  // 2 values is refused. Each year must be a str of at most 4 bytes, so "2030" passes and the
  // integer 2030 does not. Rows are counted from 1 in the messages.
  const py::list year = list_of(entry(d, "year", where), where + ".year");
  const auto n = static_cast<py::ssize_t>(year.size());
  const std::vector<float> v1 = floats_from(entry(d, names[0], where), where + "." + names[0], n);
  const std::vector<float> v2 = floats_from(entry(d, names[1], where), where + "." + names[1], n);
  const std::vector<float> v3 = floats_from(entry(d, names[2], where), where + "." + names[2], n);
  std::vector<modelio::annual_record> years(year.size());
  for (std::size_t i = 0; i < years.size(); ++i)
    years[i] = {fixed_from<4>(year[i], where + ".year, row " + std::to_string(i + 1)), v1[i], v2[i], v3[i]};
  return years;
}

// Reads the columns of one fuel, each as long as the list of end uses. The "consumption" column
// fills `share`, as to_python takes it from there. The table is left as read: national_of finishes
// it later, on a copy.
accounting::factor_table table_from(const py::dict& d, const std::string& where) {
  accounting::factor_table t;
  const py::list names = list_of(entry(d, "end_use", where), where + ".end_use");
  const auto n = static_cast<py::ssize_t>(names.size());
  for (std::size_t i = 0; i < names.size(); ++i)
    t.name.push_back(fixed_from<22>(names[i], where + ".end_use, row " + std::to_string(i + 1)));
  t.share = floats_from(entry(d, "consumption", where), where + ".consumption", n);
  t.co2 = floats_from(entry(d, "co2", where), where + ".co2", n);
  t.ch4 = floats_from(entry(d, "ch4", where), where + ".ch4", n);
  t.n2o = floats_from(entry(d, "n2o", where), where + ".n2o", n);
  return t;
}

const char* fuel_keys[3] = {"oil", "gas", "coal"};

}  // namespace

py::str text_to_python(std::string_view bytes) {
  // The decoder returns a new reference, which reinterpret_steal takes over without adding
  // another. A byte that is not valid UTF-8, say a lone 0xE9, becomes the surrogate U+DCE9, and
  // text_from_python turns that back into 0xE9.
  return py::reinterpret_steal<py::str>(
      PyUnicode_DecodeUTF8(bytes.data(), static_cast<py::ssize_t>(bytes.size()), "surrogateescape"));
}

std::string text_from_python(const py::handle& value, const std::string& field) {
  if (!py::isinstance<py::str>(value))
    throw input_error(field + ": expected text (str), found " + std::string(py::str(py::type::of(value).attr("__name__"))));
  const auto bytes = py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(value.ptr(), "utf-8", "surrogateescape"));
  // Encoding fails for a surrogate that stands for no byte, such as U+D800. Python's own error is
  // then passed on, not an input_error.
  if (!bytes) throw py::error_already_set();
  return std::string(py::bytes(bytes));
}

py::dict to_python(const model_inputs& in) {
  py::dict out;
  // One row for each fuel (oil, gas, coal) and one column for each of five figures. The unchecked
  // view tests no index, so the loops have to stay within this shape.
  floats midstream({py::ssize_t{3}, py::ssize_t{5}});
  auto m = midstream.mutable_unchecked<2>();
  for (py::ssize_t f = 0; f < 3; ++f) {
    const accounting::overall_record& r = in.midstream[static_cast<std::size_t>(f)];
    // The order of these five is what from_python counts on when it fills the record by position.
    const float row[5] = {r.process_co2, r.process_ch4, r.process_n2o, r.national_output, r.excluded_share};
    for (py::ssize_t c = 0; c < 5; ++c) m(f, c) = row[c];
  }
  out["midstream"] = midstream;

  py::dict factors;
  for (std::size_t f = 0; f < 3; ++f) {
    const accounting::factor_table& t = in.factors[f];
    py::dict table;
    table["end_use"] = texts(t.name);
    table["consumption"] = values(t.share);
    table["co2"] = values(t.co2);
    table["ch4"] = values(t.ch4);
    table["n2o"] = values(t.n2o);
    factors[fuel_keys[f]] = table;
  }
  out["factors"] = factors;

  py::list subprojects;
  for (const subproject& sub : in.subprojects) {
    py::dict s;
    s["production_file"] = text_to_python(sub.prodfilename.trimmed());
    s["onsite_file"] = text_to_python(sub.onemfilename.trimmed());
    s["production"] = annual(sub.production, production_columns);
    s["onsite"] = annual(sub.onsite, onsite_columns);
    subprojects.append(s);
  }
  out["subprojects"] = subprojects;
  out["odd_count"] = in.odd_count;

  // Rates that could not be read leave this empty, and Python gets None for them, with the reason
  // under "rates_problem".
  if (in.rates) {
    py::dict rates;
    rates["heading"] = text_to_python(in.rates->heading.trimmed());
    rates["label"] = texts(in.rates->label);
    rates["oil"] = column(in.rates->percent, [](const fuelswap::rate_line& r) { return r.oils; });
    rates["gas"] = column(in.rates->percent, [](const fuelswap::rate_line& r) { return r.ngas; });
    rates["coal"] = column(in.rates->percent, [](const fuelswap::rate_line& r) { return r.coal; });
    out["rates"] = rates;
  } else {
    out["rates"] = py::none();
  }
  const auto problem = [](const std::optional<modelio::model_error>& e) {
    return e ? python_error(*e) : py::object(py::none());
  };
  out["rates_problem"] = problem(in.rates_problem);
  // An empty text and a missing one stay apart: the first arrives as "", the second as None.
  const auto text = [](const std::optional<std::string>& t) {
    return t ? py::object(text_to_python(*t)) : py::object(py::none());
  };
  out["uncertainty"] = text(in.uncertainty.text);
  out["uncertainty_problem"] = problem(in.uncertainty.problem);
  out["accepted_findings"] = text(in.accepted_findings.text);
  out["accepted_findings_problem"] = problem(in.accepted_findings.problem);
  return out;
}

model_inputs from_python(const py::dict& d) {
  model_inputs in;
  // Checked and copied in a function called on the spot, so that the result can be const. The
  // shape is settled before the copy, which takes 3 x 5 = 15 values in one run.
  const std::vector<float> midstream = [&] {
    const py::handle m = entry(d, "midstream", "inputs");
    if (!floats::check_(m)) throw input_error("midstream: expected single-precision (float32) values");
    const auto a = py::reinterpret_borrow<floats>(m);
    if (a.ndim() != 2 || a.shape(0) != 3 || a.shape(1) != 5)
      throw input_error("midstream: expected 3 rows (oil, gas, coal) of 5 values");
    return std::vector<float>(a.data(), a.data() + 15);
  }();
  for (std::size_t f = 0; f < 3; ++f) {
    // The rows lie one after the other, so coal (f = 2) starts at value 10 and ends at 14.
    const float* row = &midstream[5 * f];
    in.midstream[f] = {row[0], row[1], row[2], row[3], row[4]};
  }

  const py::dict factors = dict_of(entry(d, "factors", "inputs"), "factors");
  for (std::size_t f = 0; f < 3; ++f) {
    const std::string where = std::string("factors['") + fuel_keys[f] + "']";
    in.factors[f] = table_from(dict_of(entry(factors, fuel_keys[f], "factors"), where), where);
  }

  const py::list subprojects = list_of(entry(d, "subprojects", "inputs"), "subprojects");
  for (const py::handle item : subprojects) {
    const py::dict s = dict_of(item, "subprojects");
    // The name serves only the messages and is not kept in the inputs. Without one, the position
    // from 1 stands in: the list holds the sub-projects accepted so far, so the first is '1'.
    const std::string name = s.contains("name") ? text_from_python(s["name"], "subproject name")
                                                : std::to_string(in.subprojects.size() + 1);
    const std::string where = "'" + modelio::printable(name) + "'";
    subproject sub;
    sub.prodfilename = fixed_from<24>(entry(s, "production_file", where), "subprojects[" + where + "].production_file");
    sub.onemfilename = fixed_from<24>(entry(s, "onsite_file", where), "subprojects[" + where + "].onsite_file");
    sub.production = annual_from(dict_of(entry(s, "production", where), "production[" + where + "]"),
                                 "production[" + where + "]", production_columns);
    sub.onsite = annual_from(dict_of(entry(s, "onsite", where), "onsite[" + where + "]"), "onsite[" + where + "]",
                             onsite_columns);
    // annual_from makes the columns agree within each table; this makes the two tables agree with
    // each other.
    if (sub.production.size() != sub.onsite.size())
      throw input_error("onsite[" + where + "]: " + std::to_string(sub.onsite.size()) + " years where production[" +
                        where + "] has " + std::to_string(sub.production.size()) +
                        ": both are read for the same years");
    in.subprojects.push_back(std::move(sub));
  }
  // A missing key counts as false; otherwise Python's own truth test decides, so 1 is as good as
  // True.
  in.odd_count = d.contains("odd_count") && py::bool_(d["odd_count"]);

  // A missing key and None mean the same, no rates, so the None that to_python writes is taken
  // back.
  if (d.contains("rates") && !d["rates"].is_none()) {
    const py::dict r = dict_of(d["rates"], "rates");
    fuelswap::rate_table table;
    table.heading = modelio::text49(text_from_python(entry(r, "heading", "rates"), "rates.heading"));
    if (text_from_python(r["heading"], "rates.heading").size() > 33)
      throw input_error("rates.heading: longer than the 33 characters of its field");
    const py::list labels = list_of(entry(r, "label", "rates"), "rates.label");
    // The loop below indexes five labels, so their number is settled first; floats_from does as
    // much for the three columns.
    if (labels.size() != 5) throw input_error("rates: expected 5 lines, found " + std::to_string(labels.size()));
    const std::vector<float> oil = floats_from(entry(r, "oil", "rates"), "rates.oil", 5);
    const std::vector<float> gas = floats_from(entry(r, "gas", "rates"), "rates.gas", 5);
    const std::vector<float> coal = floats_from(entry(r, "coal", "rates"), "rates.coal", 5);
    for (std::size_t i = 0; i < 5; ++i) {
      table.label[i] = fixed_from<13>(labels[i], "rates.label, row " + std::to_string(i + 1));
      table.percent[i] = {oil[i], gas[i], coal[i]};
    }
    in.rates = table;
  }
  // Each entry gives the key in the dict, the name used in messages and the place to fill. A
  // missing key or None leaves the place empty, while "" is stored as a text.
  for (const auto& [key, field, target] :
       {std::tuple{"uncertainty", "uncertainty_text", &in.uncertainty.text},
        std::tuple{"accepted_findings", "accepted_findings_text", &in.accepted_findings.text}})
    if (d.contains(key) && !d[key].is_none()) *target = text_from_python(d[key], field);
  return in;
}

}  // namespace ghgmodel
