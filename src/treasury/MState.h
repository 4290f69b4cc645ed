#pragma once

#include "core/ExcelRow.h"
#include "core/ExportHelper.h"
#include "records/Cheque.h"
#include "records/Cost.h"
#include "records/FundAcc.h"
#include "treasury/ChequeFilter.h"

#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace Treasury {

// The four lists of the treasury tab, in the order of its segmented control.
enum FinancialTab { CostTab = 0, ChequeTab = 1, FundTab = 2, AccTab = 3 };

// One row of a treasury list: the record of its kind, filled from the list's own reading, with
// what the list sorts, searches and shows of it prepared once per load. A cost's record is
// built from its row when the row is first shown or asked for.
struct FinancialRecord
{
    qint64 id = 0;
    // The record of the list's kind; the others are not held.
    std::variant<Cost_i, Cheque_i, FundAcc_i> record;
    const Cost_i &cost() const { return std::get<Cost_i>(record); }
    const Cheque_i &cheque() const { return std::get<Cheque_i>(record); }
    const FundAcc_i &holder() const { return std::get<FundAcc_i>(record); }
    QString name; // the cost's or holder's name; for a cheque the other party's name
    double amount = 0; // price, cheque amount or balance
    QString info; // the record's search text (costs and bank accounts)
    // Cheques: the names of the three sides, read once per load.
    QString payerName;
    QString receiverName;
    QString transferName;
    // The lower-cased text the search looks in; cheques get it at the first search after their
    // load (MState::buildSearchTexts), costs with their record.
    QString haystack;
};

// The totals of the shown cheques by side and state.
struct ChequeSummary
{
    struct Group
    {
        double amount = 0;
        QString longAmount; // the total's text where a long cheque amount is in it (LongAmounts)
        int count = 0;
    };
    // pending, passed, not passed, transferred, all
    std::array<Group, 5> received{};
    // pending, passed, not passed, all
    std::array<Group, 4> paid{};
};

// What the cheque export hands to the export dialog.
struct ChequeExport
{
    QList<ExcelRow> rows;
    QString fileName;
    QString title;
    ExportHelper::SummaryRows summary;
};

// The state of the treasury tab, without widgets: the load of each list, its sort, search,
// cost-group and cheque filters, the summary line, the due-soon cheques and the cheque
// summary and export rows. The screen draws it and calls onRedraw's routine after changes.
class MState
{
public:
    struct SortEntry
    {
        QString value;
        QString label;
    };

    // With dueSoon the state starts on the cheque tab filtered to the cheques due soon.
    explicit MState(bool dueSoon = false);

    std::function<void()> onRedraw;

    int tab() const { return m_tab; }
    // Clears the search text, then loads the tab.
    void setTab(int tab);

    const QString &searchText() const { return m_search; }
    void setSearchText(const QString &text);

    void getArray();
    void filtter();
    // Makes the loaded records' search texts, once per load: a load shown without a search
    // never needs them. The search makes them itself.
    void buildSearchTexts();

    // Reads the user name and the four view rights again (every redraw of the screen does).
    void readRights();
    int right(int tab) const { return m_rights.at(size_t(tab)); }
    int currentRight() const { return right(m_tab); }

    // Every loaded record of the tab, in the list's order (its arrayAll).
    int recordCount() const { return m_lazyCosts ? int(m_costs.size()) : int(m_all.size()); }
    // The record at a place of the loaded list; a cost's is built from its row when first asked.
    const FinancialRecord &recordAt(int i) const;
    // The shown records, as places in the loaded list.
    const QList<int> &arrayToShow() const { return m_shown; }
    int shownCount() const { return int(m_shown.size()); }
    const FinancialRecord &shownAt(int i) const { return recordAt(m_shown.at(i)); }
    QList<qint64> shownIds() const;

    // Cost groups.
    const QList<qint64> &selectedCostGroup() const { return m_costGroups; }
    void setSelectedCostGroup(const QList<qint64> &ids);
    void removeCostGroup(qint64 id);

