/*
 * Lets the user choose which cheques to list by type and state, delegation, registration dates and
 * due dates. The page edits its own copy of the filter it is given, and a new filter reaches the
 * caller only through _apply(). Ticking a group, choosing a due range or clearing rebuilds the
 * frame from the page's members. The four date fields are created once and moved into each new
 * frame, and their texts are the only store of the chosen dates.
 */
#include "treasury/screens/ActivityChequeFilter.h"

#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/MyIcons.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyDateView.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/SegmentedControl.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The object name matters: dateField() finds a field by it.
MyDateView *dateOnly(const QString &text, const QString &label, const QString &name)
{
    MyDateView::Options o;
    o.onlyDate = true;
    o.showClearBtn = true;
    // An empty date shows its label as the hint.
    o.hintColor = MyColors::text_gray();
    auto *d = new MyDateView(text, label, o);
    d->setObjectName(name);
    return d;
}

// Equal stretch gives each widget half the width. The layout makes the new row their parent, which
// is why build() must take the date fields back before the old frame goes.
QWidget *sideBySide(QWidget *a, QWidget *b)
{
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(a, 1);
    row->addWidget(b, 1);
    return w;
}

MyText *title(const QString &text)
{
    MyText::Options o;
    o.bold = true;
    return new MyText(text, o);
}

} // namespace

// A filter with either due date set opens as choice 4, the custom range, and one with neither as
// 0. Which preset once produced the dates is not remembered: a filter made with "today" comes back
// as a custom range of one day.
ActivityChequeFilter::ActivityChequeFilter(const ChequeFilter &filter,
                                           std::function<void(const ChequeFilter &)> onApply, QWidget *parent)
    : QWidget(parent), m_onApply(std::move(onApply)), m_groups(filter.copy().groupIds),
      m_onlyDelegated(filter.onlyDelegated), m_dueChoice(filter.dueFrom.isEmpty() && filter.dueTo.isEmpty() ? 0 : 4)
{
    setObjectName(QStringLiteral("ActivityChequeFilter"));
    setLayoutDirection(Qt::RightToLeft);
    Common::lightPage(this);
    m_registrationFrom =
        dateOnly(filter.registrationFrom, QStringLiteral("از تاریخ"), QStringLiteral("registrationFrom"));
    m_registrationTo = dateOnly(filter.registrationTo, QStringLiteral("تا تاریخ"), QStringLiteral("registrationTo"));
    m_dueFrom = dateOnly(filter.dueFrom, QStringLiteral("از تاریخ"), QStringLiteral("dueFrom"));
    m_dueTo = dateOnly(filter.dueTo, QStringLiteral("تا تاریخ"), QStringLiteral("dueTo"));
    for (MyDateView *d : {m_registrationFrom, m_registrationTo, m_dueFrom, m_dueTo})
        d->setParent(this);
    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(0, 0, 0, 0);
    m_col->setSpacing(0);
    build();
}

// Searches the four kept fields by object name and returns null for an unknown name.
MyDateView *ActivityChequeFilter::dateField(const QString &name) const
{
    for (MyDateView *d : {m_registrationFrom, m_registrationTo, m_dueFrom, m_dueTo})
        if (d->objectName() == name)
            return d;
    return nullptr;
}

void ActivityChequeFilter::toggleGroup(int group, bool ticked)
{
    // Removing first keeps a group from being listed twice. Ticking 1 in [1, 2] gives [2, 1];
    // unticking it gives [2].
    m_groups.removeAll(group);
    if (ticked)
        m_groups << group;
    build();
}

