#pragma once
// Writing the report into Report/ of the working directory. The folder is
// made when missing; the files are replaced all or none, as
// modelio/replace_files.hpp does it. Nothing else in the folder is touched.
// A failure is a modelio::model_error naming the file.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "ghgreport/comparison.hpp"
#include "ghgreport/findings.hpp"
#include "ghgreport/metrics.hpp"
#include "modelio/replace_files.hpp"
#include "modelio/workspace_files.hpp"

namespace ghgreport {

inline constexpr std::string_view csv_name = "Report/stages.csv";
inline constexpr std::string_view page_name = "Report/index.html";
static_assert(modelio::in_report_folder(csv_name) && modelio::in_report_folder(page_name));

// Every file the report replaces, for the removal of what a killed run left
// beside them (modelio/report_lock.hpp).
inline constexpr std::array<std::string_view, 5> report_paths{csv_name, metrics_name, findings_name, page_name,
                                                              comparison_name};

// A path relative to the working directory, inside Report/, and its content.
using report_file = modelio::file_content;

// Writes all files, then puts them in place, any number of them: a list of
// names and contents.
void replace_report_files(std::span<const report_file> files);

}  // namespace ghgreport
