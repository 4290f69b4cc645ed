#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The device's phone book: whether there is one, the program's permission to read it, the
// contacts (without photos) and one contact's full-resolution photo. Every answer comes
// asynchronously on the calling thread. This desktop has no phone book: its service says so
// and refuses the rest. Tests and the gallery install a scripted one.
class PhoneBookService
{
public:
    struct Permission
    {
        bool granted = false;
        QString error; // the request itself failed
    };
    struct Contact
    {
        QString id; // the phone book's own identifier
        QString displayName;
        QStringList phones;
        QStringList addresses; // each address's formatted text
        QStringList notes;
    };
    struct Listing
    {
        QList<Contact> contacts; // all of them, or those read before the listing failed
        QString error; // why the listing stopped part-way; empty when it ran to the end
    };
    struct Photo
    {
        QByteArray bytes; // empty when the contact has none
        QString error;
    };

    virtual ~PhoneBookService() = default;

    virtual bool hasPhoneBook() const = 0;
    // `context` ends the wait: an answer for a destroyed context is dropped.
    virtual void requestPermission(QObject *context, std::function<void(Permission)> done) = 0;
    virtual void listContacts(QObject *context, std::function<void(Listing)> done) = 0;
    virtual void photo(QObject *context, const QString &id, std::function<void(Photo)> done) = 0;
};

namespace PhoneBook {

// The installed service; the system's own until another is installed.
std::shared_ptr<PhoneBookService> service();
// Installs a service (tests); nullptr puts the system's back.
void setService(std::shared_ptr<PhoneBookService> service);

} // namespace PhoneBook
