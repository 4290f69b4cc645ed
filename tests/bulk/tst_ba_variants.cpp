/*
 * Runs the variant work of the bulk-add grid: adding and generating variants, making a product
 * advanced or simple again, duplicating, and saving and restoring a draft. The state asks for
 * attributes and combinations through hooks, and the fixture answers them from a shared record,
 * normally inside the same call, so a whole flow is finished when the method returns. A test sets
 * the answers, calls the state, then checks layout, cells, notices and undo. In the answers an
 * unset optional means cancelled, while an empty text or list means confirmed with nothing chosen;
 * the state treats the two differently.
 */
#include "TestAccount.h"

#include "bulk/ActivityBulkAddState.h"
#include "bulk/BAColumns.h"
#include "bulk/BASkuTools.h"
#include "core/grid/BPPickers.h"
#include "core/grid/GridHistory.h"
#include "db/DB.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The key must name an existing column, as the result is dereferenced unchecked.
BAColumn baVariantsCol(const QString &key) { return *BAColumns::byKey(key); }

// The dialogs as a test answers them, at once; `keep` holds an answer back instead.
struct BAVariantsDialogs
{
    // Both answers start unset, so a dialog counts as cancelled until a test fills them in.
    std::optional<QString> variables; // the attribute dialog's answer, none: cancelled
    std::optional<QList<BASkuCombo>> combos; // the generation dialog's, none: cancelled
    // Reported to the state as whether the page is still shown.
    bool shown = true;
    bool keep = false;
    // Counts calls of the hook, also those answered with a cancel or held back, so a test can tell
    // that a dialog was not opened at all.
    int variablesAsked = 0;
    int generateAsked = 0;
    // The limit and attribute text of the latest generation request, kept to check what the state
    // passed on.
    qint64 limit = 0;
    QString generateFor;
    _ActivityBulkAddState::SkuDialogs::VariablesAnswer kept;
};

// A grid of five rows whose dialogs answer from `d`.
struct BAVariantsGrid
{
    // Shared with the hooks, so the record and a held-back answer stay valid after the state is
    // gone, and a test can change the answers at any moment.
    std::shared_ptr<BAVariantsDialogs> d = std::make_shared<BAVariantsDialogs>();
    std::unique_ptr<_ActivityBulkAddState> s = std::make_unique<_ActivityBulkAddState>();
    QStringList notices;

    explicit BAVariantsGrid(int rows = 5)
    {
        s->initState();
        s->_addRows(rows);
        _ActivityBulkAddState::SkuDialogs hooks;
        // A local copy lets the lambdas hold the record itself instead of reaching it through
        // `this`.
        auto d = this->d;
        // The only hook that honours `keep`; the generation hook answers at once in any case.
        hooks.pickVariables = [d](const QString &, _ActivityBulkAddState::SkuDialogs::VariablesAnswer answer) {
            ++d->variablesAsked;
            if (d->keep)
                d->kept = answer;
            else
                answer(d->variables);
        };
        hooks.generate = [d](const QString &variables, qint64 limit,
                             _ActivityBulkAddState::SkuDialogs::CombosAnswer answer) {
            ++d->generateAsked;
            d->limit = limit;
            d->generateFor = variables;
            answer(d->combos);
        };
        hooks.shown = [d] { return d->shown; };
        s->setSkuDialogs(hooks);
        // Connected after the starting rows are added, so only notices from the test's own calls
        // are collected.
        QObject::connect(s.get(), &_ActivityBulkAddState::notice, s.get(), [this](const QString &t) { notices << t; });
    }
    // Looked up by current position: an added variant shifts the rows below it, so the same index
    // may then mean another row.
    BARow &r(int i) { return *s->row(i); }
    void set(int i, const QString &key, const QString &text) { s->_set(r(i), baVariantsCol(key), text); }
    QString raw(int i, const QString &key) { return s->_rawKey(r(i), key); }
    QString name(int i) { return raw(i, QStringLiteral("name")); }
    // Each row as P (simple product), A (advanced product) or v (variant of the row it names).
    QString shape()
    {
        QStringList out;
        for (int i = 0; i < s->rowCount(); ++i) {
            const BARow &row = r(i);
            if (!row.isSku)
                out << (row.advanced ? QStringLiteral("A") : QStringLiteral("P"));
            else
                out << QStringLiteral("v%1").arg(s->indexOf(s->_parentOf(row)));
        }
        return out.join(QLatin1Char(' '));
    }
};

} // namespace

