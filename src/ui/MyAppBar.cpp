/*
 * Builds a screen's top bar, in which a title and a search field take turns in one place and a
 * panel of suggested keywords drops below the field. A text change runs workOutKeywords, which
 * fills m_offered and m_highlight, then reports through mChange, and updatePanel shows or hides
 * the panel from that state. relayout() turns m_open into what is visible, so it has to follow a
 * change of it. A bar of type 1 has no search: its field, clear button, status line and toggle are
 * not created, and the shared paths test for that.
 */
#include "ui/MyAppBar.h"
#include "core/Hook.h"

#include "core/KitRules.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/SyncStatus.h"
#include "ui/FlowLayout.h"
#include "ui/CommonUi.h"
#include "ui/ScreenClose.h"

#include <QBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr double narrowWidth = 350 / 0.85; // 411.76…

// One opener serves all bars. The comma expression registers the reset hook once, on the first
// call; the hook empties the opener, so callers test it before use.
MyAppBar::RecordViewOpener &viewOpener()
{
    static MyAppBar::RecordViewOpener o;
    static const bool enrolled = (Hooks::onReset([] { o = {}; }), true);
    Q_UNUSED(enrolled);
    return o;
}

} // namespace

void MyAppBar::setRecordViewOpener(RecordViewOpener opener) { viewOpener() = std::move(opener); }

MyAppBar::MyAppBar(const Options &options, QWidget *parent)
    : QWidget(parent), m_opt(options),
      m_source(options.source ? options.source : SearchSources::forContext(options.className.value_or(QString())))
{
    setLayoutDirection(Qt::RightToLeft);
    setFixedHeight(56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);

    auto *start = new QToolButton(this);
    m_start = start;
    start->setAutoRaise(true);
    start->setIconSize(QSize(22, 22));
    // tintIcons picks the icon by this same condition; the two have to change together.
    if (m_opt.type != 1 && m_opt.openSideMenu) {
        start->setToolTip(QStringLiteral("منو"));
        connect(start, &QToolButton::clicked, this, [this] { m_opt.openSideMenu(); });
    } else {
        start->setToolTip(QStringLiteral("بستن"));
        start->setObjectName(QStringLiteral("closeArrow"));
        // Without its own onClose, a bar of type 1 closes its screen like the others.
        connect(start, &QToolButton::clicked, this, [this] {
            if (m_opt.type == 1 && m_opt.onClose)
                m_opt.onClose();
            else
                closeScreenOf(this);
        });
    }
    row->addWidget(start);
    // The start button's focus ring goes round the button: room between it and the title.
    row->addSpacing(6);

    auto *titleArea = new QVBoxLayout;
    titleArea->setSpacing(0);
    m_title = Common::boldLabel(m_opt.type == 1 ? m_opt.desc.value_or(QString()) : m_opt.title, 17, this);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    m_title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    titleArea->addWidget(m_title, 1);
    if (m_opt.type != 1) {
        auto *fieldRow = new QHBoxLayout;
        m_field = new QLineEdit(this);
        m_field->setPlaceholderText(m_opt.hintText);
        m_field->setFrame(false);
        // The field stands out from the page in both themes, under and while typing.
        m_field->setStyleSheet(
            QStringLiteral("QLineEdit{background:%1;color:%2;border:none;border-radius:8px;padding:4px 10px;}")
                .arg(MyColors::bg_gray().name(), MyColors::text_black().name()));
        // Set before textChanged is connected, so the initial text opens the search (m_open below)
        // without calling mChange.
        m_field->setText(m_opt.initialText);
        m_field->installEventFilter(this);
        fieldRow->addWidget(m_field, 1);
        m_clear = new QToolButton(this);
        m_clear->setAutoRaise(true);
        m_clear->setToolTip(QStringLiteral("پاک کردن"));
        m_clear->setObjectName(QStringLiteral("clearSearch"));
        connect(m_clear, &QToolButton::clicked, this, [this] {
            m_field->setText(QString()); // the edit handler below reports the change
        });
        fieldRow->addWidget(m_clear);
        // While the field and its button are hidden the row would be an empty layout, which
        // caps the title column's width at its least: the bar's buttons would then be spread
        // over the bar instead of standing together at its end.
        fieldRow->addStretch(0);
        titleArea->addLayout(fieldRow, 1);
        m_status = new QLabel(this);
        QFont sf = m_status->font();
        sf.setPointSize(7);
        m_status->setFont(sf);
        // The tiny spinner before a status text, at the line's leading edge.
        m_status->setIndent(13);
        // A child of the status label, so it shows and hides together with the text.
        auto *spinner = new QLabel(m_status);
        spinner->setObjectName(QStringLiteral("statusSpinner"));
        spinner->setPixmap(MyIcons::icon(MyIcons::Kind::Refresh, MyColors::text_black(), 10).pixmap(10, 10));
        auto *spinRow = new QHBoxLayout(m_status);
        spinRow->setContentsMargins(0, 0, 0, 0);
        spinRow->addWidget(spinner);
        spinRow->addStretch();
        titleArea->addWidget(m_status);
        // Runs for typing and for setText() alike. The keywords are worked out before m_suggest is
        // dropped: a press in the field followed by emptying it brings the stored keywords, while
        // a further edit without a new press does not.
        connect(m_field, &QLineEdit::textChanged, this, [this](const QString &t) {
            workOutKeywords(t);
            m_suggest = false;
            if (m_opt.mChange)
                m_opt.mChange();
            m_clearShown = !t.isEmpty();
            m_clear->setVisible(m_clearShown);
            updatePanel();
        });
        m_open = !m_opt.initialText.isEmpty();
        m_clearShown = m_open;

        m_toggle = new QToolButton(this);
        m_toggle->setAutoRaise(true);
        m_toggle->setFixedWidth(44);
        m_toggle->setObjectName(QStringLiteral("searchToggle"));
        connect(m_toggle, &QToolButton::clicked, this, &MyAppBar::toggleSearch);
    }
    row->addLayout(titleArea, 1);
    if (m_toggle)
        row->addWidget(m_toggle);
    for (QWidget *b : std::as_const(m_opt.btns)) {
        b->setParent(this);
        b->setFixedWidth(44);
        row->addWidget(b);
        m_btns.append(b);
    }
    // Only a bar with a side menu follows the sync status. The listener is registered under
    // `this`, which the destructor uses to remove it, and the weak pointer covers a call that
    // comes after the bar has gone.
    if (m_opt.openSideMenu) {
        Sync::setStatusListener(this, [self = QPointer<MyAppBar>(this)](const QString &text) {
            if (self && text != self->desc())
                self->setDesc(text);
        });
    }
    setDesc(m_opt.desc.value_or(QString()));
    // Called here as well as in relayout(), which returns early for type 1 and would leave that
    // bar's start button without an icon.
    tintIcons();
    relayout();
}

