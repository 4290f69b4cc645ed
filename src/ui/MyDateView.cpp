/*
 * Shows a date in a read-only field, or in a plain label, and lets the user change it in a popup
 * of number columns. The constructor builds the widgets and parses the given text into m_parts,
 * the working date that the popup edits. A change in the popup writes to m_parts and then calls
 * refreshPicker(), which brings the columns, the calendar switch and the preview back in line with
 * it. The text, the textChanged signal and onSelect follow only on confirm(); a popup closed in
 * another way gets the date and calendar type from before it opened.
 */
#include "ui/MyDateView.h"
#include "ui/CommonUi.h"

#include "ui/FilledButton.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/MyPreferences.h"
#include "core/Test.h"
#include "ui/MyNumberPicker.h"
#include "ui/MyPopup.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

// Positions in m_columns. The order must match defs and the parts array in buildPickerBody() and
// the values array in refreshPicker(), since those are indexed by the same number.
enum Column { Day, Month, Year, Hour, Minute, Second };

} // namespace

// Fills row with two views that share the same options and hands them back through from and to.
// Both are created without a parent; adding them to the layout installed on row makes row their
// owner. The equal stretch of 1 gives them the same share of the width.
QHBoxLayout *MyDateView::rangeRow(QWidget *row, const Options &options, MyDateView **from, MyDateView **to)
{
    auto *dates = new QHBoxLayout(row);
    dates->setContentsMargins(0, 0, 0, 0);
    *from = new MyDateView(QString(), QStringLiteral("از تاریخ"), options);
    *to = new MyDateView(QString(), QStringLiteral("تا تاریخ"), options);
    (*from)->setObjectName(QStringLiteral("edtFrom"));
    (*to)->setObjectName(QStringLiteral("edtTo"));
    dates->addWidget(*from, 1);
    dates->addWidget(*to, 1);
    return dates;
}

// The widgets are built first and the text is read last, because loadVariabels() ends in
// setText(), which writes into the field, label, clear button and caption made here.
MyDateView::MyDateView(const QString &text, const QString &label, const Options &options, QWidget *parent)
    : QWidget(parent), m_opt(options), m_text(text), m_type(options.dateType)
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(int(m_opt.margin), 0, int(m_opt.margin), 0);
    if (m_opt.returnAsPlainText) {
        m_plain = new QLabel(this);
        m_plain->setLayoutDirection(Qt::LeftToRight);
        m_plain->setCursor(Qt::PointingHandCursor);
        // The label has no click signal of its own for this, so its mouse release is caught in
        // eventFilter(), as it is for the field.
        m_plain->installEventFilter(this);
        box->addWidget(m_plain);
    } else {
        auto *row = new QHBoxLayout;
        m_field = new QLineEdit(this);
        m_field->setReadOnly(true); // picked, never typed
        m_field->setPlaceholderText(label);
        m_field->setToolTip(label);
        m_field->setTextMargins(int(m_opt.horizontalPadding), 0, int(m_opt.horizontalPadding), 0);
        m_field->addAction(m_opt.icon.isNull() ? MyIcons::icon(MyIcons::Kind::Calendar, MyColors::text_gray(), 18)
                                               : m_opt.icon,
                           QLineEdit::LeadingPosition);
        // Only colours that were set go into the style sheet. With none set no sheet is applied,
        // and the field keeps the look it inherits.
        QString css;
        if (m_opt.textColor.isValid())
            css += QStringLiteral("color:%1;").arg(m_opt.textColor.name());
        if (m_opt.fillColor.isValid())
            css += QStringLiteral("background:%1;").arg(m_opt.fillColor.name());
        if (m_opt.border_color_unfoucse.isValid())
            css += QStringLiteral("border:1px solid %1;").arg(m_opt.border_color_unfoucse.name());
        if (!css.isEmpty())
            m_field->setStyleSheet(QStringLiteral("QLineEdit{%1}").arg(css));
        if (m_opt.hintColor.isValid()) {
            QPalette p = m_field->palette();
            p.setColor(QPalette::PlaceholderText, m_opt.hintColor);
            m_field->setPalette(p);
        }
        m_field->installEventFilter(this);
        if (!label.isEmpty()) {
            // Once a date is picked the placeholder is gone: the field keeps its name in small
            // grey letters on its start side, beside the calendar icon.
            m_caption = new QLabel(label, m_field);
            m_caption->setObjectName(QStringLiteral("dateCaption"));
            // The caption lies on top of the field; letting the mouse through means a click on it
            // still reaches the field and opens the picker.
            m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
            QFont cf = m_caption->font();
            // A 10 point font becomes 8.5, and nothing goes below 6. A font sized in pixels
            // reports -1 points, which also ends at 6.
            cf.setPointSizeF(std::max(6.0, cf.pointSizeF() * 0.85));
            m_caption->setFont(cf);
            QPalette cp = m_caption->palette();
            cp.setColor(QPalette::WindowText, m_opt.hintColor.isValid() ? m_opt.hintColor : MyColors::text_gray());
            m_caption->setPalette(cp);
            m_caption->hide();
        }
        row->addWidget(m_field);
        if (m_opt.showClearBtn) {
            m_clear = new QToolButton(this);
            m_clear->setAutoRaise(true);
            m_clear->setIcon(MyIcons::icon(MyIcons::Kind::Clear, MyColors::text_gray(), 16));
            m_clear->setToolTip(QStringLiteral("پاک کردن"));
            // Clearing counts as a choice: onSelect gets an empty string together with the
            // calendar type. m_parts is not touched, so the picker next opens on the last date it
            // held.
            connect(m_clear, &QToolButton::clicked, this, [this] {
                setText(QString());
                if (m_opt.onSelect)
                    m_opt.onSelect(QString(), getDateType());
            });
            row->addWidget(m_clear);
        }
        box->addLayout(row);
    }
    loadVariabels();
    placeCaption();
}

