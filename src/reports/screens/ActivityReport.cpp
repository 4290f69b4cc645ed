/*
 * Shows the activity rows of one person, product, store, service or account, with period buttons,
 * kind boxes, a summary and an export. readReport copies the state to a worker, which gathers the
 * rows; back on the UI thread they become allRows, the boxes filter them into shownRows, and
 * refresh redraws the screen. The model, the row painter and the header keep no rows of their own
 * but read the screen's state. Each gathering has its own control object, whose cancelled flag
 * makes a late result be dropped. Clicks are turned into documents or action sheets by the event
 * filter.
 */
#include "reports/screens/ActivityReport.h"

#include "account/Access.h"
#include "core/ExportHelper.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/MyIcons.h"
#include "core/MyPreferences.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "db/DbWorker.h"
#include "person/Person.h"
#include "records/Benefit.h"
#include "records/Inventory.h"
#include "reports/screens/ActivityReportExport.h"
#include "reports/EntityReportTexts.h"
#include "reports/Report.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MarkupPainter.h"
#include "ui/MyAppBar.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyDateView.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/RoundPanel.h"
#include "ui/SegmentedControl.h"
#include "ui/Waiting.h"

#include <QAbstractListModel>
#include <QDebug>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

using namespace EntityReport;

namespace activityreport {

// Several kinds share a colour: input and deposit look like a sale, output and withdrawal like a
// purchase. rebuildBoxes gives its boxes the same colours, so both need changing together. An
// unlisted kind gets transparent, which leaves the row's side bars unseen.
QColor colorOf(int kind)
{
    switch (kind) {
    case kindSell:
    case kindInput:
    case kindDeposit:
        return MyColors::sell_color();
    case kindBuy:
    case kindOutput:
    case kindWithdrawal:
        return MyColors::buy_color();
    case kindPay:
    case kindChequePay:
        return MyColors::pay_color();
    case kindRecive:
    case kindChequeRecive:
        return MyColors::recive_color();
    case kindBackFromBuy:
        return MyColors::back_from_buy_color();
    case kindBackFromSell:
        return MyColors::back_from_sell_color();
    default:
        return Qt::transparent;
    }
}

// Cell rectangles from the right: the kind column, equal columns, then the more button.
QList<QRect> cellRects(const QRect &r, int cells)
{
    QList<QRect> out;
    if (cells <= 0)
        return out;
    // The kind column and the more button have fixed widths and the other cells share the rest.
    // With 5 cells and 402 px left, each of the 4 gets 100 px, and the 2 px over stay unused
    // beside the more button. A single cell would divide by zero, hence the test.
    const int inner = r.width() - ActivityReport::kindColumnWidth - ActivityReport::moreButtonWidth;
    const int each = cells > 1 ? inner / (cells - 1) : 0;
    int right = r.right();
    // QRect::right() is the last pixel inside, so the left edge needs the +1: with a right of 99
    // and a width of 20 the cell starts at 80 and covers 80 to 99.
    out << QRect(right - ActivityReport::kindColumnWidth + 1, r.top(), ActivityReport::kindColumnWidth, r.height());
    right -= ActivityReport::kindColumnWidth;
    for (int i = 1; i < cells; ++i) {
        out << QRect(right - each + 1, r.top(), each, r.height());
        right -= each;
    }
    return out;
}

// Serves both the painting of the icon and the hit test in eventFilter. Both pass the row less its
// 3 px left bar, so the place that reacts is the place that is drawn.
QRect moreRect(const QRect &r) { return QRect(r.left(), r.top(), ActivityReport::moreButtonWidth, r.height()); }

// A line wider than its cell: a grouped number in it breaks after the group separator nearest
// its middle, each half keeping its markup, so a long amount shows whole on two lines.
QStringList fittedLines(const QString &line, int width, const QFont &font, const Markup::Style &style)
{
    if (MarkupPainter::lineWidth(line, font, style) <= width)
        return {line};
    const QList<Markup::Struct> pieces = Markup::split_text(line);
    qsizetype piece = -1, at = -1, distance = std::numeric_limits<qsizetype>::max();
    // Looks for the separator nearest the middle of its own piece. The distance is doubled to stay
    // in whole numbers: in "1,234,567" (9 characters) the comma at 1 gives |4 - 9| = 5 and the one
    // at 5 gives |12 - 9| = 3, so the halves are "1,234," and "567". On equal distances the
    // earlier one stays.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &t = pieces.at(i).text;
        // k starts at 1 and stops before the last character, so both neighbours exist for the
        // digit test, which keeps an ordinary comma in a sentence from being taken.
        for (qsizetype k = 1; k + 1 < t.size(); ++k) {
            const bool separator = t.at(k) == u',' || t.at(k) == QChar(0x066C);
            if (separator && t.at(k - 1).isDigit() && t.at(k + 1).isDigit()
                && std::abs(2 * (k + 1) - t.size()) < distance) {
                distance = std::abs(2 * (k + 1) - t.size());
                piece = i;
                at = k + 1;
            }
        }
    }
    // Without a grouped number there is no good place to break, and the line goes back whole
    // although it is too wide.
    if (piece < 0)
        return {line};
    // Wraps a text in its tags again, closing them in reverse order so that they nest properly.
    // Each half of the broken number needs this, since the lines are painted separately.
    const auto marked = [](const QString &text, const QStringList &tags) {
        QString out = tags.join(QString()) + text;
        for (auto tag = tags.crbegin(); tag != tags.crend(); ++tag)
            out += Markup::getEndTag(*tag);
        return out;
    };
    QString first, second;
    // Pieces before the broken one stay on the first line and pieces after it move to the second;
    // the broken one gives a half to each.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const Markup::Struct &p = pieces.at(i);
        if (i < piece) {
            first += marked(p.text, p.tags);
        } else if (i > piece) {
            second += marked(p.text, p.tags);
        } else {
            // Each half left to right, so the separator ending the first stays at its right end.
            const QChar ltr(0x202D), pop(0x202C);
            first += marked(ltr + p.text.left(at) + pop, p.tags);
            second += marked(ltr + p.text.mid(at) + pop, p.tags);
        }
    }
    return {first, second};
}

