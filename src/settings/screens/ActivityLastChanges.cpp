/*
 * Lists recent changes to the data for an administrator, with a search field and check boxes to
 * narrow them. The filter state and the rows live in m_state: its read() fetches rows, its
 * applyChk() picks those to show, and the page's applyChk() passes them to the model and switches
 * between the list and the empty note. The delegate paints a row as a card straight from the
 * model's record. An event filter on the list and the search field handles clicks and keys. For
 * other users the constructor stops early, so the handlers test whether the list exists.
 */
#include "settings/screens/ActivityLastChanges.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/ImageDecode.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MarkupPainter.h"
#include "ui/MyAppBar.h"
#include "ui/MyCheckBox.h"
#include "ui/MyList.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>
#include <tuple>

namespace {

// The key under which install() looks up the user name in the arguments; a caller has to use the
// same text.
const QString kUserArg = QStringLiteral("insert_by_user");

// A rounded box in the card colour of the theme, under a row of the filter panel.
class PanelBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { PageLook::paintRoundedCard(this, MyColors::bg_white()); }
};

} // namespace

// Provides the caption as display and accessible text. The other values of a row have no role
// here, because the delegate takes the record through rowAt(). A row out of range gives an empty
// value.
QVariant LastChangesModel::data(const QModelIndex &index, int role) const
{
    const LastChanges::Struct *row = rowAt(index.row());
    if (!row)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return row->caption;
    return {};
}

// Also used by the filter panel, so a check box has the colour of the rows it controls. Added
// falls under the default, as does any status not named here.
QColor LastChangesDelegate::kindColor(int status)
{
    switch (status) {
    case LastChanges::Deleted:
        return MyColors::buy_color();
    case LastChanges::Edited:
        return MyColors::recive_color();
    default:
        return MyColors::sell_color();
    }
}

// The height is fixed because paint() places its text at fixed offsets from the top of the card; a
// change to rowHeight has to be matched there.
QSize LastChangesDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight};
}

QImage LastChangesDelegate::picture(const LastChanges::Struct &entry, int side) const
{
    const QString name = entry.tableName + QLatin1Char('_') + QString::number(entry.rowId) + QStringLiteral(".jpg");
    // The side is part of the key, since the same picture is needed in different sizes on screens
    // of different density: 44 at a ratio of 1, 88 at 2.
    const QString key = name + QLatin1Char('@') + QString::number(side);
    if (QImage *cached = m_pictures.object(key))
        return *cached;
    const QString path = QDir(G::imgDir()).filePath(name);
    QImage img;
    if (QFileInfo::exists(path))
        img = ImageDecode::fromFileCovering(path, ImageDecode::Source::Local, QSize(side, side));
    // A null image is stored too, so a row without a picture does not go to the disk at every
    // repaint. A file that appears later is not noticed while that entry is cached.
    m_pictures.insert(key, new QImage(img));
    return img;
}

void LastChangesDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked: the view must use a LastChangesModel directly, with no proxy model
    // between them.
    const LastChanges::Struct *row = static_cast<const LastChangesModel *>(index.model())->rowAt(index.row());
    if (!row)
        return;
    const QRect card = MyList::cardColumn(option.rect).adjusted(8, 3, -8, -3);
    const bool current = option.state & (QStyle::State_MouseOver | QStyle::State_Selected);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(card, 8, 8);
    p->fillPath(path, current ? MyColors::bg_gray() : MyColors::bg_white());
    // The kind's border on the right edge of the line.
    p->save();
    // The clip gives the stripe the card's rounded corners. right() is the last pixel inside a
    // QRect, so a card over 0 to 299 gets its three-pixel stripe at 297 to 299. The inner restore
    // then drops the clip.
    p->setClipPath(path);
    p->fillRect(QRect(card.right() - 2, card.top(), 3, card.height()), kindColor(row->status));
    p->restore();

    const int side = 44;
    // Set in from the right edge and centred vertically: with the card's right() at 299, the
    // picture covers 243 to 286.
    const QRect pic(card.right() - 12 - side, card.center().y() - side / 2, side, side);
    // Asks for device pixels, so the picture stays sharp on a dense screen: 44 at a ratio of 1.25
    // makes 55.
    const QImage img = picture(*row, int(side * p->device()->devicePixelRatioF()));
    if (!img.isNull()) {
        QPainterPath round;
        round.addRoundedRect(pic, 8, 8);
        p->setClipPath(round);
        // Expanding fills the whole square and keeps the proportions; the overflow is cut by the
        // clip. A 100 by 50 image becomes 88 by 44, centred, and loses 22 at either side.
        const QSize scaled = img.size().scaled(pic.size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(pic.center().x() - scaled.width() / 2, pic.center().y() - scaled.height() / 2,
                           scaled.width(), scaled.height());
        p->drawImage(target, img);
        // The clip has to go before the text, which lies outside the picture and would not be
        // drawn.
        p->setClipping(false);
    } else {
        MyIcons::paint(MyIcons::Kind::Clock, *p, QRectF(pic).adjusted(8, 8, -8, -8), kindColor(row->status));
    }

    const int left = card.left() + 12;
    // The text ends 12 pixels short of the picture. With the card from 0 to 299, left is 12 and
    // the picture starts at 243, which leaves a width of 219.
    const int width = pic.left() - 12 - left;
    Markup::Style base;
    base.color = MyColors::text_black();
    base.size = 14;
    base.weight = 700;
    // This line is 26 high from an offset of 8, so it ends at 34, where the line with the age
    // begins.
    MarkupPainter::paint(p, QRect(left, card.top() + 8, width, 26), row->caption, base);
    // The age is in small type, two thirds of its base: 12, the kit's smallest text.
    base.size = 18;
    base.weight = 400;
    base.color = MyColors::text_gray();
    MarkupPainter::paint(p, QRect(left, card.top() + 34, width, 22),
                         Test::small(QStringLiteral("  (") + Common::timeDifferent(row->timeMilli) + QLatin1Char(')')),
                         base);
    p->restore();
}

