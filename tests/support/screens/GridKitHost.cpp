/*
 * Builds a product grid with fixed sample data around one shared cell store. The constructor wires
 * the parts in dependency order: a config of callbacks feeds the model, the history attaches to
 * the store, and the marks and view come after them. Row content is computed from the row number,
 * while typed entries live in the store. After an undo step, and once after seeding, the typed
 * prices are read back from the store and turned into errors and warnings. Notices from the view
 * pass through a queue to the label under the grid.
 */
#include "GridKitHost.h"

#include "core/MyColors.h"
#include "core/grid/BEThousandFormatter.h"
#include "core/grid/BulkNumPadTools.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridNoticeQueue.h"
#include "core/grid/GridValidationMarks.h"
#include "ui/grid/GridView.h"

#include <QLabel>
#include <QVBoxLayout>

QList<GridColumn> GridKitHost::demoCatalogue()
{
    // The order matters: the settings by index below, the group list and the seeded entries in the
    // constructor all address these columns by position.
    QList<GridColumn> all = {
        GridColumn::of("name", "نام کالا", GridKind::Text, 160),
        GridColumn::of("product_code", "کد کالا", GridKind::Text, 110),
        GridColumn::of("sell_price", "قیمت فروش", GridKind::Price, 120),
        GridColumn::of("buy_price", "قیمت خرید", GridKind::Price, 120),
        GridColumn::of("qty", "موجودی", GridKind::Number, 100),
        GridColumn::of("online", "فروش آنلاین", GridKind::Boolean, 100),
        GridColumn::of("group", "گروه", GridKind::Picker, 130),
        GridColumn::of("phone", "تلفن تأمین‌کننده", GridKind::Phone, 130),
        GridColumn::of("info", "توضیحات", GridKind::Multiline, 180),
        GridColumn::of("expire", "تاریخ انقضا", GridKind::Date, 110),
    };
    all[0].maxLen = 120;
    all[7].leftToRight = true;
    const QStringList groups{"عمومی",   "عمومی",          "قیمت‌ها", "قیمت‌ها",
                             "انبار",   "فروشگاه آنلاین", "عمومی",           "سایر",
                             "توضیحات", "انبار"};
    // Pairs each column with the group at the same index, so groups needs an entry for every
    // column listed above; a new column there needs a new group here.
    for (int i = 0; i < all.size(); ++i)
        all[i].group = groups[i];
    // Fills up to 20 columns, with even indexes as text and odd ones as numbers. Index 10 gives
    // key "extra10" with the number 11 in its title, since titles count from one.
    for (int i = int(all.size()); i < 20; ++i) {
        all.append(GridColumn::of(QStringLiteral("extra") + QString::number(i),
                                  QStringLiteral("ستون ") + QString::number(i + 1),
                                  i % 2 ? GridKind::Number : GridKind::Text, 100));
        all.last().group = QStringLiteral("سایر");
    }
    return all;
}

GridConfig GridKitHost::makeConfig(const Options &options)
{
    GridConfig c;
    QList<GridColumn> all = demoCatalogue();
    // Keeps a prefix of the catalogue, with at least one column: 0 becomes 1 and 25 becomes 20. A
    // later column is therefore present only if the count reaches it.
    all.resize(qBound(1, options.columns, 20));
    c.catalogue = all;
    c.rowCount = [this] { return m_rows; };
    // The key depends on the row number alone, so it is stable between calls: row 4 is "product4"
    // and row 5 is "sku5". Header rows get a product key too.
    c.rowKey = [](int r) -> QString {
        return (isVariant(r) ? QStringLiteral("sku") : QStringLiteral("product")) + QString::number(r);
    };
    c.isHeaderRow = [](int r) { return isHeader(r); };
    c.headerText = [](int) {
        return QStringLiteral("تنوع‌های زیر به این کالا تعلق دارند");
    };
    // Variants are numbered from 1 within their run: rows 5, 6 and 7 give 5 % 8 - 4 = 1, then 2
    // and 3, and row 13 starts at 1 again.
    c.rowName = [](int r) -> QString {
        return isVariant(r) ? QStringLiteral("  تنوع ") + QString::number(r % 8 - 4)
                            : QStringLiteral("کالای ") + QString::number(r);
    };
    // Captures a copy of c, because the local is gone once this function returns. The copy holds
    // only what was assigned so far, so rowName must be set before this line.
    c.matches = [c](int r, const QString &q) { return c.rowName(r).contains(q); };
    c.cellState = [](int r, const GridColumn &col) {
        GridCellState s;
        if (isVariant(r) && col.key == QLatin1String("product_code"))
            s.lockReason = QStringLiteral(
                "این فیلد از کالای اصلی به ارث می‌رسد و در تنوع قابل ویرایش نیست.");
        if (isVariant(r) && col.key == QLatin1String("group"))
            s.dash = true;
        // Remainder 4 is the product directly above a run of variants, such as row 4 above rows 5
        // to 7, so its stock is locked and left to the variants.
        if (!isVariant(r) && r % 8 == 4 && col.key == QLatin1String("qty"))
            s.lockReason = QStringLiteral(
                "این کالا پیشرفته است؛ این فیلد فقط برای تنوع‌ها ثبت می‌شود.");
        return s;
    };
    c.text = [](int, const GridColumn &col, const QString &entry) -> QString {
        if (col.isNumeric())
            return BEThousandFormatter::pretty(entry);
        // An entry of "3" is shown as the group word followed by 3; an empty entry stays empty
        // instead of showing the bare word.
        if (col.kind == GridKind::Picker)
            return entry.isEmpty() ? QString() : QStringLiteral("گروه ") + entry;
        return entry;
    };
    // The stored values a real grid reads from its rows, made once per row here.
    c.hint = [this](int r, const GridColumn &col) -> QString { return col.isNumeric() ? storedPrice(r) : QString(); };
    c.oldValue = [this](int r, const GridColumn &col) -> QString {
        return col.isNumeric() ? storedPrice(r) : QString();
    };
    // The config is built before the marks exist, so the pointer is tested at each call rather
    // than captured now.
    c.touched = [this](int, const GridColumn &) {
        if (m_marks)
            m_marks->touched();
    };
    return c;
}

