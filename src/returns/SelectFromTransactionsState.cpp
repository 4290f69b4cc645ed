#include "returns/SelectFromTransactionsState.h"

#include "account/Access.h"
#include "core/Common.h"
#include "core/Formater.h"
#include "core/FormaterAppend.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/Test.h"
#include "db/DB.h"

#include <QStringBuilder>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>

namespace {

// A line's product and variant names come from the first catalogue row with the id, as the
// single-value getters read them. Service, cost and free lines (no product) and return lines
// cannot be returned.
const QString kLineColumns =
    QStringLiteral("SELECT i.buy_sell_id, i.in_out_id, i.input, i.output, i.is_sub, p.name, p.unit, p.unit_sub, "
                   "p.is_advanced_product, s.name, i.product_id, i.sku_id FROM in_out i "
                   "LEFT JOIN product p ON p.id = (SELECT id FROM product WHERE product_id = i.product_id LIMIT 1) "
                   "LEFT JOIN sku s ON s.id = (SELECT id FROM sku WHERE sku_id = i.sku_id LIMIT 1) ");
const QString kLineFilter = QStringLiteral(
    " AND i.remove = 0 AND i.year = ? AND IFNULL(i.back_buy_sell_id, 0) < 1 AND IFNULL(i.product_id, 0) != 0 "
    "ORDER BY i.buy_sell_id, i.id");

QString invoiceSql(bool sale)
{
    return QStringLiteral("SELECT buyer_id, insert_by_user, buy_sell_id, date_time, amount FROM buy_sell "
                          "WHERE remove = 0 AND ")
           + (sale ? QStringLiteral("buyer_id") : QStringLiteral("seller_id"))
           + QStringLiteral(" = ? AND year = ? ORDER BY id DESC");
}

QString linesOfPersonSql(bool sale)
{
    return kLineColumns
           + QStringLiteral("WHERE i.buy_sell_id IN (SELECT buy_sell_id FROM buy_sell WHERE remove = 0 AND ")
           + (sale ? QStringLiteral("buyer_id") : QStringLiteral("seller_id")) + QStringLiteral(" = ? AND year = ?)")
           + kLineFilter;
}

QString linesOfInvoiceSql() { return kLineColumns + QStringLiteral("WHERE i.buy_sell_id = ?") + kLineFilter; }

// A stored whole number as Test::tInt reads its text: an integer cell as it stands, anything
// else through its stored UTF-8.
qint64 pickerStoredInt(const SqlStatement &st, int column)
{
    return st.columnType(column) == SQLITE_INTEGER ? st.int64(column) : Test::tIntUtf8(st.utf8(column));
}

// What a line takes from its product: the same for every line of the product in one reading.
struct PickerProductTexts
{
    QString name;
    QString unit;
    QString unitSub;
    bool advanced = false;
};

// The product and variant texts of one reading, by id: thousands of lines name the same few
// hundred products, whose texts are then read from the row once. Only a whole-number id is
// kept (any other stored form is read from its own row).
struct PickerLineTexts
{
    QHash<qint64, PickerProductTexts> products;
    QHash<qint64, QString> variants;
    PickerProductTexts scratch;
    QString scratchVariant;
    QString quantity;
};

const PickerProductTexts &pickerProduct(const SqlStatement &st, PickerLineTexts &texts)
{
    const auto read = [&st] {
        return PickerProductTexts{st.text(5), st.text(6), st.text(7), pickerStoredInt(st, 8) == 1};
    };
    const SqlStatement::Cell id = st.cell(10);
    if (id.type != SQLITE_INTEGER) {
        texts.scratch = read();
        return texts.scratch;
    }
    if (const auto at = texts.products.constFind(id.integer); at != texts.products.constEnd())
        return *at;
    return *texts.products.insert(id.integer, read());
}

// The variant's name, kept in the reading's texts (or, for an id stored in another form, in
// its scratch text): valid until the next line is read.
const QString &pickerVariantName(const SqlStatement &st, PickerLineTexts &texts)
{
    const SqlStatement::Cell id = st.cell(11);
    if (id.type != SQLITE_INTEGER) {
        texts.scratchVariant = st.text(9);
        return texts.scratchVariant;
    }
    if (const auto at = texts.variants.constFind(id.integer); at != texts.variants.constEnd())
        return *at;
    return *texts.variants.insert(id.integer, st.text(9));
}

// A line of the statements above: the product's name (and the variant's, for an advanced
// product), the larger of input and output in the unit it was sold in ("تعداد" without one).
// Both titles are put together straight from the kept texts, each made at its exact length:
// thousands of lines are read at once, and a text copied and let go for each line costs as
// much as the titles themselves.
Struct_InOut returnableLine(const SqlStatement &st, const Formater::Style &style, PickerLineTexts &texts)
{
    const PickerProductTexts &product = pickerProduct(st, texts);
    // The name's second part: the variant's name after a space, for an advanced product.
    const QString *variant = product.advanced ? &pickerVariantName(st, texts) : nullptr;
    const QStringView space = variant ? QStringView(u" ") : QStringView();
    const QStringView variantName = variant ? QStringView(*variant) : QStringView();
    const QString &storedUnit = pickerStoredInt(st, 4) == 1 ? product.unitSub : product.unit;
    const QStringView unit = storedUnit.isEmpty() ? QStringView(u"تعداد") : QStringView(storedUnit);
    Struct_InOut l;
    l.in_out_id = pickerStoredInt(st, 1);
    // The quantity written into the reading's one scratch text (emptied, its room kept), then
    // copied into both titles.
    texts.quantity.resize(0);
    FormaterAppend::appendFormat(texts.quantity, std::max(Test::tDoubleUtf8(st.utf8(2)), Test::tDoubleUtf8(st.utf8(3))),
                                 style);
    const QStringView quantity(texts.quantity);
    const QStringView name(product.name);
    // The quantity in bold as Test::bold writes it: a written number holds no markup.
    l.title = name % space % variantName % u" (<bold>" % quantity % u"<//bold> " % unit % u')';
    // Names are stored text, not markup: the plain title is put together, not stripped.
    l.plain = name % space % variantName % u" (" % quantity % u' ' % unit % u')';
    return l;
}

} // namespace