    // Cheque filter.
    const ChequeFilter &chequeFilter() const { return m_filter; }
    // A filter chosen on the filter screen or by the due-soon button: the search text is cleared.
    void applyChequeFilter(const ChequeFilter &filter);
    // The chip's close button: every cheque comes back; the search text stays.
    void clearChequeFilter();
    static ChequeFilter dueSoonChequeFilter();
    void applyDueSoonChequeFilter();
    int dueSoonCount() const { return m_dueSoon; }
    // The due-soon button's tooltip, with the days the setting gives.
    static QString dueSoonTooltip();

    const QString &summaryLine() const { return m_summary; }
    qint64 defaultHolder() const { return m_defaultHolder; }
    const QString &currency() const { return m_currency; }

    // Sorting.
    static QString sortKey(int tab);
    static QList<SortEntry> sortEntries(int tab);
    // What is stored for the tab, "" when nothing is.
    QString storedSort() const;
    void setSort(const QString &value);

    // Rows.
    QString rowTitle(const FinancialRecord &r) const;
    QString rowSubtitle(const FinancialRecord &r) const;
    // A holder's balance, with its long text where it has one (FundAcc_i::balanceText).
    QString balanceText(double balance, const QString &longText = {}) const;
    static QString addLabel(int tab);
    // The table and picture file name of the tab's records.
    static QString tableOf(int tab);

    // The cheque summary and the export of the shown cheques.
    ChequeSummary chequeSummary() const;
    // One line of the summary dialog: the label with the count, and the amount, in markup.
    struct SummaryRow
    {
        QString label;
        QString amount;
    };
    QList<SummaryRow> chequeSummaryRows(const ChequeSummary &summary, bool received) const;
    ChequeExport exportFilteredCheques() const;

private:
    // What the stored sort of the tab orders by.
    struct SortPlan
    {
        enum Key { None, Date, Amount, Name } key = None;
        bool descending = false;
    };
    SortPlan sortPlan() const;
    void readRows();
    void readCosts(const SortPlan &plan);
    // A stored text of a cost row, kept as its UTF-8 bytes in m_costText until it is needed.
    struct CostText
    {
        quint32 at = 0;
        qint32 size = -1; // -1: NULL
    };
    // A cost as its row gives it: what the list sorts, filters and totals, and its stored texts
    // decoded only when its row is shown or searched.
    struct CostRow
    {
        qint64 id = 0;
        double price = 0;
        qint64 group = 0;
        CostText name, date, info;
        CostText longPrice; // the price's stored text where its double cannot hold it whole
    };
    QString costText(const CostText &t) const;
    qint64 idAt(int i) const { return m_lazyCosts ? m_costs[size_t(i)].id : m_all.at(i).id; }
    double amountAt(int i) const { return m_lazyCosts ? m_costs[size_t(i)].price : m_all.at(i).amount; }
    // The long text of the amount at the place (a cost's price, a cheque's amount, a holder's
    // balance), or an empty one.
    QString longAmountAt(int i) const;
    const QString &searchTextAt(int i) const { return m_lazyCosts ? m_costSearch[size_t(i)] : m_all.at(i).haystack; }
    // For each record of the cheque list, whether the cheque filter lets it through; made once
    // per load and filter, since every keystroke of a search asks again.
    const std::vector<char> &chequePasses();
    void sortAll();
    void redraw();

    int m_tab = CostTab;
    QString m_search;
    QList<FinancialRecord> m_all;
    // The cost tab's rows, in the list's order, in place of m_all; their records are built on
    // demand into m_costRecords.
    bool m_lazyCosts = false;
    std::vector<CostRow> m_costs;
    std::string m_costText;
    mutable std::vector<std::unique_ptr<FinancialRecord>> m_costRecords;
    std::vector<QString> m_costSearch;
    bool m_searchTextsBuilt = false;
    QList<int> m_shown;
    QList<qint64> m_costGroups;
    ChequeFilter m_filter;
    std::vector<char> m_chequePass;
    bool m_chequePassValid = false;
    QString m_summary;
    int m_dueSoon = 0;
    qint64 m_defaultHolder = 1;
    QString m_currency;
    QString m_userName;
    std::array<int, 4> m_rights{};
};

} // namespace Treasury