ActivityLastChanges::ActivityLastChanges(const QString &userName, QWidget *parent) : QWidget(parent), m_state(userName)
{
    PageLook::prepare(this, QStringLiteral("ActivityLastChanges"));
    auto *col = Boxes::column(this, {0, 0, 0, 0}, 0);
    QPointer<ActivityLastChanges> self(this);
    MyAppBar::Options bar;
    bar.title = QStringLiteral("لیست آخرین تغییرات");
    bar.hintText = QStringLiteral("جستجو");
    bar.className = objectName();
    bar.onClose = [self] {
        if (self)
            Common::closePage(self);
    };
    // Nothing is read for a user without the right. m_list and m_stack are not created on this
    // path, which is why showEvent(), eventFilter() and showsEmpty() test them.
    if (!Access::isAdmin()) {
        bar.hintText.clear();
        m_bar = new MyAppBar(bar);
        col->addWidget(m_bar);
        col->addWidget(Common::noPermissionUi(), 1);
        return;
    }
    m_bar = new MyAppBar(bar);
    // A change of text only filters the rows already read; no new read is made.
    connect(m_bar->searchField(), &QLineEdit::textChanged, this, [this] { applyChk(); });
    m_bar->searchField()->installEventFilter(this);
    col->addWidget(m_bar);
    col->addWidget(filterPanel());

    m_model = new LastChangesModel(this);
    m_list = new MyList(m_model, new LastChangesDelegate(this), {});
    // The viewport receives the mouse events and the view receives the keys, so the filter is
    // installed on both.
    m_list->view()->viewport()->installEventFilter(this);
    m_list->view()->installEventFilter(this);
    m_list->view()->setMouseTracking(true);
    QPalette listPal = m_list->view()->palette();
    listPal.setColor(QPalette::Base, MyColors::bg_light());
    m_list->view()->setPalette(listPal);
    m_list->view()->viewport()->setAutoFillBackground(true);
    m_empty = Common::emptyUi(QStringLiteral("موردی یافت نشد"));
    m_stack = new QStackedLayout;
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);
    col->addLayout(m_stack, 1);

    // Comes last because applyChk() needs the model, the stack and the bar, and needs rows to have
    // been read.
    m_state.read();
    applyChk();
}

void ActivityLastChanges::install()
{
    ScreenHooks::set(
        QStringLiteral("ActivityLastChanges"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            Common::openActivity(new ActivityLastChanges(args.value(kUserArg).toString()), std::move(onClose));
        });
}

