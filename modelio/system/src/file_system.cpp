/*
 * Fills the replaceable call table with the real functions, matched to members by position.
 */
#include "modelio/file_system.hpp"

#include <fcntl.h>
#include <signal.h>
#include <cstdio>
#include <unistd.h>

namespace modelio {

file_system_calls file_system{::open, ::fstat, ::read, ::ftruncate, ::close, std::rename, ::write, ::unlink, ::kill};

}  // namespace modelio
