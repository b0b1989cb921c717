#pragma once
// The boundary of a program: the real console on standard output, the real
// pause, and the one place where a failure becomes a message and a status.

#include <functional>
#include <string_view>

#include "modelio/console.hpp"

namespace modelio {

// Runs `body` with a console on standard output and a pause that sleeps.
// A model_error flushes the console, prints "NAME: MESSAGE" as one line on
// standard error and gives 2; so does any write of the console that fails,
// also the last one at the end. Otherwise gives what `body` returned.
int run_program(std::string_view name, const std::function<int(run_io&)>& body);

// Sleeps whole seconds, resuming after signals.
void sleep_seconds(int seconds);

}  // namespace modelio
