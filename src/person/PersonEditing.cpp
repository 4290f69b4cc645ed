/*
 * Converts between what a person form holds and what the tables store, and writes persons and
 * groups. Adding and editing a person share one column list, while only adding looks at the
 * opening balance, which becomes a payment between the person and the shop. Pictures are saved
 * after the row is written, because they are filed under the person's id.
 */
#include "person/PersonEditing.h"

#include "core/Common.h"
#include "core/Decimal.h"
#include "core/GeoPoint.h"
#include "core/InputFormatters.h"
#include "core/MyDate.h"
#include "core/Test.h"
#include "db/DB.h"
#include "person/Person.h"
#include "person/PersonGroup.h"
#include "records/Pay_Recive.h"

#include <stdexcept>

namespace PersonEditing {

QString groupText(const QList<qint64> &groups)
{
    // Each id goes in front of the text so far: 7 then 31 gives "7#", then "31#7#".
    QString text;
    for (qint64 id : groups)
        text = QString::number(id) + QLatin1Char('#') + text;
    return text;
}

// Keeps the order of the text, without zeros, repeats and ids that no group in the list has. Since
// `groupText` reverses, reading "31#7#" and writing it again gives "7#31#" if both groups exist.
QList<qint64> liveGroups(const QString &personGroup)
{
    QList<qint64> live;
    if (personGroup.isEmpty())
        return live;
    const QList<PersonGroup_i> &all = PersonGroup::getPersonGroupArray(true);
    for (const QString &part : personGroup.split(QLatin1Char('#'))) {
        const qint64 id = Test::tInt(part);
        if (id == 0 || live.contains(id))
            continue;
        const bool exists =
            std::any_of(all.cbegin(), all.cend(), [id](const PersonGroup_i &g) { return g.person_group_id == id; });
        if (exists)
            live << id;
    }
    return live;
}

// Cuts to ten characters, sign and decimal point included, and does not round.
QString coordinateText(double value) { return GeoPoint::numberText(value).left(10); }

QString locationText(double latitude, double longitude) { return GeoPoint{latitude, longitude}.fieldText(); }

std::optional<QPointF> parseLocation(const QString &text)
{
    const std::optional<GeoPoint> p = GeoPoint::fromFieldText(text);
    if (!p)
        return std::nullopt;
    // x carries the latitude and y the longitude.
    return QPointF(p->latitude, p->longitude);
}

QString openingRefusal(const QString &typed)
{
    return AmountField::message(AmountField::judge(typed), QStringLiteral("مانده حساب"));
}

// Gives nothing for text that is no number, for zero and for negatives. The amount stays text, so
// it never passes through a double here.
std::optional<QString> openingAmount(const QString &typed)
{
    const std::optional<Decimal> amount = Decimal::fromText(Common::getDoubleString(typed).trimmed());
    if (!amount || amount->sign() <= 0)
        return std::nullopt;
    return amount->toAmountText();
}

// The id and the opening balance are left out, so an update cannot touch them through this list.
static KeyValues personValues(const Form &form)
{
    return {
        {Person::NAME, form.name},
        {Person::PHONE, form.phone},
        {Person::ADDRESS, form.address},
        {Person::PERSON_GROUP, groupText(form.groups)},
        {Person::BIRTHDAY, form.birthday},
        {Person::CODE_EGHTESADI, form.code_eghtesadi},
        {Person::CODE_SHENASE_MELI, form.code_shenase_meli},
        {Person::POSTAL_CODE, form.postal_code},
        {Person::LOCATION, form.location},
        {Person::LINK, form.link},
        {Person::INFO, form.info},
    };
}

static void savePicture(Img::TakenPicture *picture, qint64 personId)
{
    // A null picture or one that was not edited writes nothing.
    if (picture && picture->is_edited)
        Img::saveImage(*picture, Person::preImageName, personId);
}

qint64 insertPerson(const Form &form, Img::TakenPicture *picture)
{
    // A text that gives no amount above 0 adds no payment, as always; one that would give an
    // amount no field holds (an exponent, hundreds of digits) is refused.
    if (const QString refused = openingRefusal(form.opening); !refused.isEmpty() && openingAmount(form.opening))
        throw std::invalid_argument(refused.toStdString());
    // The person, the opening payment and the refreshed sums are committed together; the refusal
    // above comes first, before anything is written.
    Transaction unit;
    const qint64 id = DB::generateRandomNumber(Person::TABLE);
    KeyValues values{{Person::ID, id}};
    values << personValues(form);
    DB::insert(Person::TABLE, values, true);
    if (const std::optional<QString> amount = openingAmount(form.opening)) {
        const qint64 shop = -1;
        // A creditor is entered as payer with the shop (-1) as receiver, a debtor the other way
        // round.
        KeyValues payment{
            {Pay_Recive::AMOUNT, *amount},
            {Pay_Recive::DATE_TIME, MyDate::currentDateTime()},
            {Pay_Recive::PAYER_ID, form.isCreditor ? id : shop},
            {Pay_Recive::RECEIVER_ID, form.isCreditor ? shop : id},
            {Pay_Recive::INFO, form.isCreditor ? QStringLiteral("طلب قبلی شخص") : QStringLiteral("بدهی قبلی شخص")},
        };
        DB::insert(Pay_Recive::TABLE, payment, true);
        // Every list shows the opening balance at once, not after the next whole-database run.
        Person::update(id, false);
    }
    unit.commit();
    // Comes after the commit, so a failed insert leaves no picture for an id without a row.
    savePicture(picture, id);
    return id;
}

void updatePerson(qint64 personId, const Form &form, Img::TakenPicture *picture)
{
    DB::update(Person::TABLE, personValues(form), {{Person::ID, personId}}, true);
    savePicture(picture, personId);
}

// An `id` of 0 asks for a new group and receives its id; any other value updates that group.
void saveGroup(qint64 &id, const QString &name, const QString &emoji)
{
    if (id != 0) {
        DB::update(PersonGroup::TABLE, {{PersonGroup::NAME, name}, {PersonGroup::EMOJI, emoji}},
                   {{PersonGroup::ID, id}}, true);
        return;
    }
    const qint64 newId = DB::generateRandomNumber(PersonGroup::TABLE);
    KeyValues values{
        {PersonGroup::ID, newId}, {PersonGroup::TYPE, 3}, {PersonGroup::NAME, name}, {PersonGroup::EMOJI, emoji}};
    DB::insert(PersonGroup::TABLE, values, true);
    // Set last, so if the insert throws the caller still holds 0 and can try again as a new group.
    id = newId;
}

} // namespace PersonEditing