// Lines of a cell, each with its markup, centred as one block.
void paintCell(QPainter *p, const QRect &rect, const QString &text, const QFont &font, const Markup::Style &style)
{
    QStringList lines;
    for (const QString &line : text.split(u'\n'))
        lines << fittedLines(line, rect.width() - 4, font, style);
    // The narrow kind column shows a label of two words on two lines ("چک" / "پرداختی").
    if (rect.width() <= ActivityReport::kindColumnWidth && lines.size() == 1 && text.contains(u' ')
        && !text.contains(u'<'))
        lines = text.split(u' ', Qt::SkipEmptyParts);
    // Lines take at least 14 px each, even where the style's own height is smaller.
    const int lineH = std::max(14, MarkupPainter::lineHeight(style));
    // The block's height is capped at the cell's, so the first line never starts above the cell.
    // In a 50 px cell, three lines of 20 px start at the top, and the third, ending at 60, is left
    // out by the test below.
    const int total = std::min(rect.height(), int(lines.size()) * lineH);
    int y = rect.top() + (rect.height() - total) / 2;
    for (const QString &line : lines) {
        // The 2 px of tolerance let a line run one pixel past the cell's last row before it is
        // dropped.
        if (y + lineH > rect.bottom() + 2)
            break;
        MarkupPainter::paintLine(p, QRect(rect.left() + 2, y, rect.width() - 4, lineH), line, font, style,
                                 Qt::AlignHCenter);
        y += lineH;
    }
}

// Lets the list view see the screen's shownRows without a copy of them. The view learns of a
// change through reload alone, so code that alters shownRows has to go on to refresh.
class ReportRowModel : public QAbstractListModel
{
public:
    explicit ReportRowModel(ActivityReport *screen) : QAbstractListModel(screen), m_screen(screen) { }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // A valid parent asks for the children of a row, and a flat list has none.
        return parent.isValid() ? 0 : int(m_screen->state().shownRows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // RowDelegate paints from the screen's cells and not from this text, which is the row's
        // cells joined into one line.
        if (role == Qt::DisplayRole && index.isValid())
            return m_screen->rowCells(index.row()).join(u' ');
        return {};
    }
    void reload()
    {
        // A full reset makes the view read the row count again; it also forgets its current row.
        beginResetModel();
        endResetModel();
    }

private:
    ActivityReport *m_screen;
};

// Paints a row from the screen's state, using the index for its number only: a gap of 1 px above
// and below, colour bars at both sides, the cells, then the more icon.
class RowDelegate : public QStyledItemDelegate
{
public:
    explicit RowDelegate(ActivityReport *screen) : QStyledItemDelegate(screen), m_screen(screen) { }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int i = index.row();
        // The state can be emptied before the model is reset, and a paint in between would ask for
        // a row that is gone.
        if (i < 0 || i >= m_screen->state().shownRows.size())
            return;
        const Struct &row = m_screen->state().shownRows.at(i);
        const QRect r = option.rect.adjusted(0, 1, 0, -1);
        p->save();
        p->fillRect(r, MyColors::bg_white());
        const QColor bar = colorOf(row.kind);
        // The right bar is 5 px wide and the left one 3 px, which is why the cells below are laid
        // out in the rectangle less 3 and 5. HeaderRow takes off the same amounts to stay in line
        // with the rows.
        p->fillRect(QRect(r.right() - 4, r.top(), 5, r.height()), bar);
        p->fillRect(QRect(r.left(), r.top(), 3, r.height()), bar);
        Markup::Style style;
        style.size = 12;
        style.weight = 400;
        style.color = MyColors::text_black();
        const QStringList cells = m_screen->rowCells(i);
        const QList<QRect> rects = cellRects(r.adjusted(3, 0, -5, 0), int(cells.size()));
        for (int c = 0; c < cells.size(); ++c)
            paintCell(p, rects.at(c), cells.at(c), option.font, style);
        // The icon appears only where there is a view to open, by the same test that
        // activityReportTarget applies to a click.
        if (!targetOf(m_screen->state().entity, row).view.isEmpty())
            MyIcons::paint(MyIcons::Kind::More, *p, QRectF(moreRect(r.adjusted(3, 0, 0, 0))).adjusted(8, 20, -8, -20),
                           MyColors::text_gray());
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The size is the same for each row, which setUniformItemSizes on the list relies on.
        return {ActivityReport::minTableWidth, ActivityReport::rowHeight};
    }