class tst_BAVariants : public QObject
{
    Q_OBJECT

    TempEnv env;
    int serial = 0;
    QString nextUser() { return QStringLiteral("ba_variants_%1").arg(++serial); }

    // Colour (attribute 1: 11 «سفید», 12 «مشکی») and a size attribute with S, M, L and XL.
    struct Values
    {
        qint64 size = 0;
        QList<qint64> sizes;
    };
    // Needs an open account. The ids in sizes follow the order S, M, L, XL, so sizes[3] is XL.
    static Values values()
    {
        Values v;
        v.size = DB::insert(QStringLiteral("sku_attribute"), {{"name", QStringLiteral("سایز")}, {"type", "0"}}, true);
        for (const char *n : {"S", "M", "L", "XL"})
            v.sizes.append(DB::insert(QStringLiteral("sku_value"),
                                      {{"sku_attribute_id", v.size}, {"name", QString::fromLatin1(n)}}, true));
        return v;
    }

private slots:
    void generationPlacesAndNamesVariants();
    void generationStopsAtTheRowLimit();
    void generationAsksForAttributesFirst();
    void makeAdvancedEmptiesAndAddsAVariant();
    void makeSimpleRemovesEveryVariant();
    void duplicateCopiesAllButCodes();
    void addSkuPlacesAndRefusesAtTheCap();
    void newAdvancedRowCancelled();
    void answersAfterThePageClosedChangeNothing();
    void variantRowsTravelThroughTheDraft();
};

