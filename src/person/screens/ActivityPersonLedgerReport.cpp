/*
 * Shows one person's account as a filterable ledger: a page of period, kind and search filters
 * over four summary cards and a painted table, with floating export and scroll-to-top buttons. The
 * screen owns the ledger object, and the table model and delegate read its visible entries
 * straight from it, keeping no copy. A filter change writes its bounds, kinds or search text into
 * the ledger, rebuilds the visible entries, then calls refresh(), which resets the model and
 * redraws the cards. A new period needs its balances recalculated before that, since the opening
 * and closing cards read them. A denied user gets a plain page, so the handlers must cope with
 * widgets that were not built.
 */
#include "person/screens/ActivityPersonLedgerReport.h"

#include "account/Access.h"
#include "core/ExportHelper.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/MyIcons.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "core/TimeRange.h"
#include "db/DbError.h"
#include "person/Person.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyDateView.h"
#include "ui/MyPopup.h"
#include "ui/PageLook.h"
#include "ui/MyText.h"
#include "ui/RoundPanel.h"
#include "ui/SegmentedControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Stands in for an empty number or description and for a zero debit or credit, so a blank cell is
// not taken for a missing value.
const QString s_dash = QStringLiteral("—");

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. The sRGB channels are
// made linear before weighting, because the stored values do not grow evenly with light.
double luminance(const QColor &c)
{
    const auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// The WCAG contrast ratio, from 1 for equal colours to 21 for black on white (1.05 / 0.05). The
// order of the arguments does not matter, and the added 0.05 keeps a black colour from dividing by
// zero.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The ledger's signal colours (red, green, the kinds', the primary) are chosen for light
// panels; on the dark theme's panels they are lightened until the text reads.
QColor readableOn(QColor c, const QColor &background)
{
    // The background alone decides the direction, once, so the steps cannot swing back and forth
    // between lighter and darker.
    const bool darkPanel = MyColors::isColorDark(background);
    // Each step scales the brightness by 1.25 and stops as soon as the ratio reaches 4.5, the WCAG
    // level for normal text. The limit of eight is needed because some colours never get there:
    // pure black stays black however often it is lightened. Such a colour comes back with whatever
    // contrast it reached.
    for (int i = 0; i < 8 && contrast(c, background) < 4.5; ++i)
        c = darkPanel ? c.lighter(125) : c.darker(125);
    return c;
}

// A positive balance is red and a negative one green, matching the debit and credit columns; zero
// is grey.
QColor balanceColor(const Decimal &x)
{
    const int s = x.sign();
    return s > 0 ? MyColors::red() : s < 0 ? MyColors::green() : MyColors::text_gray();
}

// Payments and receipts share one icon, as do the two cheque kinds and the two returns; the kind's
// colour and label tell them apart. A value outside the switch gets the info icon.
MyIcons::Kind kindIcon(LedgerEntryType t)
{
    switch (t) {
    case LedgerEntryType::sale:
        return MyIcons::Kind::ShoppingBag;
    case LedgerEntryType::purchase:
        return MyIcons::Kind::Cart;
    case LedgerEntryType::payment:
    case LedgerEntryType::receipt:
        return MyIcons::Kind::CreditCard;
    case LedgerEntryType::chequePayment:
    case LedgerEntryType::chequeReceipt:
        return MyIcons::Kind::Cheque;
    case LedgerEntryType::returnFromPurchase:
    case LedgerEntryType::returnFromSale:
        return MyIcons::Kind::Share;
    }
    return MyIcons::Kind::Info;
}

// Lays the text out in at most maxLines lines of the rectangle's width, the last cut with an
// ellipsis, and draws the block centred.
void drawLines(QPainter *p, const QRect &rect, const QString &text, int maxLines, const QFont &font,
               const QColor &color)
{
    const QFontMetrics fm(font);
    QStringList lines;
    const QStringList paragraphs = text.split(u'\n');
    // Line breaks in the text are kept: each paragraph is wrapped by itself, and both loops count
    // towards the same maxLines.
    for (int pi = 0; pi < paragraphs.size() && lines.size() < maxLines; ++pi) {
        QTextLayout layout(paragraphs.at(pi), font);
        QTextOption opt;
        opt.setTextDirection(Qt::RightToLeft);
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The width has to be set before the line's length is read, since it decides how many
            // characters the line takes.
            line.setLineWidth(rect.width());
            if (lines.size() == maxLines - 1) {
                // The last line that fits takes the rest of the text and its ellipsis.
                QString rest = paragraphs.at(pi).mid(line.textStart());
                // Later paragraphs join the last line, so the ellipsis also shows that whole
                // paragraphs were left out.
                if (pi + 1 < paragraphs.size())
                    rest += u' ' + paragraphs.mid(pi + 1).join(u' ');
                // elidedText() returns the text unchanged when it fits, so the ellipsis appears
                // only when something is cut. The list is then full, which ends the outer loop as
                // well.
                lines << fm.elidedText(rest, Qt::ElideRight, rect.width());
                break;
            }
            // Trimming drops the space a wrapped line ends with, which would otherwise push the
            // centred text off the middle.
            lines << paragraphs.at(pi).mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    const int h = fm.lineSpacing();
    // Half the block's height is taken off the centre: three lines of 15 pixels start 22 above it.
    // Nothing clips the block, so the caller must choose maxLines to suit the rectangle.
    int y = rect.center().y() - int(lines.size()) * h / 2;
    p->setFont(font);
    p->setPen(color);
    for (const QString &l : lines) {
        p->drawText(QRect(rect.left(), y, rect.width(), h), Qt::AlignCenter, l);
        y += h;
    }
}

// name() gives #rrggbb and drops the alpha, so use this for opaque colours only; the translucent
// badge background goes through MyColors::css instead.
QString styleColor(const QColor &c) { return c.name(); }

} // namespace

// --- model ---------------------------------------------------------------------------------

int PersonLedgerModel::rowCount(const QModelIndex &parent) const
{
    // A flat table has no children, so a valid parent gets zero rows. The count comes live from
    // the ledger, which is why the view must be told through reset() whenever the entries are
    // rebuilt.
    return parent.isValid() ? 0 : int(m_ledger->visibleEntries().size());
}

int PersonLedgerModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

// Widths by column position, in the same order as the header titles. The 0 marks the description
// column, which layoutTable() gives whatever the other seven leave; those add up to 755.
const QList<int> &PersonLedgerModel::fixedWidths()
{
    static const QList<int> widths{112, 118, 88, 0, 122, 122, 145, 48};
    return widths;
}

// Returns null for a row outside the visible entries, including -1 from an invalid index. The
// pointer leads into the ledger's list, so use it at once and do not keep it across a rebuild.
const PersonLedgerEntry *PersonLedgerModel::entryAt(int row) const
{
    const QList<PersonLedgerEntry> &v = m_ledger->visibleEntries();
    return row >= 0 && row < v.size() ? &v.at(row) : nullptr;
}

void PersonLedgerModel::reset()
{
    // Nothing happens between the two calls because the ledger has replaced its entries already;
    // the pair only makes the view drop what it knows and ask again.
    beginResetModel();
    endResetModel();
}

QVariant PersonLedgerModel::data(const QModelIndex &index, int role) const
{
    const PersonLedgerEntry *e = entryAt(index.row());
    if (!e)
        return {};
    if (role == Qt::ToolTipRole && index.column() == Open)
        return QStringLiteral("مشاهده سند");
    // Accessibility tools get the same text as the display role. Colours and fonts are not offered
    // as roles, since the delegate chooses them itself.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (index.column()) {
    case Date:
        // The separator between date and time becomes a line break, which drawLines() turns into
        // two lines in the narrow date column.
        return QString(e->dateTime).replace(QStringLiteral(" - "), QStringLiteral("\n"));
    case Kind:
        return LedgerEntryTypes::label(e->type);
    case Number:
        return e->number.isEmpty() ? s_dash : e->number;
    case Description:
        return e->description.isEmpty() ? s_dash : e->description;
    case Debit:
        return e->debit.isZero() ? s_dash : PersonLedger::formatAmount(e->debit);
    case Credit:
        return e->credit.isZero() ? s_dash : PersonLedger::formatAmount(e->credit);
    case Balance:
        // Amount and word form one text here, but the delegate draws the two parts separately in
        // different fonts. A change to the wording or format has to be made in both places.
        return QString(PersonLedger::formatAmount(e->runningBalance) + u'\n'
                       + PersonLedger::balanceWord(e->runningBalance));
    default:
        return {};
    }
}

