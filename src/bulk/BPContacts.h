#pragma once

#include "core/platform/PhoneBook.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

class MyPopupDialog;
class QWidget;

// One phone-book entry as the person grid's contacts picker shows it.
struct BPContact
{
    QString id;
    QString name; // trimmed, never empty
    QString phone; // the first number in ASCII digits, no blanks, "-", "(" or ")"
    QString address; // the first postal address, trimmed
    QString info; // the first note, trimmed
    QByteArray photo; // fetched after the picker, as a JPEG within 1000 pixels

    // "name" always; "phone", "address" and "info" when not blank.
    QMap<QString, QString> toValues() const;
};

// Reading the phone book for the person grid and the picker over its contacts. The reading and
// its rules are here; pick, _showPicker and _check are the screen half.
class BPContacts
{
public:
    static QString _firstPhone(const PhoneBookService::Contact &contact);
    static QString _firstAddress(const PhoneBookService::Contact &contact);
    static QString _firstNote(const PhoneBookService::Contact &contact);
    // None for a contact without identifier or name.
    static std::optional<BPContact> fromPhoneBook(const PhoneBookService::Contact &contact);
    // By name in plain character-code order.
    static void sortByName(QList<BPContact> &contacts);
    // Whether the picker lists the contact under the search text (trimmed, lower-cased).
    static bool listed(const BPContact &contact, const QString &search);
    // A registered person has the contact's phone or its name. A failed question counts as not
    // registered.
    static bool _alreadyExists(const BPContact &contact);
    // The phone book's photo as the persons' pictures are kept: a JPEG no longer than 1000
    // pixels on either side. Empty when the bytes do not decode as a picture.
    static QByteArray photoJpeg(const QByteArray &bytes);

    // The photo option of the next picker in this run of the program (off at first).
    static bool photoOption();
    static void setPhotoOption(bool on);

    // Answers once: the picked contacts (none when nothing is to be added) and how many of the
    // selected ones were left out as registered.
    using Answer = std::function<void(const std::optional<QList<BPContact>> &contacts, int skipped)>;
    static void pick(QWidget *context, Answer answer);
    static MyPopupDialog *_showPicker(QWidget *context, const QList<BPContact> &sorted, Answer answer);
    static QWidget *_check(const QString &label, bool value, std::function<void(bool)> onChange);
};
