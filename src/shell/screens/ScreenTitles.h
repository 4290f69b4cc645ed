#pragma once

// The titles of the screens of parts not built yet, shown by the page that stands in for them.
// A record's view takes its title from the record's kind instead.
namespace ScreenTitles {

void install();

} // namespace ScreenTitles