QVariant PersonLedgerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{
        QStringLiteral("تاریخ"),  QStringLiteral("نوع سند"),  QStringLiteral("شماره"), QStringLiteral("شرح"),
        QStringLiteral("بدهکار"), QStringLiteral("بستانکار"), QStringLiteral("مانده"), QString()};
    // value() gives an empty string for a section beyond the list. The last title is empty because
    // that column holds only the open icon.
    return titles.value(section);
}

// --- delegate ------------------------------------------------------------------------------

PersonLedgerDelegate::PersonLedgerDelegate(const PersonLedgerModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{ }

// The height does not depend on the content, so drawLines() has to cut long text. The table's
// vertical header is fixed to the same rowHeight.
QSize PersonLedgerDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), ActivityPersonLedgerReport::rowHeight};
}

void PersonLedgerDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The entry is fetched directly from the model because painting needs its type and amounts as
    // values, not as text. Leaving here is fine for the painter, as save() has not been called
    // yet.
    const PersonLedgerEntry *e = m_model->entryAt(index.row());
    if (!e)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    // The row's own background is kept because readableOn() measures contrast against it, so the
    // same red may be adjusted differently on odd and even rows.
    const QColor bg = index.row() % 2 == 0 ? MyColors::bg_white() : MyColors::bg_light();
    p->fillRect(r, bg);
    // The thin rule under the line.
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), MyColors::withAlpha(MyColors::text_gray(), 0.35));
    const QColor kindColor = LedgerEntryTypes::color(e->type);
    const bool rtl = option.direction == Qt::RightToLeft;
    QRect cell = r.adjusted(6, 4, -6, -4);
    if (index.column() == PersonLedgerModel::Date) {
        // The bar in the kind's colour at the line's start edge.
        p->fillRect(rtl ? QRect(r.right() - 4, r.top(), 5, r.height()) : QRect(r.left(), r.top(), 5, r.height()),
                    kindColor);
        // The text area gives up the bar's five pixels on the side where the bar lies, so the date
        // stays centred in what remains.
        cell = rtl ? cell.adjusted(0, 0, -5, 0) : cell.adjusted(5, 0, 0, 0);
    }

    QFont font = option.font;
    font.setPixelSize(12);
    const QColor text = MyColors::text_black();
    const QColor gray = MyColors::text_gray();
    switch (index.column()) {
    case PersonLedgerModel::Date:
        drawLines(p, cell, index.data().toString(), 3, font, text);
        break;
    case PersonLedgerModel::Kind: {
        const QRect icon(cell.center().x() - 9, cell.top() + 2, 18, 18);
        MyIcons::paint(kindIcon(e->type), *p, QRectF(icon), readableOn(kindColor, bg));
        // The text starts 22 below the cell's top: 2 above the icon, 18 for the icon and 2 below
        // it.
        drawLines(p, cell.adjusted(0, 22, 0, 0), LedgerEntryTypes::label(e->type), 2, font, text);
        break;
    }
    case PersonLedgerModel::Number:
    case PersonLedgerModel::Description:
        drawLines(p, cell, index.data().toString(), index.column() == PersonLedgerModel::Description ? 2 : 3, font,
                  text);
        break;
    case PersonLedgerModel::Debit:
    case PersonLedgerModel::Credit: {
        const Decimal &x = index.column() == PersonLedgerModel::Debit ? e->debit : e->credit;
        // A zero amount is drawn as a grey dash, so the signal colour is left to real debits and
        // credits.
        const QColor c =
            x.isZero()
                ? gray
                : readableOn(index.column() == PersonLedgerModel::Debit ? MyColors::red() : MyColors::green(), bg);
        drawLines(p, cell, index.data().toString(), 3, font, c);
        break;
    }
    case PersonLedgerModel::Balance: {
        const QColor c = readableOn(balanceColor(e->runningBalance), bg);
        QFont bold = font;
        bold.setBold(true);
        bold.setPixelSize(13);
        QFont small = font;
        small.setPixelSize(11);
        const int mid = cell.center().y();
        // The amount's box ends just above the middle and the word's starts just below it, so the
        // pair stays centred in the row. Each is held to one line, and an amount too wide for the
        // column ends in an ellipsis.
        drawLines(p, QRect(cell.left(), mid - 20, cell.width(), 20), PersonLedger::formatAmount(e->runningBalance), 1,
                  bold, c);
        drawLines(p, QRect(cell.left(), mid + 1, cell.width(), 18), PersonLedger::balanceWord(e->runningBalance), 1,
                  small, c);
        break;
    }
    case PersonLedgerModel::Open: {
        const QRect icon(r.center().x() - 10, r.center().y() - 10, 20, 20);
        MyIcons::paint(MyIcons::Kind::OpenInNew, *p, QRectF(icon), readableOn(MyColors::color_primary(), bg));
        break;
    }
    default:
        break;
    }
    p->restore();
}