// Changes the shown text only; m_parts is not parsed again from it. The clear button is visible
// just while there is text to clear, and the caption is placed anew because its room depends on
// the width of the date.
void MyDateView::setText(const QString &text)
{
    m_text = text;
    if (m_field)
        m_field->setText(text);
    if (m_plain)
        m_plain->setText(text);
    if (m_clear)
        m_clear->setVisible(!text.isEmpty());
    placeCaption();
    emit textChanged(text);
}

// Type 0 is Jalali and 1 Gregorian, as in the picker's switch. When the options gave no type, the
// first call reads the stored language setting and keeps the result, so a later change of that
// setting does not alter this view.
int MyDateView::getDateType()
{
    if (!m_type) {
        m_type = int(Test::tInt(MyPreferences::getString(QStringLiteral("selected_lang"), QStringLiteral("0"))));
    }
    return *m_type;
}

// Turns m_text into m_parts in at most two passes. Text that can't be parsed, or gives an
// impossible date, is cleared, and the second pass starts from the current time. A valid date
// leaves the loop before the clearing line.
void MyDateView::loadVariabels()
{
    const int type = getDateType();
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString s = m_text;
        if (s.isEmpty()) {
            s = DateParts::now(type).text(type, m_opt.onlyDate);
            // Without a clear button an empty text is replaced by the current date. With one, the
            // field stays empty while m_parts still gets the current date, so the picker has
            // something to open on.
            if (!m_opt.showClearBtn)
                m_text = s;
        }
        const std::optional<DateParts> p = DateParts::parse(s);
        if (p) {
            m_parts = *p;
            if (isValid())
                break;
        }
        m_text.clear(); // unreadable or impossible: start again from now
    }
    setText(m_text);
}

// These const methods can't store a type as getDateType() does, so they fall back to 0. The
// constructor has already settled the type through loadVariabels().
bool MyDateView::isValid() const { return m_parts.isValid(m_type.value_or(0), m_opt.onlyDate); }

