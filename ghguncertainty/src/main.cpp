// ghguncertainty: how sure is each result of the working directory? A Monte
// Carlo over its uncertain inputs, exact in every draw.

#include <string_view>
#include <vector>

#include "ghguncertainty/run.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  return ghguncertainty::run(args);
}
