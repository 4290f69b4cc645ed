#pragma once

#include "core/LongAmounts.h"

#include <QByteArrayView>
#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>

#include <memory>

struct ReportRunControl;

// The transaction report of one record (a product or variant, a person or an employee, a cash
// box or bank account, a service, a store): every document of the fiscal year touching it as one
// list of rows, with the opening row of a period, running stock and balances, attachment of
// payments and cheques to their invoices, display order and the kind filter. No widgets: the
// screen runs a gathering on a worker and shows what it hands back.
namespace EntityReport {

constexpr int kindBuy = 1;
constexpr int kindSell = 2;
constexpr int kindPay = 3;
constexpr int kindRecive = 4;
constexpr int kindChequePay = 5;
constexpr int kindChequeRecive = 6;
constexpr int kindBackFromBuy = 7;
constexpr int kindBackFromSell = 8;
constexpr int kindInput = 9;
constexpr int kindOutput = 10;
constexpr int kindStockOpening = 11;
constexpr int kindDeposit = 14;
constexpr int kindWithdrawal = 15;
constexpr int kindAccountOpening = 16;
constexpr int kindPersonOpening = 40;

// The time text of a row. The usual stored form "1403/01/10 - 10:00:00" (all Latin or all
// Persian digits) is kept as its 14 digits and written out when the row is shown or exported, so
// a long list holds no text per row for it; any other text (an opening row's, a date of another
// form) is kept as it is, apart from the row. A value made either way from the same text is the
// same value.
class DateText
{
public:
    DateText() = default;
    explicit DateText(const QString &text);
    // The usual form's 14 digits as one number (1403/01/10 - 10:00:00 → 14030110100000), or −1
    // when the stored bytes are anything else.
    static qint64 usualLatinDigits(QByteArrayView utf8);
    static DateText fromLatinDigits(qint64 digits)
    {
        DateText d;
        d.m_digits = digits;
        return d;
    }

    QString text() const;
    bool isEmpty() const { return m_digits < 0 && (!m_other || m_other->text.isEmpty()); }
    bool operator==(const DateText &o) const
    {
        return m_digits == o.m_digits && (m_other == o.m_other || otherText() == o.otherText());
    }

private:
    static constexpr qint64 persianDigits = qint64(1) << 60; // added to the digits of the Persian set
    struct Other : QSharedData
    {
        QString text;
    };
    QString otherText() const { return m_other ? m_other->text : QString(); }
    qint64 m_digits = -1;
    QExplicitlySharedDataPointer<Other> m_other; // only for a text not in the usual form
};

// What only a row of goods carries (a product's, a service's or a store's report): the running
// stock, the quantities and the texts of units and names. Kept apart from the row, so the long
// lists of a person's or an account's documents hold one pointer for it.
struct Goods
{
    double stockMain = 0;
    double stockSub = 0;
    double quantity = 0;
    double subQuantity = 0;
    QString unit{};
    QString subUnit{};
    QString note{};
    QString name{};

    bool operator==(const Goods &o) const = default;
};

// One row of the report. The fields of goods are read through goods() and written through
// editGoods(); a row that never wrote them reads them all as 0 or empty.
struct Struct
{
    qint64 id = 0;
    DateText dateTime{};
    QString info{};
    qint64 dateLong = 0;
    qint64 dateTimeLong = 0;
    double debit = 0;
    double credit = 0;
    double received = 0;
    double paid = 0;
    double docRemaining = 0;
    double balance = 0;
    // The running balance the row shows (a person's or an account's) as its text when a long
    // stored amount is in it; else empty.
    QString balanceText;
    int kind = 0;
    bool isSub = false;
    // The other side: the person of a movement, or of a document in an employee's report.
    qint64 partyId = 0;
    double price = 0;
    // The stored amount of the row's own document as its text when a double cannot hold it
    // whole (a movement's or a deposit's or withdrawal's price, a payment's or cheque's amount);
    // else empty.
    QString priceText;
    // On an invoice's row: the totals of the payments and cheques joined to it (received, paid)
    // and what remains of it (docRemaining) as their texts, under those names, where a long
    // stored amount is in them; else none.
    LongAmounts attachedTexts;
    static inline const QString receivedField = QStringLiteral("received");
    static inline const QString paidField = QStringLiteral("paid");
    static inline const QString remainingField = QStringLiteral("docRemaining");
    double fundBalance = 0;

    const Goods &goods() const { return m_goods ? m_goods->goods : noGoods(); }
    // The row's own goods part, made on first use (a copy of a row shares it until either writes).
    Goods &editGoods()
    {
        if (!m_goods)
            m_goods.reset(new GoodsPart);
        return m_goods->goods;
    }

    bool isOpening() const
    {
        return kind == kindStockOpening || kind == kindAccountOpening || kind == kindPersonOpening;
    }
    bool operator==(const Struct &o) const = default;