// --- screen --------------------------------------------------------------------------------

ActivityPersonLedgerReport::ActivityPersonLedgerReport(qint64 personId_, QWidget *parent)
    : QWidget(parent), personId(personId_), m_ledger(personId_)
{
    setObjectName(QStringLiteral("ActivityPersonLedgerReport"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    // The colours are set on this widget's palette so that child widgets without colours of their
    // own inherit the theme.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MyColors::bg_light());
    pal.setColor(QPalette::WindowText, MyColors::text_black());
    pal.setColor(QPalette::Text, MyColors::text_black());
    pal.setColor(QPalette::Base, MyColors::bg_white());
    pal.setColor(QPalette::ToolTipText, MyColors::text_black());
    pal.setColor(QPalette::Button, MyColors::bg_gray());
    pal.setColor(QPalette::ButtonText, MyColors::text_black());
    setPalette(pal);

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(searchDelayMs);
    // Runs once typing has paused. The search text is in the ledger already, so only the entries,
    // the scroll position and the drawing are brought up to date.
    connect(m_searchTimer, &QTimer::timeout, this, [this] {
        m_ledger.rebuildVisibleEntries();
        _scrollToTop(false);
        refresh();
    });

    // The ledger is read even for a denied employee; only the view differs.
    if (Access::isDeny(QStringLiteral("view_report_part"), 0)) {
        // From here on the denied page has no table, filters, cards or floating buttons. Their
        // pointers stay unset, which is what the null checks in the other methods are for.
        m_noPermission = Common::noPermissionUi(); // a page with its own bar
        col->addWidget(m_noPermission, 1);
        _loadReport();
        return;
    }
    MyAppBar::Options ao = PageLook::titledBar(this, PersonLedger::exportTitle(Person::getName(personId)));
    auto *refreshBtn = new QToolButton;
    refreshBtn->setObjectName(QStringLiteral("refreshButton"));
    refreshBtn->setIcon(MyIcons::icon(MyIcons::Kind::Refresh, MyColors::text_black(), 20));
    refreshBtn->setIconSize({20, 20});
    refreshBtn->setAutoRaise(true);
    refreshBtn->setToolTip(QStringLiteral("بروزرسانی گزارش"));
    connect(refreshBtn, &QToolButton::clicked, this, [this] { _loadReport(); });
    ao.btns = {refreshBtn};
    m_appBar = new MyAppBar(ao);
    col->addWidget(m_appBar);

    m_page = new QScrollArea;
    m_page->setObjectName(QStringLiteral("ledgerPage"));
    m_page->setWidgetResizable(true);
    m_page->setFrameShape(QFrame::NoFrame);
    m_page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ledgerContent"));
    content->setAutoFillBackground(true);
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(10, 10, 10, 96); // room under the table for the floating buttons
    body->setSpacing(10);
    body->addWidget(buildFilterPanel());
    body->addWidget(buildCards());
    m_caption = new QLabel;
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setWordWrap(true);
    m_caption->setStyleSheet(QStringLiteral("color:%1;").arg(styleColor(MyColors::text_gray())));
    body->addWidget(m_caption);
    body->addWidget(buildTable());
    body->addStretch();
    m_page->setWidget(content);
    // The viewport can change width while the screen keeps its size, for example when the vertical
    // scroll bar appears, so its resizes are watched too.
    m_page->viewport()->installEventFilter(this);
    col->addWidget(m_page, 1);

    // The two floating buttons are children of the screen and not in its layout, so that they stay
    // in place while the page scrolls. placeFloatingButtons() has to position them.
    m_topButton = new QToolButton(this);
    m_topButton->setObjectName(QStringLiteral("scrollTopButton"));
    m_topButton->setToolTip(QStringLiteral("برو به ابتدای لیست"));
    m_topButton->setIcon(MyIcons::icon(MyIcons::Kind::ArrowUp, MyColors::text_always_white(), 20));
    m_topButton->setIconSize({20, 20});
    m_topButton->setFixedSize(40, 40);
    m_topButton->setCursor(Qt::PointingHandCursor);
    m_topButton->setStyleSheet(QStringLiteral("QToolButton{background:%1;border:none;border-radius:20px;}")
                                   .arg(styleColor(MyColors::color_primary())));
    connect(m_topButton, &QToolButton::clicked, this, [this] { _scrollToTop(true); });

    m_exportButton = new QPushButton(QStringLiteral("دریافت گزارش"), this);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    m_exportButton->setIcon(MyIcons::icon(MyIcons::Kind::Download, MyColors::text_always_white(), 20));
    m_exportButton->setIconSize({20, 20});
    m_exportButton->setFixedHeight(48);
    m_exportButton->setCursor(Qt::PointingHandCursor);
    m_exportButton->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:24px;padding:0 18px;"
                       "font-weight:bold;}")
            .arg(styleColor(MyColors::color_primary()), styleColor(MyColors::text_always_white())));
    connect(m_exportButton, &QPushButton::clicked, this, [this] { _exportReport(); });

    // Loading comes last because refresh(), at its end, writes into the table, cards and caption
    // built above.
    _loadReport();
}