private:
    ActivityReport *m_screen;
};

// The table's header line. It lays out its cells with the same cellRects and the same margins as
// the rows, so the columns meet, and a click on one of its cells reverses the order.
class HeaderRow : public QWidget
{
public:
    explicit HeaderRow(ActivityReport *screen) : m_screen(screen)
    {
        setObjectName(QStringLiteral("reportHeader"));
        setFixedHeight(25);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), MyColors::bg_white());
        Markup::Style style;
        style.size = 11;
        style.weight = 500;
        style.color = MyColors::text_black();
        const QStringList cells = m_screen->headerCells();
        const QList<QRect> rects = cellRects(rect().adjusted(3, 0, -5, 0), int(cells.size()));
        for (int c = 0; c < cells.size(); ++c)
            paintCell(&p, rects.at(c), cells.at(c), font(), style);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const QList<QRect> rects = cellRects(rect().adjusted(3, 0, -5, 0), int(m_screen->headerCells().size()));
        // The fourth cell from the right is the one that reacts. The size test comes first because
        // a shorter header has no such cell.
        if (rects.size() > 3 && rects.at(3).contains(e->position().toPoint()))
            m_screen->flipOrder();
    }

private:
    ActivityReport *m_screen;
};

// The rows' list, ending the floating button's room above its own bottom edge, so the button
// never covers a row, however far the list is scrolled. (Widening the scroll range instead made
// the scroll bar come and go without end on a list about one screen long.)
class RowsWithRoom : public QListView
{
public:
    // setViewportMargins is protected in Qt's scroll area, so setting it takes a subclass.
    explicit RowsWithRoom(int room) { setViewportMargins(0, 0, 0, room); }
};

} // namespace activityreport

using namespace activityreport;

// The state is made ready before build, which reads the entity and the flags from it, and the
// first gathering starts once the widgets it will refresh exist.
ActivityReport::ActivityReport(const Input &input, QWidget *parent) : QWidget(parent), m_state(input)
{
    PageLook::prepare(this, QStringLiteral("ActivityReport"));
    setLayoutDirection(Qt::RightToLeft);
    // initState: the opening row is refilled by every gathering.
    m_state.firstRow = Struct{};
    if (m_state.entity == Entity::Product)
        m_state.readProduct();
    build();
    readReport();
}

// A gathering may still be running. The worker has its own copy of the state, so flagging it is
// enough; the wait overlay is shared by the program and would stay up if it were not hidden here.
ActivityReport::~ActivityReport()
{
    if (m_control) {
        m_control->cancelled = true;
        Waiting::_shared().hide();
    }
}

QString ActivityReport::getTitle() const { return EntityReport::getTitle(m_state.input); }

