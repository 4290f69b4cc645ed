#pragma once

// The search bars' sources: keywords stored per screen in the search table, and on the person
// and product lists the six most viewed records.
namespace ShellSearch {

void install();

} // namespace ShellSearch