// Child objects are deleted by the base class after the members, so the timer outlives m_ledger,
// which its handler uses. It is stopped while both still exist.
ActivityPersonLedgerReport::~ActivityPersonLedgerReport()
{
    if (m_searchTimer)
        m_searchTimer->stop();
}

QWidget *ActivityPersonLedgerReport::buildFilterPanel()
{
    auto *panel = new RoundPanel(MyColors::bg_white(), 10);
    panel->setObjectName(QStringLiteral("filterPanel"));
    auto *col = new QVBoxLayout(panel);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(8);
    const auto title = [](const QString &t) {
        auto *l = new QLabel(t);
        l->setStyleSheet(QStringLiteral("font-weight:bold;color:%1;").arg(styleColor(MyColors::text_black())));
        return l;
    };

    col->addWidget(title(QStringLiteral("بازه زمانی")));
    // The position of a name is the period's code: _setQuickPeriod() receives it as 0 to 4.
    // Reordering the names means changing that switch and its test for 4.
    const QStringList names{QStringLiteral("همه"), QStringLiteral("امروز"), QStringLiteral("هفته اخیر"),
                            QStringLiteral("ماه اخیر"), QStringLiteral("بازه دلخواه")};
    m_segments = new SegmentedControl(names, QStringLiteral("period"), &MyColors::color_primary);
    for (int i = 0; i < names.size(); ++i)
        m_segments->button(i)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_segments, &SegmentedControl::clicked, this, [this](int id) { _setQuickPeriod(id); });
    col->addWidget(m_segments);

    m_dates = new QWidget;
    MyDateView::Options o;
    o.onlyDate = true;
    QHBoxLayout *dates = MyDateView::rangeRow(m_dates, o, &m_from, &m_to);
    MyBtn::Options bo;
    bo.type = 5;
    bo.icon = MyIcons::Kind::Check;
    auto *apply = new MyBtn([this] { _applyCustomPeriod(); }, QStringLiteral("اعمال بازه"), bo);
    apply->setObjectName(QStringLiteral("applyPeriod"));
    m_apply = apply;
    dates->addWidget(apply);
    // The date row appears only for the custom period, code 4; _setQuickPeriod() shows and hides
    // it.
    m_dates->setVisible(false);
    col->addWidget(m_dates);

    col->addWidget(title(QStringLiteral("نوع سند")));
    auto *kinds = new RoundPanel(MyColors::bg_gray(), 8);
    kinds->setObjectName(QStringLiteral("kindBox"));
    auto *flow = new FlowLayout(kinds, 14, 8);
    flow->setContentsMargins(10, 8, 10, 8);
    // Builds one kind box and appends it to m_typeBoxes. The index is the kind's position, or -1
    // for the box that switches all kinds; every box starts ticked.
    const auto box = [this, flow](int index, const QString &text, const QColor &color) {
        MyCheckBox::Options co;
        co.text = text;
        co.value = true;
        co.bold = true;
        co.color = color;
        co.onChanged = [this, index](bool v) { setTypeChecked(index, v); };
        auto *b = new MyCheckBox(co);
        b->setObjectName(index < 0 ? QStringLiteral("kindAll") : QStringLiteral("kind%1").arg(index));
        flow->addWidget(b);
        m_typeBoxes << b;
        return b;
    };
    // This box has to be added first: typeBox() and setTypeChecked() find the box of kind i at
    // position i + 1.
    box(-1, QStringLiteral("همه"), MyColors::text_black());
    for (LedgerEntryType t : LedgerEntryTypes::all()) {
        // The boxes must follow the order of LedgerEntryTypes::all(), because setTypeChecked()
        // maps a box's position back to a kind through that list.
        MyCheckBox *b = box(LedgerEntryTypes::index(t), LedgerEntryTypes::label(t), LedgerEntryTypes::color(t));
        // The box carries the kind's colour; the label stays in the text colour, which reads on
        // the grey box in both themes.
        MyText::Options to = b->label()->options();
        to.color = MyColors::text_black();
        b->label()->setOptions(to);
    }
    col->addWidget(kinds);

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(4);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("جستجو در شرح، شماره سند و نوع عملیات"));
    m_search->setLayoutDirection(Qt::RightToLeft);
    m_search->addAction(MyIcons::icon(MyIcons::Kind::Search, MyColors::text_gray(), 18), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(40);
    m_search->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:8px;"
                                           "padding:0 6px;}")
                                .arg(styleColor(MyColors::bg_light()), styleColor(MyColors::text_black()),
                                     styleColor(MyColors::bg_gray())));
    QPalette sp = m_search->palette();
    sp.setColor(QPalette::PlaceholderText, MyColors::text_gray());
    m_search->setPalette(sp);
    connect(m_search, &QLineEdit::textChanged, this, [this] { _scheduleSearch(); });
    searchRow->addWidget(m_search, 1);
    m_clear = new QToolButton;
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setToolTip(QStringLiteral("پاک کردن جستجو"));
    m_clear->setIcon(MyIcons::icon(MyIcons::Kind::Clear, MyColors::text_gray(), 18));
    m_clear->setAutoRaise(true);
    m_clear->setVisible(false);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // With signals blocked, clearing the field does not go through _scheduleSearch(), so the
        // full list returns at once instead of after the delay. That also means the button has to
        // be hidden by hand here.
        const QSignalBlocker block(m_search);
        m_search->clear();
        m_ledger.searchText.clear();
        m_clear->setVisible(false);
        _refreshVisibleEntries();
    });
    searchRow->addWidget(m_clear);
    col->addLayout(searchRow);
    return panel;
}