// The panel is a child of the window, not of the bar, so it has to be deleted here.
MyAppBar::~MyAppBar()
{
    Sync::clearStatusListener(this);
    delete m_panel;
}

QString MyAppBar::text() const { return m_field ? m_field->text() : QString(); }

void MyAppBar::setText(const QString &text)
{
    if (m_field)
        m_field->setText(text);
}

// For type 1 the description is the title itself. Otherwise it goes to the status line, which
// takes no room while empty; any text but the failure word resets the style sheet, so the red does
// not stay.
void MyAppBar::setDesc(const QString &desc)
{
    m_opt.desc = desc;
    if (m_opt.type == 1) {
        m_title->setText(desc);
        return;
    }
    // A running status text; "خطا" alone is a failure, in red.
    m_status->setText(desc);
    m_status->setStyleSheet(desc == QStringLiteral("خطا") ? QStringLiteral("color:%1;").arg(MyColors::red().name())
                                                          : QString());
    m_status->setVisible(!desc.isEmpty());
}

// The first button speaks for all, since relayout() shows and hides them together. isHidden()
// reads the button's own flag, so the answer also holds before the window is shown.
bool MyAppBar::buttonsShown() const { return !m_btns.isEmpty() && !m_btns.first()->isHidden(); }

void MyAppBar::relayout()
{
    if (m_opt.type == 1)
        return;
    m_title->setVisible(!m_open);
    m_field->setVisible(m_open);
    m_clear->setVisible(m_open && m_clearShown);
    tintIcons();
    m_toggle->setIconSize(QSize(22, 22));
    m_toggle->setToolTip(m_open ? QStringLiteral("بستن جستجو") : QStringLiteral("جستجو"));
    // With the search open, a reported width of 411 hides the caller's buttons and 412 keeps them;
    // with it closed they show at either width.
    const bool narrow = Common::getScreenWidth(this) < narrowWidth;
    for (QWidget *b : std::as_const(m_btns))
        b->setVisible(!(narrow && m_open));
    updatePanel();
}

// The panel is in no layout, so its place and size follow a resize only through relayout() and
// updatePanel().
void MyAppBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// The icons are made for one colour and have to be made again when the palette changes.
void MyAppBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_start)
        tintIcons();
}

// A bar that fills its own background takes the text colour of its palette, to match that
// background; otherwise the theme's text colour fits the page behind it.
QColor MyAppBar::iconColor() const
{
    return autoFillBackground() ? palette().color(QPalette::WindowText) : MyColors::text_black();
}

