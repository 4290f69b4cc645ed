/*
 * Provides the phone book service, which on a desktop reports that there is none and answers each
 * request with an error text. Those answers are posted through phoneBookLater(), so callers see
 * the same asynchronous order as with a service that has contacts. A replacement set with
 * setService() is used from the next service() call on.
 */
#include "core/platform/PhoneBook.h"

#include <QTimer>

namespace {

template <typename T>
void phoneBookLater(QObject *context, std::function<void(T)> done, T value)
{
    QTimer::singleShot(0, context, [done = std::move(done), value] {
        if (done)
            done(value);
    });
}

// A desktop computer keeps no phone book the program could read.
class DesktopPhoneBook : public PhoneBookService
{
public:
    bool hasPhoneBook() const override { return false; }
    void requestPermission(QObject *context, std::function<void(Permission)> done) override
    {
        phoneBookLater(context, std::move(done), Permission{false, QStringLiteral("no phone book on this device")});
    }
    void listContacts(QObject *context, std::function<void(Listing)> done) override
    {
        phoneBookLater(context, std::move(done), Listing{{}, QStringLiteral("no phone book on this device")});
    }
    void photo(QObject *context, const QString &, std::function<void(Photo)> done) override
    {
        phoneBookLater(context, std::move(done), Photo{{}, QStringLiteral("no phone book on this device")});
    }
};

std::shared_ptr<PhoneBookService> &phoneBookInstalled()
{
    static std::shared_ptr<PhoneBookService> s;
    return s;
}

} // namespace

namespace PhoneBook {

std::shared_ptr<PhoneBookService> service()
{
    // Callers get their own shared pointer, so a service already fetched stays alive after another
    // is installed.
    auto &s = phoneBookInstalled();
    if (!s)
        s = std::make_shared<DesktopPhoneBook>();
    return s;
}

void setService(std::shared_ptr<PhoneBookService> service) { phoneBookInstalled() = std::move(service); }

} // namespace PhoneBook