QWidget *ActivityPersonLedgerReport::buildCards()
{
    auto *holder = new QWidget;
    auto *flow = new FlowLayout(holder, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    struct Card
    {
        MyIcons::Kind icon;
        QString title;
    };
    // The order is shared with the values in refresh(): opening balance, visible debit, visible
    // credit, closing balance. Moving a card means moving its value and its case there as well.
    const QList<Card> cards{{MyIcons::Kind::Wallet, QStringLiteral("مانده اول دوره")},
                            {MyIcons::Kind::ArrowUp, QStringLiteral("گردش بدهکار نمایش")},
                            {MyIcons::Kind::ArrowDown, QStringLiteral("گردش بستانکار نمایش")},
                            {MyIcons::Kind::Bank, QStringLiteral("مانده پایان بازه")}};
    for (int i = 0; i < cards.size(); ++i) {
        auto *card = new RoundPanel(MyColors::bg_white(), 10);
        card->setObjectName(QStringLiteral("summaryCard%1").arg(i));
        card->setFixedWidth(200); // set by the screen's width, 160 … 245
        m_cards << card;
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(10, 10, 10, 10);
        row->setSpacing(8);
        auto *badge = new QLabel;
        badge->setObjectName(QStringLiteral("badge"));
        badge->setFixedSize(40, 40);
        badge->setAlignment(Qt::AlignCenter);
        row->addWidget(badge);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(cards.at(i).title);
        title->setStyleSheet(QStringLiteral("color:%1;").arg(styleColor(MyColors::text_gray())));
        texts->addWidget(title);
        auto *value = new QLabel;
        value->setObjectName(QStringLiteral("cardValue%1").arg(i));
        texts->addWidget(value);
        row->addLayout(texts, 1);
        flow->addWidget(card);
        // Value labels, badges and icons are kept in three lists with the same index, so each card
        // must add exactly one entry to each. refresh() fills in the text, colours and pixmaps.
        m_cardValues << value;
        m_cardBadges << badge;
        m_cardIcons << cards.at(i).icon;
    }
    return holder;
}

QWidget *ActivityPersonLedgerReport::buildTable()
{
    // Holds the table and the empty view in one place, and refresh() picks between them. Its
    // height is set by layoutTable(), so the page does not jump when the filters leave nothing.
    m_tableStack = new QStackedWidget;
    m_tableStack->setObjectName(QStringLiteral("ledgerTableArea"));

    m_model = new PersonLedgerModel(&m_ledger, this);
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("ledgerTable"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new PersonLedgerDelegate(m_model, m_table));
    m_table->setLayoutDirection(Qt::RightToLeft);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setMouseTracking(true);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setCursor(Qt::PointingHandCursor);
    m_table->verticalHeader()->hide();
    // Rows have one fixed height, so the header need not ask the delegate to measure each of them.
    // The minimum is set as well, so that no row falls below it.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_table->verticalHeader()->setMinimumSectionSize(rowHeight);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setFixedHeight(38);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setStyleSheet(QStringLiteral("QHeaderView{background:%1;}"
                                         "QHeaderView::section{background:%1;color:%2;font-weight:bold;border:none;"
                                         "padding:0 4px;}")
                              .arg(styleColor(MyColors::color_primary()), styleColor(MyColors::text_always_white())));
    m_table->setStyleSheet(QStringLiteral("QTableView{background:%1;border:1px solid %2;border-radius:6px;}")
                               .arg(styleColor(MyColors::bg_white()), styleColor(MyColors::bg_gray())));
    // A click in any column opens the row's document, not just one on the icon.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) { _openDocument(index.row()); });
    m_table->viewport()->installEventFilter(this);
    m_tableStack->addWidget(m_table);

    m_empty = Common::emptyUi();
    m_tableStack->addWidget(m_empty);
    return m_tableStack;
}