SelectFromTransactionsState::SelectFromTransactionsState(bool isBackFromSell, qint64 personId)
    : isBackFromSell(isBackFromSell), person_id(personId)
{ }

QString SelectFromTransactionsState::title() const
{
    return isBackFromSell ? QStringLiteral("لیست فروشها") : QStringLiteral("لیست خریدها");
}

QString SelectFromTransactionsState::applyLabel() const
{
    return Test::bold(QStringLiteral("اعمال کالاهای انتخابی"))
           + Test::small(Test::bold(QStringLiteral(" (") + Common::enToFa(QString::number(selected_inouts.size()))
                                    + QStringLiteral(" مورد)")));
}

void SelectFromTransactionsState::loadBuySellList()
{
    const QString user = Login::getLoginUserName();
    // Each right read once for the whole list.
    const bool ownSalesOnly = Access::getValue(QStringLiteral("view_sell")) == 1;
    const bool ownPurchasesOnly = Access::getValue(QStringLiteral("view_buy")) == 1;
    const qint64 year = DB::currentYear();
    const QString currency = G::currency();
    const Formater::Style style = Formater::currentStyle();

    allInvoices.clear();
    QHash<qint64, int> byId;
    {
        QString amount;
        SqlStatement st = DB::db().prepare(invoiceSql(isBackFromSell));
        st.bind(1, person_id).bind(2, year);
        while (st.step()) {
            // Numbers are read from the stored UTF-8 as the text readers read them, without a
            // text built for each.
            const bool sale = pickerStoredInt(st, 0) != -1;
            if ((sale ? ownSalesOnly : ownPurchasesOnly) && st.text(1) != user)
                continue;
            Struct_BuySell e;
            e.buy_sell_id = pickerStoredInt(st, 2);
            const QByteArrayView stored = st.utf8(4);
            // An amount of up to double precision is written into one scratch text for all
            // the invoices; a longer one keeps all its digits.
            const QString longText = Test::longAmountTextUtf8(stored);
            if (longText.isEmpty()) {
                amount.resize(0);
                FormaterAppend::appendFormat(amount, Test::tDoubleUtf8(stored), style);
            } else {
                amount = Formater::format(Test::tDoubleUtf8(stored), longText, style);
            }
            const QString date = st.text(3);
            e.title = date + QStringLiteral(" (<bold>") + amount + QStringLiteral("<//bold> ") + currency + u')';
            e.plain = date + QStringLiteral(" (") + amount + u' ' + currency + u')';
            e.lines = QList<Struct_InOut>();
            byId.insert(e.buy_sell_id, int(allInvoices.size()));
            allInvoices.append(std::move(e));
        }
    }
    // Every listed invoice's lines in one statement, so the search covers them all.
    if (!allInvoices.isEmpty()) {
        SqlStatement st = DB::db().prepare(linesOfPersonSql(isBackFromSell));
        st.bind(1, person_id).bind(2, year).bind(3, year);
        PickerLineTexts texts;
        // The lines come by invoice: the invoice of the line before is looked up again only
        // when the id changes, and an invoice's lines are gathered first and handed over in a
        // list of their exact size (growing each invoice's list line by line would allocate it
        // anew several times).
        QList<Struct_InOut> gathered;
        qint64 lastId = 0;
        int lastIndex = -1;
        bool haveLast = false;
        const auto handOver = [&] {
            if (lastIndex < 0 || gathered.isEmpty())
                return;
            QList<Struct_InOut> &lines = *allInvoices[lastIndex].lines;
            if (lines.isEmpty())
                lines = QList<Struct_InOut>(std::make_move_iterator(gathered.begin()),
                                            std::make_move_iterator(gathered.end()));
            else
                for (Struct_InOut &l : gathered)
                    lines.append(std::move(l));
            gathered.clear();
        };
        while (st.step()) {
            const qint64 id = pickerStoredInt(st, 0);
            if (!haveLast || id != lastId) {
                handOver();
                const auto at = byId.constFind(id);
                lastIndex = at != byId.constEnd() ? *at : -1; // else an invoice the user may not see
                lastId = id;
                haveLast = true;
            }
            if (lastIndex >= 0)
                gathered.append(returnableLine(st, style, texts));
        }
        handOver();
    }
    filter(searchText);
}