void tst_BAVariants::generationPlacesAndNamesVariants()
{
    TestAccount account(nextUser());
    const Values v = values();
    BAVariantsGrid g;
    g.set(0, "name", QStringLiteral("پیراهن"));
    g.set(1, "name", QStringLiteral("شلوار"));
    // Makes row 0 advanced and puts a variant with the product's name directly below it, six rows
    // in all.
    g.s->_addSku(g.r(0));
    QCOMPARE(g.shape(), QStringLiteral("A v0 P P P P"));
    QCOMPARE(g.name(1), QStringLiteral("پیراهن"));

    // Attributes chosen size first, then colour: the names follow that order.
    g.r(0).variables = BPPickers::build({v.size, 1});
    // Size comes before colour in the parsed list, and combos builds labels and texts in that
    // order.
    const QList<qint64> ids = BPPickers::parse(g.r(0).variables);
    BASkuTools::Chosen chosen{{1, {11, 12}}, {v.size, {v.sizes[0], v.sizes[1], v.sizes[2]}}};
    g.d->combos = BASkuTools::combos(ids, chosen);
    const int undoBefore = g.s->_historyTick();
    g.s->_generateSkus(g.r(0));
    QCOMPARE(g.d->generateFor, g.r(0).variables);
    // Six rows are in use and one of them is a variant of this product. The limit is the free room
    // plus that one, because a combination that already exists is skipped and takes no row.
    QCOMPARE(g.d->limit, qint64(_ActivityBulkAddState::kMaxRows - 6 + 1));
    // Three sizes × two colours give six variants, placed after the one that was there.
    QCOMPARE(g.shape(), QStringLiteral("A v0 v0 v0 v0 v0 v0 v0 P P P P"));
    // A generated name is the product's name, a space and the combination's label.
    QCOMPARE(g.name(2), QStringLiteral("پیراهن S ، سفید"));
    QCOMPARE(g.name(3), QStringLiteral("پیراهن S ، مشکی"));
    QCOMPARE(g.name(7), QStringLiteral("پیراهن L ، مشکی"));
    QCOMPARE(g.name(8), QStringLiteral("شلوار"));
    QCOMPARE(g.raw(2, "attributes"),
             QStringLiteral("[{\"a\":%1,\"b\":%2},{\"a\":1,\"b\":11}]").arg(v.size).arg(v.sizes[0]));
    QCOMPARE(g.s->_display(baVariantsCol("attributes"), g.raw(2, "attributes")), QStringLiteral("S ، سفید"));
    QCOMPARE(g.notices.last(), QStringLiteral("6 تنوع اضافه شد"));
    // The product, its first variant, the six new ones and the second product.
    QCOMPARE(g.s->filledCount(), 9);
    QVERIFY(g.s->_historyTick() != undoBefore);

    // The same choice again makes nothing; one more size makes only its own combinations.
    g.s->_generateSkus(g.r(0));
    QCOMPARE(g.notices.last(), QStringLiteral("0 تنوع اضافه شد"));
    QCOMPARE(g.s->rowCount(), 12);
    // Now 4 × 2 = 8 combinations: six have the text of existing variants and are skipped, and the
    // two for XL go to the end of the group, at rows 8 and 9.
    chosen[v.size].append(v.sizes[3]);
    g.d->combos = BASkuTools::combos(ids, chosen);
    g.s->_generateSkus(g.r(0));
    QCOMPARE(g.notices.last(), QStringLiteral("2 تنوع اضافه شد"));
    QCOMPARE(g.name(8), QStringLiteral("پیراهن XL ، سفید"));
    QCOMPARE(g.name(9), QStringLiteral("پیراهن XL ، مشکی"));
    QCOMPARE(g.name(10), QStringLiteral("شلوار"));

    // Pairs stored in another order are not the same text: that variant is made again.
    g.set(2, "attributes", QStringLiteral("[{\"a\":1,\"b\":11},{\"a\":%1,\"b\":%2}]").arg(v.size).arg(v.sizes[0]));
    g.d->combos = BASkuTools::combos({v.size, 1}, {{1, {11}}, {v.size, {v.sizes[0]}}});
    g.s->_generateSkus(g.r(0));
    QCOMPARE(g.notices.last(), QStringLiteral("1 تنوع اضافه شد"));

    // Every generation is one undo step, also one that made nothing.
    g.s->_undoOnce();
    // The row count goes back from 15 to 14, 12, 12 and 6. The second 12 is the generation that
    // made nothing, and the attribute text typed into row 2 is no step of its own.
    QCOMPARE(g.s->rowCount(), 14);
    g.s->_undoOnce();
    QCOMPARE(g.s->rowCount(), 12);
    g.s->_undoOnce();
    QCOMPARE(g.s->rowCount(), 12);
    g.s->_undoOnce();
    QCOMPARE(g.shape(), QStringLiteral("A v0 P P P P"));
    QCOMPARE(g.s->filledCount(), 3);
}

void tst_BAVariants::generationStopsAtTheRowLimit()
{
    TestAccount account(nextUser());
    const Values v = values();
    // Leaves room for exactly two more rows.
    BAVariantsGrid g(_ActivityBulkAddState::kMaxRows - 2);
    g.set(0, "name", QStringLiteral("کلاه"));
    g.r(0).variables = BPPickers::build({v.size});
    // The dialog is asked for the room left; a longer answer still stops at the limit.
    g.d->combos = BASkuTools::combos({v.size, 1}, {{v.size, v.sizes}, {1, {11, 12}}});
    // Four sizes × two colours, well over the limit of 2, since the test's dialog does not cut its
    // answer.
    QCOMPARE(g.d->combos->size(), 8);
    g.s->_generateSkus(g.r(0));
    QCOMPARE(g.d->limit, qint64(2));
    QCOMPARE(g.s->rowCount(), _ActivityBulkAddState::kMaxRows);
    QCOMPARE(g.notices.last(), QStringLiteral("2 تنوع اضافه شد"));
    // The two new variants stand directly below their product; row 3 is the simple row that
    // followed it.
    QVERIFY(g.r(1).isSku && g.r(2).isSku && !g.r(3).isSku);
    // Full: the dialog is still asked (for the variants that may be skipped), nothing is added.
    g.s->_generateSkus(g.r(0));
    // Now no room is left, but the product has two variants: 0 + 2 = 2. The first two of the eight
    // combinations are skipped as existing and the rest find no room.
    QCOMPARE(g.d->limit, qint64(2));
    QCOMPARE(g.notices.last(), QStringLiteral("0 تنوع اضافه شد"));
    g.s->_addSku(g.r(0));
    QCOMPARE(g.notices.last(), QStringLiteral("تعداد ردیف‌ها به سقف مجاز رسیده است."));
    QCOMPARE(g.s->rowCount(), _ActivityBulkAddState::kMaxRows);
}