// --- state changes -------------------------------------------------------------------------

void ActivityPersonLedgerReport::_loadReport()
{
    // A database error is logged and reported but does not leave the screen: refresh() still runs
    // and shows what the ledger holds.
    try {
        m_ledger.loadReport();
    } catch (const DbError &e) {
        qWarning("person ledger: %s", e.what());
        MyPopup::message(S::error(), MyPopup::MessageOptions{S::error_try_again_later()});
    }
    refresh();
}

void ActivityPersonLedgerReport::_setQuickPeriod(std::optional<int> value)
{
    // No choice, or a page without permission, changes nothing; the second test also protects the
    // segment and date widgets, which do not exist there.
    if (!value || m_noPermission)
        return;
    m_quickPeriod = *value;
    m_segments->setChosen(m_quickPeriod);
    const QString today = MyDate::currentDate();
    // Sets the visible fields and the ledger's numeric bounds together, so the dates on screen
    // match the period being reported.
    const auto setDates = [this](const QString &from, const QString &to) {
        m_from->setText(from);
        m_to->setText(to);
        m_ledger.periodFrom = MyDate::convertOnlyDateToLongDate(from);
        m_ledger.periodTo = MyDate::convertOnlyDateToLongDate(to);
    };
    switch (m_quickPeriod) {
    // Zero in both bounds stands for no limit, and the fields are emptied to match.
    case 0:
        m_from->setText(QString());
        m_to->setText(QString());
        m_ledger.periodFrom = 0;
        m_ledger.periodTo = 0;
        break;
    case 1:
        setDates(today, today);
        break;
    case 2:
        // Today counts as one of the days, so going back 6 gives a span of seven days, and 29 in
        // the next case gives thirty.
        setDates(MyDate::dateAddDay(today, -6), today);
        break;
    case 3:
        setDates(MyDate::dateAddDay(today, -29), today);
        break;
    default:
        break; // the two fields appear with the dates of the last choice
    }
    m_dates->setVisible(m_quickPeriod == 4);
    // The balances depend on the bounds just set and must be recalculated before the cards are
    // drawn. Choosing the custom period leaves the bounds as they were until its dates are
    // applied.
    m_ledger.calculatePeriodBalances();
    _refreshVisibleEntries();
}

void ActivityPersonLedgerReport::_applyCustomPeriod()
{
    const qint64 from = MyDate::convertOnlyDateToLongDate(m_from->text());
    const qint64 to = MyDate::convertOnlyDateToLongDate(m_to->text());
    // An empty field converts to 0, which would otherwise mean an open bound, so both dates are
    // required here.
    if (from == 0 || to == 0) {
        MyPopup::message(S::attention(),
                         MyPopup::MessageOptions{QStringLiteral("ابتدا تاریخ شروع و پایان را انتخاب کنید.")});
        return;
    }
    // Equal dates pass and give a period of one day.
    if (to < from) {
        MyPopup::message(S::attention(), MyPopup::MessageOptions{TimeRange::refusalText()});
        return;
    }
    // The bounds are written only after both checks, so a refused range leaves the report on its
    // previous period.
    m_ledger.periodFrom = from;
    m_ledger.periodTo = to;
    m_ledger.calculatePeriodBalances();
    _refreshVisibleEntries();
}

void ActivityPersonLedgerReport::setTypeChecked(int index, bool on)
{
    if (index < 0) {
        // The box for all kinds fills or empties the whole set; emptying it leaves no kind
        // selected.
        m_ledger.selectedTypes = on ? PersonLedger::allTypes() : QSet<LedgerEntryType>{};
    } else {
        const LedgerEntryType t = LedgerEntryTypes::all()[size_t(index)];
        if (on)
            m_ledger.selectedTypes.insert(t);
        else
            m_ledger.selectedTypes.remove(t);
    }
    // The boxes are set again from the selection, not just the one clicked, since one change can
    // affect others. With all kinds on, unticking sales leaves the set one short, so the first box
    // is cleared too; ticking sales again restores it.
    for (int i = 0; i < m_typeBoxes.size(); ++i) {
        const bool ticked = i == 0 ? m_ledger.selectedTypes.size() == LedgerEntryTypes::count
                                   : m_ledger.selectedTypes.contains(LedgerEntryTypes::all()[size_t(i - 1)]);
        m_typeBoxes.at(i)->setValue(ticked);
    }
    _refreshVisibleEntries();
}

