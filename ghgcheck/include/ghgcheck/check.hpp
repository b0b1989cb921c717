#pragma once
// ghgcheck: the whole working directory checked in one pass, before a run.
// It reads the directory the way ghgtally and fuelswap will, through their
// own record rules and readers, follows both programs' course (also past
// the first fault, and with an odd file count as read), and writes nothing.

#include <span>
#include <string_view>

#include "ghgcheck/report.hpp"
#include "modelio/workspace_files.hpp"

namespace ghgcheck {

// Checks the current directory as the working directory of both programs.
// Findings come in the order in which the programs meet them: the count
// file, ghgtally's midstream parameters, fuelswap's rate table, the
// sub-project count, the factor tables, the sub-project lists, then each
// sub-project: its production and onsite-emission files, its outputs, and
// year by year its records and the values they would give.
// `pause_seconds` is the length of each of fuelswap's pauses, for the note.
report check_working_directory(int pause_seconds = modelio::default_pause_seconds);

// The command line: `ghgcheck [DIR]` checks DIR (the current directory when
// none is given), `ghgcheck --help` says how to use it. DIR is entered as
// given; findings name files as seen from where the command was started
// (DIR/...). Prints the findings, the pause note and the summary on `out_fd`
// and returns 0 when no error was found, 1 when one was; returns 2 with a
// message on `err_fd` when it could not run at all (a bad argument, a DIR it
// cannot enter, output it cannot write).
int run_command(std::span<const std::string_view> args, int out_fd, int err_fd);

}  // namespace ghgcheck
