/*
 * Builds the frame around a grid: an app bar of icon buttons, a search strip that slides open, a
 * stack showing either the choose-columns button or the body, and bars that slide in below. The
 * constructor creates these widgets, and tintBar colours them there and again when the
 * application's palette changes. The page's owner plugs in through callbacks such as onSave and
 * onUndo, which may be left empty, through a GridHistory behind undo and redo, and through a guard
 * asked before leaving. The back arrow and Esc both go through requestLeave. The dialogs near the
 * end report back through functions they hold by value.
 */
#include "ui/grid/GridPage.h"

#include "core/MyColors.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridNoticeQueue.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/ScreenClose.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int kGridPageIcon = 21;

// Sizes are in pixels and rounded to whole ones, so 10.5 becomes 11 and 12.5 becomes 13. The floor
// of 1 is there because Qt rejects a pixel size of 0 or less.
QFont gridPageFont(const QFont &base, double px, int weight = QFont::Normal)
{
    QFont f = base;
    f.setPixelSize(qMax(1, qRound(px)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

// An icon in white, and at 32 % while its button is disabled.
QIcon gridPageBarIcon(MyIcons::Kind kind)
{
    const QColor white = MyColors::text_always_white();
    QIcon icon;
    icon.addPixmap(MyIcons::icon(kind, white, kGridPageIcon).pixmap(kGridPageIcon, kGridPageIcon), QIcon::Normal);
    // Given as a pixmap of its own, since QIcon would otherwise derive the disabled look from the
    // normal one through the style.
    icon.addPixmap(
        MyIcons::icon(kind, MyColors::withAlpha(white, 0.32), kGridPageIcon).pixmap(kGridPageIcon, kGridPageIcon),
        QIcon::Disabled);
    return icon;
}

// The switch of the settings sheet: a pill with a knob, in the accent colour when on.
class GridPageSwitch : public QAbstractButton
{
public:
    explicit GridPageSwitch(QWidget *parent) : QAbstractButton(parent)
    {
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(40, 24);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track = QRectF(rect()).adjusted(2, 4, -2, -4);
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? MyColors::color_attention() : MyColors::bg_gray());
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        // At 40 x 24 the track is 36 x 16 and the knob 24 - 6 = 18 across, so it stands out above
        // and below the track. Its left edge is 3 when on and 40 - 18 - 3 = 19 when off.
        const double d = height() - 6;
        // Right to left: off stands on the right, on on the left.
        const double x = isChecked() ? 3 : width() - d - 3;
        p.setBrush(isChecked() ? MyColors::text_always_white() : MyColors::text_gray());
        p.drawEllipse(QRectF(x, 3, d, d));
        if (hasFocus()) {
            p.setPen(QPen(MyColors::color_attention(), 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        }
    }
};

} // namespace

// The order of the steps matters: the bar's row runs from right to left, so the back arrow, added
// first, stands at the right edge. Event filters and tintBar come after the widgets they read have
// been made.
GridPage::GridPage(const Options &options, QWidget *parent) : QWidget(parent), m_opt(options)
{
    setObjectName(QStringLiteral("gridPage"));
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    auto *col = Boxes::column(this, {0, 0, 0, 0}, 0);

    // App bar.
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("gridPageBar"));
    m_bar->setAutoFillBackground(true);
    m_bar->setFixedHeight(56);
    auto *row = Boxes::row(m_bar, {4, 0, 4, 0}, 0);
    m_back = barButton(MyIcons::Kind::ArrowBack, QStringLiteral("بازگشت"));
    m_back->setIcon(gridPageBarIcon(MyIcons::Kind::ArrowForward));
    connect(m_back, &QToolButton::clicked, this, &GridPage::requestLeave);
    row->addWidget(m_back);
    row->addSpacing(4);
    auto *titles = Boxes::column(nullptr, {0, 2, 0, 2}, 0);
    m_title = new QLabel(options.title, m_bar);
    m_title->setObjectName(QStringLiteral("gridPageTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(gridPageFont(font(), 15, QFont::Medium));
    m_title->setMinimumHeight(QFontMetrics(m_title->font()).height() + 2);
    m_counters = new QLabel(m_bar);
    m_counters->setObjectName(QStringLiteral("gridPageCounters"));
    m_counters->setTextFormat(Qt::PlainText);
    m_counters->setFont(gridPageFont(font(), 10.5));
    m_counters->setMinimumHeight(QFontMetrics(m_counters->font()).height() + 1);
    m_counters->hide();
    titles->addStretch(1);
    titles->addWidget(m_title);
    titles->addWidget(m_counters);
    titles->addStretch(1);
    row->addLayout(titles, 1);
    // An empty slot between the titles and the search button, which addAction fills later.
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(0);
    row->addLayout(m_actions);

    m_searchToggle = barButton(MyIcons::Kind::Search, QStringLiteral("جستجو"));
    connect(m_searchToggle, &QToolButton::clicked, this, [this] { setSearchOpen(!m_searchOpen); });
    row->addWidget(m_searchToggle);
    m_save = barButton(MyIcons::Kind::Save, options.saveTip);
    m_save->setObjectName(QStringLiteral("gridPageSave"));
    connect(m_save, &QToolButton::clicked, this, [this] {
        if (onSave)
            onSave();
    });
    row->addWidget(m_save);
    m_redo = barButton(MyIcons::Kind::Redo, QStringLiteral("تکرار"));
    connect(m_redo, &QToolButton::clicked, this, [this] {
        // onRedo, when set, replaces the history's own step and does not run in addition to it.
        // The undo button below follows the same rule.
        if (onRedo)
            onRedo();
        else if (m_history)
            m_history->redoOnce();
    });
    row->addWidget(m_redo);
    m_undo = barButton(MyIcons::Kind::Undo, QStringLiteral("بازگردانی"));
    connect(m_undo, &QToolButton::clicked, this, [this] {
        if (onUndo)
            onUndo();
        else if (m_history)
            m_history->undoOnce();
    });
    row->addWidget(m_undo);
    m_more = barButton(MyIcons::Kind::More, QStringLiteral("بیشتر"));
    m_menu = new QMenu(this);
    m_menu->setLayoutDirection(Qt::RightToLeft);
    connect(m_more, &QToolButton::clicked, this, [this] {
        // onMore takes the place of the built-in menu. Without it, a menu that has no entries is
        // not popped up at all.
        if (onMore)
            onMore();
        else if (!m_menu->isEmpty())
            m_menu->popup(m_more->mapToGlobal(QPoint(0, m_more->height())));
    });
    row->addWidget(m_more);
    // Touches both m_undo and m_redo, so it can run only once both have been created.
    updateHistoryButtons();

    // The badge over the save icon, a child of the bar so that it is not clipped by the button.
    m_badge = new QLabel(m_bar);
    m_badge->setObjectName(QStringLiteral("gridPageBadge"));
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setFont(gridPageFont(font(), 9, QFont::Bold));
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->hide();
    // The filter moves the badge along with the save button. It is installed after m_badge exists
    // because eventFilter leads to placeBadge, which reads it.
    m_save->installEventFilter(this);
    col->addWidget(m_bar);

    // Search strip.
    m_searchStrip = new QWidget(this);
    m_searchStrip->setObjectName(QStringLiteral("gridSearchStrip"));
    m_searchStrip->setAutoFillBackground(true);
    auto *strip = Boxes::row(m_searchStrip, {8, 6, 8, 6});
    m_field = new QLineEdit(m_searchStrip);
    m_field->setObjectName(QStringLiteral("gridSearchField"));
    m_field->setPlaceholderText(options.searchHint);
    m_field->setFont(gridPageFont(font(), 13));
    m_field->setClearButtonEnabled(true);
    strip->addWidget(m_field);
    connect(m_field, &QLineEdit::textChanged, this, &GridPage::searchChanged);
    m_field->installEventFilter(this);
    // The closed strip is both hidden and 0 high, so the first opening animation grows from 0.
    m_searchStrip->setFixedHeight(0);
    m_searchStrip->hide();
    m_searchAnim = new QVariantAnimation(this);
    m_searchAnim->setDuration(kAnimationMs);
    connect(m_searchAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_searchStrip->setFixedHeight(v.toInt());
        // An opening run can also report 0 at its start, so height alone is not enough: without
        // the m_searchOpen test the strip could be hidden just as it begins to open.
        if (v.toInt() == 0 && !m_searchOpen)
            m_searchStrip->hide();
    });
    col->addWidget(m_searchStrip);

    // Body.
    m_stack = new QStackedWidget(this);
    // This page must be the first one added to the stack: setHasColumns selects it by index 0 and
    // the body by index 1.
    auto *empty = new QWidget(m_stack);
    auto *emptyCol = new QVBoxLayout(empty);
    m_chooseColumns = new QToolButton(empty);
    m_chooseColumns->setObjectName(QStringLiteral("gridChooseColumns"));
    m_chooseColumns->setText(QStringLiteral("انتخاب ستون‌ها"));
    m_chooseColumns->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_chooseColumns->setIconSize(QSize(40, 40));
    m_chooseColumns->setAutoRaise(true);
    m_chooseColumns->setFont(gridPageFont(font(), 14, QFont::Medium));
    m_chooseColumns->setCursor(Qt::PointingHandCursor);
    connect(m_chooseColumns, &QToolButton::clicked, this, [this] {
        if (onChooseColumns)
            onChooseColumns();
    });
    emptyCol->addStretch(1);
    emptyCol->addWidget(m_chooseColumns, 0, Qt::AlignCenter);
    emptyCol->addStretch(1);
    m_stack->addWidget(empty);
    col->addWidget(m_stack, 1);
    m_barsLayout = new QVBoxLayout;
    m_barsLayout->setSpacing(0);
    col->addLayout(m_barsLayout);

    m_notices = new GridNoticeQueue(this);
    connect(m_notices, &GridNoticeQueue::shown, this, [](const QString &text) { Common::showSnackBar(text); });

    if (options.saveKey) {
        auto *save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
        // Limited to the page and its children, so the key does nothing here while the focus is in
        // another part of the window.
        save->setContext(Qt::WidgetWithChildrenShortcut);
        connect(save, &QShortcut::activated, this, [this] {
            if (onSave)
                onSave();
        });
    }
    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        // A page that hides its search button thereby switches off Ctrl+F too.
        if (!m_searchToggle->isVisible())
            return;
        setSearchOpen(true);
        // setSearchOpen returns early when the search is already open, so the focus is set here as
        // well; a second Ctrl+F then brings the cursor back to the field.
        m_field->setFocus();
    });
    // Comes last because it colours widgets from the whole page, down to the choose-columns
    // button, and gives the bar's buttons their icons.
    tintBar();
}

GridPage::~GridPage() = default;

// Makes a button of the bar and records it with its icon kind in m_tinted. The icon itself is not
// set here: tintBar does that for the buttons made in the constructor, and a caller that comes
// later has to do it itself, as addAction does.
QToolButton *GridPage::barButton(MyIcons::Kind icon, const QString &tip)
{
    auto *b = new QToolButton(m_bar);
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setIconSize(QSize(kGridPageIcon, kGridPageIcon));
    b->setFixedSize(kGridPageIcon + 20, kGridPageIcon + 20);
    b->setCursor(Qt::PointingHandCursor);
    // The bar's buttons take no focus: the grid keeps it, and its keys (Ctrl+S, Ctrl+Z) do
    // what they do.
    b->setFocusPolicy(Qt::NoFocus);
    // On the bar's own colour in both themes; a round shade under the pointer.
    b->setStyleSheet(QStringLiteral("QToolButton{background:transparent;border:none;border-radius:20px;}"
                                    "QToolButton:hover{background:rgba(255,255,255,36);}"
                                    "QToolButton:pressed{background:rgba(255,255,255,60);}"));
    m_tinted.append({b, icon});
    return b;
}

void GridPage::tintBar()
{
    QPalette bar = m_bar->palette();
    bar.setColor(QPalette::Window, MyColors::color_primary());
    bar.setColor(QPalette::WindowText, MyColors::text_always_white());
    bar.setColor(QPalette::ButtonText, MyColors::text_always_white());
    m_bar->setPalette(bar);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MyColors::bg_white());
    setPalette(pal);
    QPalette title = m_title->palette();
    title.setColor(QPalette::WindowText, MyColors::text_always_white());
    m_title->setPalette(title);
    // The title's palette is used again for the counters, with only the text colour changed to 75
    // % white.
    title.setColor(QPalette::WindowText, MyColors::withAlpha(MyColors::text_always_white(), 0.75));
    m_counters->setPalette(title);
    for (const auto &[button, kind] : std::as_const(m_tinted))
        button->setIcon(gridPageBarIcon(kind));
    // m_tinted knows only the kind given to barButton, so the loop has just put that one on the
    // back and search buttons. Both are set again here: the back button shows ArrowForward, and
    // the search button shows Close while the search is open.
    m_back->setIcon(gridPageBarIcon(MyIcons::Kind::ArrowForward));
    m_searchToggle->setIcon(gridPageBarIcon(m_searchOpen ? MyIcons::Kind::Close : MyIcons::Kind::Search));
    m_badge->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border-radius:8px;padding:1px 4px;}")
                               .arg(MyColors::red().name(), MyColors::text_always_white().name()));
    QPalette strip = m_searchStrip->palette();
    strip.setColor(QPalette::Window, MyColors::bg_light());
    m_searchStrip->setPalette(strip);
    m_field->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:none;border-radius:9px;"
                                          "padding:8px 10px;}")
                               .arg(MyColors::bg_gray().name(), MyColors::text_black().name()));
    m_chooseColumns->setIcon(MyIcons::icon(MyIcons::Kind::ListNumbered, MyColors::color_attention(), 40));
    QPalette choose = m_chooseColumns->palette();
    choose.setColor(QPalette::ButtonText, MyColors::text_black());
    m_chooseColumns->setPalette(choose);
}

void GridPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // tintBar sets palettes on the page and its children, which sends PaletteChange events. Only
    // the application-wide change is answered, so the page does not trigger itself again and
    // again.
    if (event->type() == QEvent::ApplicationPaletteChange)
        tintBar();
}

void GridPage::setTitle(const QString &title) { m_title->setText(title); }
QString GridPage::title() const { return m_title->text(); }

// An empty text hides the line altogether, and the stretches above and below then centre the title
// alone.
void GridPage::setCounters(const QString &counters)
{
    m_counters->setText(counters);
    m_counters->setVisible(!counters.isEmpty());
}

QString GridPage::counters() const { return m_counters->text(); }

QToolButton *GridPage::addAction(MyIcons::Kind icon, const QString &tip, std::function<void()> fn)
{
    QToolButton *b = barButton(icon, tip);
    // tintBar has already run by now, so the new button needs its icon at once. Later palette
    // changes reach it through m_tinted.
    b->setIcon(gridPageBarIcon(icon));
    connect(b, &QToolButton::clicked, this, [fn = std::move(fn)] {
        if (fn)
            fn();
    });
    m_actions->addWidget(b);
    return b;
}

// A count of 0 or less hides the badge. It is made visible before it is placed, because placeBadge
// does nothing for a hidden one.
void GridPage::setSaveCount(int count)
{
    m_saveCount = count;
    m_badge->setVisible(count > 0);
    if (count > 0) {
        m_badge->setText(QString::number(count));
        m_badge->adjustSize();
        // At least as wide as it is high, so that a single digit does not give a narrow upright
        // badge. The second adjustSize applies the new minimum before the badge is placed by its
        // width.
        m_badge->setMinimumWidth(qMax(m_badge->height(), m_badge->sizeHint().width()));
        m_badge->adjustSize();
        placeBadge();
        m_badge->raise();
    }
}