void ActivityReport::build()
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (Access::isDeny(QStringLiteral("view_report_part"), 0)) {
        m_noPermission = true;
        col->addWidget(Common::noPermissionUi(), 1);
        // The members for the table, the boxes and the export button stay unset on this way out,
        // so methods that can run later, such as refresh and placeExportButton, test for that
        // first.
        return;
    }
    QPointer<ActivityReport> self(this);
    const auto barButton = [](MyIcons::Kind icon, const QString &tip, const QString &name, std::function<void()> act) {
        QToolButton *b = PageLook::barIcon(icon, tip, std::move(act));
        b->setObjectName(name);
        return b;
    };
    MyAppBar::Options ao = PageLook::titledBar(this, getTitle());
    ao.btns = {
        barButton(MyIcons::Kind::Refresh, QStringLiteral("بروزرسانی لیست"), QStringLiteral("refreshButton"),
                  [this] { readReport(); }),
        barButton(MyIcons::Kind::More, QStringLiteral("بیشتر"), QStringLiteral("moreButton"), [this] { morePopup(); })};
    m_appBar = new MyAppBar(ao);
    col->addWidget(m_appBar);

    auto *top = new QWidget;
    auto *tc = new QVBoxLayout(top);
    tc->setContentsMargins(8, 8, 8, 4);
    tc->setSpacing(6);
    // The place of a name is its periodChoice value: 0 everything, 1 today, 2 the week, 3 the
    // month, 4 a range typed by the user. choosePeriod and refresh rely on this order.
    const QStringList names{QStringLiteral("همه"), QStringLiteral("امروز"), QStringLiteral("هفته پیش"),
                            QStringLiteral("ماه پیش"), QStringLiteral("بازه زمانی")};
    m_segments = new SegmentedControl(names, QStringLiteral("period"), &MyColors::color_primary);
    for (int i = 0; i < names.size(); ++i)
        m_segments->button(i)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_segments->setChosen(0);
    connect(m_segments, &SegmentedControl::clicked, this, [this](int i) { choosePeriod(i); });
    tc->addWidget(m_segments);

    m_caption = new QLabel;
    m_caption->setObjectName(QStringLiteral("periodCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setStyleSheet(QStringLiteral("color:%1;").arg(MyColors::text_black().name()));
    tc->addWidget(m_caption);

    m_range = new QWidget;
    m_range->setObjectName(QStringLiteral("rangeRow"));
    m_range->setMaximumWidth(440);
    auto *rr = new QHBoxLayout(m_range);
    rr->setContentsMargins(0, 0, 0, 0);
    MyDateView::Options dopt;
    dopt.onlyDate = true;
    m_from = new MyDateView(QString(), QStringLiteral("از تاریخ"), dopt);
    m_to = new MyDateView(QString(), QStringLiteral("تا تاریخ"), dopt);
    m_from->setObjectName(QStringLiteral("edtFrom"));
    m_to->setObjectName(QStringLiteral("edtTo"));
    rr->addWidget(m_from, 1);
    rr->addWidget(m_to, 1);
    MyBtn::Options bo;
    bo.type = 5;
    auto *compute = new MyBtn([this] { computeRange(); }, QStringLiteral("محاسبه"), bo);
    compute->setObjectName(QStringLiteral("computeButton"));
    m_compute = compute;
    rr->addWidget(compute);
    // The stretches at both sides keep the range row in the middle once it has reached its 440 px.
    auto *rangeLine = new QHBoxLayout;
    rangeLine->addStretch();
    rangeLine->addWidget(m_range, 1);
    rangeLine->addStretch();
    tc->addLayout(rangeLine);

    m_boxPanel = new RoundPanel(MyColors::bg_gray(), 8);
    m_boxPanel->setObjectName(QStringLiteral("kindBoxes"));
    auto *flow = new FlowLayout(m_boxPanel, 14, 8);
    flow->setContentsMargins(10, 6, 10, 6);
    tc->addWidget(m_boxPanel);
    col->addWidget(top);
    // Needs the panel and its flow layout, which it fills according to the entity.
    rebuildBoxes();

    m_stack = new QStackedWidget;
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("tableScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The list scrolls its rows up and down by itself. This outer area moves sideways only, taking
    // header and rows along together when the window is narrower than minTableWidth.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableArea = new QWidget;
    m_tableArea->setMinimumWidth(minTableWidth);
    auto *ta = new QVBoxLayout(m_tableArea);
    ta->setContentsMargins(4, 0, 4, 0);
    ta->setSpacing(0);
    m_header = new HeaderRow(this);
    ta->addWidget(m_header);
    m_model = new ReportRowModel(this);
    // The button stands 16 px above the bottom edge: its height and 16 px on each side.
    m_table = new RowsWithRoom(exportButtonHeight + 32);
    m_table->setObjectName(QStringLiteral("reportRows"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new RowDelegate(this));
    m_table->setUniformItemSizes(true);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Mouse events arrive at the list's viewport and the menu key at the list itself, so
    // eventFilter has to be set on both.
    m_table->viewport()->installEventFilter(this);
    m_table->installEventFilter(this);
    ta->addWidget(m_table, 1);
    scroll->setWidget(m_tableArea);
    // This must be the first page: refresh finds the table again as widget(0).
    m_stack->addWidget(scroll);
    m_empty = Common::emptyUi();
    m_stack->addWidget(m_empty);
    col->addWidget(m_stack, 1);

    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(600);
    // Runs when the left button has been held for 600 ms. The row is taken and cleared before the
    // sheet opens, and as the timer is no longer active, the release that follows is not taken for
    // a click.
    connect(m_longPress, &QTimer::timeout, this, [this] {
        const int row = m_pressedRow;
        m_pressedRow = -1;
        openSheet(row);
    });

    // A direct child of the screen in no layout, so that it can float above the list;
    // placeExportButton gives it its size and place.
    m_export = new QPushButton(QStringLiteral("دریافت گزارش"), this);
    m_export->setObjectName(QStringLiteral("exportButton"));
    const QColor exportText = MyColors::textOn(MyColors::color_attention());
    m_export->setIcon(MyIcons::icon(MyIcons::Kind::Download, exportText, 20));
    m_export->setIconSize({20, 20});
    m_export->setFixedHeight(exportButtonHeight);
    m_export->setCursor(Qt::PointingHandCursor);
    m_export->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:24px;padding:0 18px;"
                       "font-weight:bold;}")
            .arg(MyColors::color_attention().name(), exportText.name()));
    connect(m_export, &QPushButton::clicked, this, [this] { generateArray(); });
    // Comes after the last widget is made, since it touches the caption, the range row, the table
    // and the button.
    refresh();
}

void ActivityReport::rebuildBoxes()
{
    if (!m_boxPanel)
        return;
    // Deleting a box also takes it out of the flow layout, so clearing the list of pointers
    // afterwards is all that remains.
    for (MyCheckBox *b : std::as_const(m_boxes))
        delete b;
    m_boxes.clear();
    auto *flow = static_cast<FlowLayout *>(m_boxPanel->layout());
    const auto box = [this, flow](const QString &text, bool value, const QColor &color) {
        MyCheckBox::Options co;
        co.text = text;
        co.value = value;
        co.bold = true;
        co.color = color;
        // The label is also the key by which setFlag finds the flag to change. A box whose text is
        // missing from setFlag's table would change nothing.
        co.onChanged = [this, text](bool v) { setFlag(text, v); };
        auto *b = new MyCheckBox(co);
        // The box carries the kind's colour; the label keeps the text colour, which reads on
        // the grey panel in both themes.
        MyText::Options to = b->label()->options();
        to.color = MyColors::text_black();
        b->label()->setOptions(to);
        flow->addWidget(b);
        m_boxes << b;
    };
    const MState &s = m_state;
    switch (s.entity) {
    case Entity::Product:
    case Entity::Store:
    case Entity::Service:
        box(QStringLiteral("ورودی"), s.showInput, MyColors::sell_color());
        box(QStringLiteral("خروجی"), s.showOutput, MyColors::buy_color());
        break;
    case Entity::Account:
        box(QStringLiteral("واریزی"), s.showDeposit, MyColors::sell_color());
        box(QStringLiteral("برداشت"), s.showWithdrawal, MyColors::buy_color());
        break;
    case Entity::Person:
        box(QStringLiteral("همه"), s.showAll, MyColors::text_black());
        box(QStringLiteral("فروش"), s.showSell, MyColors::sell_color());
        box(QStringLiteral("خرید"), s.showBuy, MyColors::buy_color());
        box(QStringLiteral("دریافت"), s.showRecive, MyColors::recive_color());
        box(QStringLiteral("پرداخت"), s.showPay, MyColors::pay_color());
        box(QStringLiteral("برگشت از فروش"), s.showBackFromSell, MyColors::back_from_sell_color());
        box(QStringLiteral("برگشت از خرید"), s.showBackFromBuy, MyColors::back_from_buy_color());
        break;
    case Entity::None:
        break;
    }
    // An entity without boxes would otherwise show an empty grey strip.
    m_boxPanel->setVisible(!m_boxes.isEmpty());
}

// Brings the widgets in line with m_state and gathers nothing itself. The methods that change the
// rows or the period end here, directly or through readReport.
void ActivityReport::refresh()
{
    if (m_noPermission || !m_stack)
        return;
    m_caption->setVisible(!m_state.periodStartText.isEmpty());
    m_caption->setText(caption());
    m_range->setVisible(m_state.periodChoice == 4);
    // The model comes before the choice of page, so that the table already has the new rows when
    // it is shown.
    m_model->reload();
    m_header->update();
    m_stack->setCurrentWidget(m_state.shownRows.isEmpty() ? m_empty : m_stack->widget(0));
    placeExportButton();
}

QString ActivityReport::caption() const
{
    if (m_state.periodStartText.isEmpty())
        return {};
    return m_state.periodStartText + QStringLiteral(" تا ") + MyDate::currentDate();
}

// isHidden asks whether the row itself was hidden; isVisible would also say no while the whole
// screen is not yet on show.
bool ActivityReport::rangeShown() const { return m_range && !m_range->isHidden(); }

bool ActivityReport::showsEmpty() const { return m_stack && m_stack->currentWidget() == m_empty; }

QStringList ActivityReport::headerCells() const { return getFirstRow(m_state.entity, m_state.newToOld); }

QStringList ActivityReport::rowCells(int index) const
{
    // An index past the rows gives no cells, and cellRects in turn gives no rectangles for none.
    if (index < 0 || index >= m_state.shownRows.size())
        return {};
    return getRow(m_state, m_state.shownRows.at(index));
}

void ActivityReport::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeExportButton();
}