void MyAppBar::tintIcons()
{
    const QColor c = iconColor();
    const bool menu = m_opt.type != 1 && m_opt.openSideMenu;
    m_start->setIcon(MyIcons::icon(menu ? MyIcons::Kind::Menu : MyIcons::Kind::ArrowBack, c, 22));
    if (m_clear)
        m_clear->setIcon(MyIcons::icon(MyIcons::Kind::Clear, c, 18));
    if (m_toggle)
        m_toggle->setIcon(MyIcons::icon(m_open ? MyIcons::Kind::Close : MyIcons::Kind::Search, c, 22));
}

void MyAppBar::openSearchFocused()
{
    if (!isSearchOpen())
        toggleSearch();
    QPointer<QLineEdit> field(searchField());
    // Focus is asked for on the next turn of the event loop, after the work now running has had
    // its chance to move it. The weak pointer guards against the field going in between.
    QTimer::singleShot(0, this, [field] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
}

void MyAppBar::toggleSearch()
{
    if (!m_field)
        return;
    m_open = !m_open;
    if (!m_open) {
        // Clearing with signals blocked keeps the textChanged handler out, and its steps are done
        // here by hand. mChange is thus called exactly once on closing, even if the field was
        // already empty. The block lasts through mChange, so a text set from there is not
        // reported.
        const QSignalBlocker block(m_field);
        m_field->clear();
        m_clearShown = false;
        workOutKeywords(QString());
        if (m_opt.mChange)
            m_opt.mChange();
    }
    // The field has to be visible before it is given the focus; the focus event then reaches
    // eventFilter, which updates the panel.
    relayout();
    if (m_open)
        m_field->setFocus(Qt::OtherFocusReason);
}

// The source is asked only for an empty text with m_suggest set; otherwise the rule gets an empty
// list of stored keywords. The highlight starts at the first offer, or is -1 when there is none.
void MyAppBar::workOutKeywords(const QString &text)
{
    QStringList stored;
    if (m_suggest && text.isEmpty() && m_source)
        stored = m_source->keywords();
    m_offered = KitRules::offeredKeywords(stored, text, m_suggest);
    m_highlight = m_offered.isEmpty() ? -1 : 0;
}

// Watches the field without taking its events, except for the arrow and enter keys that steer an
// open panel: returning true keeps those from the field.
bool MyAppBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // The keywords are worked out on the first focus only; later ones show what the last
            // change left in m_offered.
            if (!m_focusedOnce) {
                m_focusedOnce = true;
                workOutKeywords(m_field->text());
            }
            updatePanel();
            break;
        case QEvent::FocusOut:
            // updatePanel() asks the field for its focus, so the same call that shows the panel on
            // gaining it hides the panel on losing it.
            updatePanel();
            break;
        case QEvent::MouseButtonPress:
            m_suggest = true;
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (m_panel && m_panel->isVisible() && !m_offered.isEmpty()) {
                if (key == Qt::Key_Down || key == Qt::Key_Up) {
                    const int n = int(m_offered.size());
                    // Adding n - 1 is a step back that never goes negative. With 3 offers, Up from
                    // 0 gives (0 + 2) % 3 = 2 and Down from 2 gives (2 + 1) % 3 = 0.
                    m_highlight = ((m_highlight < 0 ? 0 : m_highlight) + (key == Qt::Key_Down ? 1 : n - 1)) % n;
                    m_keywordList->setCurrentRow(m_highlight);
                    m_keywordList->scrollToItem(m_keywordList->item(m_highlight), QAbstractItemView::PositionAtCenter);
                    return true;
                }
                if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_highlight >= 0) {
                    // value() returns a copy, which chooseKeyword needs because it clears
                    // m_offered while still using its argument.
                    chooseKeyword(m_offered.value(m_highlight));
                    return true;
                }
            }
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MyAppBar::chooseKeyword(const QString &keyword)
{
    m_offered.clear();
    m_field->setText(keyword);
    // Cleared again because setText() runs the textChanged handler, which works the offers out
    // anew. If the keyword equals the present text, that handler does not run, hence the clear
    // button is set by hand below.
    m_offered.clear();
    m_clearShown = true;
    m_clear->setVisible(m_open);
    if (m_source)
        m_source->addKeyword(keyword);
    updatePanel();
}

void MyAppBar::deleteKeyword(const QString &keyword)
{
    if (m_source)
        m_source->deleteKeyword(keyword);
    m_offered.removeAll(keyword);
    // Keeps the highlight inside the shortened list: with 3 offers and the last highlighted, one
    // deletion gives min(2, 1) = 1.
    m_highlight = m_offered.isEmpty() ? -1 : qMin(m_highlight, int(m_offered.size()) - 1);
    updatePanel();
}

