/*
 * Fills one grid with emoji from a list loaded once, choosing them by tab, by search text or from
 * the stored recents. The constructor first links skin tone variants to their base emoji, because
 * the grid marks and the tone row both read that table. Mouse events of the grid pass through an
 * event filter that tells a tap from a hold or a right click. A tap and a click in the tone row
 * both end in choose(), which stores the recents, calls the callback and then closes the screen if
 * the options say so.
 */
#include "ui/MyEmojiPicker.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/MyPreferences.h"
#include "core/TextController.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/ScreenClose.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLineEdit>
#include <QPalette>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {
const QString recentsKey = QStringLiteral("emoji_recents");
// Item data role written by addItem(); the delegate reads it to draw the mark and the hold timer
// to decide whether to open the tone row.
constexpr int kHasTones = Qt::UserRole + 1;

// Marks an emoji that has skin tones with a small corner triangle.
class ToneMarkDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        o.displayAlignment = Qt::AlignCenter;
        QStyledItemDelegate::paint(painter, o, index);
        if (!index.data(kHasTones).toBool())
            return;
        const QRectF r = option.rect;
        // A ninth of the cell's width, but at least 4 pixels: a 45 pixel cell gets a mark of 5, a
        // 16 pixel cell one of 4.
        const qreal s = std::max<qreal>(4, r.width() / 9);
        QPolygonF mark{r.bottomRight() + QPointF(-2, -2), r.bottomRight() + QPointF(-2 - s, -2),
                       r.bottomRight() + QPointF(-2, -2 - s)};
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0x70, 0x70, 0x70));
        painter->drawPolygon(mark);
        painter->restore();
    }
};
} // namespace

QStringList MyEmojiPicker::recents()
{
    // Both unloaded preferences and a missing key give an empty list, so callers need no check of
    // their own.
    return (MyPreferences::isLoaded() ? MyPreferences::getPrefrences().getStringList(recentsKey) : std::nullopt)
        .value_or(QStringList());
}

MyEmojiPicker::MyEmojiPicker(std::function<void(const QString &)> onEmojiSelected, QWidget *parent)
    : MyEmojiPicker(std::move(onEmojiSelected), Options{}, parent)
{ }

