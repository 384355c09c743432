#pragma once

// What an open file holds, copied to another open file.
namespace plumo::FileCopy {

// Reads `in` from where it stands to its end and writes it all to `out`; 0, or the errno of the
// read or write that failed.
int contents(int in, int out);

}  // namespace plumo::FileCopy
