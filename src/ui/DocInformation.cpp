/*
 * Shows who inserted and last edited one database record, when, and whether it has been synced,
 * and offers to restore it if it is marked as removed. rebuild() is the centre: it empties the
 * column, reads the row anew through readRow() and lays out either the card or a "not found" text.
 * The restore button leads through a question to Tables::unRemove() and then back to rebuild(). An
 * event filter on the id row copies the id on a double click.
 */
#include "ui/DocInformation.h"

#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/MyIcons.h"
#include "core/S.h"
#include "core/Test.h"
#include "db/DB.h"
#include "db/TableRegistry.h"
#include "db/Tables.h"
#include "db/Year.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/FilledButton.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {

// One row as read from the table. sendToServer stays a number because rebuild() treats 1, 0 and
// other values differently.
struct RowInfo
{
    qint64 year = 0;
    QString insertTime;
    QString updateTime;
    QString insertBy;
    QString updateBy;
    qint64 sendToServer = 0;
    bool removed = false;
};

// Gives nothing both for a table that is not accepted and for an id without a row. Database errors
// are not caught here; rebuild() handles them as DbError.
std::optional<RowInfo> readRow(const QString &table, qint64 id)
{
    // The name is spliced into the statement: only a table of our own column lists.
    if (!TableRegistry::contains(table) || !TableRegistry::isIdentifier(table))
        return std::nullopt;
    // Only the yearly tables have a year.
    const bool yearly = TableRegistry::isYearly(table);
    // Tables without a year select a constant 0 in its place, so the column positions read below
    // are the same for both kinds. The key column is named after the table: for a table `foo` the
    // condition is "foo_id = ?".
    SqlStatement q =
        DB::db().prepare(QStringLiteral("SELECT ") + (yearly ? QStringLiteral("year") : QStringLiteral("0"))
                         + QStringLiteral(", insert_time_milli, update_time_milli, insert_by_user, "
                                          "update_by_user, send_to_server, remove FROM ")
                         + table + QStringLiteral(" WHERE ") + table + QStringLiteral("_id = ? LIMIT 1"));
    // Parameters are counted from 1, while the result columns below are counted from 0.
    q.bind(1, id);
    if (!q.step())
        return std::nullopt;
    RowInfo r;
    r.year = q.int64(0);
    r.insertTime = q.text(1);
    r.updateTime = q.text(2);
    r.insertBy = q.text(3);
    r.updateBy = q.text(4);
    r.sendToServer = q.int64(5);
    r.removed = q.int64(6) == 1;
    return r;
}

MyText *grey(const QString &text, double size = 12, Qt::LayoutDirection direction = Qt::RightToLeft,
             std::optional<QColor> color = std::nullopt)
{
    MyText::Options o;
    o.color = color.value_or(MyColors::text_gray());
    o.size = size;
    o.textDirection = direction;
    auto *t = new MyText(text, o);
    // Stops the label from growing beyond its text, so neighbouring texts in a row stay next to
    // each other.
    t->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return t;
}

QLabel *iconLabel(MyIcons::Kind kind, const QColor &color)
{
    auto *l = new QLabel;
    l->setPixmap(MyIcons::icon(kind, color, 16).pixmap(16, 16));
    l->setFixedSize(16, 16);
    return l;
}

// The stretch at the end takes the spare width, which keeps the icon and the texts together at the
// start of the row. The widgets in `texts` pass to the row.
QWidget *row(MyIcons::Kind kind, const QColor &iconColor, const QList<QWidget *> &texts, const QString &name)
{
    auto [w, h] = Boxes::namedRow(name, {0, 2, 0, 2}, 0);
    h->addWidget(iconLabel(kind, iconColor), 0, Qt::AlignVCenter);
    h->addSpacing(5);
    for (QWidget *t : texts)
        h->addWidget(t, 0, Qt::AlignVCenter);
    h->addStretch(1);
    return w;
}

QWidget *byRow(MyIcons::Kind kind, const QString &label, const QString &user, const QString &milli, const QString &name)
{
    // The time reads left to right inside the right-to-left sentence.
    return row(kind, MyColors::text_gray(),
               {grey(label + u' ' + Test::bold(user) + u' ' + S::inn() + u' '),
                grey(MyDate::convertTimeMilliToDateTime(milli), 12, Qt::LeftToRight)},
               name);
}

} // namespace

// The record is read during construction, so the database must be open by then.
DocInformation::DocInformation(const QString &table, qint64 id, QWidget *parent)
    : QWidget(parent), m_table(table), m_id(id)
{
    setObjectName(QStringLiteral("docInformation"));
    setLayoutDirection(Qt::RightToLeft);
    setMaximumWidth(400);
    m_column = Boxes::column(this, {0, 0, 0, 0}, 0);
    rebuild();
}

