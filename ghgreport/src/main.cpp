// ghgreport: the stage files of a working directory as a page to look at and
// as CSV.

#include <string_view>
#include <vector>

#include "ghgreport/run.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return ghgreport::run(args);
}
