#pragma once

#include "core/MyIcons.h"
#include "db/TableRegistry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What the lower floors (this layer, the kit, the recomputation, un-removing) know of one kind
// of record. Each table class declares its kind beside itself (`Buy_Sell::kind()`); the schema
// collects them, so a new kind is one class and its declaration, and nothing below it names a
// table or a screen of its own.
struct RecordKind
{
    QString table; // set by the schema from the table class

    // Its places in the synchronised and yearly orders, whether it is a draft table, its
    // default rows. Whether it is synchronised and yearly follows from its own columns (the
    // bookkeeping tail, the year column): the schema refuses a place that disagrees.
    TableRegistry::Traits traits;

    // The record's view screen, opened with `<table>_id`, its title while the screen is not
    // built yet, and the sentence of the dialog after a save ("<saved> ثبت شد.").
    struct View
    {
        QString screen;
        QString title = {};
        QString saved = {};
    };
    QList<View> views;
    // Which of `views` a row is shown in (a cash box or a bank account …); the first when empty.
    std::function<int(qint64 id)> viewOf;

    // What the dialog after a save offers besides "مشاهده", chosen by the row.
    enum class AfterSave { View, Receipt, Sale, PreInvoice };
    std::function<AfterSave(qint64 id)> afterSave;
    // The screens that dialog opens: the printed invoice and the text message.
    QString printScreen;
    QString messageScreen;

    // The two sides of a document (buyer and seller, payer and receiver …), of which the
    // greater id is the person and the other the shop (-1), and the table they point into.
    QStringList partyColumns;
    QString partyTable;

    // The rows a row of this kind points at, whose cached totals go stale when it comes back
    // from removal; with `andParty` also that row's person.
    struct Parent
    {
        QString column;
        QString table;
        bool andParty = false;
    };
    QList<Parent> unRemoveParents;

    // The recomputation of its cached totals: the place of the step in the worker's order
    // (-1: none), and the table whose `must_update` flags select the rows when it is not this
    // one's own (the stock cache's sit on the products).
    struct Recomputation
    {
        int place = -1;
        QString flagTable = {};
        bool liveOnly = true; // flagged rows with `remove` = 0 only (all-rows mode always)
        // The cached totals the step writes into this kind's own rows: never taken from a row
        // received from the server, which flags the row instead.
        QStringList columns = {};
    };
    Recomputation recompute;

    // The columns a row received from the server never overwrites (besides the bookkeeping ones
    // and the cached totals of `recompute`): what this device keeps of its own.
    QStringList syncKeeps;

    // The placeholder of the record's round picture when it has none, and whether a small
    // thumbnail of its picture still opens full screen (a product's does).
    MyIcons::Kind picture = MyIcons::Kind::Person;
    bool pictureOpensFullScreen = false;

    const View &viewFor(qint64 id) const;

    // A kind synchronised at `place`, and for a yearly table at `yearlyPlace` among those.
    static RecordKind synced(int place, int yearlyPlace = -1);
    // A draft table: keyed by its own id, never sent.
    static RecordKind draft();
};

// The kinds of every table the schema lists, filled when the schema registers its tables.
// Shared by all threads.
namespace RecordKinds {

// Adds or replaces the kind of `kind.table`.
void add(const RecordKind &kind);
// Null for a table of no kind.
std::shared_ptr<const RecordKind> find(const QString &table);
// In the order they were first added.
QList<std::shared_ptr<const RecordKind>> all();
// The title declared for a view screen of some kind; empty when none declares it.
QString viewTitle(const QString &screen);
// Forgets every kind (tests).
void clear();

} // namespace RecordKinds
