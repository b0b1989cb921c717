#pragma once
// The system calls record files make, every write of write_all and the
// rename of replaced files, gathered in one table so that a test can put a
// failing one in (a close that reports a lost write, say) or watch them;
// nothing else changes them. Each costs one indirect call beside the system call.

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
};

// The calls in use: the system's own.
extern file_system_calls file_system;

}  // namespace modelio
