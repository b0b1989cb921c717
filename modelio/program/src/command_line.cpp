/*
 * Turns a program's arguments into a command_line in two passes. The first looks only for help and
 * version before "--" and returns on the first hit; the second walks left to right, collecting
 * options and at most one directory, and ends at the first problem. A refusal comes back as a
 * value with its text in `problem`, so a caller has to look at `what` before using the rest.
 */
#include "modelio/command_line.hpp"

#include <algorithm>

#include "modelio/error.hpp"

namespace modelio {
namespace {

std::string quoted(std::string_view text) { return "\"" + printable(text) + "\""; }

command_line asking(command_line::action what, std::string problem = {}) {
  command_line c;
  c.what = what;
  c.problem = std::move(problem);
  return c;
}

command_line refused(std::string problem) { return asking(command_line::action::refuse, std::move(problem)); }

}  // namespace

bool command_line::has(std::string_view name) const noexcept {
  return std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.first == name; });
}

const std::string* command_line::value(std::string_view name) const noexcept {
  // Searched from the back, so the last of several equal options wins. The pointer reaches into
  // `options` and holds only while that vector is unchanged.
  for (auto o = options.rbegin(); o != options.rend(); ++o)
    if (o->first == name) return &o->second;
  return nullptr;
}

command_line parse_command_line(const command_spec& command, std::span<const std::string_view> args) {
  // Help and version first: they must never run the program.
  for (const std::string_view a : args) {
    if (a == "--") break;
    // This pass does not know which options take values: in "--unit --help" the second word is
    // help, not the unit.
    if (a == "--help" || a == "-h") return asking(command_line::action::help);
    if (a == "--version") return asking(command_line::action::version);
  }
  command_line c;
  if (!command.takes_directory && command.options.empty()) return c;  // every other argument is ignored

  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (!options_done && a == "--") {
      options_done = true;
      continue;
    }
    // A lone "-" has size 1 and falls through to the directory.
    if (!options_done && a.size() > 1 && a.front() == '-') {
      // Without '=' the whole argument is the name, so the sizes differ exactly when a value is
      // attached: "--unit=kt" has 9 characters, its name 6.
      const std::string_view name = a.substr(0, a.find('='));
      const auto known = std::find_if(command.options.begin(), command.options.end(),
                                      [&](const option_spec& o) { return o.name == name; });
      if (known == command.options.end()) return refused("unknown option " + quoted(a));
      if (known->value_name.empty()) {
        if (name.size() != a.size()) return refused(std::string(name) + " takes no value");
        c.options.emplace_back(std::string(name), std::string());
      } else if (name.size() != a.size()) {
        c.options.emplace_back(std::string(name), std::string(a.substr(name.size() + 1)));
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like, even "--", which then does not end
        // the options.
        c.options.emplace_back(std::string(name), std::string(args[++i]));
      } else {
        return refused(std::string(name) + " needs a value (" + std::string(name) + " " +
                       std::string(known->value_name) + ")");
      }
      continue;
    }
    if (!command.takes_directory) return refused("no directory is taken: " + quoted(a));
    if (c.directory_given)
      return refused("one working directory at a time: " + quoted(c.directory) + ", then " + quoted(a));
    c.directory = std::string(a);
    c.directory_given = true;
  }
  return c;
}

}  // namespace modelio
