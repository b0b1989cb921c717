#pragma once
// The four stage files of a sub-project (total, upstream, midstream,
// downstream), named after its production file by modelio::stage_file_name.

#include <array>
#include <string_view>

#include "accounting/accounting.hpp"
#include "modelio/console.hpp"
#include "modelio/fixed_text.hpp"
#include "modelio/record_file.hpp"
#include "modelio/workspace_files.hpp"

namespace accounting {

struct stage_files {
  std::array<modelio::text24, 4> name;  // totlfilename, upfilename, midfilename, downfilename
  std::array<modelio::record_file, 4> file;
};

// Names, opens ("unknown") and announces the four files in stage order, each
// line after its open.
stage_files open_stage_files(const modelio::text24& prodfilename, modelio::console& out);

// For each stage: its line, then its record of the year.
void write_stage_year(stage_files& files, const modelio::text4& year, const year_emissions& e,
                      modelio::console& out);

void close_stage_files(stage_files& files);

}  // namespace accounting