MyEmojiPicker::MyEmojiPicker(std::function<void(const QString &)> onEmojiSelected, Options options, QWidget *parent)
    : QWidget(parent), m_onSelected(std::move(onEmojiSelected)), m_all(EmojiList::load()), m_options(std::move(options))
{
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, MyColors::bg_light());
    setPalette(p);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);

    if (m_options.appBar) {
        MyAppBar::Options bar;
        bar.type = 1;
        bar.desc = QStringLiteral("انتخاب ایموجی");
        bar.onClose = [this] { closeScreenOf(this); };
        col->addWidget(new MyAppBar(bar, this));
    }

    // A tone variant is offered from its base emoji, found by the English name that the
    // variant's name starts with ("thumbs up: medium skin tone").
    static const QRegularExpression toneName(
        QStringLiteral("^(.+): (?:light|medium-light|medium|medium-dark|dark) skin tone$"));
    // One pass is enough only while a base emoji stands before its variants in the list: a variant
    // is kept if its base name is already in this table. "thumbs up: medium skin tone" looks up
    // "thumbs up" and is appended to that emoji's tones in list order.
    QHash<QString, QString> byName;
    for (const EmojiEntry &e : std::as_const(m_all)) {
        if (!e.skinTone) {
            byName.insert(e.name, e.emoji);
            continue;
        }
        const QRegularExpressionMatch m = toneName.match(e.name);
        if (m.hasMatch() && byName.contains(m.captured(1)))
            m_tones[byName.value(m.captured(1))].append(e.emoji);
    }

    m_tabs = new QTabBar(this);
    m_tabs->setLayoutDirection(Qt::LeftToRight);
    m_tabs->setExpanding(false);
    m_tabs->addTab(m_options.recentsLabel);
    if (m_options.categories.isEmpty()) {
        // Groups become tabs in the order they first appear. Each is stored as a list of one name,
        // so showCategory() treats these tabs and the caller's combined categories alike. Tab 0 is
        // the recents, so the groups of tab n are at index n - 1.
        for (const EmojiEntry &e : std::as_const(m_all))
            if (!m_groups.contains(QStringList{e.group})) {
                m_groups.append(QStringList{e.group});
                m_tabs->addTab(
                    QString(e.group).replace(QLatin1Char('&'), QLatin1String("&&"))); // "&" is no shortcut mark
            }
    } else {
        m_tabs->setLayoutDirection(Qt::RightToLeft);
        for (const auto &[label, groups] : std::as_const(m_options.categories)) {
            m_groups.append(groups);
            m_tabs->addTab(QString(label).replace(QLatin1Char('&'), QLatin1String("&&")));
        }
    }
    col->addWidget(m_tabs);

    m_grid = new QListWidget(this);
    m_grid->setObjectName(QStringLiteral("emojiGrid"));
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setLayoutDirection(Qt::LeftToRight);
    m_grid->setUniformItemSizes(true);
    m_grid->setResizeMode(QListView::Adjust);
    // Icon mode would otherwise let items be dragged about, which would compete with tapping and
    // holding.
    m_grid->setMovement(QListView::Static);
    m_grid->setSpacing(0);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); // a steady width for the ten columns
    m_grid->setItemDelegate(new ToneMarkDelegate(m_grid));
    m_grid->setStyleSheet(QStringLiteral("QListWidget{background:#EBEFF2;border:none;padding:0;color:#000000;}"));
    // An item view receives its mouse events on the viewport, not on the list widget itself, so
    // the filter has to sit there.
    m_grid->viewport()->installEventFilter(this);
    col->addWidget(m_grid, 1);

    m_hold = new QTimer(this);
    m_hold->setSingleShot(true);
    m_hold->setInterval(500);
    // After half a second of holding, m_held is set before the row opens, so that the release that
    // follows does not also count as a tap. Emoji without tones leave it unset, and a long press
    // on them still chooses.
    connect(m_hold, &QTimer::timeout, this, [this] {
        if (m_pressed && m_pressed->data(kHasTones).toBool()) {
            m_held = true;
            showTones(m_pressed);
        }
    });

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 4, 8, 4);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(m_options.searchHint);
    m_search->setLayoutDirection(Qt::LeftToRight);
    {
        // The picker keeps its own light colours in both themes; the field's hint must stand out
        // on them too (the program's hint colour is meant for its own fields).
        QPalette pal = m_search->palette();
        pal.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
        pal.setColor(QPalette::Text, QColor(0x00, 0x00, 0x00));
        pal.setColor(QPalette::PlaceholderText, QColor(0x5F, 0x63, 0x68));
        m_search->setPalette(pal);
    }
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString &t) { t.trimmed().isEmpty() ? showCategory(m_tabs->currentIndex()) : showSearch(t); });
    auto *backspace = new QToolButton(this);
    backspace->setIcon(MyIcons::icon(MyIcons::Kind::Backspace, MyColors::text_black(), 22));
    backspace->setToolTip(QStringLiteral("پاک کردن"));
    connect(backspace, &QToolButton::clicked, this, [this] { m_search->backspace(); });
    bottom->addWidget(m_search, 1);
    bottom->addWidget(backspace);
    col->addLayout(bottom);

    connect(m_tabs, &QTabBar::currentChanged, this, &MyEmojiPicker::showCategory);
    m_tabs->setCurrentIndex(0);
    // Tab 0 became current when it was added, so setting the index again emits no signal and the
    // first fill needs this direct call.
    showCategory(0);
    fitColumns();
}