// Recent records alone do not open the panel: at least one keyword has to be on offer. The panel
// is built afresh at each showing, so its rows match m_offered.
void MyAppBar::updatePanel()
{
    const bool show = m_field && m_field->hasFocus() && m_open && !m_offered.isEmpty();
    if (!show) {
        if (m_panel)
            m_panel->hide();
        return;
    }
    buildPanel();
    m_panel->show();
    m_panel->raise();
}

void MyAppBar::buildPanel()
{
    // Parented to the window because a child of the bar would be cut off at the bar's 56 px.
    QWidget *host = window();
    delete m_panel;
    // These pointers die with the old panel, as does m_keywordList, which is replaced below.
    m_chips.clear();
    m_panel = new QFrame(host);
    m_panel->setObjectName(QStringLiteral("suggestions"));
    m_panel->setLayoutDirection(Qt::RightToLeft);
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panel->setAutoFillBackground(true);
    auto *col = new QVBoxLayout(m_panel);
    col->setContentsMargins(4, 4, 4, 4);
    m_keywordList = new QListWidget(m_panel);
    // Nothing clickable in the panel takes the focus: the field would lose it on the press, and
    // the panel would hide before the click was complete.
    m_keywordList->setFocusPolicy(Qt::NoFocus);
    for (const QString &k : std::as_const(m_offered)) {
        auto *item = new QListWidgetItem(m_keywordList);
        auto *rowW = new QWidget;
        auto *rl = new QHBoxLayout(rowW);
        rl->setContentsMargins(6, 2, 6, 2);
        auto *label = new QPushButton(k, rowW);
        label->setFlat(true);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        label->setFocusPolicy(Qt::NoFocus);
        connect(label, &QPushButton::clicked, this, [this, k] { chooseKeyword(k); });
        auto *del = new QToolButton(rowW);
        del->setObjectName(QStringLiteral("deleteKeyword"));
        del->setIcon(MyIcons::icon(MyIcons::Kind::Close, MyColors::text_black(), 14));
        del->setToolTip(QStringLiteral("حذف"));
        del->setAutoRaise(true);
        del->setFocusPolicy(Qt::NoFocus);
        connect(del, &QToolButton::clicked, this, [this, k] {
            // Queued, because deleteKeyword may rebuild the panel and so delete this very button
            // while it is still emitting clicked.
            QMetaObject::invokeMethod(
                this, [this, k] { deleteKeyword(k); }, Qt::QueuedConnection);
        });
        rl->addWidget(label, 1);
        rl->addWidget(del);
        // A list item does not take its height from its widget, so the hint is read once the row
        // is filled.
        item->setSizeHint(rowW->sizeHint());
        m_keywordList->setItemWidget(item, rowW);
    }
    if (m_highlight >= 0)
        m_keywordList->setCurrentRow(m_highlight);
    col->addWidget(m_keywordList);
    const QList<SearchSource::Record> recents = m_source ? m_source->mostViewed() : QList<SearchSource::Record>();
    if (!recents.isEmpty()) {
        auto *line = new QFrame(m_panel);
        line->setFrameShape(QFrame::HLine);
        col->addWidget(line);
        auto *chipHost = new QWidget(m_panel);
        chipHost->setLayoutDirection(Qt::RightToLeft);
        auto *flow = new FlowLayout(chipHost, 4, 4);
        for (const SearchSource::Record &r : recents) {
            auto *chip = new QPushButton(r.name, chipHost);
            chip->setObjectName(QStringLiteral("recentChip"));
            chip->setFocusPolicy(Qt::NoFocus);
            if (r.kind == SearchSource::Record::Kind::Person)
                chip->setIcon(MyIcons::icon(MyIcons::Kind::Person, MyColors::text_black(), 16));
            chip->setStyleSheet(QStringLiteral("QPushButton{background:%1;border-radius:12px;padding:4px 10px;}")
                                    .arg(MyColors::bg_gray().name()));
            // The table and id are copied, as `r` belongs to a local list. The opener is looked up
            // at the click, so one set after the panel was built works too.
            connect(chip, &QPushButton::clicked, this, [table = r.table, id = r.id] {
                if (viewOpener())
                    viewOpener()(table, id);
            });
            flow->addWidget(chip);
            m_chips.append(chip);
        }
        col->addWidget(chipHost);
    }
    // The width stays within 200 to 400 and the panel's right edge on the field's. A field 600
    // wide gives 400, starting 200 in from its left; one 150 wide gives 200, starting 50 before
    // it. The height is capped at the room left below the field in the window.
    const int w = qMin(400, qMax(200, m_field->width()));
    const QPoint below = m_field->mapTo(host, QPoint(m_field->width() - w, m_field->height()));
    m_panel->setGeometry(QRect(below, QSize(w, qMin(host->height() - below.y(), m_panel->sizeHint().height()))));
}