// The id row is forgotten first because its widget is about to be deleted; eventFilter() checks
// the pointer before using it.
void DocInformation::clear()
{
    m_idRow = nullptr;
    // takeAt() hands the layout item over, so it is deleted here, separately from its widget.
    // Spacings are items without a widget. The widgets go through deleteLater(), so events still
    // under way in them can finish.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

void DocInformation::rebuild()
{
    clear();
    std::optional<RowInfo> info;
    // A database error is logged and leaves `info` empty, so the user sees the same "not found"
    // text as for a missing row.
    try {
        info = readRow(m_table, m_id);
    } catch (const DbError &e) {
        qWarning("record information: %s", e.what());
    }
    if (!info) {
        MyText::Options o;
        o.bold = true;
        o.color = MyColors::red();
        auto *missing = new MyText(QStringLiteral("سند یافت نشد."), o);
        missing->setObjectName(QStringLiteral("docMissing"));
        m_column->addWidget(missing);
        return;
    }
    // The year is looked up only for yearly tables; for others it is the placeholder 0 from
    // readRow(), and the empty name leaves out the note next to the id.
    const QString yearName = TableRegistry::isYearly(m_table) ? Year::getName(info->year) : QString();

    m_column->addSpacing(100);
    if (info->removed) {
        auto *restore = new FilledButton(QStringLiteral("این سند حذف شده است.\nبرای بازیابی کلیک کنید."),
                                         MyIcons::Kind::Delete, MyColors::red(), MyColors::textOn(MyColors::red()));
        restore->setObjectName(QStringLiteral("docRestore"));
        connect(restore, &QPushButton::clicked, this, &DocInformation::askRestore);
        auto *around = new QWidget;
        auto *l = Boxes::column(around, {8, 8, 8, 8});
        l->addWidget(restore);
        m_column->addWidget(around);
    }

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("docCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#docCard{background:%1;border-radius:8px;}").arg(MyColors::bg_white().name()));
    auto *rows = Boxes::column(card, {8, 8, 8, 8}, 2);

    QList<QWidget *> idTexts{grey(QStringLiteral("شناسه:  ") + Test::bold(QString::number(m_id)))};
    if (!yearName.isEmpty()) {
        auto *note = grey(QStringLiteral(" (دوره مالی: ") + yearName + u')', 10);
        note->setObjectName(QStringLiteral("docYear"));
        idTexts << note;
    }
    m_idRow = row(MyIcons::Kind::Info, MyColors::text_gray(), idTexts, QStringLiteral("docId"));
    // A double click goes first to the label or icon under the pointer, so the filter is installed
    // on the children as well as on the row.
    m_idRow->installEventFilter(this);
    for (QWidget *child : m_idRow->findChildren<QWidget *>())
        child->installEventFilter(this);
    rows->addWidget(m_idRow);
    rows->addWidget(
        byRow(MyIcons::Kind::Add, S::add_by(), info->insertBy, info->insertTime, QStringLiteral("docInserted")));
    // Equal times mean that the record has not changed since it was inserted, so there is no edit
    // to show.
    if (info->updateTime != info->insertTime)
        rows->addWidget(
            byRow(MyIcons::Kind::Edit, S::edit_by(), info->updateBy, info->updateTime, QStringLiteral("docEdited")));
    // 1 shows the synced row and 0 the unsynced one; for another value neither row appears.
    if (info->sendToServer == 1) {
        auto *t = grey(S::sync(), 12, Qt::RightToLeft, MyColors::green());
        rows->addWidget(row(MyIcons::Kind::CloudDone, MyColors::green(), {t}, QStringLiteral("docSynced")));
    } else if (info->sendToServer == 0) {
        auto *t = grey(S::not_sync(), 12, Qt::RightToLeft, MyColors::red());
        rows->addWidget(row(MyIcons::Kind::Cloud, MyColors::red(), {t}, QStringLiteral("docNotSynced")));
    }
    auto *cardAround = new QWidget;
    auto *c = Boxes::column(cardAround, {8, 8, 8, 8});
    c->addWidget(card);
    m_column->addWidget(cardAround);
    m_column->addSpacing(140);
}

bool DocInformation::eventFilter(QObject *watched, QEvent *event)
{
    // The row is compared separately because isAncestorOf() is false for the widget itself. After
    // clear() the pointer is null and double clicks pass through.
    if (event->type() == QEvent::MouseButtonDblClick && m_idRow
        && (watched == m_idRow || m_idRow->isAncestorOf(qobject_cast<QWidget *>(watched)))) {
        // Copies the bare number, without the caption and bold marks shown in the row.
        Common::copyToClipboard(QString::number(m_id));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DocInformation::askRestore()
{
    // The answer may come after this widget has been deleted, so the callback checks a guarded
    // pointer and not `this`.
    QPointer<DocInformation> self(this);
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("این سند حذف شده است. آیا مایلید از حالت حذف خارج شود؟");
    o.yes = S::yes();
    o.yes_work = [self] {
        if (!self)
            return;
        // If restoring fails, the error is logged and reported and the view stays as it was, with
        // its restore button ready for another attempt.
        try {
            Tables::unRemove(self->m_table, self->m_id);
        } catch (const DbError &e) {
            qWarning("restoring a record: %s", e.what());
            MyPopup::message(S::error(), {.desc = S::error_try_again_later()});
            return;
        }
        MyPopup::message(S::attention(), {.desc = QStringLiteral("عملیات با موفقیت انجام شد.")});
        // Not inside the click of a button the rebuild removes.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->rebuild();
        });
    };
    MyPopup::dialogAlert(QStringLiteral("بازیابی سند"), o);
}
