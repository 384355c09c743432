#pragma once

#include <sys/types.h>
#include <cstddef>

// What the program and its zygote say on their line (batch/Zygote.h), one message each way.
namespace plumo::Zygote {

constexpr size_t kFolderMax = 4096;

// With it: the worker's channel and the end of its status line.
struct Request {
    char folder[kFolderMax];
};

// With it: the worker's process descriptor.
struct Reply {
    pid_t pid;
    int error;
};

}  // namespace plumo::Zygote