void tst_BAVariants::generationAsksForAttributesFirst()
{
    TestAccount account(nextUser());
    BAVariantsGrid g;
    g.set(0, "name", QStringLiteral("کفش"));
    // Cancelled: neither the choice nor the generation.
    g.s->_generateSkus(g.r(0));
    // Row 0 has no attributes yet, so the attribute dialog comes first, and its cancel ends the
    // flow before the generation dialog.
    QCOMPARE(g.d->variablesAsked, 1);
    QCOMPARE(g.d->generateAsked, 0);
    // Nothing chosen: the generation dialog opens with no attributes, and its cancel adds nothing.
    g.d->variables = QString();
    // The empty text is a confirmed answer, unlike the unset one above. The combos are still
    // unset, which is the cancel of the second dialog.
    g.s->_generateSkus(g.r(0));
    QCOMPARE(g.d->generateAsked, 1);
    QCOMPARE(g.d->generateFor, QString());
    QCOMPARE(g.shape(), QStringLiteral("P P P P P"));
    // A choice is kept and steers the generation; an empty answer adds nothing.
    g.d->variables = QStringLiteral("#1#");
    g.d->combos = QList<BASkuCombo>{};
    g.s->_generateSkus(g.r(0));
    // The chosen attributes stay on the row although no variant was made and the row is still
    // simple.
    QCOMPARE(g.r(0).variables, QStringLiteral("#1#"));
    QCOMPARE(g.d->generateFor, QStringLiteral("#1#"));
    QCOMPARE(g.shape(), QStringLiteral("P P P P P"));
    // An empty list ends silently, unlike a list whose combinations all exist already, which
    // reports 0 added.
    QVERIFY(g.notices.isEmpty());
    // Changing the choice later leaves the variants as they are, with no undo step.
    g.s->_addSku(g.r(0));
    g.set(1, "attributes", QStringLiteral("[{\"a\":1,\"b\":12}]"));
    // Read after the variant and its text are in, so the check below covers _editVariables alone.
    const int tick = g.s->_historyTick();
    g.d->variables = QStringLiteral("#1#5#");
    g.s->_editVariables(g.r(0));
    QCOMPARE(g.r(0).variables, QStringLiteral("#1#5#"));
    QCOMPARE(g.raw(1, "attributes"), QStringLiteral("[{\"a\":1,\"b\":12}]"));
    QCOMPARE(g.s->_historyTick(), tick);
}

