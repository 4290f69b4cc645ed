#pragma once

// The statements the row writers keep prepared on this thread's connection (DbRows.cpp). The
// connection's own code drops them whenever it closes or another one opens, so none of them
// outlives its connection or writes to another account's file.
namespace KeptStatements {
void drop();
}