void ActivityReport::placeExportButton()
{
    if (!m_export)
        return;
    // No layout sizes the button, so it is fitted to its text here, put 16 px from the left and
    // bottom edges, and raised above the table. It has to be done again whenever the screen's
    // height changes.
    m_export->adjustSize();
    m_export->move(16, height() - 16 - m_export->height());
    m_export->raise();
}

bool ActivityReport::eventFilter(QObject *watched, QEvent *event)
{
    // The menu key does to the current row what a long press (or a right click) does.
    if (m_table && watched == m_table && event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        // With no current row the number is -1, which openSheet ignores.
        openSheet(m_table->currentIndex().row());
        return true;
    }
    if (m_table && watched == m_table->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *e = static_cast<QMouseEvent *>(event);
            const int row = m_table->indexAt(e->position().toPoint()).row();
            if (e->button() == Qt::RightButton) {
                // The right button acts on the press, and returning true keeps that press from the
                // list.
                openSheet(row);
                return true;
            }
            if (e->button() == Qt::LeftButton) {
                // The press only starts the wait: the timer opens the sheet after 600 ms, and an
                // earlier release counts as a click.
                m_pressedRow = row;
                m_longPress->start();
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto *e = static_cast<QMouseEvent *>(event);
            // An active timer means that the long press has not happened yet. Stopping it here
            // keeps the sheet from opening on top of what the click opens.
            if (e->button() == Qt::LeftButton && m_longPress->isActive()) {
                m_longPress->stop();
                // The row is the one under the pointer at the release, which may differ from the
                // pressed one if the mouse has moved. Over the empty room below the rows it is -1
                // and nothing opens.
                const QModelIndex index = m_table->indexAt(e->position().toPoint());
                const int row = index.row();
                m_pressedRow = -1;
                if (row >= 0) {
                    const QRect r = m_table->visualRect(index);
                    if (moreRect(r.adjusted(3, 0, 0, 0)).contains(e->position().toPoint()))
                        openSheet(row);
                    else
                        openRow(row);
                }
            }
        }
    }
    // The left button's events go on to the list as well, since they are only watched here.
    return QWidget::eventFilter(watched, event);
}

