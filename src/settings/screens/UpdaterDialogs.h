#pragma once

// The updater's dialogs and overlay, and its entry "Updater.checkUpdate" in the screen registry
// (argument "force_show_result"; the close routine runs once the check has answered).
namespace UpdaterDialogs {
void install();
}
