#pragma once

#include <QString>

// The signed-in user name as the UI thread last set or published it, for other threads: their
// preference stores do not see the UI's changes. Login::setLoginUserName keeps it.
namespace SignedInUser {

// "" before anything was set or published.
QString shared();
void share(const QString &userName);
// Publishes Login::getLoginUserName() of the calling thread.
void publish();

} // namespace SignedInUser
