#pragma once

#include "core/LongAmounts.h"
#include "db/SearchEngin.h"
#include "db/Tables.h"
#include "person/PersonBalance.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <memory>

struct RecordKind;

struct Buy_Sell_i;
struct Pay_Recive_i;

// One person as read from its row. The fields from `score` to `groupIds` are filled by the
// person list only; everyone else leaves them at their defaults.
struct Person_i
{
    qint64 person_id = 0;
    int score = 0;
    QString name;
    double sell = 0;
    double buy = 0;
    double pay = 0;
    double receive = 0;
    double back_from_sell = 0;
    double back_from_buy = 0;
    // The stored texts of the six sums above where a double cannot hold them whole, by column
    // (Person::SELL …); the person list keeps the balance's there too (Person_i::BALANCE_TEXT).
    LongAmounts LONG_AMOUNTS;
    static inline const QString BALANCE_TEXT = QStringLiteral("balance");
    QString phone;
    QString address;
    QString postal_code;
    QString person_group;
    QString birthday;
    QString code_shenase_meli;
    QString code_eghtesadi;
    QString location;
    QString link;
    double balance = 0;
    QString searchText;
    qint64 sortKey = 0;
    QString DATE_TIME;
    QString noteText;
    QList<qint64> groupIds;
    QString info;
    qint64 update_time_milli = 0;
    // The search texts, prepared at the first search of the list that read this row.
    std::shared_ptr<const SearchEngin::Item> searchItem;
};
// Its members all move as plain bytes: a growing list of thousands of persons copies memory
// instead of moving each person.
Q_DECLARE_TYPEINFO(Person_i, Q_RELOCATABLE_TYPE);

// The `person` table. Person id -1 is the shop itself and 0 no person; neither has a row.
// Its six cached sums (sell … back_from_buy) describe the current fiscal year and are local to
// each device: they are written by plain statements, never stamped nor synchronised.
class Person : public Tables
{
public:
    static inline const QString TABLE = QStringLiteral("person");
    static inline const QString ID = QStringLiteral("person_id");
    static inline const QString preImageName = QStringLiteral("person_");
    static inline const QString NAME = QStringLiteral("name");
    static inline const QString SELL = QStringLiteral("sell");
    static inline const QString BUY = QStringLiteral("buy");
    static inline const QString PAY = QStringLiteral("pay");
    static inline const QString RECEIVE = QStringLiteral("receive");
    static inline const QString BACK_FROM_SELL = QStringLiteral("back_from_sell");
    static inline const QString BACK_FROM_BUY = QStringLiteral("back_from_buy");
    static inline const QString PHONE = QStringLiteral("phone");
    static inline const QString ADDRESS = QStringLiteral("address");
    static inline const QString POSTAL_CODE = QStringLiteral("postal_code");
    static inline const QString PERSON_GROUP = QStringLiteral("person_group");
    static inline const QString BIRTHDAY = QStringLiteral("birthday");
    static inline const QString CODE_SHENASE_MELI = QStringLiteral("code_shenase_meli");
    static inline const QString CODE_EGHTESADI = QStringLiteral("code_eghtesadi");
    static inline const QString LOCATION = QStringLiteral("location");
    static inline const QString LINK = QStringLiteral("link");
    static inline const QString VIEW = QStringLiteral("view");
    static inline const QString INFO = QStringLiteral("info");

    // What the lower floors know of this kind of record; the schema collects it.
    static RecordKind kind();

    QString tableName() const override { return TABLE; }
    QList<Colume> first_columes() const override;

    // --- look-ups (removed persons are readable, but neither listed nor "existing") ---------
    static Person_i getInstance(qint64 personId);
    // -1: the store name, or "خودم" without one; 0: "".
    static QString getName(qint64 personId);
    static QString getDefPhone(qint64 personId);
    static QString getPostalCode(qint64 personId);
    static QString getAddress(qint64 personId);
    static bool isExist(qint64 personId);
    // Exact SQL equality on the text; the person `exceptId` itself does not count.
    static bool isPersonExistByName(const QString &name, qint64 exceptId);
    static bool isPersonExistByPhone(const QString &phone, qint64 exceptId);
    static QStringList persons();
    // The group ids of a `person_group` text: "31#7#" and "#7#31#" both name 31 and 7.
    static QList<qint64> groupIdsOf(const QString &personGroup);

    static void plusView(qint64 personId);
    // Opens "ActivityViewPerson" for an id above 0.
    static void view(qint64 personId);
    // Soft delete as a user write; the person's documents stay.
    static void remove(qint64 personId);

    // Live invoices and payments of the current fiscal year, of one person or (0) of all; the
    // business ids are filled only for one person.
    static QList<Buy_Sell_i> get_buy_sell_array(qint64 personId = 0);
    static QList<Pay_Recive_i> get_pay_recive_array(qint64 personId = 0);

    // --- cached sums and balance ------------------------------------------------------------
    // Recomputes the six sums from the live documents of the fiscal year (deep: the invoices'
    // and returns' own totals first) and stores them. True when a stored sum changed. Reads and
    // write are one unit of work, so a document saved meanwhile is never lost from the sums.
    static bool update(qint64 personId, bool deep_update = true);
    static bool update(qint64 personId, bool deep_update, qint64 year);
    // The same on a one-shot worker with its own connection.
    static QFuture<bool> update_by_thread(qint64 personId, bool deep_update = true);
    // Deep update of the live persons flagged stale, or of all live persons.
    static void mustUpdate();
    static void updateAll();
    // Fills the person step of the whole-database recomputation.
    static void installRecompute();
    // Gives the records (payments, movements) the person's update and name (PersonLink).
    static void installLinks();

    // sell − buy + pay − receive + back_from_buy − back_from_sell + the live cheque sum;
    // positive when the person owes the shop.
    static double getDebitOnly(qint64 personId);
    // The same balance with every digit of a long cached sum or cheque amount (PersonBalance::of);
    // its value is the very double getDebitOnly gives.
    static PersonBalance::Amount getDebit(qint64 personId);
    // The same as a total (PersonBalance::totalOf), for the callers that go on summing.
    static AmountTotal getDebitTotal(qint64 personId);
    // The name in bold with a small balance note (inline markup); a long balance shows every digit.
    static QString getNameByDebit(qint64 personId);

    // Soft-deletes the person's documents of the current fiscal year (with remove_inout, also
    // their stock movements). One unit of work: a failure leaves everything as it was and is
    // thrown to the caller; one synchronisation run follows the commit.
    static void setPersonClearHistory(qint64 personId, bool remove_inout = false);
};
