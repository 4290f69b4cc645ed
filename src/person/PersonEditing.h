#pragma once

#include "db/Img.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

// What the person editor and the person group editor write, without their widgets.
namespace PersonEditing {

struct Form
{
    QString name;
    QString phone;
    QString address;
    QString location;
    QString info;
    QString postal_code;
    QString birthday;
    QString code_shenase_meli;
    QString code_eghtesadi;
    QString link;
    QList<qint64> groups; // in the order they were picked
    QString opening; // the opening balance as typed (new persons only)
    bool isCreditor = false;
};

// The `person_group` text: each id and "#" put in front of the text so far (7 then 31 give
// "31#7#"); no groups give "".
QString groupText(const QList<qint64> &groups);
// The ids of a stored `person_group` that name live groups, first occurrence only.
QList<qint64> liveGroups(const QString &personGroup);

// A coordinate as the location field writes it: its decimal text cut to 10 characters.
QString coordinateText(double value);
QString locationText(double latitude, double longitude);
// The point of a location text "lat, lng"; none without a comma.
std::optional<QPointF> parseLocation(const QString &text);

// The opening amount when it is a number above 0, written exactly ("12.0" for twelve).
std::optional<QString> openingAmount(const QString &typed);
// Why the typed opening amount cannot be stored (not a number, negative, longer than the
// amount field holds), as the field's message; empty when it can. insertPerson refuses such a
// text with this message when it would give an amount (a text that gives none adds no payment).
QString openingRefusal(const QString &typed);

// Adds the person, its opening payment and its recomputed sums as one unit of work, and only
// then moves the picture into place (when one was taken). Returns the new business id; a
// failure throws and leaves no row and no moved picture.
qint64 insertPerson(const Form &form, Img::TakenPicture *picture = nullptr);
void updatePerson(qint64 personId, const Form &form, Img::TakenPicture *picture = nullptr);

// The group editor's save: updates the group, or adds one of type "3" and sets `id` to its new
// business id. Texts are stored as typed.
void saveGroup(qint64 &id, const QString &name, const QString &emoji);

} // namespace PersonEditing