void GridPage::placeBadge()
{
    // Asks whether the badge would show once the bar does, so it is also placed while the page
    // itself is not yet on screen.
    if (!m_badge->isVisibleTo(m_bar))
        return;
    // The badge's top-right corner 4 above and 4 to the right of the icon's.
    const QRect button = m_save->geometry();
    const QRect icon(button.center().x() - kGridPageIcon / 2, button.center().y() - kGridPageIcon / 2, kGridPageIcon,
                     kGridPageIcon);
    // With the 41 x 41 button at (100, 7) the centre is (120, 27) and the icon's rectangle starts
    // at (110, 17), so its top-right pixel is (130, 17) and the badge's is (134, 13). A badge 16
    // wide then goes to x = 134 - 16 + 1 = 119; the + 1 is needed because QRect counts its right
    // edge as the last pixel inside. qMax keeps the badge from starting above the bar.
    const QPoint topRight = icon.topRight() + QPoint(4, -4);
    m_badge->move(topRight.x() - m_badge->width() + 1, qMax(0, topRight.y()));
}

// A subclass that overrides this has to pass on the events it does not use, or the badge stops
// following the save button and Esc in the search field no longer closes the search.
bool GridPage::eventFilter(QObject *watched, QEvent *event)
{
    // The layout decides where the save button stands, and that can change whenever a button is
    // added or the page is resized. The event is only observed here and goes on to the button.
    if (watched == m_save
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeBadge();
    // Esc in the search field closes the search, not the page.
    if (watched == m_field && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && m_searchOpen) {
        setSearchOpen(false);
        // The field is about to disappear, so the page takes the focus; the next Esc then arrives
        // at keyPressEvent and asks to leave. Returning true keeps the present Esc from getting
        // there as well.
        setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Replaces the history that undo and redo work on; null takes it away and leaves both buttons
// disabled. The old one is disconnected first, otherwise its notices would still appear on this
// page.
void GridPage::setHistory(GridHistory *history)
{
    if (m_history)
        disconnect(m_history, nullptr, this, nullptr);
    m_history = history;
    if (history) {
        connect(history, &GridHistory::versionChanged, this, &GridPage::updateHistoryButtons);
        connect(history, &GridHistory::notice, this, &GridPage::notice);
    }
    updateHistoryButtons();
}

void GridPage::updateHistoryButtons()
{
    m_undo->setEnabled(m_history && m_history->canUndo());
    m_redo->setEnabled(m_history && m_history->canRedo());
}

void GridPage::addMenuEntry(const QString &value, const QString &text, MyIcons::Kind icon, std::function<void()> fn)
{
    QAction *a = m_menu->addAction(MyIcons::icon(icon, MyColors::text_gray(), 17), text);
    a->setData(value);
    // The function is kept twice, here for triggerMenuEntry and in the action's lambda below. This
    // copy has to be made first, since std::move then empties `fn`.
    m_menuFns.insert(value, fn);
    connect(a, &QAction::triggered, this, [fn = std::move(fn)] {
        if (fn)
            fn();
    });
}

// Runs an entry by its value without opening the menu. The result tells whether the value is
// known, so an entry with an empty function still gives true.
bool GridPage::triggerMenuEntry(const QString &value)
{
    const auto it = m_menuFns.constFind(value);
    if (it == m_menuFns.constEnd())
        return false;
    if (*it)
        (*it)();
    return true;
}

void GridPage::setSearchOpen(bool open)
{
    if (open == m_searchOpen)
        return;
    // Changed before the animation and the signals, so that the code they run already sees the new
    // state.
    m_searchOpen = open;
    m_searchToggle->setToolTip(open ? QStringLiteral("بستن جست‌وجو") : QStringLiteral("جستجو"));
    m_searchToggle->setIcon(gridPageBarIcon(open ? MyIcons::Kind::Close : MyIcons::Kind::Search));
    m_searchAnim->stop();
    if (open) {
        m_searchStrip->show();
        m_field->setFocus();
    } else {
        // Clearing a field that holds text emits searchChanged with an empty text, so listeners
        // get that before searchClosed.
        m_field->clear(); // a search opened again starts empty
        emit searchClosed();
    }
    const int to = open ? kSearchHeight : 0;
    // On a page not on screen there is nothing to animate, so the strip jumps to its final height
    // and visibility.
    if (!isVisible()) {
        m_searchStrip->setFixedHeight(to);
        m_searchStrip->setVisible(open);
        return;
    }
    // Starts from the present height, not from a fixed end. A strip closed while it is only 20
    // high runs from 20 to 0 without a jump.
    m_searchAnim->setStartValue(m_searchStrip->height());
    m_searchAnim->setEndValue(to);
    m_searchAnim->start();
}

// Puts `body` in place of the current one, which is deleted once control is back in the event
// loop, so `body` must be a different widget. Null leaves the page without a body and showing the
// choose-columns button.
void GridPage::setBody(QWidget *body)
{
    if (m_body) {
        // Taken out at once, not just when it is deleted, so that the new body gets index 1 and
        // not 2.
        m_stack->removeWidget(m_body);
        m_body->deleteLater();
    }
    m_body = body;
    if (body)
        m_stack->addWidget(body);
    // The flag is applied again because the index depends on the body too: setHasColumns(true)
    // called before there was a body takes effect now.
    setHasColumns(m_hasColumns);
}

void GridPage::setHasColumns(bool has)
{
    m_hasColumns = has;
    // Without a body the flag alone does not switch, as the stack would have no page at index 1.
    m_stack->setCurrentIndex(has && m_body ? 1 : 0);
}

void GridPage::showNoPermission()
{
    QWidget *no = Common::noPermissionUi();
    no->setObjectName(QStringLiteral("noPermission"));
    // An Esc shortcut inside the notice would take the key before keyPressEvent sees it. With
    // those switched off, Esc leaves through requestLeave here too.
    for (QShortcut *sc : no->findChildren<QShortcut *>())
        if (sc->key() == QKeySequence(Qt::Key_Escape))
            sc->setEnabled(false);
    setBody(no);
    // The notice sits in the body's place, so the flag has to be on for it to show, whether or not
    // the page ever had columns.
    setHasColumns(true);
}

// Returns a label that is a child of `body` but in no layout, and hidden. The caller gives it its
// place and shows it when the grid has no rows.
QLabel *GridPage::makeEmptyNote(const QString &text, QWidget *body)
{
    auto *note = new QLabel(text, body);
    note->setAlignment(Qt::AlignCenter);
    QPalette pal = note->palette();
    pal.setColor(QPalette::WindowText, MyColors::text_gray());
    note->setPalette(pal);
    note->hide();
    return note;
}

QToolButton *GridPage::makeAddRowButton(QWidget *body)
{
    auto *add = new QToolButton(body);
    add->setObjectName(QStringLiteral("addRowButton"));
    add->setToolTip(QStringLiteral("ردیف جدید"));
    add->setIcon(MyIcons::icon(MyIcons::Kind::Add, MyColors::textOn(MyColors::color_attention()), 22));
    add->setIconSize({22, 22});
    // A radius of 22 is half of 44, which makes the button round; changing one means changing the
    // other.
    add->setFixedSize(44, 44);
    add->setStyleSheet(QStringLiteral("QToolButton{background:%1;border:none;border-radius:22px;}")
                           .arg(MyColors::color_attention().name()));
    return add;
}

// Adds a bar below the stack, closed at first. The page becomes its parent, which is also how
// setBarShown recognises a bar it may handle.
void GridPage::addBar(QWidget *bar)
{
    bar->setParent(this);
    // Its full height: the one it was given, else the one it asks for.
    bar->setProperty("gridBarHeight", bar->minimumHeight() > 0 ? bar->minimumHeight() : bar->sizeHint().height());
    bar->setFixedHeight(0);
    bar->hide();
    m_barsLayout->addWidget(bar);
}

void GridPage::setBarShown(QWidget *bar, bool shown)
{
    // A bar never shown has no gridBarShown property, which reads as false, so hiding it does
    // nothing. Asking again for the state a bar is already heading to does not restart its
    // animation.
    if (!bar || bar->parentWidget() != this || bar->property("gridBarShown").toBool() == shown)
        return;
    bar->setProperty("gridBarShown", shown);
    // At least 1, because a shown bar must not have 0, the closed height, as its target.
    const int full = qMax(bar->property("gridBarHeight").toInt(), 1);
    // Each bar carries its own animation as a named child. It is made at the first change, found
    // again later and destroyed with the bar.
    auto *anim = bar->findChild<QVariantAnimation *>(QStringLiteral("gridBarAnim"), Qt::FindDirectChildrenOnly);
    if (!anim) {
        anim = new QVariantAnimation(bar);
        anim->setObjectName(QStringLiteral("gridBarAnim"));
        anim->setDuration(kAnimationMs);
        connect(anim, &QVariantAnimation::valueChanged, bar, [bar](const QVariant &v) {
            bar->setFixedHeight(v.toInt());
            // The flag tells the end of closing from the start of opening, both of which can
            // report 0.
            if (v.toInt() == 0 && !bar->property("gridBarShown").toBool())
                bar->hide();
        });
    }
    anim->stop();
    if (shown)
        bar->show();
    if (!isVisible()) {
        bar->setFixedHeight(shown ? full : 0);
        bar->setVisible(shown);
        return;
    }
    // From the present height, so a bar turned round halfway continues from where it stands.
    anim->setStartValue(bar->height());
    anim->setEndValue(shown ? full : 0);
    anim->start();
}

// Asks the guard, if there is one, and hands it the function that closes the page; the page stays
// until the guard calls it. With no guard the page closes at once.
void GridPage::requestLeave()
{
    // The guard may keep `leave` for a later answer, for instance from a dialog. If the page is
    // gone by then, the pointer is null and the call does nothing.
    QPointer<GridPage> self(this);
    auto leave = [self] {
        if (self)
            closeScreenOf(self);
    };
    if (m_guard)
        m_guard(leave);
    else
        leave();
}

void GridPage::keyPressEvent(QKeyEvent *event)
{
    // An Esc that nothing inside took leaves through the guard, as the back arrow does, so the
    // navigator never pops the page past it.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        requestLeave();
        return;
    }
    QWidget::keyPressEvent(event);
}

MyPopupDialog *GridPage::askConfirm(const QString &title, const QString &text, std::function<void()> action,
                                    MyIcons::Kind icon, const QString &yes, const QString &no)
{
    MyPopup::AlertOptions o;
    o.desc = text;
    o.yes = yes;
    o.no = no;
    o.title_icon = icon;
    // Wrapped so that an empty action is accepted, since calling an empty std::function throws.
    o.yes_work = [action = std::move(action)] {
        if (action)
            action();
    };
    o.no_work = [] {};
    return MyPopup::dialogAlert(title, o);
}

// Offers three ways: keep the draft and leave, drop it and leave, or go back to the page. The
// functions are captured by value because the choice is made after this method has returned.
MyPopupDialog *GridPage::askExitWithDraft(std::function<bool()> keep, std::function<void()> drop,
                                          std::function<void()> leave)
{
    BottomSheetStruct save;
    save.title = QStringLiteral("ذخیره پیش‌نویس و خروج");
    save.icon = MyIcons::Kind::Save;
    save.onClick = [keep, leave] {
        // Closed before the work starts. Done afterwards, this call could hit a popup that `keep`
        // or `leave` had just opened.
        MyPopup::closeTopmost();
        // When `keep` gives false, or is empty, `leave` is not called: the user stays on the page
        // with the unsaved draft.
        if (keep && keep() && leave)
            leave();
    };
    BottomSheetStruct discard;
    discard.title = QStringLiteral("خروج بدون ذخیره");
    discard.icon = MyIcons::Kind::Delete;
    discard.onClick = [drop, leave] {
        MyPopup::closeTopmost();
        if (drop)
            drop();
        if (leave)
            leave();
    };
    BottomSheetStruct back;
    back.title = QStringLiteral("بازگشت");
    back.icon = MyIcons::Kind::ArrowForward;
    back.onClick = [] { MyPopup::closeTopmost(); };
    MyPopup::ListOptions o;
    o.title = QStringLiteral("خروج از صفحه");
    o.title_icon = MyIcons::Kind::Exit;
    return MyPopup::listAlert(QList<BottomSheetStruct>{save, discard, back}, o);
}

// Builds one row per entry, and the entry's filled fields decide its control: `value` gives a
// switch, otherwise `choices` gives a group of buttons, otherwise the row gets an arrow that runs
// `action`. An entry with both a value and choices therefore shows just the switch. The entry's
// functions are copied into the handlers, which run long after `entries` may have gone.
MyPopupDialog *GridPage::openSettings(const QString &title, const QList<SettingsEntry> &entries, QWidget *anchor,
                                      std::optional<MyIcons::Kind> titleIcon)
{
    const QFont font = QApplication::font();
    // The dialog's panel is dark in both themes: its texts and marks are light.
    const QColor ink = MyColors::text_always_white();
    const QColor faint = MyColors::withAlpha(ink, 0.72);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("gridSettings"));
    body->setLayoutDirection(Qt::RightToLeft);
    auto *col = Boxes::column(body, {0, 4, 0, 8}, 2);
    for (const SettingsEntry &e : entries) {
        auto *row = new QWidget(body);
        auto *line = Boxes::row(row, {4, 6, 4, 6});
        if (e.icon) {
            auto *ic = new QLabel(row);
            ic->setPixmap(MyIcons::icon(*e.icon, e.iconColor.isValid() ? e.iconColor : faint, 19).pixmap(19, 19));
            line->addWidget(ic);
            line->addSpacing(8);
        }
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *t = new QLabel(e.title, row);
        t->setTextFormat(Qt::PlainText);
        t->setFont(gridPageFont(font, 13));
        QPalette tp = t->palette();
        tp.setColor(QPalette::WindowText, ink);
        t->setPalette(tp);
        texts->addWidget(t);
        if (!e.subtitle.isEmpty()) {
            auto *st = new QLabel(e.subtitle, row);
            st->setTextFormat(Qt::PlainText);
            st->setFont(gridPageFont(font, 10.5));
            QPalette pal = st->palette();
            pal.setColor(QPalette::WindowText, faint);
            st->setPalette(pal);
            texts->addWidget(st);
        }
        line->addLayout(texts, 1);
        if (e.value) {
            auto *sw = new GridPageSwitch(row);
            sw->setObjectName(QStringLiteral("gridSettingSwitch"));
            sw->setAccessibleName(e.title);
            // Set before the connection below, so showing the present value does not call
            // setValue.
            sw->setChecked(e.value());
            const auto set = e.setValue;
            connect(sw, &QAbstractButton::toggled, sw, [set](bool on) {
                if (set)
                    set(on);
            });
            line->addWidget(sw);
        } else if (!e.choices.isEmpty()) {
            // Side by side on the dialog's dark panel, the marked one filled; a pick marks it at
            // once.
            QList<QToolButton *> buttons;
            for (int i = 0; i < e.choices.size(); ++i) {
                auto *b = new QToolButton(row);
                b->setObjectName(QStringLiteral("gridSettingChoice"));
                b->setText(e.choices[i]);
                b->setCheckable(true);
                b->setFocusPolicy(Qt::StrongFocus);
                b->setFont(gridPageFont(font, 12.5));
                b->setStyleSheet(
                    QStringLiteral("QToolButton{padding:4px 12px;border:1px solid %1;border-radius:12px;color:%2;}"
                                   "QToolButton:checked{background:%3;border-color:%3;color:%4;}")
                        .arg(MyColors::withAlpha(MyColors::text_always_white(), 0.35).name(QColor::HexArgb),
                             MyColors::text_always_white().name(), MyColors::color_attention().name(),
                             MyColors::textOn(MyColors::color_attention()).name()));
                buttons.append(b);
                line->addWidget(b);
            }
            // Marks the choice by asking for it anew, not by trusting the click. With three
            // buttons and a current choice of 1 the marks are off, on, off; without a `choice`
            // function `at` is -1 and none is marked.
            const auto mark = [buttons, current = e.choice] {
                const int at = current ? current() : -1;
                for (int i = 0; i < buttons.size(); ++i)
                    buttons[i]->setChecked(i == at);
            };
            mark();
            for (int i = 0; i < buttons.size(); ++i)
                connect(buttons[i], &QToolButton::clicked, buttons[i], [i, mark, set = e.setChoice] {
                    if (set)
                        set(i);
                    // The click has already toggled the button by itself. Marking again unmarks
                    // the old choice, keeps a second click on the marked one from clearing it, and
                    // goes back to the old mark if the setter did not take the new one.
                    mark();
                });
        } else {
            auto *go = new QToolButton(row);
            go->setObjectName(QStringLiteral("gridSettingRow"));
            go->setAutoRaise(true);
            go->setAccessibleName(e.title);
            go->setToolTip(e.title);
            go->setIcon(MyIcons::icon(MyIcons::Kind::ArrowBack, faint, 16));
            go->setFocusPolicy(Qt::StrongFocus);
            const auto act = e.action;
            // The sheet closes first; the row's work runs after it has gone.
            connect(go, &QToolButton::clicked, go, [act, row] {
                MyPopupDialog *d = MyPopup::dialogOf(row);
                if (d)
                    d->dismiss();
                // Bound to the application and not to the button, which may be destroyed with the
                // sheet before the timer fires and would take the call with it.
                QTimer::singleShot(0, qApp, [act] {
                    if (act)
                        act();
                });
            });
            line->addWidget(go);
        }
        col->addWidget(row);
    }
    MyPopupDialog *d = MyPopup::panel(title, body, 420, true, titleIcon);
    if (anchor) {
        // Done after the panel is built, so that no width limit put on the body up to this point
        // remains in the anchored form.
        body->setMinimumWidth(0);
        body->setMaximumWidth(QWIDGETSIZE_MAX);
        d->setAnchor(anchor);
    }
    return d;
}

// Shows a text through the queue, for the page itself and for the history's notices. m_lastNotice
// holds the text posted last, which may still be waiting its turn.
void GridPage::notice(const QString &text)
{
    m_lastNotice = text;
    m_notices->post(text);
}