// Sets the cell and font size from the viewport's width: 400 pixels give cells of 40 and a font of
// 34, 450 give 45 and the full 35. Division drops the remainder, so ten cells never exceed the
// width, except below 160 pixels, where the minimum cell of 16 applies.
void MyEmojiPicker::fitColumns()
{
    // Ten equal columns across whatever width the screen has; the emoji are 35 pixels unless
    // the cells are too small for that.
    const int cell = std::max(16, m_grid->viewport()->width() / columns);
    // The note of an empty recents tab is a row of its own, not clipped to one cell.
    const bool onlyNote = m_grid->count() == 1 && m_grid->item(0)->flags() == Qt::NoItemFlags;
    // An invalid size switches the fixed grid off, which lets the note's own size hint take
    // effect.
    m_grid->setGridSize(onlyNote ? QSize() : QSize(cell, cell));
    if (onlyNote)
        m_grid->item(0)->setSizeHint(QSize(std::max(200, m_grid->viewport()->width() - 4), 44));
    QFont ef = m_grid->font();
    ef.setPixelSize(std::min(emojiSize, cell - 6));
    m_grid->setFont(ef);
    for (int i = 0; i < m_grid->count(); ++i)
        if (m_grid->item(i)->flags() != Qt::NoItemFlags)
            m_grid->item(i)->setSizeHint(QSize(cell, cell));
}

void MyEmojiPicker::addItem(const QString &emoji)
{
    auto *item = new QListWidgetItem(emoji, m_grid);
    item->setTextAlignment(Qt::AlignCenter);
    item->setData(kHasTones, m_tones.contains(emoji));
    const QSize cell = m_grid->gridSize();
    if (cell.isValid())
        item->setSizeHint(cell);
}

void MyEmojiPicker::showCategory(int tab)
{
    m_grid->clear();
    // With the grid just emptied, this brings back the fixed cells that an empty recents note may
    // have switched off. addItem() reads that size, so the call must come before the items are
    // added.
    fitColumns();
    if (tab == 0) {
        const QStringList r = recents();
        if (r.isEmpty()) {
            auto *none = new QListWidgetItem(QStringLiteral("No Recents"), m_grid);
            none->setFlags(Qt::NoItemFlags);
            QFont f = m_grid->font();
            f.setPixelSize(14);
            none->setFont(f);
        }
        for (const QString &e : r)
            addItem(e);
        // Fitted again because the call above saw an empty grid and could not know whether the
        // note would be its only item.
        fitColumns();
        return;
    }
    const QStringList groups = m_groups.value(tab - 1);
    for (const EmojiEntry &e : std::as_const(m_all))
        if (groups.contains(e.group) && !e.skinTone)
            addItem(e.emoji);
}

// Looks through the whole list whatever tab is selected, matching any part of the name without
// regard to case. Tone variants are left out, as in the categories, since their base emoji offers
// them.
void MyEmojiPicker::showSearch(const QString &text)
{
    m_grid->clear();
    fitColumns();
    const QString t = text.trimmed();
    for (const EmojiEntry &e : std::as_const(m_all))
        if (!e.skinTone && e.name.contains(t, Qt::CaseInsensitive))
            addItem(e.emoji);
}