QString MyDateView::tString() const { return m_parts.text(m_type.value_or(0), m_opt.onlyDate); }

QString MyDateView::getDayName() const { return m_parts.dayName(m_type.value_or(0)); }

void MyDateView::placeCaption()
{
    if (!m_caption || !m_field)
        return;
    m_caption->adjustSize();
    // Past the leading icon (about 28 pixels) and the text margin; the date itself is set at the
    // other end of a right-to-left field. A field too narrow for both shows the date alone.
    const int iconArea = 28 + int(m_opt.horizontalPadding);
    const int dateWidth = m_field->fontMetrics().horizontalAdvance(m_field->text()) + 2 * int(m_opt.horizontalPadding);
    const int w = m_caption->width();
    // At least 16 pixels must stay free between caption and date. With padding 8, a caption of 40
    // and a date of 70, the sum is 36 + 40 + 86 + 16, so the caption appears from a field width of
    // 178.
    const bool shown = !m_field->text().isEmpty() && m_field->width() - iconArea - w - dateWidth >= 16;
    m_caption->setVisible(shown);
    if (!shown)
        return;
    const int y = (m_field->height() - m_caption->height()) / 2;
    const bool rtl = m_field->layoutDirection() == Qt::RightToLeft;
    // The caption starts after the icon on the leading side: in a right-to-left field 200 wide,
    // with an icon area of 36 and a caption of 40, x is 124; left to right it is 36.
    const int x = rtl ? m_field->width() - iconArea - w : iconArea;
    m_caption->setGeometry(x, y, w, m_caption->height());
}

