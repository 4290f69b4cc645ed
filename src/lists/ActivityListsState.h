#pragma once

#include "core/LongAmounts.h"
#include "core/MyIcons.h"
#include "core/TimeRange.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

// One load of a document list: the document table joined to the other party, the conditions
// and their bound values. Built afresh from the filters of the moment.
struct ActivityListRequest
{
    QString rowTag;
    QString source;
    // What the count reads: the document table alone unless a search token may match the name.
    QString countSource;
    QString columns;
    QString conditions;
    QString ordering;
    QVariantList arguments;
};

// One listed document.
struct DocumentListEntry
{
    qint64 id = 0;
    QString title; // inline markup
    QString dateTime;
    double remaining = 0; // invoices: amount − paid − counting cheques; 0 for other kinds
    // The remaining sum's text where a long amount, payment sum or cheque is in it (LongAmounts).
    QString remainingLong;
    qint64 personId = 0;
    qint64 shippingState = 0;
};
// A page is appended to every entry before it: moved as bytes when the list grows.
Q_DECLARE_TYPEINFO(DocumentListEntry, Q_RELOCATABLE_TYPE);

// The data side of the document lists ("sells", "buyes", "recives", "payes", "back_buy",
// "back_sell"): filters, the count, the pages and their entries. Pages are read by key
// (date-time, then local id, both descending) from the last loaded row, so rows written or
// removed between two pages neither repeat nor slip through. No widgets: the screen sets
// the filters, calls these and redraws on `onChanged`.
class ActivityListsState
{
public:
    static constexpr int pageSize = 2000;
    static constexpr int chequeSlice = 500;

    struct KindInfo
    {
        QString table;
        QString rowCondition;
        QString personColumn;
        QString idColumn;
        QString right;
        QString rowTag;
        QStringList searchColumns;
        QString columns;
        MyIcons::Kind icon = MyIcons::Kind::Cart;
    };
    static const QStringList &kinds();
    static std::optional<KindInfo> kindInfo(const QString &kind);
    static QString getTitle(const QString &kind);
    static QString gethintText(const QString &kind);

    explicit ActivityListsState(QString kind);

    const QString kind;

    // Filters (the screen writes them, then calls loadData or filter).
    QString searchText;
    TimeRange range;
    bool shipSent = true;
    bool shipPreparing = true;
    bool shipNotSent = true;

    // What the last build and loads found.
    QList<DocumentListEntry> entries;
    qint64 total = 0;
    bool busy = false;
    int accessLevel = 0;
    bool shippingOffered = false;
    QString pictureTable;
    MyIcons::Kind icon = MyIcons::Kind::Cart;
    QString currency;

    // Called after every change the screen should draw, and with the text of a failed read
    // (the loaded entries stay).
    std::function<void()> onChanged;
    std::function<void(const QString &error)> onError;

    std::optional<ActivityListRequest> _createPageRequest();
    qint64 _countRows(const ActivityListRequest &request);
    void _loadNextBatch(std::optional<ActivityListRequest> request = std::nullopt);
    // The summed cheques of the invoices (each id once, in slices of chequeSlice), the
    // returned ones left out.
    static QHash<qint64, AmountTotal> _chequeSumsFor(const QList<qint64> &invoiceIds);
    static void _appendSearchFilter(const QString &text, QStringList &conditions, QVariantList &arguments,
                                    const QStringList &searchColumns);

    void loadData();
    void filter(const QString &text);
    bool hasMore() const { return qint64(entries.size()) < total; }

    // "%", "_" and "\" of a search token taken literally by LIKE … ESCAPE '\'.
    static QString escapeLike(const QString &token);

private:
    void changed();
    void failed(const QString &error);

    // The key of the last loaded row, where the next page starts.
    QString m_lastDate;
    qint64 m_lastRowId = 0;
    bool m_haveKey = false;
};
