#pragma once

#include <QString>

#include <functional>

// Calling or texting the buyer of an order. The mobile number comes from the server, so the
// addresses carry only its digits and a leading "+"; a number without a digit gives no address.
namespace OrderContact {

QString telAddress(const QString &mobile);
QString smsAddress(const QString &mobile);

// Hands an address to the system; an empty address launches nothing. Tests replace the
// launcher to see the addresses.
void launch(const QString &address);
using Launcher = std::function<void(const QString &address)>;
void setLauncher(Launcher launcher);

} // namespace OrderContact
