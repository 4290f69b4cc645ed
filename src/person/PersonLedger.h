#pragma once

#include "core/Decimal.h"
#include "core/ExcelRow.h"
#include "core/ExportHelper.h"

#include <QColor>
#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QByteArray>

#include <array>
#include <vector>

class SqlStatement;

// The kind of a ledger line. The order is the second sort key of the ledger.
enum class LedgerEntryType {
    sale,
    purchase,
    payment,
    receipt,
    chequePayment,
    chequeReceipt,
    returnFromPurchase,
    returnFromSale,
};

inline size_t qHash(LedgerEntryType t, size_t seed = 0) noexcept { return ::qHash(int(t), seed); }

namespace LedgerEntryTypes {
constexpr int count = 8;
const std::array<LedgerEntryType, count> &all();
inline int index(LedgerEntryType t) { return int(t); }
// "فروش", "خرید" …: the kind's text wherever it is shown, searched or exported.
const QString &label(LedgerEntryType t);
// True for the kinds that raise the person's balance (sales, payments and cheques given to
// the person, goods returned to the person as supplier).
bool isDebit(LedgerEntryType t);
QColor color(LedgerEntryType t);
} // namespace LedgerEntryTypes

// One line of a person's ledger.
struct PersonLedgerEntry
{
    qint64 id = 0; // business id of the document; 0 when unreadable
    QString table; // "buy_sell", "pay_recive", "cheque" or "back_buy_sell"
    LedgerEntryType type = LedgerEntryType::sale;
    QString dateTime; // as stored ("1403/05/09 - 08:07:06"); a transferred cheque's transfer date
    QString number;
    QString description; // may hold line breaks
    Decimal debit;
    Decimal credit;
    qint64 dateKey = 0; // YYYYMMDD
    qint64 dateTimeKey = 0; // YYYYMMDDHHMMSS
    Decimal runningBalance; // over all lines of the person, up to and with this one

    // A plain, case-sensitive substring test on the date, the kind's label, the number and
    // the description; an empty query matches every line.
    bool matchesSearch(const QString &query) const;
};

// A person's ledger for the current fiscal year: every invoice, payment, cheque and return
// that moves the balance between the shop and the person, in date order with the balance after
// each line, the balances at the edges of a period and the lines that pass the filters.
// Balances and sums are exact, so a settled person reads exactly zero.
class PersonLedger
{
public:
    struct Index
    {
        QString name;
        QString table;
        QStringList columns;
    };
    // The nine indexes the four selections rely on. The database preparation creates them;
    // each load asks for them again (cheap once they exist).
    static const QList<Index> &indexes();

    explicit PersonLedger(qint64 personId = 0) : m_personId(personId) { }

    qint64 personId() const { return m_personId; }
    void setPersonId(qint64 id) { m_personId = id; }

    // The whole load on this thread's connection: indexes, the four selections, the order,
    // the running balances, the period balances and the visible lines. Filters are kept. A
    // failing selection throws DbError.
    void loadReport();
    // Each statement on its own; a failure is ignored and the next one still runs.
    static void ensureLedgerIndexes();

    void calculatePeriodBalances();
    void rebuildVisibleEntries();

    // --- filters ---------------------------------------------------------------------------
    // Period keys as YYYYMMDD; 0 is an open edge.
    qint64 periodFrom = 0;
    qint64 periodTo = 0;
    QSet<LedgerEntryType> selectedTypes = allTypes();
    // The search text; rebuildVisibleEntries trims it.
    QString searchText;

    static QSet<LedgerEntryType> allTypes();

    // --- results -----------------------------------------------------------------------------
    const QList<PersonLedgerEntry> &allEntries() const { return m_all; }
    const QList<PersonLedgerEntry> &visibleEntries() const { return m_visible; }
    const Decimal &openingBalance() const { return m_opening; }
    const Decimal &closingBalance() const { return m_closing; }
    const Decimal &visibleDebit() const { return m_visibleDebit; }
    const Decimal &visibleCredit() const { return m_visibleCredit; }

    // Replaces the lines (already read) and sorts them and computes their running balances;
    // what loadReport does after the selections.
    void setEntries(QList<PersonLedgerEntry> entries);

    // --- texts -------------------------------------------------------------------------------
    // The absolute amount, formatted as the account shows numbers.
    static QString formatAmount(const Decimal &x);
    // "بدهکار" above zero, "بستانکار" below, "تسویه" at zero.
    static QString balanceWord(const Decimal &x);
    // formatAmount, a blank and the balance word.
    static QString balanceText(const Decimal &x);
    // "از ابتدای دوره" without both edges, else "<from> تا <to>".
    QString periodTitle(const QString &fromText, const QString &toText) const;

    // --- export ------------------------------------------------------------------------------
    // The title row, the opening row (only with a period start; `fromText` is the start as
    // shown) and one row per visible line carrying its table and id.
    QList<ExcelRow> exportRows(const QString &fromText, const QString &currency) const;
    ExportHelper::SummaryRows summaryRows(const QString &periodTitle) const;
    // "گزارش_معین_<name>_<time stamp>", the name made safe for a file name.
    static QString exportFileName(const QString &personName);
    static QString exportTitle(const QString &personName);

    // --- row routines of the selections --------------------------------------------------------
    static qint64 intValue(const SqlStatement &row, int column);
    // The stored amount read as every amount reader reads it: Persian digits and separators
    // count.
    static Decimal doubleValue(const SqlStatement &row, int column);
    static QString stringValue(const SqlStatement &row, int column);
    // Both trimmed, empty ones dropped, the second dropped when it equals the first, joined
    // with a line break.
    static QString joinInfo(const QString &a, const QString &b);
    static PersonLedgerEntry entry(qint64 id, const QString &table, LedgerEntryType type, const QString &dateTime,
                                   const QString &number, const QString &description, const Decimal &debit,
                                   const Decimal &credit);

private:
    void loadBuyAndSellEntries(QList<PersonLedgerEntry> &out) const;
    void loadPayReceiveEntries(QList<PersonLedgerEntry> &out) const;
    void loadChequeEntries(QList<PersonLedgerEntry> &out) const;
    void loadReturnEntries(QList<PersonLedgerEntry> &out) const;
    // The invoices or returns between the shop (-1) and the person: `personBuys` where the person
    // buys, `personSells` where the person sells; one between two persons is not the person's.
    // A `numbered` one shows its invoice number, another its id.
    void loadShopDocumentEntries(QList<PersonLedgerEntry> &out, const QString &table, LedgerEntryType personBuys,
                                 LedgerEntryType personSells, LedgerEntryType debitType, bool numbered) const;

    // The searched texts of every line (its date, number and description) in one UTF-8 block,
    // each text ended by a zero byte, and where each line's texts start: a keystroke then walks
    // one block instead of three strings scattered over the heap for every line. Built at the
    // first search after the lines change.
    void buildSearchTexts();
    // The lines whose date, number or description holds `utf8Query` (no zero byte in it), in
    // order.
    std::vector<qsizetype> linesHolding(const QByteArray &utf8Query);

    qint64 m_personId = 0;
    QList<PersonLedgerEntry> m_all;
    QList<PersonLedgerEntry> m_visible;
    Decimal m_opening;
    Decimal m_closing;
    Decimal m_visibleDebit;
    Decimal m_visibleCredit;
    QByteArray m_searchTexts;
    std::vector<qsizetype> m_searchStarts; // one more than the lines: the block's end
    bool m_searchTextsBuilt = false;
};
