#pragma once
// The system calls record files make, every write of write_all, the
// renames and removals of replaced files and the question whether the
// process that left a temporary still lives, gathered in one table so that
// a test can put a failing one in (a close that reports a lost write, say),
// a signal after one, or watch them; nothing else changes them. Each costs
// one indirect call beside the system call.

#include <cstddef>
#include <sys/stat.h>
#include <sys/types.h>

namespace modelio {

struct file_system_calls {
  int (*open)(const char* path, int flags, ...);
  int (*fstat)(int fd, struct stat* info);
  ssize_t (*read)(int fd, void* buffer, std::size_t count);
  int (*ftruncate)(int fd, off_t length);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  ssize_t (*write)(int fd, const void* buffer, std::size_t count);
  int (*unlink)(const char* path);
  // kill(pid, 0): 0 when the process is there, -1 with ESRCH when it is gone.
  int (*kill)(pid_t pid, int signal_number);
};

// The calls in use: the system's own.
extern file_system_calls file_system;

}  // namespace modelio
