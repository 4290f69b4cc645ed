/*
 * Supplies the generic picker with persons and person groups. install describes both kinds and
 * registers them under their keys, with loadPersons and loadGroups as the functions that fetch the
 * rows. For persons, the loader puts the balance and its long text into each row, and the kind's
 * detailOf later turns these two into the displayed line through balanceText.
 */
#include "person/PersonSelectKinds.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Test.h"
#include "db/DB.h"
#include "person/Person.h"
#include "person/PersonBalance.h"
#include "person/PersonGroup.h"
#include "records/Cheque.h"

#include <cmath>

namespace PersonSelectKinds {

// The sign is shown by label and colour instead of a minus: -1500 appears as 1500 in red under the
// second label. It must be removed from the long text too, since that carries the same number. A
// balance of 0 takes the first label.
QString balanceText(double balance, const QString &longText)
{
    QString text =
        balance >= 0
            ? QStringLiteral("مانده: ") + Test::bold(Formater::amount(balance, longText))
            : Test::red(QStringLiteral("طلب شخص: ")
                        + Test::bold(Formater::amount(std::fabs(balance), LongAmounts::unsignedText(longText))));
    return text + QLatin1Char(' ') + Test::small(G::currency());
}

SelectKinds::Loaded loadPersons(const SelectKinds::Request &request)
{
    SelectKinds::Loaded out;
    const int right = Access::getValue(QStringLiteral("view_person"));
    if (right <= 0) {
        // Lets the picker tell a missing right apart from a list that is simply empty.
        out.noAccess = true;
        return out;
    }
    // The balances in one pass: the cached sums of each row and the cheque sums of the year.
    QHash<qint64, QString> longCheques;
    // No set of persons is requested, so a person without cheques reads as 0.0 below.
    const QHash<qint64, double> cheques = Cheque::passedChequeSums(DB::currentYear(), nullptr, &longCheques);
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT id, person_id, name, phone, address, code_shenase_meli, insert_by_user, "
                       "sell, buy, pay, receive, back_from_buy, back_from_sell FROM person WHERE remove = 0"));
    while (st.step()) {
        const qint64 id = st.int64(1);
        // The right is at least 1 here, so below 2 means exactly 1: only rows entered by the
        // requesting user pass.
        if (request.hideIds.contains(id) || (right < 2 && st.text(6) != request.userName))
            continue;
        SelectKinds::Row row;
        // The two ids differ in use: the local id serves as storage order, while person_id
        // identifies the row to the picker.
        row.storageOrder = st.int64(0);
        row.id = id;
        row.name = st.text(2);
        const QString phone = st.text(3);
        const QString address = st.text(4);
        // Blanks are dropped for display only, so "12 34" shows as "1234"; the search text below
        // keeps the phone as stored.
        const QString phoneShown = phone.contains(QLatin1Char(' ')) ? QString(phone).remove(QLatin1Char(' ')) : phone;
        row.subtitle = address.isEmpty() ? phoneShown : phoneShown + QStringLiteral(" - ") + address;
        row.searchExtra = phone + QLatin1Char(' ') + address + QLatin1Char(' ') + st.text(5) + QLatin1Char(' ');
        LongAmounts longSums; // a sum stored with more digits than a double holds (rare)
        // Starts at column 7, where the six sums follow in the same order as in the query of
        // PersonList.
        const PersonBalance::Sums sums = PersonBalance::Sums::read(st, 7, longSums);
        const PersonBalance::Amount balance = PersonBalance::of(
            sums, {cheques.value(id, 0.0), longCheques.isEmpty() ? QString() : longCheques.value(id)});
        row.balance = balance.value;
        row.balanceText = balance.longText;
        out.rows.append(std::move(row));
    }
    return out;
}

SelectKinds::Loaded loadGroups(const SelectKinds::Request &)
{
    SelectKinds::Loaded out;
    SqlStatement st =
        DB::db().prepare(QStringLiteral("SELECT id, person_group_id, name, emoji FROM person_group WHERE remove = 0"));
    while (st.step()) {
        SelectKinds::Row row;
        row.storageOrder = st.int64(0);
        row.id = st.int64(1);
        row.name = st.text(2);
        // A group has no phone or address, so its emoji takes the subtitle, without blanks.
        row.subtitle = st.text(3).remove(QLatin1Char(' '));
        row.hasEdit = true;
        out.rows.append(std::move(row));
    }
    return out;
}

void install()
{
    SelectKinds::Kind person;
    person.title = QStringLiteral("لیست اشخاص");
    person.rowIcon = MyIcons::Kind::Person;
    person.picturePrefix = Person::preImageName;
    person.offersBalanceSort = true;
    person.offerAdd(QStringLiteral("ActivityAddOrEditPerson"), QStringLiteral("ثبت شخص جدید"), MyIcons::Kind::AddPerson,
                    Person::ID);
    person.addAnswersInSingleMode = true;
    person.load = loadPersons;
    // Runs on a finished row, so formatting happens when the detail is asked for and not during
    // loading.
    person.detailOf = [](const SelectKinds::Row &row) { return balanceText(row.balance, row.balanceText); };
    SelectKinds::set(QStringLiteral("person"), person);

    SelectKinds::Kind group;
    group.title = QStringLiteral("لیست گروه اشخاص");
    group.rowIcon = MyIcons::Kind::Person;
    group.subtitleLarge = true;
    group.offerAdd(QStringLiteral("ActivityAddOrEditPersonGroup"), QStringLiteral("ثبت گروه جدید"),
                   MyIcons::Kind::AddPerson, PersonGroup::ID);
    // Goes with hasEdit, which loadGroups sets on its rows: the flag marks a row as editable, and
    // these two fields name the screen and the column for its id.
    group.editScreen = QStringLiteral("ActivityAddOrEditPersonGroup");
    group.editIdColumn = PersonGroup::ID;
    group.load = loadGroups;
    SelectKinds::set(QStringLiteral("person_group"), group);
}

} // namespace PersonSelectKinds
