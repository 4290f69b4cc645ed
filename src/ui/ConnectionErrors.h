#pragma once

// Shows the request error messages of Common::handel_connection_error as message dialogs.
// Called once at start.
void installConnectionErrorPresenter();
