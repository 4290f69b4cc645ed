#pragma once

#include "core/platform/PhoneBook.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <memory>

// A phone book that answers as its script says, a moment later (as a real one does), and counts
// what it was asked. Contacts come from vCard text (FN, TEL, ADR, NOTE, PHOTO with Base64, UID
// as the identifier); refusals and failures part-way are set by hand. Installed with install();
// PhoneBook::setService(nullptr) removes it.
class ScriptedPhoneBook : public PhoneBookService
{
public:
    bool present = true;
    Permission permission{true, {}};
    QList<Contact> contacts;
    int failAfter = -1; // the listing stops with an error after this many contacts
    QHash<QString, QByteArray> photos; // by identifier
    QSet<QString> photoFails; // identifiers whose photo request fails
    int delayMs = 0;

    int permissionRequests = 0;
    int listRequests = 0;
    QStringList photoRequests;

    static std::shared_ptr<ScriptedPhoneBook> install()
    {
        auto s = std::make_shared<ScriptedPhoneBook>();
        PhoneBook::setService(s);
        return s;
    }

    // Adds the cards of a vCard text.
    void addVCards(const QString &text)
    {
        // Folded lines go on with a blank or a tab.
        QStringList lines;
        for (const QString &raw : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
            if ((raw.startsWith(u' ') || raw.startsWith(u'\t')) && !lines.isEmpty())
                lines.last() += raw.mid(1);
            else
                lines << raw;
        }
        Contact card;
        bool open = false;
        for (const QString &line : std::as_const(lines)) {
            const qsizetype colon = line.indexOf(u':');
            if (colon < 0)
                continue;
            const QString head = line.left(colon);
            const QString name = head.section(u';', 0, 0).toUpper();
            const QString value = line.mid(colon + 1);
            if (name == QLatin1String("BEGIN")) {
                card = Contact();
                open = true;
            } else if (!open) {
                continue;
            } else if (name == QLatin1String("END")) {
                if (card.id.isEmpty())
                    card.id = QStringLiteral("c") + QString::number(contacts.size() + 1);
                contacts << card;
                open = false;
            } else if (name == QLatin1String("UID")) {
                if (!card.id.isEmpty() && photos.contains(card.id))
                    photos.insert(value, photos.take(card.id));
                card.id = value;
            } else if (name == QLatin1String("FN")) {
                card.displayName = unescape(value);
            } else if (name == QLatin1String("TEL")) {
                card.phones << value;
            } else if (name == QLatin1String("ADR")) {
                QStringList parts;
                for (const QString &p : value.split(u';'))
                    if (!unescape(p).trimmed().isEmpty())
                        parts << unescape(p).trimmed();
                card.addresses << parts.join(QStringLiteral("، "));
            } else if (name == QLatin1String("NOTE")) {
                card.notes << unescape(value);
            } else if (name == QLatin1String("PHOTO")) {
                pendingPhoto(card, value);
            }
        }
    }

    bool hasPhoneBook() const override { return present; }
    void requestPermission(QObject *context, std::function<void(Permission)> done) override
    {
        ++permissionRequests;
        later(context, done, permission);
    }
    void listContacts(QObject *context, std::function<void(Listing)> done) override
    {
        ++listRequests;
        Listing l;
        l.contacts = contacts;
        if (failAfter >= 0 && failAfter < contacts.size()) {
            l.contacts = contacts.mid(0, failAfter);
            l.error = QStringLiteral("the phone book stopped answering");
        }
        later(context, done, l);
    }
    void photo(QObject *context, const QString &id, std::function<void(Photo)> done) override
    {
        photoRequests << id;
        if (photoFails.contains(id))
            later(context, done, Photo{{}, QStringLiteral("photo unreadable")});
        else
            later(context, done, Photo{photos.value(id), {}});
    }

private:
    static QString unescape(QString v)
    {
        v.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        v.replace(QStringLiteral("\\N"), QStringLiteral("\n"));
        v.replace(QStringLiteral("\\,"), QStringLiteral(","));
        v.replace(QStringLiteral("\\;"), QStringLiteral(";"));
        v.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        return v;
    }
    void pendingPhoto(Contact &card, const QString &value)
    {
        // The card's identifier may come after its photo: UID moves it then.
        const QString id = card.id.isEmpty() ? QStringLiteral("c") + QString::number(contacts.size() + 1) : card.id;
        if (card.id.isEmpty())
            card.id = id;
        photos.insert(id, QByteArray::fromBase64(value.toLatin1()));
    }
    template <typename T>
    void later(QObject *context, std::function<void(T)> done, T value)
    {
        QTimer::singleShot(delayMs, context, [done, value] { done(value); });
    }
};