    // Where goods() keeps its part; public only so a row stays an aggregate.
    struct GoodsPart : QSharedData
    {
        Goods goods;
    };
    // Equal when the goods are, wherever they are kept.
    struct GoodsPointer : QSharedDataPointer<GoodsPart>
    {
        using QSharedDataPointer<GoodsPart>::QSharedDataPointer;
        bool operator==(const GoodsPointer &o) const
        {
            const GoodsPart *a = constData(), *b = o.constData();
            return a == b || (a ? a->goods : noGoods()) == (b ? b->goods : noGoods());
        }
    };
    static const Goods &noGoods();
    GoodsPointer m_goods{};
};

enum class Entity { None, Product, Person, Account, Service, Store };

// The record a report is opened for; one field names it, the others are 0 or empty.
struct Input
{
    qint64 productId = 0;
    qint64 skuId = 0;
    qint64 personId = 0;
    QString employeeUsername{};
    qint64 serviceId = 0;
    qint64 storeId = 0;
    qint64 fundAccId = 0;
};

// Product before person before account before service before store.
Entity entityOf(const Input &in);
// A person report for a user name rather than a person.
bool isEmployee(const Input &in);

// The preference keys (plain booleans of this machine).
inline constexpr char sortPreference[] = "report_list_sort_new_to_old";
inline constexpr char mergePreference[] = "merge_pay_cheque_to_own_doc";
bool sortNewToOld();
bool mergeAttached();

// The state of one report. Copyable: a gathering runs on a worker's copy and the screen takes
// its lists back.
class MState
{
public:
    explicit MState(Input input = {});

    Input input;
    Entity entity = Entity::None;
    QString employee;

    QList<Struct> allRows;
    QList<Struct> shownRows;
    bool showInput = true, showOutput = true;
    bool showDeposit = true, showWithdrawal = true;
    bool showBuy = true, showSell = true, showRecive = true, showPay = true;
    bool showBackFromBuy = true, showBackFromSell = true;
    bool showAll = true;
    int periodChoice = 0;
    qint64 fromLong = 0, toLong = 0;
    QString periodStartText;
    double zarib = 0;
    bool isAdvanced = false;
    Struct firstRow;

    // Read once at the start of every gathering (the worker reads its own copy).
    bool newToOld = true;
    bool merge = false;
    // Checked between rows; a stopped gathering throws ReportCancelled.
    std::shared_ptr<ReportRunControl> control;

    bool hasPeriod() const { return fromLong >= 1 && toLong >= 1; }
    // Reads the two preferences into newToOld and merge (on the UI thread, before a run).
    void readPreferences()
    {
        newToOld = sortNewToOld();
        merge = mergeAttached();
    }
    // Reads the product's factor and whether it has variants.
    void readProduct();

    // One full gathering on this thread's connection; false when a range lacks a date and
    // nothing was read (the lists stay as they were).
    bool readReport();
    void startProductReport();
    void startPersonReport();
    void startFundAccReport();
    void startServiceReport();
    void startStoreReport();

    // Display order: by dateTimeLong, then kind; reversed when "report_list_sort_new_to_old" is
    // off. The running figures are computed before it, so it never changes them.
    void sort(QList<Struct> &rows) const;
    int getIndex(const QList<Struct> &rows, const Struct &row) const;
    // shownRows from allRows by the kind flags.
    void applyCheckBox();
    // "همه" of a person report: every person flag at once.
    void setAllPersonFlags(bool on);

private:
    // Display order (unless the rows were built in it), then the shown rows.
    void finish(bool inDisplayOrder = false);
    void check(qint64 n) const;
    // Keeps the period's rows behind an opening row of `openingKind` holding what came before
    // it, then writes the running balance of `step` into `field` of every later row.
    void runningBalance(QList<Struct> &rows, int openingKind, double Struct::*field, double (*step)(const Struct &));
    // Where a row holds a long stored amount: the person rows' balances summed again exactly
    // (`before`: the rows before the period, whose sum the opening row carries).
    void exactRunningBalance(QList<Struct> &rows, const QList<Struct> &before);
};

// The summary figures over the shown rows (opening rows not counted), summed exactly.
struct Summary
{
    double buy = 0, sell = 0, pay = 0, receive = 0, chequePay = 0, chequeReceive = 0;
    double backFromBuy = 0, backFromSell = 0;
    double input = 0, output = 0; // product: in main units; store and service: as listed
    double deposit = 0, withdrawal = 0; // account
    // The texts of the amounts above whose rows hold a long stored amount, by their names
    // ("buy", "sell", "pay" …, "deposit", "withdrawal"), with every digit; else none.
    LongAmounts texts;
};
Summary summaryOf(const MState &state);

} // namespace EntityReport

// Texts and numbers only: a list of rows grows and reorders by moving bytes.
Q_DECLARE_TYPEINFO(EntityReport::DateText, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(EntityReport::Struct, Q_RELOCATABLE_TYPE);
