#pragma once
// Which connection of its login a batch thread's library calls use, and how a
// batch tells a server that refused one more connection from any other failure.

#include <cstdint>

// From now on the calling thread's calls go over connection `index` of their
// login: 0 is the connection the rest of the program shares, 1 and up are
// further connections of the same login, each with a current directory of
// its own. Returns the connection the thread got.
int useBatchConnection(int index);

// After a failed call on the calling thread: true when the server would not
// take one more connection of this login, which a batch answers with fewer
// connections instead of a failure.
bool refusedAnotherConnection(std::uint32_t error);
