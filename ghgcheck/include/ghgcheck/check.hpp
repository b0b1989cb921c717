#pragma once
// ghgcheck: the whole working directory checked in one pass, before a run.
// It reads the directory the way ghgtally and fuelswap will, through their
// own record rules and readers, follows both programs' course (also past
// the first fault, and with an odd file count as read), and writes nothing.

#include "ghgcheck/report.hpp"
#include "modelio/workspace_files.hpp"

namespace ghgcheck {

// The hand-written list of warnings a modeller has looked at and accepts,
// one a line: CODE FILE[:LINE[:COLUMN]] REASON ('#' begins a comment line).
inline constexpr std::string_view accepted_findings_path = modelio::accepted_findings_path;

// Checks the current directory as the working directory of both programs.
// Findings come in the order in which the programs meet them: the count
// file, ghgtally's midstream parameters, fuelswap's rate table, the
// sub-project count, the factor tables, the sub-project lists, then each
// sub-project: its production and onsite-emission files, its outputs, and
// year by year its records and the values they would give.
// `pause_seconds` is the length of each of fuelswap's pauses, for the note.
// For one program alone (`program`), the files and outputs only the other
// one uses are left alone, and its findings are left out. Last, the
// warnings that accepted_findings_path accepts become notes, and its entries
// that accept nothing or an error are warnings. `directory` is the working
// directory as the command line named it, which an entry's file may begin
// with, as the check's locations do when printed (empty when none was given).
report check_working_directory(int pause_seconds = modelio::default_pause_seconds,
                               program_scope program = program_scope::both, std::string_view directory = {});

}  // namespace ghgcheck