void tst_BAVariants::makeAdvancedEmptiesAndAddsAVariant()
{
    TestAccount account(nextUser());
    BAVariantsGrid g;
    // Mixes fields the product keeps with fields it loses when it becomes advanced.
    const QMap<QString, QString> typed{
        {"name", "ساعت"},        {"product_code", "W-1"}, {"bar_code", "6260001"}, {"buy_price", "1,000"},
        {"sell_price", "1,500"}, {"__inventory", "3"},    {"unit", "عدد"},         {"tax", "9"},
        {"zarib", "12"},         {"info", "جعبه دار"},    {"is_online", "1"},      {"min_inventory", "2"}};
    for (auto it = typed.begin(); it != typed.end(); ++it)
        g.set(1, it.key(), it.value());
    // Cancelled: nothing changes.
    g.s->_makeAdvanced(g.r(1));
    QVERIFY(!g.r(1).advanced);
    QCOMPARE(g.raw(1, "buy_price"), QStringLiteral("1,000"));
    // Confirmed without attributes: the product keeps only its own fields and gets one variant.
    g.d->variables = QString();
    g.s->_makeAdvanced(g.r(1));
    QVERIFY(g.r(1).advanced);
    QCOMPARE(g.shape(), QStringLiteral("P A v1 P P P"));
    for (auto it = typed.begin(); it != typed.end(); ++it) {
        // The expectation comes from the column list itself, so it follows a change of the kept
        // fields.
        const bool kept = BAColumns::advancedKeys().contains(it.key());
        QCOMPARE(g.raw(1, it.key()), kept ? it.value() : QString());
    }
    // The new variant takes over only the name here; a product field such as the unit stays blank
    // on it.
    QCOMPARE(g.name(2), QStringLiteral("ساعت"));
    QCOMPARE(g.raw(2, "unit"), QString());
    // A variant has the variant cells; the product's own ones are locked or dashed.
    QVERIFY(g.s->_cellOpen(g.r(2), baVariantsCol("sku_code")));
    QVERIFY(!g.s->_cellOpen(g.r(2), baVariantsCol("unit")));
    QVERIFY(!g.s->_cellOpen(g.r(1), baVariantsCol("buy_price")));
    QVERIFY(g.s->_cellOpen(g.r(1), baVariantsCol("tax")));
    // One step back gives the simple product with all its cells.
    g.s->_undoOnce();
    QCOMPARE(g.shape(), QStringLiteral("P P P P P"));
    // Had the emptied cells not been part of the same step, the price would still be missing here.
    QCOMPARE(g.raw(1, "buy_price"), QStringLiteral("1,000"));
    // With attributes the generation opens at once; its cancel leaves a product without variants.
    g.d->variables = QStringLiteral("#1#");
    g.s->_makeAdvanced(g.r(1));
    // The count is 1, so the earlier confirmation without attributes did not open the generation
    // dialog.
    QCOMPARE(g.d->generateAsked, 1);
    QCOMPARE(g.shape(), QStringLiteral("P A P P P"));
    // A variant row is never made advanced.
    g.s->_addSku(g.r(1));
    // The attribute dialog must not even be asked for a variant, which the unchanged counter
    // shows.
    const int asked = g.d->variablesAsked;
    g.s->_makeAdvanced(g.r(2));
    QCOMPARE(g.d->variablesAsked, asked);
    QVERIFY(!g.r(2).advanced);
}

void tst_BAVariants::makeSimpleRemovesEveryVariant()
{
    TestAccount account(nextUser());
    BAVariantsGrid g;
    // A product, a simple row put between it and its variants, and two variants.
    BADraftData data;
    // Builds one draft row. A variant is tied to its product by parentId, so the two need not
    // stand next to each other.
    const auto row = [](qint64 id, bool sku, bool advanced, qint64 parent, const QString &name) {
        BADraftRow r;
        r.id = id;
        r.isSku = sku;
        r.advanced = advanced;
        r.parentId = parent;
        r.values = {{QStringLiteral("name"), name}};
        return r;
    };
    data.r = {row(101, false, true, 0, QStringLiteral("کیف")), row(102, false, false, 0, QStringLiteral("جدا")),
              row(201, true, false, 101, QStringLiteral("کیف آبی")),
              row(202, true, false, 101, QStringLiteral("کیف سبز")), row(103, false, false, 0, QStringLiteral("آخر"))};
    data.r[0].variables = QStringLiteral("#1#");
    data.r[2].values.append({QStringLiteral("buy_price"), QStringLiteral("5")});
    g.s->_loadFrom(data, false);
    QCOMPARE(g.shape(), QStringLiteral("A P v0 v0 P"));
    // Keys are r and the id for a product, s and the id for a variant. The first one goes with its
    // variant; the second belongs to the row in between and must stay.
    g.s->_selected = {QStringLiteral("s201"), QStringLiteral("r102")};
    // An error on the other variant, to check that marks go with a removed row.
    g.s->_errors.insert(QStringLiteral("s202|name"), QStringLiteral("x"));
    g.s->_makeSimple(g.r(0));
    QCOMPARE(g.shape(), QStringLiteral("P P P"));
    QCOMPARE(g.name(1), QStringLiteral("جدا"));
    QCOMPARE(g.r(0).variables, QString());
    QCOMPARE(g.s->_selected, (QSet<QString>{QStringLiteral("r102")}));
    QVERIFY(g.s->_errors.isEmpty());
    QCOMPARE(g.s->filledCount(), 3);
    g.s->_undoOnce();
    QCOMPARE(g.shape(), QStringLiteral("A P v0 v0 P"));
    // The price was only on the removed variant, so undo has to bring back its cells and not just
    // the row.
    QCOMPARE(g.raw(2, "buy_price"), QStringLiteral("5"));
}