void ActivityChequeFilter::build()
{
    // The date fields outlive the frame they sit in.
    for (MyDateView *d : {m_registrationFrom, m_registrationTo, m_dueFrom, m_dueTo}) {
        // Deleting a frame deletes its children, so the fields must be moved to the page before
        // the old frame is dropped. They are hidden because those not used by the new frame would
        // otherwise lie loose on the page.
        d->setParent(this);
        d->hide();
    }
    // Deletion is deferred because the clear button calls _clear() directly: it sits in this frame
    // and is still delivering its click when the code gets here.
    if (m_frame)
        m_frame->deleteLater();
    m_dueControl = nullptr;
    // The callbacks below hold this guarded pointer and test it, so one that runs after the page
    // is destroyed does nothing.
    QPointer<ActivityChequeFilter> self(this);

    auto *frame = new QWidget;
    auto *outer = new QVBoxLayout(frame);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    MyAppBar::Options bar;
    bar.type = 1;
    bar.desc = QStringLiteral("فیلتر چک‌ها");
    auto *clear = new QToolButton;
    clear->setObjectName(QStringLiteral("clearFilter"));
    clear->setIcon(MyIcons::icon(MyIcons::Kind::Clear, MyColors::text_black(), 20));
    clear->setIconSize({20, 20});
    clear->setToolTip(QStringLiteral("پاک کردن فیلتر"));
    clear->setAutoRaise(true);
    connect(clear, &QToolButton::clicked, this, [self] {
        if (self)
            self->_clear();
    });
    bar.btns = {clear};
    // Back hands nothing to the caller.
    bar.onClose = PageLook::closer(this);
    outer->addWidget(new MyAppBar(bar));

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);

    // Makes one tick box per group, named after its number, so group 3 becomes "group_3".
    const auto groupCheckBox = [this, self](const QString &text, int group) {
        MyCheckBox::Options o;
        o.text = text;
        o.value = m_groups.contains(group);
        o.onChanged = [self, group](bool ticked) {
            // toggleGroup() replaces the box that is reporting the change, so the call waits until
            // its handler has returned. The pointer is tested again inside because the page may go
            // in the meantime.
            if (self)
                QMetaObject::invokeMethod(
                    self,
                    [self, group, ticked] {
                        if (self)
                            self->toggleGroup(group, ticked);
                    },
                    Qt::QueuedConnection);
        };
        auto *box = new MyCheckBox(o);
        box->setObjectName(QStringLiteral("group_%1").arg(group));
        return box;
    };
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    MyCheckBox::Options delegated;
    delegated.text = QStringLiteral("فقط چک‌های واگذار شده");
    delegated.value = m_onlyDelegated;
    // Only the flag is stored; nothing else in the frame depends on it, so no rebuild follows.
    delegated.onChanged = [self](bool ticked) {
        if (self)
            self->m_onlyDelegated = ticked;
    };
    auto *onlyDelegated = new MyCheckBox(delegated);
    onlyDelegated->setObjectName(QStringLiteral("onlyDelegated"));
    col->addWidget(new MyExpandLayout(
        {title(QStringLiteral("نوع چک")), groupCheckBox(QStringLiteral("دریافتی"), ChequeFilter::RECEIVED),
         groupCheckBox(QStringLiteral("پرداختی"), ChequeFilter::PAID), divider, title(QStringLiteral("وضعیت چک")),
         groupCheckBox(QStringLiteral("پاس شده"), ChequeFilter::PASSED),
         groupCheckBox(QStringLiteral("در انتظار"), ChequeFilter::PENDING),
         groupCheckBox(QStringLiteral("پاس نشده"), ChequeFilter::NOT_PASSED), onlyDelegated},
        QStringLiteral("نوع و وضعیت چک")));

    // The registration range is part of every frame, so both fields are shown again after the
    // hiding above.
    m_registrationFrom->show();
    m_registrationTo->show();
    col->addWidget(
        new MyExpandLayout({sideBySide(m_registrationFrom, m_registrationTo)}, QStringLiteral("بازه تاریخ ثبت چک")));

    m_dueControl = new SegmentedControl({QStringLiteral("همه"), QStringLiteral("امروز"), QStringLiteral("هفته آینده"),
                                         QStringLiteral("ماه آینده"), QStringLiteral("بازه دلخواه")},
                                        QStringLiteral("due_"), [] { return MyColors::color_primary(); });
    m_dueControl->setObjectName(QStringLiteral("dueRange"));
    // Set before the signal is connected, so restoring the choice cannot lead to _selectDueRange()
    // and another rebuild.
    m_dueControl->setChosen(m_dueChoice);
    connect(m_dueControl, &SegmentedControl::clicked, this, [self](int choice) {
        // Queued for the same reason as the group boxes: the new choice replaces this control.
        if (self)
            QMetaObject::invokeMethod(
                self,
                [self, choice] {
                    if (self)
                        self->_selectDueRange(choice);
                },
                Qt::QueuedConnection);
    });
    QList<QWidget *> due{m_dueControl};
    // Only the custom range offers the two due fields for editing. Presets 1 to 3 show their dates
    // as plain text read from the hidden fields, and 0 shows nothing more.
    if (m_dueChoice == 4) {
        m_dueFrom->show();
        m_dueTo->show();
        due << sideBySide(m_dueFrom, m_dueTo);
    } else if (m_dueChoice != 0) {
        auto *range = new MyText(m_dueFrom->text() + QStringLiteral(" تا ") + m_dueTo->text());
        range->setObjectName(QStringLiteral("dueRangeText"));
        due << range;
    }
    col->addWidget(new MyExpandLayout(due, QStringLiteral("بازه تاریخ سررسید")));
    col->addStretch();
    scroll->setWidget(inner);
    // The scroll area takes the spare height, and the apply button is added below it, so the
    // button stays in view while the options scroll.
    outer->addWidget(scroll, 1);

    auto *apply = new MyBtn(
        [self] {
            if (self)
                self->_apply();
        },
        QStringLiteral("اعمال فیلتر و نمایش چک‌ها"));
    apply->setObjectName(QStringLiteral("applyFilter"));
    auto *bottom = new QWidget;
    auto *bottomRow = new QHBoxLayout(bottom);
    bottomRow->addWidget(apply);
    outer->addWidget(bottom);

    // Remembered so that the next build() can remove it.
    m_frame = frame;
    m_col->addWidget(frame);
}

