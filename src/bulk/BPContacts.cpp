/*
 * Reduces phone-book contacts to the few texts the person grid can take. fromPhoneBook() picks the
 * name and the first phone, address and note; sorting, searching and the check for registered
 * persons then work on that reduced form, and toValues() hands it on as cell texts by column key.
 * Pictures go their own way through photoJpeg().
 */
#include "bulk/BPContacts.h"

#include "bulk/BPIndex.h"
#include "core/ImageDecode.h"
#include "core/grid/BulkNumPadTools.h"
#include "db/ImageCrop.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace {

constexpr double kBpContactsPhotoSide = 1000;

// Lives in memory only, so the choice is shared by all pickers of one run and is off again after a
// restart.
bool bpContactsPhotoOption = false;

} // namespace

QMap<QString, QString> BPContact::toValues() const
{
    QMap<QString, QString> values;
    // Added without a blank test because fromPhoneBook() refuses a contact whose trimmed name is
    // empty.
    values.insert(QStringLiteral("name"), name);
    if (!phone.trimmed().isEmpty())
        values.insert(QStringLiteral("phone"), phone);
    if (!address.trimmed().isEmpty())
        values.insert(QStringLiteral("address"), address);
    if (!info.trimmed().isEmpty())
        values.insert(QStringLiteral("info"), info);
    return values;
}

QString BPContacts::_firstPhone(const PhoneBookService::Contact &contact)
{
    if (contact.phones.isEmpty())
        return QString();
    // Digits are converted first, then the separators go: "(021) 555-01" becomes "02155501". A
    // leading "+" stays.
    QString phone = BulkNumPadTools::toEn(contact.phones.first());
    phone.removeIf([](QChar c) { return c.isSpace() || c == u'-' || c == u'(' || c == u')'; });
    return phone;
}

QString BPContacts::_firstAddress(const PhoneBookService::Contact &contact)
{
    return contact.addresses.isEmpty() ? QString() : contact.addresses.first().trimmed();
}

QString BPContacts::_firstNote(const PhoneBookService::Contact &contact)
{
    return contact.notes.isEmpty() ? QString() : contact.notes.first().trimmed();
}

std::optional<BPContact> BPContacts::fromPhoneBook(const PhoneBookService::Contact &contact)
{
    const QString name = contact.displayName.trimmed();
    if (contact.id.isEmpty() || name.isEmpty())
        return std::nullopt;
    BPContact c;
    c.id = contact.id;
    c.name = name;
    c.phone = _firstPhone(contact);
    c.address = _firstAddress(contact);
    c.info = _firstNote(contact);
    return c;
}

// The sort is stable, so contacts with equal names keep the order they came in.
void BPContacts::sortByName(QList<BPContact> &contacts)
{
    // QString's operator< compares UTF-16 code units: the plain character-code order.
    std::stable_sort(contacts.begin(), contacts.end(),
                     [](const BPContact &a, const BPContact &b) { return a.name < b.name; });
}

bool BPContacts::listed(const BPContact &contact, const QString &search)
{
    const QString q = search.trimmed().toLower();
    // A blank search lists everybody. Both sides of the name test are lower-cased, so case does
    // not matter there.
    return q.isEmpty() || contact.name.toLower().contains(q) || contact.phone.contains(q);
}

bool BPContacts::_alreadyExists(const BPContact &contact)
{
    try {
        // The phone is asked first and the name only when the phone is blank or unknown; one match
        // is enough.
        if (!contact.phone.trimmed().isEmpty() && BPIndex::phoneExists(contact.phone, 0))
            return true;
        return BPIndex::nameExists(contact.name, 0);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("BPContacts._alreadyExists : ") + QString::fromUtf8(e.what());
        return false;
    }
}

QByteArray BPContacts::photoJpeg(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    const QImage picture = ImageDecode::fromBytes(bytes, ImageDecode::Source::Local);
    if (picture.isNull())
        return {};
    // Encoding happens even when no resize was needed, so a small PNG also comes out as a JPEG.
    return ImageCrop::encodeJpeg(ImageCrop::_resizeIfNeeded(picture, kBpContactsPhotoSide));
}

bool BPContacts::photoOption() { return bpContactsPhotoOption; }

void BPContacts::setPhotoOption(bool on) { bpContactsPhotoOption = on; }