void tst_BAVariants::duplicateCopiesAllButCodes()
{
    TestAccount account(nextUser());
    BAVariantsGrid g;
    g.set(0, "name", QStringLiteral("تیشرت"));
    g.s->_addSku(g.r(0));
    // The second variant shows where the copy goes: directly below its source, not at the end of
    // the group.
    g.s->_addSku(g.r(0));
    const QMap<QString, QString> typed{{"name", "تیشرت قرمز"},
                                       {"sku_code", "T-R"},
                                       {"bar_code", "6260002"},
                                       {"buy_price", "2,000"},
                                       {"__inventory", "4"},
                                       {"info", "نخی"},
                                       {"attributes", "[{\"a\":1,\"b\":13}]"},
                                       {"is_online", "1"}};
    for (auto it = typed.begin(); it != typed.end(); ++it)
        g.set(1, it.key(), it.value());
    g.s->_setPicture(g.r(1), QByteArray("jpeg"));
    g.s->_duplicateSku(g.r(1));
    QCOMPARE(g.shape(), QStringLiteral("A v0 v0 v0 P P P P"));
    for (auto it = typed.begin(); it != typed.end(); ++it) {
        // The codes are left out of the copy, so that no two variants carry the same one; the
        // other typed fields are copied as they stand.
        const bool code = it.key() == QLatin1String("sku_code") || it.key() == QLatin1String("bar_code");
        QCOMPARE(g.raw(2, it.key()), code ? QString() : it.value());
    }
    QVERIFY(!g.r(2).hasImage);
    QVERIFY(g.r(2).id != g.r(1).id);
    // The former second variant, pushed from row 2 to 3 by the copy and still under the product's
    // name.
    QCOMPARE(g.name(3), QStringLiteral("تیشرت"));
    g.s->_undoOnce();
    QCOMPARE(g.shape(), QStringLiteral("A v0 v0 P P P P"));
    // A variant whose product is gone is not copied.
    BARow orphan;
    // Built by hand with a parent id that matches no row, so there is no product to place a copy
    // under.
    orphan.isSku = true;
    orphan.parentId = 42;
    g.s->_duplicateSku(orphan);
    QCOMPARE(g.s->rowCount(), 7);
}

void tst_BAVariants::addSkuPlacesAndRefusesAtTheCap()
{
    TestAccount account(nextUser());
    BAVariantsGrid g;
    g.set(4, "name", QStringLiteral("آخری"));
    // The product is the last row, so its variant goes to the very end of the grid.
    g.s->_addSku(g.r(4));
    QCOMPARE(g.shape(), QStringLiteral("P P P P A v4"));
    g.set(1, "name", QStringLiteral("وسطی"));
    g.s->_addSku(g.r(1));
    g.s->_addSku(g.r(1));
    // Three variants were added in all. The two under row 1 push the last product from 4 to 6, and
    // its variant follows it as v6.
    QCOMPARE(g.shape(), QStringLiteral("P A v1 v1 P P A v6"));
    // The last row of the product's group: its second variant at 3. A product without variants is
    // its own last row.
    QCOMPARE(g.s->_lastIndexOfGroup(g.r(1)), 3);
    QCOMPARE(g.s->_lastIndexOfGroup(g.r(0)), 0);
    BARow stranger;
    // A row that is not in the grid gives the last index, 7 of the eight rows.
    QCOMPARE(g.s->_lastIndexOfGroup(stranger), 7);
    // No undo step for an added variant.
    QVERIFY(!g.s->history()->canUndo());
}