// --- gathering ----------------------------------------------------------------------------

void ActivityReport::readReport(bool recount)
{
    // Under the range choice both dates are 0 until computeRange has accepted them, so a refresh
    // before that has nothing to gather.
    if (m_state.periodChoice == 4 && (m_state.fromLong == 0 || m_state.toLong == 0))
        return;
    // A run still going is told to stop. Its finished handler looks at its own control, not at
    // m_control, and so drops its rows even after the new run has taken its place.
    if (m_control)
        m_control->cancelled = true;
    m_state.readPreferences();
    // The balance is recounted beside the gathering, not before it. If the recount changes
    // something, updatePerson gathers once more with recount off, which is what ends the circle.
    if (recount && m_state.entity == Entity::Person)
        updatePerson();
    auto control = std::make_shared<ReportRunControl>();
    m_control = control;
    // The worker gets a copy, so the user can go on ticking boxes and changing the state while it
    // runs.
    MState work = m_state;
    work.control = control;
    QPointer<ActivityReport> self(this);
    if (!m_noPermission)
        Waiting::_shared().showCancellable(Common::hostWindow(), QStringLiteral("درحال پردازش ..."), true, [self] {
            if (self)
                self->cancelRun();
        });
    auto *watcher = new QFutureWatcher<MState>(this);
    connect(watcher, &QFutureWatcher<MState>::finished, this, [self, watcher, control] {
        watcher->deleteLater();
        // Comes before anything is touched: after a cancel the overlay may already belong to a
        // newer run, and hiding it here would uncover the screen too early.
        if (control->cancelled || !self)
            return;
        self->m_control.reset();
        Waiting::_shared().hide();
        MState done;
        try {
            // An exception thrown in the worker comes out again at result(). It is logged, and the
            // rows shown before stay in place.
            done = watcher->future().result();
        } catch (const std::exception &e) {
            qWarning() << "gathering the report failed:" << e.what();
            return;
        }
        // Just the rows and the opening row are taken from the worker's copy. The flags stay those
        // of m_state, which may have changed meanwhile, so the filter is run here with the present
        // ones.
        self->m_state.allRows = std::move(done.allRows);
        self->m_state.firstRow = done.firstRow;
        self->m_state.shownRows = self->m_state.allRows;
        self->m_state.applyCheckBox();
        ++self->m_gatherings;
        self->refresh();
    });
    // Set after the connection is made, so the finished signal of a quick run is not missed.
    watcher->setFuture(DbWorker::run(Login::getLoginUserName(), [work]() mutable {
        work.readReport();
        return work;
    }));
}

// Stops waiting for the run at once, without waiting for the worker to end. The flag makes the
// finished handler discard whatever it still brings, and the rows from before are shown again.
void ActivityReport::cancelRun()
{
    if (!m_control)
        return;
    m_control->cancelled = true;
    m_control.reset();
    Waiting::_shared().hide();
    refresh();
}

void ActivityReport::updatePerson()
{
    // Without a person's id there is no balance to recount.
    if (m_state.input.personId < 1)
        return;
    QPointer<ActivityReport> self(this);
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [self, watcher] {
        watcher->deleteLater();
        bool changed = false;
        try {
            changed = watcher->future().result();
        } catch (const std::exception &e) {
            // After a failure `changed` is still false, so no second gathering follows.
            qWarning() << "recomputing the person's balance failed:" << e.what();
        }
        // The recount may have put an invoice's amount right: gathered again, once.
        if (changed && self)
            QTimer::singleShot(50, self, [self] {
                if (self)
                    self->readReport(false);
            });
    });
    watcher->setFuture(Person::update_by_thread(m_state.input.personId));
}

// --- period and filters -------------------------------------------------------------------

void ActivityReport::choosePeriod(int segment)
{
    MState &s = m_state;
    s.periodChoice = segment;
    if (m_segments)
        m_segments->setChosen(segment);
    const QString today = MyDate::currentDate();
    switch (segment) {
    case 1:
        s.periodStartText = today;
        break;
    case 2:
        // Today counts as one of the days: going back 6 gives a week of 7 days, and going back 29
        // below gives a month of 30.
        s.periodStartText = MyDate::dateAddDay(today, -6);
        break;
    case 3:
        s.periodStartText = MyDate::dateAddDay(today, -29);
        break;
    default:
        s.periodStartText.clear();
        break;
    }
    if (segment >= 1 && segment <= 3) {
        s.toLong = MyDate::currentDateLong();
        s.fromLong = MyDate::convertDateToLongDate(s.periodStartText);
    } else {
        // Zero stands for no dates. That fits segment 0, which takes everything, and segment 4,
        // where it holds readReport back until computeRange has set both.
        s.toLong = s.fromLong = 0;
    }
    if (segment == 4) {
        // A gathering still running would put its rows into the list that is emptied next, so it
        // is cancelled first.
        if (m_control)
            cancelRun();
        s.allRows.clear();
        s.shownRows.clear();
        refresh();
        return;
    }
    readReport();
}