GridKitHost::GridKitHost(const Options &options, QWidget *parent) : QWidget(parent), m_rows(options.rows)
{
    setObjectName(QStringLiteral("GridKitHost"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MyColors::bg_white());
    setPalette(pal);
    // The model receives the address of m_store, as does the history below, so both work on the
    // same entries and neither may outlive this object's members.
    m_model = new GridModel(makeConfig(options), &m_store, this);
    m_history = new GridHistory(GridHistory::Mode::Diff, this);
    m_history->attach(&m_store);
    m_marks = new GridValidationMarks(400, this);
    m_marks->setRecheck([this] { recheck(); });
    m_model->setMarks(m_marks);
    // Qt calls slots in the order they were connected, so on a history step the model announces
    // the changed entries before the marks are worked out again.
    connect(m_history, &GridHistory::stepApplied, m_model, &GridModel::entriesChanged);
    connect(m_history, &GridHistory::stepApplied, this, [this] { recheck(); });

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_view = new GridView(m_model, m_history);
    m_view->setBlockSelection(options.blockSelection);
    m_view->setCornerTitle(QStringLiteral("کالا"));
    v->addWidget(m_view, 1);
    m_notice = new QLabel;
    m_notice->setObjectName(QStringLiteral("gridNotice"));
    // Plain text keeps a notice that contains markup characters from being rendered as rich text.
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setContentsMargins(12, 8, 12, 8);
    QPalette np = m_notice->palette();
    np.setColor(QPalette::WindowText, MyColors::text_black());
    m_notice->setPalette(np);
    v->addWidget(m_notice);
    auto *notices = new GridNoticeQueue(this);
    // The text is recorded at once, before the queue decides when the label shows it, so
    // lastNotice() does not depend on the queue's timing.
    connect(m_view, &GridView::notice, this, [this, notices](const QString &t) {
        m_lastNotice = t;
        notices->post(t);
    });
    connect(notices, &GridNoticeQueue::shown, m_notice, &QLabel::setText);
    connect(notices, &GridNoticeQueue::hidden, m_notice, &QLabel::clear);

    // A few entries and marks, so that a first look shows every state of a cell.
    if (m_rows > 12) {
        // Columns are guarded one by one because a host may be built with a single column; column
        // 0 is always there. The "-500" in row 2, column 3 is a negative buying price, which the
        // recheck below turns into an error.
        m_model->setEntry(1, 0, QStringLiteral("چای سبز ۱۰۰ گرمی"));
        if (m_model->columnCount() > 2)
            m_model->setEntry(1, 2, QStringLiteral("125000"));
        if (m_model->columnCount() > 3)
            m_model->setEntry(2, 3, QStringLiteral("-500"));
        if (m_model->columnCount() > 5)
            m_model->setEntry(3, 5, QStringLiteral("1"));
        if (m_model->columnCount() > 6)
            m_model->setEntry(2, 6, QStringLiteral("3"));
        recheck();
    }
}

// Gives the made-up stored value of a numeric cell, the same for every numeric column of a row:
// row 3 gives (3 + 1) * 1250 = 5000, then formatted. The row must be below m_rows, since the cache
// is sized to that.
QString GridKitHost::storedPrice(int row) const
{
    if (row >= m_storedPrices.size())
        m_storedPrices.resize(m_rows);
    // A null string means not made yet. The reference is taken after the resize, which could move
    // the elements.
    QString &s = m_storedPrices[row];
    if (s.isNull())
        s = BEThousandFormatter::pretty(QString::number((row + 1) * 1250));
    return s;
}

GridKitHost::~GridKitHost()
{
    // The view, model and history use the store, which goes before the children would.
    delete m_view;
    // Users go before what they use. Deleting a child also removes it from its parent's list, so
    // the QWidget destructor does not delete it again.
    delete m_model;
    delete m_history;
    delete m_marks;
}

// Rebuilds both mark sets from scratch and hands them over together, so a corrected price loses
// its mark by being absent from the new sets. The counter lets a test see how often this ran.
void GridKitHost::recheck()
{
    ++m_rechecks;
    QHash<QString, QString> errors;
    QHash<QString, QString> warnings;
    const int price = m_store.findColumn(QStringLiteral("buy_price"));
    const int sell = m_store.findColumn(QStringLiteral("sell_price"));
    m_store.forEachEntry([&](int row, int col, GridCellStore::Kind kind, const QString &value) {
        if (kind != GridCellStore::Kind::Typed || (col != price && col != sell))
            return;
        // Digits are normalised and thousand commas dropped before parsing, so "-1,500" is read as
        // -1500 and becomes an error. Text that does not parse gets a warning, unless it is an
        // expression, which is left unmarked.
        const std::optional<Decimal> d =
            BulkNumPadTools::parsePlain(BulkNumPadTools::toEn(value).remove(QLatin1Char(',')));
        if (d && d->sign() < 0)
            errors.insert(m_store.cellKey(row, col), QStringLiteral("قیمت نمی‌تواند منفی باشد."));
        else if (!d && !BulkNumPadTools::isExpression(value))
            warnings.insert(m_store.cellKey(row, col), QStringLiteral("عدد نیست."));
    });
    m_marks->setMarks(errors, warnings);
}