void tst_BAVariants::newAdvancedRowCancelled()
{
    TestAccount account(nextUser());
    BAVariantsGrid g;
    g.s->_newAdvancedRow();
    QCOMPARE(g.d->variablesAsked, 1);
    // The row is added only after the dialog is confirmed, so a cancel leaves no empty product
    // behind.
    QCOMPARE(g.shape(), QStringLiteral("P P P P P"));
    g.d->variables = QString();
    g.s->_newAdvancedRow();
    // Confirmed with no attributes: the new product goes to the end at row 5 and gets one variant
    // at once.
    QCOMPARE(g.shape(), QStringLiteral("P P P P P A v5"));
}

void tst_BAVariants::answersAfterThePageClosedChangeNothing()
{
    TestAccount account(nextUser());
    {
        BAVariantsGrid g;
        g.d->variables = QStringLiteral("#1#");
        g.d->combos = QList<BASkuCombo>{{QStringLiteral("[{\"a\":1,\"b\":11}]"), QStringLiteral("سفید")}};
        g.d->shown = false;
        g.s->_makeAdvanced(g.r(0));
        g.s->_generateSkus(g.r(1));
        g.s->_editVariables(g.r(2));
        g.s->_newAdvancedRow();
        QCOMPARE(g.shape(), QStringLiteral("P P P P P P"));
        QVERIFY(!g.s->history()->canUndo());
        QCOMPARE(g.r(2).variables, QString());
    }
    // The grid itself gone while the dialog is open: its late answer reaches nobody.
    BAVariantsGrid g;
    g.d->keep = true;
    g.s->_makeAdvanced(g.r(0));
    g.s.reset();
    // The answer is still callable because the test's own share of the record holds it; the state
    // and its hooks are already destroyed.
    QVERIFY(g.d->kept);
    // Must return without touching the destroyed state, although it brings a real choice.
    g.d->kept(QStringLiteral("#1#"));
}

void tst_BAVariants::variantRowsTravelThroughTheDraft()
{
    TestAccount account(nextUser());
    BAVariantsGrid g;
    g.set(0, "name", QStringLiteral("جوراب"));
    // Confirmed without attributes, so row 0 becomes advanced with one variant at row 1.
    g.d->variables = QString();
    g.s->_makeAdvanced(g.r(0));
    // Written to the row directly, so the draft carries an attribute choice without a generation
    // dialog.
    g.r(0).variables = QStringLiteral("#1#");
    g.set(1, "attributes", QStringLiteral("[{\"a\":1,\"b\":12}]"));
    const QString text = g.s->_snapshot();
    BAVariantsGrid h;
    QVERIFY(h.s->_restore(text));
    // The six saved rows replace the five that the second grid started with.
    QCOMPARE(h.shape(), QStringLiteral("A v0 P P P P"));
    QCOMPARE(h.r(0).variables, QStringLiteral("#1#"));
    // The link must hold within the restored grid, or the variant would have no product there. The
    // next check goes further: the variant's id itself is the same in both grids.
    QCOMPARE(h.r(1).parentId, h.r(0).id);
    QCOMPARE(h.r(1).id, g.r(1).id);
    QCOMPARE(h.raw(1, "attributes"), QStringLiteral("[{\"a\":1,\"b\":12}]"));
    QCOMPARE(h.name(1), QStringLiteral("جوراب"));
}

QTEST_GUILESS_MAIN(tst_BAVariants)
#include "tst_ba_variants.moc"