void MyEmojiPicker::showTones(QListWidgetItem *item)
{
    if (!item || !m_tones.contains(item->text()))
        return;
    if (m_tonePopup)
        m_tonePopup->deleteLater();
    auto *popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("emojiTones"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setStyleSheet(QStringLiteral("#emojiTones{background:#FFFFFF;border:1px solid #C8CDD2;border-radius:6px;}"
                                        "QToolButton{border:none;color:#000000;}"));
    auto *row = new QHBoxLayout(popup);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    const QSize cell = m_grid->gridSize();
    // The plain emoji comes first, so the row can also choose it without a tone.
    QStringList choices{item->text()};
    choices += m_tones.value(item->text());
    for (const QString &e : std::as_const(choices)) {
        auto *b = new QToolButton(popup);
        b->setText(e);
        b->setFont(m_grid->font());
        b->setFixedSize(cell);
        connect(b, &QToolButton::clicked, this, [this, popup, e] {
            popup->close();
            choose(e);
        });
        row->addWidget(b);
    }
    // The size must be settled before the position is worked out, since that uses the row's width
    // and height.
    popup->adjustSize();
    const QRect at = m_grid->visualItemRect(item);
    QPoint pos =
        m_grid->viewport()->mapToGlobal(QPoint(at.center().x() - popup->width() / 2, at.top() - popup->height()));
    const QRect room(mapToGlobal(QPoint(0, 0)), size());
    // Keeps the row within the picker's width. With the picker at 0 to 399 and a row of 240, an
    // item centred at 380 asks for 260 and gets 159; one centred at 20 asks for -100 and gets 0.
    // The inner maximum keeps the upper bound from falling below the lower one when the row is
    // wider than the picker, which std::clamp does not allow.
    pos.setX(std::clamp(pos.x(), room.left(), std::max(room.left(), room.right() - popup->width())));
    pos.setY(std::max(pos.y(), room.top()));
    popup->move(pos);
    popup->show();
    m_tonePopup = popup;
}

bool MyEmojiPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport()) {
        switch (event->type()) {
        case QEvent::Resize:
            // Put off until the resize has been handled, because changing the grid size here would
            // start a new layout inside it.
            QTimer::singleShot(0, this, [this] { fitColumns(); });
            break;
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(event);
            m_pressed = m_grid->itemAt(me->position().toPoint());
            m_held = false;
            // The right button opens the tones at once and the press goes no further, so the list
            // does not react to it. Clearing m_pressed keeps its release from matching an item.
            if (me->button() == Qt::RightButton) {
                showTones(m_pressed);
                m_pressed = nullptr;
                return true;
            }
            if (me->button() == Qt::LeftButton)
                m_hold->start();
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(event);
            m_hold->stop();
            QListWidgetItem *item = m_grid->itemAt(me->position().toPoint());
            // A tap needs press and release on the same item; sliding to a neighbour before
            // letting go chooses nothing. The note of an empty recents tab is told apart by its
            // flags.
            const bool tap = me->button() == Qt::LeftButton && !m_held && item && item == m_pressed
                             && item->flags() != Qt::NoItemFlags;
            m_pressed = nullptr;
            m_held = false;
            if (tap) // after the event: choosing closes the screen that holds the grid
                QTimer::singleShot(0, this, [this, e = item->text()] { choose(e); });
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MyEmojiPicker::choose(const QString &emoji)
{
    if (emoji.isEmpty() || emoji == QLatin1String("No Recents"))
        return;
    QStringList r = recents();
    // Removing before prepending keeps an emoji from appearing twice: A, B, C with C chosen
    // becomes C, A, B. When 28 are stored and a new one comes, the cut below drops the oldest.
    r.removeAll(emoji);
    r.prepend(emoji);
    if (MyPreferences::isLoaded())
        MyPreferences::getPrefrences().setStringList(recentsKey, r.mid(0, maxRecents));
    // The callback runs after the recents are stored and before the screen is closed here, so it
    // still finds the picker in place.
    if (m_onSelected)
        m_onSelected(emoji);
    if (m_options.closeOnChoose)
        closeScreenOf(this);
}

void MyEmojiPicker::openFor(TextController *field)
{
    // The field may be destroyed while the page is open; the guarded pointer then turns null and
    // the choice is not written.
    QPointer<TextController> target(field);
    // The callback needs the picker, which does not exist until the callback has been passed to
    // it. Both share this holder, filled right after construction; its guarded pointer does not
    // keep the page alive.
    auto holder = std::make_shared<QPointer<QWidget>>();
    auto *picker = new MyEmojiPicker([target, holder](const QString &e) {
        if (target)
            target->setText(e);
        if (*holder)
            Common::closePage(*holder);
    });
    *holder = picker;
    Common::openActivity(picker);
}
