#pragma once

// Registers the picture screens under their names ("ActivityViewImageFullScreen" with the
// argument "path") and drops shown copies of a picture whenever a fetch replaced its file.
namespace ImageScreens {
void install();
}
