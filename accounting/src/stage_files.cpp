#include "accounting/stage_files.hpp"

#include "modelio/records.hpp"

namespace accounting {
namespace {

struct stage_text {
  std::string_view opening;  // after the file is opened, followed by its name
  std::string_view writing;  // before each record
};

constexpr std::array<stage_text, 4> texts{{
    {"Preparing main output file:", "Writing total emissions to files."},
    {"Preparing upsteam output file:", "Writing upstream emissions to files."},
    {"Preparing midstream output file:", "Writing midstream emissions to files."},
    {"Preparing downstream output file:", "Writing downstream emissions to files."},
}};

const modelio::record_layout& stage_layout() { return modelio::layout_of<modelio::stage_format>(); }

}  // namespace

stage_files open_stage_files(const modelio::text24& prodfilename, modelio::console& out) {
  stage_files files;
  for (const stage s : stages) {
    const auto i = static_cast<std::size_t>(s);
    files.name[i] = modelio::stage_file_name(prodfilename, s);
    files.file[i] = modelio::open_file(files.name[i].trimmed(), modelio::file_status::unknown_file);
    modelio::console_line(out, texts[i].opening, files.name[i]);
  }
  return files;
}

void write_stage_year(stage_files& files, const modelio::text4& year, const year_emissions& e,
                      modelio::console& out) {
  // The four files of a sub-project lose their earlier records together: a
  // run that cannot write the first total record leaves none of an earlier
  // run's upstream, midstream or downstream records beside an empty total.
  for (auto& f : files.file) f.begin_writing();
  for (const stage s : stages) {
    const auto i = static_cast<std::size_t>(s);
    const stage_values& v = values_of(e, s);
    modelio::console_line(out, texts[i].writing);
    modelio::write_record(files.file[i], stage_layout(), year, v.co2e, v.co2, v.ch4, v.n2o);
  }
}

void close_stage_files(stage_files& files) {
  for (auto& f : files.file) modelio::close_file(f);
}

}  // namespace accounting