const QList<Struct_InOut> &SelectFromTransactionsState::buildExpandableContent(Struct_BuySell &entry)
{
    if (!entry.lines) {
        QList<Struct_InOut> lines;
        SqlStatement st = DB::db().prepare(linesOfInvoiceSql());
        st.bind(1, entry.buy_sell_id).bind(2, DB::currentYear());
        const Formater::Style style = Formater::currentStyle();
        PickerLineTexts texts;
        while (st.step())
            lines << returnableLine(st, style, texts);
        entry.lines = std::move(lines);
    }
    return *entry.lines;
}

void SelectFromTransactionsState::filter(const QString &text)
{
    searchText = text;
    shownInvoices.clear();
    for (int i = 0; i < allInvoices.size(); ++i) {
        const Struct_BuySell &e = allInvoices.at(i);
        bool shown = text.isEmpty() || e.plain.contains(text);
        if (!shown && e.lines)
            shown = std::any_of(e.lines->cbegin(), e.lines->cend(),
                                [&text](const Struct_InOut &l) { return l.plain.contains(text); });
        if (shown)
            shownInvoices.append(i);
    }
    rebuildRows();
}

bool SelectFromTransactionsState::toggle(qint64 inOutId)
{
    if (m_selectedSet.remove(inOutId)) {
        selected_inouts.removeOne(inOutId);
        return false;
    }
    m_selectedSet.insert(inOutId);
    selected_inouts.append(inOutId);
    return true;
}

void SelectFromTransactionsState::toggleExpanded(qint64 buySellId)
{
    if (!m_expanded.remove(buySellId))
        m_expanded.insert(buySellId);
    rebuildRows();
}

void SelectFromTransactionsState::rebuildRows()
{
    m_rows.clear();
    m_rows.reserve(shownInvoices.size());
    for (int i : std::as_const(shownInvoices)) {
        m_rows.append({i, -1});
        Struct_BuySell &e = allInvoices[i];
        if (!m_expanded.contains(e.buy_sell_id))
            continue;
        const QList<Struct_InOut> &lines = buildExpandableContent(e);
        for (int l = 0; l < lines.size(); ++l)
            m_rows.append({i, l});
    }
}