void ActivityChequeFilter::_selectDueRange(int choice)
{
    const QString today = MyDate::currentDate();
    switch (choice) {
    // Two empty dates mean no limit on the due date.
    case 0:
        m_dueFrom->setText({});
        m_dueTo->setText({});
        break;
    case 1:
        m_dueFrom->setText(today);
        m_dueTo->setText(today);
        break;
    case 2:
        m_dueFrom->setText(today);
        // Today counts as the first day, so adding 6 makes a range of seven: day 1 to day 7.
        m_dueTo->setText(MyDate::dateAddDay(today, 6));
        break;
    case 3:
        m_dueFrom->setText(today);
        // Counted the same way, 29 added days make a range of thirty, whatever the length of the
        // month.
        m_dueTo->setText(MyDate::dateAddDay(today, 29));
        break;
    // The dates are kept, so switching from a preset to the custom range starts from that preset's
    // days.
    case 4:
        break;
    // An unknown index changes neither the dates nor the choice, and nothing is rebuilt.
    default:
        return;
    }
    m_dueChoice = choice;
    build();
}

bool ActivityChequeFilter::_hasValidRange(const QString &from, const QString &to, const QString &word)
{
    const QString f = from.trimmed();
    const QString t = to.trimmed();
    // A range with an open end is accepted, and so is one that starts and ends on the same day;
    // only an end before its start is refused. The given word names the range in the warning.
    if (f.isEmpty() || t.isEmpty() || MyDate::convertOnlyDateToLongDate(t) >= MyDate::convertOnlyDateToLongDate(f))
        return true;
    MyPopup::MessageOptions o;
    o.desc = QStringLiteral("تاریخ شروع ") + word
             + QStringLiteral(" نمی‌تواند از تاریخ پایان بزرگتر باشد.");
    MyPopup::message(QStringLiteral("هشدار"), o);
    return false;
}

void ActivityChequeFilter::_apply()
{
    // The second range is checked only if the first one passes, so one warning appears at a time
    // and the page stays open for correction.
    if (!_hasValidRange(m_registrationFrom->text(), m_registrationTo->text(), QStringLiteral("ثبت"))
        || !_hasValidRange(m_dueFrom->text(), m_dueTo->text(), QStringLiteral("سررسید")))
        return;
    // Designated initialisers must follow the order in which ChequeFilter declares its members.
    // The dates are trimmed as in the check, so a blank text becomes an empty limit.
    const ChequeFilter filter{.groupIds = m_groups,
                              .onlyDelegated = m_onlyDelegated,
                              .registrationFrom = m_registrationFrom->text().trimmed(),
                              .registrationTo = m_registrationTo->text().trimmed(),
                              .dueFrom = m_dueFrom->text().trimmed(),
                              .dueTo = m_dueTo->text().trimmed()};
    // The callback is copied and the filter built before the page closes, so nothing after
    // closePage() relies on this object still existing.
    const auto onApply = m_onApply;
    Common::closePage(this);
    if (onApply)
        onApply(filter);
}

// Resets the page only; the caller learns of it when the filter is applied. The members and dates
// are reset before build(), which draws the controls from them.
void ActivityChequeFilter::_clear()
{
    m_groups.clear();
    m_onlyDelegated = false;
    for (MyDateView *d : {m_registrationFrom, m_registrationTo, m_dueFrom, m_dueTo})
        d->setText({});
    m_dueChoice = 0;
    build();
}
