#pragma once

// The kit's dialogs that logic opens by name through the screen registry: "MyPopup.message"
// (arguments `title` and `desc`), the one-button message.
namespace KitScreens {

void install();

} // namespace KitScreens
