// The compiled part of the Python package: ghgmodel/__init__.py shapes what
// these functions return into DataFrames. Files are read and written with
// the programs' own readers and writers, inside the working directory
// (entered for the length of the call, with the GIL held, since the current
// directory is the whole process's); the computations run in memory without
// the GIL.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <filesystem>
#include <type_traits>
#include <variant>

#include "computations.hpp"
#include "helpers.hpp"
#include "accounting/stage_files.hpp"
#include "ghgreport/findings.hpp"
#include "ghguncertainty/command.hpp"
#include "ghguncertainty/manifest.hpp"
#include "modelio/error.hpp"
#include "modelio/program.hpp"
#include "modelio/records.hpp"
#include "python_errors.hpp"
#include "python_inputs.hpp"
#include "ghguncertainty/result_files.hpp"
#include "uncertainty_tables.hpp"
#include "watched_run.hpp"
#include "write_inputs.hpp"

namespace py = pybind11;

namespace ghgmodel {
namespace {

// Why `directory` cannot be entered, as an errno.
int entry_errno(const std::string& directory) {
  struct stat info {};
  if (directory.find('\0') != std::string::npos) return ENOENT;
  if (::stat(directory.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  return ::access(directory.c_str(), X_OK) != 0 ? errno : 0;
}

// Runs `body` in `directory`, failures naming their files as seen from
// where Python runs ("ws/Production/x"), as the programs do with a DIR.
template <class Body>
auto in_directory(const std::string& directory, Body&& body) {
  std::optional<modelio::working_directory> inside;
  try {
    inside.emplace(directory);
  } catch (const modelio::model_error& e) {
    // The failure names no errno: found again, so that Python can tell a
    // missing directory (FileNotFoundError) from another fault.
    throw modelio::model_error(e.place(), e.cause(), entry_errno(directory));
  }
  try {
    return body();
  } catch (const modelio::model_error& e) {
    throw modelio::named_in_workspace(e, directory);
  }
}

py::dict read_workspace(const std::string& directory) {
  model_inputs in = in_directory(directory, [] { return read_inputs(); });
  // Kept for later, named as the failures above are.
  for (std::optional<modelio::model_error>* problem :
       {&in.rates_problem, &in.uncertainty.problem, &in.accepted_findings.problem})
    if (*problem) *problem = modelio::named_in_workspace(**problem, directory);
  return to_python(in);
}

void write_workspace(const py::dict& inputs, const std::string& directory) {
  const model_inputs in = from_python(inputs);
  std::error_code made;
  std::filesystem::create_directories(directory, made);
  in_directory(directory, [&] {
    write_inputs(in);
    return 0;
  });
}

py::list year_texts(const model_inputs& in, const std::vector<std::size_t>& sub, const std::vector<std::size_t>& year) {
  py::list out;
  for (std::size_t i = 0; i < sub.size(); ++i)
    out.append(text_to_python(in.subprojects[sub[i]].production[year[i]].year.trimmed()));
  return out;
}

template <class T>
py::array_t<T> array_of(const std::vector<T>& v) {
  return py::array_t<T>(static_cast<py::ssize_t>(v.size()), v.data());
}

py::dict tally_of(const py::dict& inputs) {
  const model_inputs in = from_python(inputs);
  std::vector<std::vector<accounting::year_emissions>> result;
  {
    const py::gil_scoped_release unlocked;
    result = tally(in);
  }
  // Rows as the stage files hold them: sub-project, stage, year.
  std::vector<std::size_t> sub, year;
  std::vector<std::int32_t> subproject_index, stage_index;
  std::array<std::vector<float>, 4> gases;
  for (std::size_t k = 0; k < result.size(); ++k)
    for (const modelio::stage s : modelio::stages)
      for (std::size_t y = 0; y < result[k].size(); ++y) {
        const accounting::stage_values& v = accounting::values_of(result[k][y], s);
        sub.push_back(k);
        year.push_back(y);
        subproject_index.push_back(static_cast<std::int32_t>(k));
        stage_index.push_back(static_cast<std::int32_t>(s));
        gases[0].push_back(v.co2e);
        gases[1].push_back(v.co2);
        gases[2].push_back(v.ch4);
        gases[3].push_back(v.n2o);
      }
  py::dict out;
  out["subproject"] = array_of(subproject_index);
  out["stage"] = array_of(stage_index);
  out["year"] = year_texts(in, sub, year);
  out["co2e"] = array_of(gases[0]);
  out["co2"] = array_of(gases[1]);
  out["ch4"] = array_of(gases[2]);
  out["n2o"] = array_of(gases[3]);
  return out;
}

py::dict swap_of(const py::dict& inputs) {
  const model_inputs in = from_python(inputs);
  if (!in.rates) throw input_error("rates: no rate table");
  std::vector<std::vector<fuelswap::substituted_production>> result;
  {
    const py::gil_scoped_release unlocked;
    result = swap(in);
  }
  std::vector<std::size_t> sub, year;
  std::vector<std::int32_t> subproject_index;
  std::array<std::vector<float>, 3> fuels;
  for (std::size_t k = 0; k < result.size(); ++k)
    for (std::size_t y = 0; y < result[k].size(); ++y) {
      sub.push_back(k);
      year.push_back(y);
      subproject_index.push_back(static_cast<std::int32_t>(k));
      fuels[0].push_back(result[k][y].oils_substituted);
      fuels[1].push_back(result[k][y].ngas_substituted);
      fuels[2].push_back(result[k][y].coal_substituted);
    }
  py::dict out;
  out["subproject"] = array_of(subproject_index);
  out["year"] = year_texts(in, sub, year);
  out["oil"] = array_of(fuels[0]);
  out["gas"] = array_of(fuels[1]);
  out["coal"] = array_of(fuels[2]);
  return out;
}

py::dict alternative_of(const py::dict& inputs, const std::string& onsite) {
  const std::optional<fuelswap::onsite_assumption> assumption = fuelswap::onsite_assumption_named(onsite);
  if (!assumption) throw input_error("onsite: \"none\" or \"own-intensity\", not \"" + onsite + "\"");
  const model_inputs in = from_python(inputs);
  if (!in.rates) throw input_error("rates: no rate table");
  std::vector<std::vector<fuelswap::alternative_year>> result;
  {
    const py::gil_scoped_release unlocked;
    result = alternative(in, *assumption);
  }
  std::vector<std::size_t> sub, year;
  std::vector<std::int32_t> subproject_index;
  std::array<std::vector<float>, 6> values;
  for (std::size_t k = 0; k < result.size(); ++k)
    for (std::size_t y = 0; y < result[k].size(); ++y) {
      const fuelswap::alternative_year& a = result[k][y];
      sub.push_back(k);
      year.push_back(y);
      subproject_index.push_back(static_cast<std::int32_t>(k));
      for (const auto& [i, v] : {std::pair{0, a.production.value1}, std::pair{1, a.production.value2},
                                 std::pair{2, a.production.value3}, std::pair{3, a.onsite.value1},
                                 std::pair{4, a.onsite.value2}, std::pair{5, a.onsite.value3}})
        values[static_cast<std::size_t>(i)].push_back(v);
    }
  py::dict out;
  out["subproject"] = array_of(subproject_index);
  out["year"] = year_texts(in, sub, year);
  const std::array<const char*, 6> names{"oil", "gas", "coal", "co2", "ch4", "n2o"};
  for (std::size_t i = 0; i < names.size(); ++i) out[names[i]] = array_of(values[i]);
  return out;
}

// The severity as ghgcheck prints it: an accepted finding is a note.
const char* severity_text(const ghgcheck::finding& f) {
  if (!f.accepted_reason.empty()) return "note";
  return f.level == ghgcheck::severity::error ? "error" : "warning";
}

// ghgcheck's findings in `directory`, its files named behind `shown_in`
// (the directory as the user named it; empty for names as in the directory).
// Each finding keyed by the one sub-project it concerns, as Report/findings.csv
// keys it: (number, tag, production file, display name), or (None, "", "", "") for a finding
// in a file several share, or none; when the lists cannot be read, none is.
py::list check_of(const std::string& directory, const std::string& program, const std::string& shown_in) {
  ghgreport::workspace_stages names;
  const ghgcheck::report r = in_directory(directory, [&] {
    try {
      names = ghgreport::read_workspace_names();
    } catch (const modelio::model_error&) {
      names = {};  // a finding of the check itself
    }
    return check_here(program);
  });
  const ghgreport::input_findings sorted = ghgreport::sort_findings(r.findings(), names);
  py::list out;
  for (std::size_t k = 0; k < sorted.findings.size(); ++k) {
    const ghgcheck::finding& f = sorted.findings[k];
    py::object number = py::none();
    std::string_view tag, production, name;
    if (sorted.concerns[k].size() == 1) {
      const ghgreport::subproject_stages& sub = names.subprojects[sorted.concerns[k].front()];
      number = py::int_(sub.number);
      tag = sub.tag;
      production = sub.prodfilename.trimmed();
      name = sub.name;
    }
    out.append(py::make_tuple(number, text_to_python(tag), text_to_python(production), text_to_python(name),
                              text_to_python(f.code),
                              severity_text(f),
                              text_to_python(modelio::in_workspace(shown_in, f.where.file)), f.where.line,
                              f.where.column, text_to_python(f.message), ghgcheck::scope_name(f.concerns),
                              text_to_python(f.accepted_reason)));
  }
  return out;
}

// The run that uncertainty() asks for. `options` are the program's own
// (--draws 500 --seed 7 ...); `groups_text` is None when there is no
// uncertainty file; `directory` names it in messages as the program would.
// Text given in Python (`groups_given`) is named "groups" in messages.
uncertainty_run uncertainty_plan(const py::dict& inputs, const py::object& groups_text, const std::string& directory,
                                 const std::vector<std::string>& options, bool groups_given = false) {
  const ghguncertainty::run_settings settings = uncertainty_settings(options);
  const model_inputs in = from_python(inputs);
  const std::string groups_file =
      groups_given ? std::string("groups") : modelio::in_workspace(directory, modelio::uncertainty_path);
  if (groups_text.is_none())
    modelio::fail({groups_file}, "cannot open for reading: " + modelio::system_reason(ENOENT), ENOENT);
  return plan_uncertainty(in, text_from_python(groups_text, "uncertainty_text"), groups_file, settings);
}

// ghguncertainty's result files as (path, text) pairs, their very bytes.
py::list uncertainty_files_of(const py::dict& inputs, const py::object& groups_text, const std::string& directory,
                              const std::vector<std::string>& options) {
  const uncertainty_run plan = uncertainty_plan(inputs, groups_text, directory, options);
  const ghguncertainty::monte_carlo_result result = draw_watched(plan, py::none());
  std::vector<result_file> files;
  {
    const py::gil_scoped_release unlocked;
    files = plan.files(result);
  }
  py::list out;
  for (const result_file& f : files) out.append(py::make_tuple(text_to_python(f.path), text_to_python(f.text)));
  return out;
}

py::object column_to_python(const table_column& column) {
  return std::visit(
      [](const auto& values) -> py::object {
        using value = typename std::decay_t<decltype(values)>::value_type;
        if constexpr (std::is_same_v<value, std::string>) {
          py::list out;
          for (const std::string& v : values) out.append(text_to_python(v));
          return py::object(std::move(out));
        } else if constexpr (std::is_same_v<value, bool>) {
          py::array_t<bool> out(static_cast<py::ssize_t>(values.size()));
          bool* p = out.mutable_data();
          for (const bool v : values) *p++ = v;
          return py::object(std::move(out));
        } else {
          return array_of(values);
        }
      },
      column);
}

// ghguncertainty's results as [(name, column names, {column: values})], the
// tables of its three files; `report` as for draw_watched.
// The tables of every result file, and how the run was made: the program,
// its version and the settings its run manifest records, in order.
py::tuple uncertainty_of(const py::dict& inputs, const py::object& groups_text, const std::string& directory,
                         const std::vector<std::string>& options, const py::object& report, bool groups_given) {
  const uncertainty_run plan = uncertainty_plan(inputs, groups_text, directory, options, groups_given);
  const ghguncertainty::monte_carlo_result result = draw_watched(plan, report);
  std::vector<result_table> tables;
  {
    const py::gil_scoped_release unlocked;
    tables = uncertainty_tables(plan.inputs, plan.setup.groups, result, plan.settings.percentile_names);
  }
  py::list out;
  for (const result_table& t : tables) {
    py::dict columns;
    py::list names;
    for (std::size_t c = 0; c < t.columns.size(); ++c) {
      names.append(t.column_names[c]);
      columns[py::str(t.column_names[c])] = column_to_python(t.columns[c]);
    }
    out.append(py::make_tuple(t.name, names, columns));
  }
  py::dict run;
  run["program"] = std::string(ghguncertainty::command.program);
  run["version"] = std::string(modelio::program_version());
  for (const auto& [name, value] : ghguncertainty::manifest_settings(plan.settings))
    run[py::str(name)] = text_to_python(value);
  // With --draws-out: the bytes of its array file and the text of its index.
  py::object draws = py::none();
  if (plan.settings.keep_draws) {
    const ghguncertainty::draws_files kept = ghguncertainty::draws_out_files(plan.inputs, result);
    draws = py::make_tuple(py::bytes(kept.array), text_to_python(kept.index));
  }
  return py::make_tuple(out, run, draws);
}

// A record as the programs write it, for comparisons with their files.
template <const auto& Format, class... Values>
py::str record_line(const std::string& year, Values... values) {
  std::string record;
  // Named, since the item holds a view of it.
  const modelio::text4 year_text(year);
  const std::array<modelio::item_value, 1 + sizeof...(Values)> items{modelio::value_of(year_text),
                                                                     modelio::value_of(values)...};
  modelio::encode_record(record, modelio::layout_of<Format>(), items);
  return text_to_python(record);
}

}  // namespace
}  // namespace ghgmodel

PYBIND11_MODULE(_ghgmodel, m) {
  using namespace ghgmodel;
  m.doc() = "The compiled part of ghgmodel: use the ghgmodel package.";
  m.attr("__version__") = std::string(modelio::program_version());

  add_exceptions(m);

  m.def("read_workspace", &read_workspace, py::arg("directory"));
  m.def("write_workspace", &write_workspace, py::arg("inputs"), py::arg("directory"));
  m.def("tally", &tally_of, py::arg("inputs"));
  m.def("swap", &swap_of, py::arg("inputs"));
  m.def("alternative", &alternative_of, py::arg("inputs"), py::arg("onsite"));
  m.def("check", &check_of, py::arg("directory"), py::arg("program"), py::arg("shown_in"));
  m.def("uncertainty", &uncertainty_of, py::arg("inputs"), py::arg("groups_text"), py::arg("directory"),
        py::arg("options"), py::arg("report") = py::none(), py::arg("groups_given") = false);
  m.def("uncertainty_files", &uncertainty_files_of, py::arg("inputs"), py::arg("groups_text"), py::arg("directory"),
        py::arg("options"));
  m.attr("UNCERTAINTY_FILE") = std::string(modelio::uncertainty_path);
  m.def("stage_line", &record_line<modelio::stage_format, float, float, float, float>, py::arg("year"),
        py::arg("co2e"), py::arg("co2"), py::arg("ch4"), py::arg("n2o"),
        "A stage file's record, as ghgtally writes it.");
  m.def("annual_line", &record_line<modelio::annual_format, float, float, float>, py::arg("year"),
        py::arg("value1"), py::arg("value2"), py::arg("value3"),
        "A production, onsite-emission or substituted-production record, as the programs write it.");
}