void ActivityReport::computeRange()
{
    const qint64 from = MyDate::convertDateToLongDate(m_from->text());
    const qint64 to = MyDate::convertDateToLongDate(m_to->text());
    // Only a later start is refused; two equal dates pass and make a range of one day.
    if (to < from) {
        MyPopup::message(
            S::attention(),
            MyPopup::MessageOptions{QStringLiteral(
                "تاریخ شروع نمی‌تواند از تاریخ پایان بزرگتر باشد.")});
        return;
    }
    m_state.fromLong = from;
    m_state.toLong = to;
    // A date of 0 means that one end is not given: the values are kept, but no gathering starts.
    if (from != 0 && to != 0) {
        m_state.periodStartText = m_from->text();
        readReport();
    }
}

void ActivityReport::setFlag(const QString &label, bool on)
{
    MState &s = m_state;
    // The box of each kind of row, by its label.
    static const std::pair<QString, bool MState::*> flags[] = {
        {QStringLiteral("ورودی"), &MState::showInput},
        {QStringLiteral("خروجی"), &MState::showOutput},
        {QStringLiteral("واریزی"), &MState::showDeposit},
        {QStringLiteral("برداشت"), &MState::showWithdrawal},
        {QStringLiteral("فروش"), &MState::showSell},
        {QStringLiteral("خرید"), &MState::showBuy},
        {QStringLiteral("دریافت"), &MState::showRecive},
        {QStringLiteral("پرداخت"), &MState::showPay},
        {QStringLiteral("برگشت از فروش"), &MState::showBackFromSell},
        {QStringLiteral("برگشت از خرید"), &MState::showBackFromBuy},
    };
    // This label stands for the whole group and so has no entry in the table: the person flags are
    // set together and each box is then given the same value to match.
    if (label == QStringLiteral("همه")) {
        s.setAllPersonFlags(on);
        for (MyCheckBox *b : std::as_const(m_boxes))
            b->setValue(on);
    } else {
        for (const auto &[text, flag] : flags)
            if (label == text)
                s.*flag = on;
    }
    // The filter runs again on the rows already gathered; a tick in a box does not call
    // readReport.
    s.applyCheckBox();
    refresh();
}

void ActivityReport::flipOrder()
{
    // The order is kept as a preference, not just in the state: readReport reads the preferences
    // at its start, so writing has to come first. The choice thus outlives this screen.
    MyPreferences::getPrefrences().setBool(QLatin1String(sortPreference), !sortNewToOld());
    readReport();
}

// --- documents ----------------------------------------------------------------------------

namespace {

// The shown row at `index` and the view it opens; none past the rows or for a row that opens
// nothing.
std::optional<std::pair<Struct, RowTarget>> activityReportTarget(const MState &state, int index)
{
    if (index < 0 || index >= state.shownRows.size())
        return std::nullopt;
    // Copied, not referred to, because a gathering that finishes while a sheet is open replaces
    // shownRows.
    const Struct row = state.shownRows.at(index);
    RowTarget t = targetOf(state.entity, row);
    if (t.view.isEmpty())
        return std::nullopt;
    return std::pair{row, std::move(t)};
}

} // namespace

void ActivityReport::openRow(int index)
{
    // The view gets a single argument, the row's id under the name that its target gives.
    if (const auto target = activityReportTarget(m_state, index))
        ScreenHooks::open(target->second.view, {{target->second.key, target->first.id}});
}

void ActivityReport::openSheet(int index)
{
    const auto target = activityReportTarget(m_state, index);
    if (!target)
        return;
    const Struct &row = target->first;
    const RowTarget &t = target->second;
    QPointer<ActivityReport> self(this);
    // Runs when the sheet has closed or answered, by which time the screen itself may be gone,
    // hence the guarded pointer.
    const auto again = [self] {
        if (self)
            self->readReport();
    };
    ScreenHooks::Args args{{t.key, row.id}};
    // This view is given the person as well as the row's own id.
    if (t.view == QLatin1String("ActivityViewPayResive"))
        args.insert(QStringLiteral("person_id"), m_state.input.personId);
    // A sheet is asked for by its view's name with a suffix, as in
    // "ActivityViewInOut.openBottomSheet".
    const QString sheet = t.view + QStringLiteral(".openBottomSheet");
    // The movement's sheet closes after a change or a removal; the others answer.
    if (t.view == QLatin1String("ActivityViewInOut"))
        ScreenHooks::open(sheet, args, again);
    else
        ScreenHooks::open(sheet, ScreenHooks::withResult(args, [again](const QVariant &) { again(); }));
}

// --- menus and summary --------------------------------------------------------------------