// Resize and show events only move the caption and go on to the normal handling. A left button
// release opens the picker and is consumed here; other buttons pass through.
bool MyDateView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeCaption();
    if ((watched == m_field || watched == m_plain) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        openPopup();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MyDateView::openPopup()
{
    // While a popup is open a second click does nothing; otherwise the saved date below would be
    // overwritten with half-edited values.
    if (m_dialog && !m_dialog->isDismissed())
        return;
    // Saved for closedPicker(). The type is saved too, since the switch in the popup changes
    // m_type at once.
    m_beforeOpen = m_parts;
    m_typeBeforeOpen = getDateType();
    m_confirmed = false;
    m_dialog = new MyPopupDialog(window());
    m_dialog->panel()->setStyleSheet(
        QStringLiteral("#popupPanel { background: %1; border-radius: 20px; }").arg(MyColors::bg_white().name()));
    auto *title = new QWidget;
    auto *tl = new QHBoxLayout(title);
    tl->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(title);
    icon->setPixmap(MyIcons::icon(MyIcons::Kind::Calendar, MyColors::text_black(), 18).pixmap(18, 18));
    tl->addWidget(icon);
    tl->addWidget(
        Common::boldLabel(m_opt.onlyDate ? QStringLiteral("انتخاب تاریخ") : QStringLiteral("انتخاب تاریخ و ساعت"), 13,
                          title),
        1);
    auto *body = new QWidget;
    buildPickerBody(body);
    m_dialog->setContent(title, body, 280, 420);
    m_dialog->setEnterHandler([this] { confirm(); });
    // The dismiss handler may run after this view is gone; the guarded pointer turns it into a
    // no-op then.
    QPointer<MyDateView> self(this);
    m_dialog->setOnDismiss([self] {
        if (self)
            self->closedPicker();
    });
    m_dialog->open();
    // Needs the columns and labels from buildPickerBody(), and sets the first state of the
    // preview, the error line, the switch and the today button.
    refreshPicker();
}

// Builds the popup's content from m_parts and keeps pointers to the parts that refreshPicker()
// updates. The body runs right to left, so the first column added stands at the right.
void MyDateView::buildPickerBody(QWidget *body)
{
    body->setLayoutDirection(Qt::RightToLeft);
    auto *col = new QVBoxLayout(body);
    // Column pointers of an earlier popup must not remain, as the callbacks find their picker by
    // its index in this list.
    m_columns.clear();
    if (m_opt.showChanger) {
        auto *sw = new QHBoxLayout;
        auto makeSeg = [&](const QString &text, int type) {
            auto *b = new QPushButton(text, body);
            b->setCheckable(true);
            b->setObjectName(type == 1 ? QStringLiteral("gregorian") : QStringLiteral("jalali"));
            // Year, month and day mean different things in the two calendars, so switching does
            // not carry the numbers over: the picker restarts at the current time in the chosen
            // one.
            connect(b, &QPushButton::clicked, this, [this, type] {
                m_type = type;
                m_parts = DateParts::now(type);
                refreshPicker();
            });
            sw->addWidget(b);
            return b;
        };
        m_switchGregorian = makeSeg(QStringLiteral("میلادی"), 1);
        m_switchJalali = makeSeg(QStringLiteral("شمسی"), 0);
        col->addLayout(sw);
    }
    // Three date columns from the right: day, month, year; then the time.
    auto *dateRow = new QHBoxLayout;
    auto *timeRow = new QHBoxLayout;
    struct Def
    {
        QBoxLayout *row;
        int value;
        int max;
        int min;
        const char *hint;
        bool two;
    };
    // One row per column, in the order of Column. The first three are the date, so taking just 3
    // of the 6 leaves the time out. The day's maximum depends on the month and year, and
    // refreshPicker() keeps it up to date.
    const Def defs[] = {
        {dateRow, m_parts.day, pickerMonthLength(getDateType(), m_parts.year, m_parts.month), 1, "روز", true},
        {dateRow, m_parts.month, 12, 1, "ماه", true},
        {dateRow, m_parts.year, 2200, 1, "سال", false},
        {timeRow, m_parts.hour, 23, 0, "ساعت", true},
        {timeRow, m_parts.minute, 59, 0, "دقیقه", true},
        {timeRow, m_parts.second, 59, 0, "ثانیه", true},
    };
    const int count = m_opt.onlyDate ? 3 : 6;
    for (int i = 0; i < count; ++i) {
        const Def &d = defs[i];
        MyNumberPicker::Options o;
        o.hint = QString::fromUtf8(d.hint);
        o.always2Digit = d.two;
        o.typeable = true;
        auto *p = new MyNumberPicker(
            d.value, d.max, d.min,
            [this, i](int v) {
                // A value above the column's maximum is ignored; one below the minimum is kept
                // and shows the date as invalid.
                if (v > m_columns[i]->max())
                    return;
                // Maps the column index to its field, so that one callback serves all six columns:
                // index 1 writes the month, index 4 the minute.
                int *parts[] = {&m_parts.day,  &m_parts.month,  &m_parts.year,
                                &m_parts.hour, &m_parts.minute, &m_parts.second};
                *parts[i] = v;
                refreshPicker();
            },
            o, body);
        p->setObjectName(o.hint);
        m_columns.append(p);
        d.row->addWidget(p);
    }
    col->addLayout(dateRow);
    if (!m_opt.onlyDate) {
        auto *line = new QFrame(body);
        line->setFrameShape(QFrame::HLine);
        col->addWidget(line);
        col->addLayout(timeRow);
    } else {
        delete timeRow; // no time columns: the row is never laid out
    }
    m_invalid = new QLabel(QStringLiteral("تاریخ وارد شده صحیح نمی‌باشد."), body);
    m_invalid->setAlignment(Qt::AlignCenter);
    col->addWidget(m_invalid);
    m_preview = new QLabel(body);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setTextFormat(Qt::RichText);
    m_preview->setStyleSheet(
        QStringLiteral("background:%1;border-radius:8px;padding:6px;").arg(MyColors::bg_light().name()));
    col->addWidget(m_preview);
    auto *btns = new QHBoxLayout;
    btns->addStretch();
    auto *today = new QPushButton(QStringLiteral("امروز"), body);
    today->setFlat(true);
    today->setCursor(Qt::PointingHandCursor);
    // Hidden on today's date, it keeps its place, so «ثبت» never moves under the pointer.
    QSizePolicy keep = today->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    today->setSizePolicy(keep);
    connect(today, &QPushButton::clicked, this, [this] {
        m_parts = DateParts::now(getDateType());
        refreshPicker();
    });
    m_todayBtn = today;
    btns->addWidget(today);
    auto *ok = new FilledButton(QStringLiteral("ثبت"), MyIcons::Kind::Check, MyColors::color_primary(),
                                MyColors::textOn(MyColors::color_primary()), body);
    ok->setObjectName(QStringLiteral("confirm"));
    ok->setFixedHeight(40);
    ok->setMinimumWidth(112);
    ok->setCursor(Qt::PointingHandCursor);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    btns->addWidget(ok);
    btns->addStretch();
    col->addLayout(btns);
}

// Brings the popup in line with m_parts after a change from a column, the switch or the today
// button. Without an open popup or columns it does nothing, so the label pointers used below are
// set whenever it gets past this check.
void MyDateView::refreshPicker()
{
    if (!m_dialog || m_dialog->isDismissed() || m_columns.isEmpty())
        return;
    const int type = getDateType();
    const int len = pickerMonthLength(type, m_parts.year, m_parts.month);
    // A shorter month pulls the day back: with day 31 chosen and a month of 30 days, the day
    // becomes 30 before the columns are compared with it.
    if (m_parts.day > len)
        m_parts.day = len;
    const int values[] = {m_parts.day, m_parts.month, m_parts.year, m_parts.hour, m_parts.minute, m_parts.second};
    m_columns[Day]->setMax(len);
    for (int i = 0; i < m_columns.size(); ++i) {
        // Leave a column being typed in alone unless its number really differs.
        if (Test::tInt(m_columns[i]->shownText()) != values[i] || m_columns[i]->value() != values[i])
            m_columns[i]->setValue(values[i]);
    }
    // Both buttons exist only with showChanger. Clicking the button that is already checked would
    // uncheck it, and setting both from the type puts that right.
    if (m_switchJalali) {
        static_cast<QPushButton *>(m_switchJalali)->setChecked(type == 0);
        static_cast<QPushButton *>(m_switchGregorian)->setChecked(type == 1);
    }
    const bool valid = isValid();
    m_invalid->setVisible(!valid);
    m_preview->setVisible(valid);
    // The leading left-to-right mark keeps the parts of the date in order inside the right-to-left
    // popup. The texts are escaped because the label reads them as rich text.
    if (valid)
        m_preview->setText(QStringLiteral("\u200E<b>") + tString().toHtmlEscaped() + QStringLiteral("</b><br><b>")
                           + getDayName().toHtmlEscaped() + QStringLiteral("</b>"));
    m_todayBtn->setVisible(!m_parts.sameDay(DateParts::now(type)));
}

// Reached from the button and from Enter. An impossible date is not accepted, and the popup stays
// open with its error line.
void MyDateView::confirm()
{
    if (!m_dialog || m_dialog->isDismissed() || !isValid())
        return;
    // Must be set before dismiss(), because closedPicker() reads it and would otherwise restore
    // the old date.
    m_confirmed = true;
    // The field is updated before onSelect runs, so the handler already finds the new text in this
    // view.
    setText(tString());
    if (m_opt.onSelect)
        m_opt.onSelect(m_text, getDateType());
    m_dialog->dismiss();
}

void MyDateView::closedPicker()
{
    // A dismissed picker changes nothing: the field and the picked values stay as they were
    // before it opened.
    if (!m_confirmed) {
        m_parts = m_beforeOpen;
        m_type = m_typeBeforeOpen;
    }
    // The widgets belonged to the popup's body, so the pointers are dropped with it. The empty
    // column list also makes a later refreshPicker() return early.
    m_columns.clear();
    m_invalid = nullptr;
    m_preview = nullptr;
    m_todayBtn = nullptr;
    m_switchJalali = m_switchGregorian = nullptr;
}
