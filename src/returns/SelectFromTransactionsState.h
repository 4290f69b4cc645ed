#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// One line of a listed invoice that can be returned.
struct Struct_InOut
{
    qint64 in_out_id = 0;
    QString title; // name, " (", bold quantity, unit, ")"
    QString plain; // the title as the user reads it, without markup: what a search matches
};
// Moved as bytes when a list of them grows.
Q_DECLARE_TYPEINFO(Struct_InOut, Q_RELOCATABLE_TYPE);

// One invoice of the person, with its returnable lines.
struct Struct_BuySell
{
    qint64 buy_sell_id = 0;
    QString title; // date, " (", bold amount, currency, ")"
    QString plain;
    // Absent until read; loadBuySellList reads the lines of every listed invoice at once.
    std::optional<QList<Struct_InOut>> lines;
};
// Moved as bytes too: the optional list holds no pointer into itself.
Q_DECLARE_TYPEINFO(Struct_BuySell, Q_RELOCATABLE_TYPE);

// What the returned-lines picker shows and keeps, without widgets: the person's live sales (a
// return of a sale) or purchases (a return of a purchase) of the fiscal year, newest first,
// within the user's view right; the lines of all of them, so that a search finds a product in
// an invoice never scrolled to; the search; which invoices are open; and the ticked lines in
// the order they were ticked.
class SelectFromTransactionsState
{
public:
    // A row of the flat list the screen draws: an invoice tile, or (line >= 0) one of its lines
    // under an open tile.
    struct Row
    {
        int invoice = 0; // index in allInvoices
        int line = -1;
    };

    SelectFromTransactionsState(bool isBackFromSell, qint64 personId);

    // Reads the invoices and their lines (two statements) and shows them all.
    void loadBuySellList();
    // The lines of one invoice (loaded with the list; read on their own for an invoice whose
    // lines are not loaded yet).
    const QList<Struct_InOut> &buildExpandableContent(Struct_BuySell &entry);
    // Shows the invoices whose title or one of whose line titles holds the text (plain,
    // case-sensitive); all of them for an empty text. Each invoice at most once.
    void filter(const QString &text);
    // Ticks an unticked line, unticks a ticked one; true when it is ticked now.
    bool toggle(qint64 inOutId);
    bool isSelected(qint64 inOutId) const { return m_selectedSet.contains(inOutId); }
    // Opens or closes an invoice's tile.
    void toggleExpanded(qint64 buySellId);
    bool isExpanded(qint64 buySellId) const { return m_expanded.contains(buySellId); }

    QString title() const;
    QString applyLabel() const;
    // The flat rows of the shown invoices, open tiles followed by their lines.
    const QList<Row> &rows() const { return m_rows; }

    const bool isBackFromSell;
    const qint64 person_id;
    QList<Struct_BuySell> allInvoices;
    QList<int> shownInvoices; // indices in allInvoices, in their order
    QString searchText;
    QList<qint64> selected_inouts;

private:
    void rebuildRows();

    QSet<qint64> m_selectedSet;
    QSet<qint64> m_expanded;
    QList<Row> m_rows;
};
