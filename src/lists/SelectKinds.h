#pragma once

#include "core/MyIcons.h"
#include "core/TimeRange.h"
#include "db/SearchEngin.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class SqlStatement;

// The kinds of records the generic picker lists. Each subsystem registers the loaders of its
// own kinds; the picker's frame (search, order, selection, add and edit actions) is the same
// for all of them.
namespace SelectKinds {

// A small chip drawn above a row's name (a variant's attribute values); a value of the colour
// attribute carries its colour.
struct Chip
{
    QString text;
    std::optional<QColor> color;
};

// One listed row. Texts may hold the inline markup of the text view.
struct Row
{
    qint64 id = 0;
    QString name;
    QString subtitle;
    QString detail;
    bool hasEdit = false;
    QString editScreen; // the editor this row's pencil opens, when the kind's depends on the row
    QString searchExtra;
    int shippingState = 0;
    int score = 0;
    double balance = 0;
    QString balanceText; // the balance's long text, where a double cannot hold it whole
    qint64 storageOrder = 0; // the local row id, for the two storage orders
    // Made at the first search, kept for the next keys; shared by the copies of the row.
    std::shared_ptr<const SearchEngin::Item> prepared;
    QList<Chip> chips;
};

struct Loaded
{
    QList<Row> rows;
    bool noAccess = false;
};

// What the loader is told: the caller's hidden ids and the product of the variant kind.
struct Request
{
    QList<qint64> hideIds;
    qint64 productId = 0;
    QString userName;
    TimeRange range; // the sales' period; every date when not in force
};

// Every member has its default, so a kind is written with only the fields it sets.
struct Kind
{
    QString title{};
    MyIcons::Kind rowIcon = MyIcons::Kind::AddPerson;
    QString picturePrefix{}; // table name and "_"; empty: rows have no picture
    bool subtitleLarge = false;
    bool offersBalanceSort = false;
    // The add-new action: the screen it opens (empty: none), its label and icon, its
    // arguments and whether in single mode the picker closes with the editor's answer.
    QString addScreen{};
    QString addLabel{};
    MyIcons::Kind addIcon = MyIcons::Kind::AddPerson;
    QString addIdColumn{};
    bool addAnswersInSingleMode = false;
    // The add-new action at once: the editor it opens, its label and icon, and the column the
    // editor is handed its argument in.
    void offerAdd(const QString &screen, const QString &label, MyIcons::Kind icon, const QString &idColumn)
    {
        addScreen = screen;
        addLabel = label;
        addIcon = icon;
        addIdColumn = idColumn;
    }
    // An editor that closes without giving the id it saved: the newest live row of this table
    // inserted while it was open answers in its place.
    QString addAnswerTable{};
    // The add action is the new-template sheet (two editors to choose from) instead of one screen.
    bool addOpensTemplateSheet = false;
    // The screen and id column the pencil of a row opens (empty: no edit button).
    QString editScreen{};
    QString editIdColumn{};
    int editIconSize = 18;
    bool editIconThemed = true; // by the theme's three pencil colours, else the text colour
    // The period bar and the shipping boxes above the rows.
    bool saleFilters = false;
    std::function<Loaded(const Request &)> load{};
    // The detail line of a row without one, made when the row is painted: a kind of thousands
    // of rows formats only those on the screen.
    std::function<QString(const Row &)> detailOf{};
};

// The detail line painted under a row: its own, else the kind's.
QString detailText(const Kind &kind, const Row &row);

void set(const QString &kind, Kind k);
std::optional<Kind> find(const QString &kind);
void reset();

// The stored order of a kind: "1" by name, "2" oldest first, "4" largest balance first,
// anything else newest first.
QString sortKey(const QString &kind);
QString sortValue(const QString &kind);
void setSortValue(const QString &kind, const QString &value);
void sortRows(QList<Row> &rows, const QString &value);

// The rows the search text shows: all of them for an empty text, else those scoring above 0,
// highest first (the rows' scores are set).
QList<Row> search(QList<Row> &rows, const QString &text);

// The shipping boxes: with all three ticked every row stays; otherwise only the rows whose
// state is that of a ticked box (0 not sent, 3 preparing, 7 sent), in their order.
QList<Row> narrowByShipping(const QList<Row> &rows, bool notSent, bool preparing, bool sent);

// Multi mode: the id is taken out of the selection when there, else added.
void toggle(QList<qint64> &selected, qint64 id);
// "انتخاب همه": the selection becomes exactly the shown rows, in their order.
void selectAll(QList<qint64> &selected, const QList<Row> &shown);

// Right 0 lists nothing, 1 only the rows the user inserted, 2 all.
bool allowedByRight(int right, const QString &insertedBy, const QString &userName);

// How a loader reads its rows. `sql` selects the local id, the business id, the name and
// `insert_by_user` first; `fill` reads the columns after them into the row.
struct RowQuery
{
    QString sql;
    QString right; // empty: the kind has no right and lists every row
    bool honoursHidden = true;
    bool anyLevelListsAll = false; // the right only denies at 0
    QVariantList binds;
    std::function<void(Row &row, const SqlStatement &st)> fill;
};
Loaded loadRows(const RowQuery &query, const Request &request);

// The newest local id of a table, and the business id of a live row stored after it (0: none).
qint64 largestLocalId(const QString &table);
qint64 liveIdAfter(const QString &table, const QString &idColumn, qint64 localId);

// The rows of a kind that lists names only: `sql` selects the local id, the business id, the
// name and `insert_by_user` of the live rows, with the one bound value `bound` when given.
// The right is asked first (0: no access); the caller's hidden ids are left out when the kind
// honours them.
Loaded loadNames(const QString &right, const QString &sql, const Request &request, bool honoursHidden,
                 std::optional<qint64> bound = std::nullopt);

} // namespace SelectKinds

// Its members all move as plain bytes: a growing list of thousands of rows copies memory
// instead of moving each row.
Q_DECLARE_TYPEINFO(SelectKinds::Row, Q_RELOCATABLE_TYPE);