void ActivityReport::morePopup()
{
    QPointer<ActivityReport> self(this);
    // Makes a menu row that closes the menu before it acts. In the other order closeTopmost would
    // shut the popup that the action has just opened.
    const auto entry = [self](const QString &title, MyIcons::Kind icon, std::function<void(ActivityReport *)> act) {
        return BottomSheetStruct{.title = title, .icon = icon, .onClick = [self, act] {
                                     MyPopup::closeTopmost();
                                     if (self)
                                         act(self);
                                 }};
    };
    QList<BottomSheetStruct> rows{
        entry(QStringLiteral("تنظیمات"), MyIcons::Kind::Settings, [](ActivityReport *r) { r->settingPopup(); }),
        entry(QStringLiteral("خلاصه گزارش"), MyIcons::Kind::SumSign, [](ActivityReport *r) { r->showSummury(); })};
    // The two lists of goods sold and bought are offered for a person only; the last argument,
    // true or false, tells them apart.
    if (m_state.entity == Entity::Person) {
        rows << entry(QStringLiteral("گزارش کالاهای فروخته شده"), MyIcons::Kind::ShoppingBag,
                      [](ActivityReport *r) { EntityReportExport::showProductSummury(r, r->state(), true); });
        rows << entry(QStringLiteral("گزارش کالاهای خریده شده"), MyIcons::Kind::Cart,
                      [](ActivityReport *r) { EntityReportExport::showProductSummury(r, r->state(), false); });
    }
    MyPopup::listAlert(rows,
                       MyPopup::ListOptions{.title = QStringLiteral("بیشتر"), .title_icon = MyIcons::Kind::Settings});
}

void ActivityReport::settingPopup()
{
    QPointer<ActivityReport> self(this);
    // The value is read when the menu opens and the click stores its opposite, so the row does
    // what its title promised even if the preference changes in between.
    const bool newToOld = sortNewToOld();
    QList<BottomSheetStruct> rows{
        {.title = newToOld ? QStringLiteral("جدید به قدیمی") : QStringLiteral("قدیمی به جدید"),
         .icon = MyIcons::Kind::SortArrows,
         .onClick =
             [self, newToOld] {
                 MyPreferences::getPrefrences().setBool(QLatin1String(sortPreference), !newToOld);
                 MyPopup::closeTopmost();
                 if (self)
                     self->readReport();
             },
         .selected = newToOld}};
    if (m_state.entity == Entity::Person) {
        const bool merge = mergeAttached();
        // This title names what a click will do, while the order's title above names how things
        // are now.
        rows << BottomSheetStruct{
            .title = merge ? QStringLiteral("نمایش تمامی اسناد") : QStringLiteral("ادغام ردیف های بهم ضمیمه شده"),
            .icon = MyIcons::Kind::ListLines,
            .onClick =
                [self, merge] {
                    MyPreferences::getPrefrences().setBool(QLatin1String(mergePreference), !merge);
                    MyPopup::closeTopmost();
                    if (self)
                        self->readReport();
                },
            .selected = merge};
    }
    MyPopup::listAlert(rows,
                       MyPopup::ListOptions{.title = QStringLiteral("تنظیمات"), .title_icon = MyIcons::Kind::Settings});
}

void ActivityReport::showSummury()
{
    // The text is also kept in m_lastSummary, so the last summary shown can be read after the
    // popup has closed.
    const auto show = [this](const QString &text) {
        m_lastSummary = text;
        MyPopup::message(QStringLiteral("خلاصه : "), MyPopup::MessageOptions{.desc = text});
    };
    // The product's stock is brought up to date before the text is put together, and this happens
    // on the UI thread, ahead of the popup.
    if (m_state.entity == Entity::Product && m_state.input.productId > 0)
        Inventory::update(m_state.input.productId);
    if (m_state.entity != Entity::Person) {
        // These entities need no profit figure, so their text is made at once with no worker.
        show(summaryText(m_state));
        return;
    }
    // The profit of the shown sales comes from a worker behind the wait overlay.
    auto stopped = std::make_shared<bool>(false);
    QPointer<ActivityReport> self(this);
    Waiting::_shared().showCancellable(Common::hostWindow(), QStringLiteral("درحال پردازش ..."), true, [stopped] {
        *stopped = true;
        Waiting::_shared().hide();
    });
    auto *watcher = new QFutureWatcher<double>(this);
    connect(watcher, &QFutureWatcher<double>::finished, this, [self, watcher, stopped, show] {
        watcher->deleteLater();
        // A cancel does not stop the worker here, it only sets the shared flag; the profit is then
        // dropped, and the overlay was already hidden by the cancel itself.
        if (*stopped || !self)
            return;
        Waiting::_shared().hide();
        double profit = 0;
        try {
            profit = watcher->future().result();
        } catch (const std::exception &e) {
            qWarning() << "the sales' profit failed:" << e.what();
            // A failed count is logged and shows no summary, since a profit of 0 would look like a
            // real figure.
            return;
        }
        show(summaryText(self->m_state, profit));
    });
    // The ids come from the state's shown sales, so the boxes and the period decide which profit
    // is added up.
    watcher->setFuture(Benefit::getPersonBuyBenefitByThread(shownSaleIds(m_state)));
}

// The state goes along as it stands, so the export starts from the rows and filters of the screen
// without a new gathering here.
void ActivityReport::generateArray() { EntityReportExport::generateArray(this, m_state); }