// Builds the rows of check boxes, each tied by pointer to a flag in m_state. The flags are members
// of the page, so the pointers hold as long as the page does.
QWidget *ActivityLastChanges::filterPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("lastChangesFilters"));
    auto *rows = Boxes::column(panel, {8, 8, 8, 4}, 6);
    // A box is given as its label, its flag, an optional colour and whether a change of it needs a
    // new read.
    const auto addRow = [this, rows](const QString &title,
                                     const QList<std::tuple<QString, bool *, std::optional<QColor>, bool>> &boxes) {
        auto *box = new PanelBox;
        auto *line = Boxes::row(box, {12, 6, 12, 6}, 12);
        MyText::Options o;
        o.bold = true;
        line->addWidget(new MyText(title, o));
        for (const auto &[text, flag, color, reads] : boxes) {
            MyCheckBox::Options c;
            c.text = text;
            c.value = *flag;
            // The kind's colour, darkened or lightened where the panel needs it to read.
            if (color)
                c.color = MyColors::legibleOn(*color, MyColors::bg_white());
            c.checkColor = color;
            // The captures copy the pointer and the read mark, because the tuples are temporaries
            // that are gone once the panel is built. The flag is set first, so that read() and
            // applyChk() already see the new choice.
            c.onChanged = [this, flag = flag, reads = reads](bool on) {
                *flag = on;
                if (reads)
                    m_state.read();
                applyChk();
            };
            auto *check = new MyCheckBox(c);
            m_boxes << check;
            line->addWidget(check);
        }
        line->addStretch(1);
        rows->addWidget(box);
    };
    // The kind boxes only narrow the rows already in memory, hence false. The section boxes below
    // pass true: a change there reads again before filtering.
    addRow(QStringLiteral("نوع تغییر: "), {{QStringLiteral("افزوده شده"), &m_state.showAdded,
                                            LastChangesDelegate::kindColor(LastChanges::Added), false},
                                           {QStringLiteral("ویرایش شده"), &m_state.showEdited,
                                            LastChangesDelegate::kindColor(LastChanges::Edited), false},
                                           {QStringLiteral("حذف شده"), &m_state.showDeleted,
                                            LastChangesDelegate::kindColor(LastChanges::Deleted), false}});
    addRow(QStringLiteral("بخش: "), {{QStringLiteral("اشخاص"), &m_state.persons, std::nullopt, true},
                                     {QStringLiteral("کالاها"), &m_state.products, std::nullopt, true},
                                     {QStringLiteral("امور مالی"), &m_state.finance, std::nullopt, true}});
    return panel;
}

// The one route from the filter state to the screen. The search text is taken from the bar first,
// then the rows are chosen, and the model and the visible page of the stack follow from the
// result.
void ActivityLastChanges::applyChk()
{
    m_state.search = m_bar->text();
    m_state.applyChk();
    m_model->setRows(m_state.arrayToShow);
    m_stack->setCurrentWidget(m_state.arrayToShow.isEmpty() ? m_empty : static_cast<QWidget *>(m_list));
}

// The no-permission page has no stack and counts as empty.
bool ActivityLastChanges::showsEmpty() const { return !m_stack || m_stack->currentWidget() == m_empty; }

// Takes a row number of the view, which is also an index into arrayToShow because the model is
// given that same list. The range test covers a number that has gone stale since it was taken.
void ActivityLastChanges::openRow(int row)
{
    if (row < 0 || row >= m_state.arrayToShow.size())
        return;
    LastChanges::handelClick(m_state.arrayToShow.at(row));
}

void ActivityLastChanges::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_list)
        return;
    // The search is open and focused from the start.
    m_bar->openSearchFocused();
}

bool ActivityLastChanges::eventFilter(QObject *watched, QEvent *event)
{
    // The search field gets this filter before the list is created, so an event can arrive while
    // m_list is still null.
    if (!m_list)
        return QWidget::eventFilter(watched, event);
    QListView *view = m_list->view();
    if (watched == view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        const QModelIndex index = view->indexAt(me->position().toPoint());
        // A click below the last row has no index and goes on to the view.
        if (index.isValid()) {
            if (me->button() == Qt::RightButton) {
                QMenu menu(this);
                const int row = index.row();
                // The row is kept by number, and openRow() checks it again when the entry is
                // chosen.
                menu.addAction(QStringLiteral("نمایش"), this, [this, row] { openRow(row); });
                // exec() returns only when the menu has closed, so the menu can live on the stack.
                menu.exec(me->globalPosition().toPoint());
            } else if (me->button() == Qt::LeftButton) {
                openRow(index.row());
            }
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && (watched == view || watched == m_bar->searchField())) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int rows = m_model->rowCount();
        // -1 stands for no current row, so the first Down gives min(rows - 1, 0), which is row 0,
        // and the first Up gives max(0, -2), also row 0.
        const int current = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up: {
            // Without this test, Down in an empty list would compute row -1. The key is used up
            // all the same.
            if (rows == 0)
                return true;
            // The ends hold and do not wrap: in a list of five, Down on row 4 stays on 4.
            const int next = key->key() == Qt::Key_Down ? std::min(rows - 1, current + 1) : std::max(0, current - 1);
            // Focus moves from the search field to the list, so an Enter pressed next reaches the
            // view and opens the row.
            view->setFocus(Qt::OtherFocusReason);
            view->setCurrentIndex(m_model->index(next));
            view->scrollTo(m_model->index(next));
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter opens a row only when pressed in the list itself; in the search field it is
            // left to the field.
            if (watched == view && current >= 0) {
                openRow(current);
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