void ActivityPersonLedgerReport::_refreshVisibleEntries()
{
    // A waiting search is carried out here with the field's current text, so its timer is stopped
    // to avoid rebuilding the same list a second time.
    if (m_searchTimer)
        m_searchTimer->stop();
    if (m_search)
        m_ledger.searchText = m_search->text();
    m_ledger.rebuildVisibleEntries();
    _scrollToTop(false);
    refresh();
}

void ActivityPersonLedgerReport::_scheduleSearch()
{
    // Each key press restarts the wait, so quick typing causes a single rebuild, searchDelayMs
    // after the last key. The ledger already has the new text meanwhile, but its visible entries
    // still reflect the old one until the timer fires.
    m_searchTimer->stop();
    m_ledger.searchText = m_search->text();
    m_clear->setVisible(!m_search->text().isEmpty());
    m_searchTimer->start();
}

bool ActivityPersonLedgerReport::searchPending() const { return m_searchTimer && m_searchTimer->isActive(); }

void ActivityPersonLedgerReport::_scrollToTop(bool animate)
{
    // There is nothing to scroll while the table is missing, hidden or replaced by the empty view.
    if (!m_table || showsEmptyView() || !m_table->isVisible())
        return;
    QScrollBar *bar = m_table->verticalScrollBar();
    // A running animation would go on writing its own values to the bar and undo the jump, or
    // compete with a new animation.
    if (m_scroll)
        m_scroll->stop();
    if (!animate) {
        bar->setValue(0);
        return;
    }
    auto *anim = new QPropertyAnimation(bar, "value", this);
    anim->setDuration(300);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The control points (0.4, 0) and (0.2, 1) make the movement pick up quickly and slow down
    // gently towards the top.
    curve.addCubicBezierSegment(QPointF(0.4, 0), QPointF(0.2, 1), QPointF(1, 1));
    anim->setEasingCurve(curve);
    anim->setStartValue(bar->value());
    anim->setEndValue(0);
    m_scroll = anim;
    // The animation deletes itself when it finishes or is stopped, so nothing else may delete it.
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void ActivityPersonLedgerReport::_openDocument(int row)
{
    const PersonLedgerEntry *e = m_model ? m_model->entryAt(row) : nullptr;
    if (!e)
        return;
    // Maps the entry's source table to the screen that shows it; an entry from a table not listed
    // here does nothing when clicked. The screen receives the id under the table's name plus
    // "_id", so a cheque is passed as "cheque_id".
    static const QHash<QString, QString> views{
        {QStringLiteral("buy_sell"), QStringLiteral("ActivityViewBuySell")},
        {QStringLiteral("pay_recive"), QStringLiteral("ActivityViewPayResive")},
        {QStringLiteral("cheque"), QStringLiteral("ActivityViewCheque")},
        {QStringLiteral("back_buy_sell"), QStringLiteral("ActivityViewBackFromBuySell")},
    };
    const QString view = views.value(e->table);
    if (view.isEmpty())
        return;
    // The ledger is not read again when the view closes; the refresh button does that.
    ScreenHooks::open(view, {{e->table + QStringLiteral("_id"), e->id}});
}

QString ActivityPersonLedgerReport::_periodTitle() const
{
    return m_ledger.periodTitle(m_from ? m_from->text() : QString(), m_to ? m_to->text() : QString());
}

void ActivityPersonLedgerReport::_exportReport()
{
    // A search typed within the last moment counts too.
    if (m_search)
        m_ledger.searchText = m_search->text();
    // The entries are rebuilt and redrawn before the rows are taken, so the exported list and the
    // one on screen agree.
    m_ledger.rebuildVisibleEntries();
    refresh();
    QList<ExcelRow> rows = m_ledger.exportRows(m_from ? m_from->text() : QString(), G::currency());
    const QString name = Person::getName(personId);
    // The user picks the columns first; the summary rows go along separately, with the period's
    // title among their input.
    ExportHelper::showUserSelectColumePopup(rows, PersonLedger::exportFileName(name), PersonLedger::exportTitle(name),
                                            false, m_ledger.summaryRows(_periodTitle()));
}

// --- drawing -------------------------------------------------------------------------------

void ActivityPersonLedgerReport::refresh()
{
    // Does nothing on the denied page, where loading still ends with a call to this method.
    if (m_noPermission || !m_model)
        return;
    m_model->reset();
    // The cast gives both branches the same pointer type, which the conditional operator needs.
    m_tableStack->setCurrentWidget(m_ledger.visibleEntries().isEmpty() ? m_empty : static_cast<QWidget *>(m_table));

    // One value per card, in the order buildCards() made them; the loop below reads this list by
    // the card's index.
    const QList<Decimal> values{m_ledger.openingBalance(), m_ledger.visibleDebit(), m_ledger.visibleCredit(),
                                m_ledger.closingBalance()};
    const QColor cardBg = MyColors::bg_white();
    for (int i = 0; i < m_cardValues.size(); ++i) {
        QLabel *v = m_cardValues.at(i);
        const Decimal &x = values.at(i);
        QColor c;
        QString text;
        // The outer two cards show signed balances and use balanceText(); the middle two are plain
        // totals whose direction is clear from their titles. Only the closing balance takes its
        // colour from its sign.
        switch (i) {
        case 0:
            c = MyColors::color_primary();
            text = PersonLedger::balanceText(x);
            break;
        case 1:
            c = MyColors::red();
            text = PersonLedger::formatAmount(x);
            break;
        case 2:
            c = MyColors::green();
            text = PersonLedger::formatAmount(x);
            break;
        default:
            c = balanceColor(x);
            text = PersonLedger::balanceText(x);
            break;
        }
        // Keeps the colour as chosen, before readableOn() adjusts it for the panel, so the card's
        // meaning can be read back whatever the theme made of it.
        v->setProperty("cardColor", c);
        const QColor shown = readableOn(c, cardBg);
        v->setText(text);
        v->setStyleSheet(QStringLiteral("font-weight:bold;font-size:14px;color:%1;").arg(styleColor(shown)));
        QLabel *badge = m_cardBadges.at(i);
        badge->setStyleSheet(
            QStringLiteral("background:%1;border-radius:20px;").arg(MyColors::css(MyColors::withAlpha(c, 0.15))));
        badge->setPixmap(MyIcons::icon(m_cardIcons.at(i), shown, 22).pixmap(22, 22));
    }
    m_caption->setText(
        QString::number(m_ledger.visibleEntries().size())
        + QStringLiteral(
            " سند در گزارش نمایش داده می‌شود. مانده هر ردیف با همه اسناد تا همان تاریخ "
            "محاسبه شده است."));
    layoutTable();
}

bool ActivityPersonLedgerReport::showsEmptyView() const
{
    // Asks the stack which page is current, so the answer reflects the last refresh(), not a
    // rebuild that has yet to be drawn.
    return m_tableStack && m_tableStack->currentWidget() == m_empty;
}

// isHidden() reports only whether the row itself was hidden. isVisible() would also be false while
// the whole screen is not shown yet.
bool ActivityPersonLedgerReport::datesShown() const { return m_dates && !m_dates->isHidden(); }

QAbstractButton *ActivityPersonLedgerReport::segment(int value) const
{
    return m_segments ? m_segments->button(value) : nullptr;
}

QAbstractButton *ActivityPersonLedgerReport::applyButton() const { return m_apply; }

// Index -1 gives the box for all kinds, at position 0. An index without a box gives null.
MyCheckBox *ActivityPersonLedgerReport::typeBox(int index) const { return m_typeBoxes.value(index + 1); }

void ActivityPersonLedgerReport::layoutTable()
{
    if (!m_table)
        return;
    // The table is 62% of the screen's height, within 320 … 720, and never narrower than 820:
    // a narrower screen scrolls it sideways.
    const int h = std::clamp(int(std::lround(height() * 0.62)), 320, 720);
    m_tableStack->setFixedHeight(h);
    const int available = m_table->viewport()->width();
    const int screenWidth = width();
    int total =
        screenWidth >= PersonLedgerModel::minimumTableWidth() ? available : PersonLedgerModel::minimumTableWidth();
    // The two pixels allow for the table's 1-pixel border on each side, which the viewport's width
    // leaves out.
    total = std::max(total, PersonLedgerModel::minimumTableWidth() - 2);
    // Four cards side by side where they fit at 160 or more, wrapping otherwise.
    const int pageWidth = std::max(0, (m_page ? m_page->viewport()->width() : width()) - 20);
    // The 20 taken off above are the page's side margins, and the 30 here are the three gaps of 10
    // between four cards. A width of 870 gives cards of 210; below 670 they stay at 160 and the
    // flow layout wraps them.
    const int cardWidth = std::clamp((pageWidth - 30) / 4, 160, 245);
    for (QWidget *card : std::as_const(m_cards))
        card->setFixedWidth(cardWidth);

    const QList<int> &w = PersonLedgerModel::fixedWidths();
    int fixed = 0;
    for (int x : w)
        fixed += x;
    // The description column gets the remainder: with 1200 to fill it is 1200 - 755 = 445 wide.
    // The floor of 40 keeps it usable if the fixed widths are ever raised too far.
    for (int c = 0; c < w.size(); ++c)
        m_table->setColumnWidth(c, w.at(c) > 0 ? w.at(c) : std::max(40, total - fixed));
}

void ActivityPersonLedgerReport::placeFloatingButtons()
{
    if (!m_exportButton)
        return;
    // No layout sizes this button, so it has to fit its text before its width and height are used
    // below.
    m_exportButton->adjustSize();
    const int margin = 16;
    // The end side of a right-to-left screen is the left.
    m_exportButton->move(margin, height() - margin - m_exportButton->height());
    // The round button is centred over the export button with a gap of 12. On a screen 800 high
    // the export button starts at 800 - 16 - 48 = 736 and this one at 736 - 12 - 40 = 684.
    m_topButton->move(margin + (m_exportButton->width() - m_topButton->width()) / 2,
                      m_exportButton->y() - 12 - m_topButton->height());
    // Both are raised above the page, which fills the same area and would otherwise be able to
    // cover them.
    m_exportButton->raise();
    m_topButton->raise();
}

void ActivityPersonLedgerReport::resizeEvent(QResizeEvent *event)
{
    // The base class runs first; the table and the buttons are then placed from the screen's new
    // size.
    QWidget::resizeEvent(event);
    layoutTable();
    placeFloatingButtons();
}

bool ActivityPersonLedgerReport::eventFilter(QObject *watched, QEvent *event)
{
    // Only observes: the event is passed on, so the viewports still handle their own resizing. The
    // null checks come first because either widget may not have been built.
    if (event->type() == QEvent::Resize
        && ((m_table && watched == m_table->viewport()) || (m_page && watched == m_page->viewport())))
        layoutTable();
    return QWidget::eventFilter(watched, event);
}
