// ghgcheck: every problem of a working directory in one pass, before a run.

#include <string_view>
#include <vector>

#include "ghgcheck/check.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return ghgcheck::run_command(args, 1, 2);
}
