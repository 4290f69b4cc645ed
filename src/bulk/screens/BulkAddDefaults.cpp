/*
 * Builds and runs the dialog for the default values of new rows. show() puts a copy of the given
 * defaults into a shared work object, and a build function draws the fields, pickers and switches
 * from it. Typed fields and switches write straight into that object, while pickers and the
 * calendar buttons write and then run build again, so that the shown values follow. Because typed
 * text is stored at each edit, such a rebuild does not lose it. Cancel, clear and confirm end in
 * one shared answer holder; confirm alone hands out the working copy.
 */
#include "bulk/screens/BulkAddDefaults.h"

#include "bulk/BulkEditPickers.h"
#include "bulk/screens/BADate.h"
#include "bulk/screens/BulkAddUnits.h"
#include "bulk/screens/BulkEditPickerDialogs.h"
#include "bulk/screens/BulkPersonDialogKit.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "records/Store.h"
#include "ui/AppFonts.h"
#include "ui/Boxes.h"
#include "ui/MyCheckBox.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// White at an opacity from 0 to 1, the source of the muted tones on the dark panel: 0.75 for a
// field's title, 0.06 for a row's fill.
QColor bulkAddDefaultsDim(double alpha) { return MyColors::withAlpha(MyColors::text_always_white(), alpha); }

MyText *bulkAddDefaultsLabel(const QString &text, double size, double alpha, bool bold = false)
{
    MyText::Options o;
    o.size = size;
    o.bold = bold;
    o.color = bulkAddDefaultsDim(alpha);
    return new MyText(text, o);
}

// A picker row: a framed tappable row on the dark panel (painted here, so that its texts keep
// their own colours); Space takes it from the keyboard.
class BulkAddDefaultsPickerRow : public QAbstractButton
{
public:
    // The button sets no text or icon of its own, so its size must come from the layout inside it;
    // 200 by 44 serves until a layout is there.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(200, 44); }

protected:
    // Replaces the whole button painting, so focus and hover must be shown here: focus by the
    // colour and width of the frame, hover by a stronger fill.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(hasFocus() ? MyColors::color_attention() : bulkAddDefaultsDim(0.18), hasFocus() ? 1.5 : 1));
        p.setBrush(bulkAddDefaultsDim(underMouse() ? 0.1 : 0.06));
        // The pen is centred on the outline, so a 1.5 wide focus frame reaches 0.75 outwards; the
        // inset of 1 keeps it within the widget and unclipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }
};

// The working copy of the dialog and the flag of the rows already in the grid.
struct BulkAddDefaultsWork
{
    BADefaults copy;
    // Starts on, so a confirm without touching the last check box also asks for the rows already
    // in the grid.
    bool apply = true;
};

} // namespace

// Stacks the title, the edit line with its optional suffix, and the optional hint. The returned
// box has no parent yet; the caller must put it in a layout, and the suffix then belongs to it
// too.
QWidget *BulkAddDefaults::_field(const QString &title, const QString &text,
                                 std::function<void(const QString &)> onChange, const FieldOptions &options)
{
    auto *box = new QWidget;
    auto *v = Boxes::column(box, {0, 0, 0, 0}, 4);
    v->addWidget(bulkAddDefaultsLabel(title, 11.5, 0.75));
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    auto *edit = new QLineEdit(text);
    // The object name is how the field can be found from outside; the hint below takes the same
    // key with "_sub", as in "margin_sub".
    edit->setObjectName(options.key);
    edit->setAccessibleName(title);
    edit->setPlaceholderText(title);
    edit->setFont(AppFonts::font(13));
    edit->setFixedHeight(38);
    // This is a hint for on-screen keyboards and sets no validator, so onChange still receives the
    // text exactly as typed.
    if (options.number)
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
                       " padding: 0 10px; }"
                       "QLineEdit:focus { border: 1.5px solid %4; }")
            .arg(MyColors::css(bulkAddDefaultsDim(0.08)), MyColors::css(MyColors::text_always_white()),
                 MyColors::css(bulkAddDefaultsDim(0.25)), MyColors::css(MyColors::color_attention())));
    // textEdited reports only the user's edits, not text set by code, so filling the field never
    // writes back into the working copy.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [onChange](const QString &t) {
        if (onChange)
            onChange(t);
    });
    row->addWidget(edit, 1);
    if (options.suffix)
        row->addWidget(options.suffix);
    v->addLayout(row);
    if (!options.sub.isEmpty()) {
        MyText *sub = bulkAddDefaultsLabel(options.sub, 10.5, 0.6);
        sub->setObjectName(options.key + QStringLiteral("_sub"));
        v->addWidget(sub);
    }
    return box;
}

// Builds the row once for the value it is given; it has no way to change the value later. A caller
// that changes the value in onTap has to build a new row, as show() does.
QWidget *BulkAddDefaults::_picker(const QString &title, const QString &value, MyIcons::Kind icon,
                                  std::function<void()> onTap)
{
    auto *button = new BulkAddDefaultsPickerRow;
    button->setObjectName(QStringLiteral("defaultsPicker"));
    button->setAccessibleName(title);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint the row when the mouse enters or leaves; paintEvent reads underMouse() and
    // would otherwise show a stale fill.
    button->setAttribute(Qt::WA_Hover);
    button->setMinimumHeight(44);
    auto *row = Boxes::row(button, {10, 4, 10, 4}, 8);
    auto *mark = new QLabel;
    mark->setPixmap(MyIcons::icon(icon, bulkAddDefaultsDim(0.75), 18).pixmap(18, 18));
    row->addWidget(mark);
    row->addWidget(bulkAddDefaultsLabel(title, 12.5, 0.85));
    row->addStretch(1);
    // A value of spaces alone counts as not chosen and gets the smaller, dimmer placeholder; a
    // chosen one is shown bold in the attention colour.
    const bool chosen = !value.trimmed().isEmpty();
    MyText::Options o;
    o.size = chosen ? 12.5 : 12;
    o.bold = chosen;
    o.color = chosen ? MyColors::color_attention() : bulkAddDefaultsDim(0.45);
    o.maxLines = 1;
    o.overflow = Qt::ElideRight;
    auto *shown = new MyText(chosen ? value : QStringLiteral("انتخاب نشده"), o);
    shown->setObjectName(QStringLiteral("pickerValue"));
    // With the Ignored policy a long value does not widen the row; it takes the room it gets, at
    // least 60 pixels, and is elided on its single line.
    shown->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    shown->setMinimumWidth(60);
    row->addWidget(shown, 2);
    // The texts take their own colour, not the button text colour of the row they stand in.
    for (QWidget *w : button->findChildren<QWidget *>()) {
        // The labels cover most of the row, so clicks must pass through them to reach the button.
        // This loop has to run after the last child is added, or a later one would miss both
        // settings.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setForegroundRole(QPalette::WindowText);
    }
    QObject::connect(button, &QAbstractButton::clicked, button, [onTap] {
        if (onTap)
            onTap();
    });
    return button;
}

// The check box reports its changes through onChange and keeps its own state, so the switches need
// no rebuild. Both share one object name until a caller gives another.
QWidget *BulkAddDefaults::_switch(const QString &title, bool value, std::function<void(bool)> onChange)
{
    MyCheckBox::Options o;
    o.text = title;
    o.value = value;
    o.color = MyColors::text_always_white();
    o.checkColor = MyColors::color_attention();
    o.onChanged = std::move(onChange);
    auto *box = new MyCheckBox(o);
    box->setObjectName(QStringLiteral("defaultsSwitch"));
    box->setAccessibleName(title);
    return box;
}

// The order matters: the rows are built before the dialog exists, then the buttons, then the
// dialog around them, and only then are the buttons connected, since the dialog is the context of
// their connections.
MyPopupDialog *BulkAddDefaults::show(QWidget *context, const BADefaults &current, Answer answer)
{
    // Shared, because the handlers of the rows outlive this call and must all see the same values.
    auto work = std::make_shared<BulkAddDefaultsWork>();
    work->copy = current.copy();
    // The three buttons and the dialog itself share this holder, so that the caller's answer has a
    // single place to go out from.
    auto once = std::make_shared<BulkDialogKit::Once<BADefaultsResult>>();
    once->answer = std::move(answer);
    const auto finish = [once](const std::optional<BADefaultsResult> &value) { once->finish(value); };

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("bulkAddDefaults"));
    // The rows inside inherit this direction, so the layouts below are filled in reading order
    // from the right.
    body->setLayoutDirection(Qt::RightToLeft);
    auto *column = Boxes::column(body, {0, 0, 0, 0}, 10);
    // A fixed place for the rows: a rebuild replaces what is in the holder, while the buttons
    // below it stay as they are.
    auto *holder = new QWidget;
    auto *holderBox = Boxes::column(holder, {0, 0, 0, 0});
    column->addWidget(holder);

    // The rows are made again from the copy whenever a picker or the calendar changes it; a
    // typed field writes into the copy and stays as it is.
    auto build = std::make_shared<std::function<void()>>();
    // The function refers to itself only weakly. A strong pointer captured inside it would form a
    // cycle and never be freed; the strong one sits in the connection to the dialog's destroyed
    // signal, so both end together.
    const std::weak_ptr<std::function<void()>> rebuild = build;
    // A picker may answer after the dialog is gone; the guarded pointer then turns the rebuild
    // into a no-op.
    QPointer<QWidget> hold(holder);
    *build = [hold, holderBox, work, once, rebuild] {
        if (!hold)
            return;
        while (QLayoutItem *item = holderBox->takeAt(0)) {
            // The rebuild may have been started by a click on one of these widgets, whose signal
            // is still being handled. deleteLater leaves it alive until control is back in the
            // event loop.
            if (QWidget *w = item->widget())
                w->deleteLater();
            // takeAt passes ownership of the layout item to the caller; deleting it does not
            // delete the widget it held.
            delete item;
        }
        const auto again = [rebuild] {
            if (const auto b = rebuild.lock())
                (*b)();
        };
        // On the first run the dialog is not made yet, so the holder stands in as the host of the
        // pickers; later runs use the dialog.
        QWidget *over = once->dialog ? static_cast<QWidget *>(once->dialog.data()) : hold.data();
        QPointer<QWidget> host(over);
        auto *content = new QWidget;
        auto *v = Boxes::column(content, {0, 0, 0, 0}, 10);
        // For reading while building only. The handlers capture work instead, which keeps the copy
        // alive for as long as they may run.
        BADefaults &d = work->copy;

        // Unit with its sheet, beside the tax.
        auto *units = new QToolButton;
        units->setObjectName(QStringLiteral("defaultsUnitButton"));
        units->setToolTip(QStringLiteral("واحد شمارش"));
        units->setIcon(MyIcons::icon(MyIcons::Kind::BalanceScale, MyColors::color_attention(), 20));
        units->setIconSize({20, 20});
        units->setAutoRaise(true);
        units->setCursor(Qt::PointingHandCursor);
        units->setFixedSize(36, 36);
        // An absent answer leaves the unit alone, while an empty text is a real answer and clears
        // it.
        QObject::connect(units, &QToolButton::clicked, units, [work, host, again] {
            BulkAddUnits::show(host, work->copy.unit, QStringLiteral("واحد شمارش"),
                               [work, again](const std::optional<QString> &unit) {
                                   if (!unit)
                                       return;
                                   work->copy.unit = *unit;
                                   again();
                               });
        });
        auto *pair = new QHBoxLayout;
        pair->setSpacing(10);
        // Typing changes the copy without a rebuild, so the cursor stays in place. The object name
        // holds the unit from the last build: "unit_" alone when it is empty.
        pair->addWidget(_field(QStringLiteral("واحد شمارش"), d.unit, [work](const QString &t) { work->copy.unit = t; },
                               {QStringLiteral("unit_") + d.unit, false, QString(), units}),
                        1, Qt::AlignTop);
        pair->addWidget(_field(QStringLiteral("درصد مالیات"), d.tax, [work](const QString &t) { work->copy.tax = t; },
                               {QStringLiteral("tax"), true, QString(), nullptr}),
                        1, Qt::AlignTop);
        v->addLayout(pair);
        v->addWidget(_field(
            QStringLiteral("درصد سود پیش‌فرض"), d.margin,
            [work](const QString &t) { work->copy.margin = t; },
            {QStringLiteral("margin"), true,
             QStringLiteral(
                 "با واردکردن قیمت خرید، قیمت فروش به‌صورت خودکار محاسبه می‌شود."),
             nullptr}));

        v->addWidget(_picker(QStringLiteral("گروه کالایی"), BulkEditPickers::groupSummary(d.group),
                             MyIcons::Kind::Folder, [work, host, again] {
                                 // The group is kept as "main|sub": "12|5" opens the picker on 12
                                 // and 5. An empty group yields two empty parts, since value()
                                 // returns an empty text for a missing index.
                                 const QStringList parts = work->copy.group.split(QLatin1Char('|'));
                                 const qint64 main = Test::tInt(parts.value(0));
                                 const qint64 sub = Test::tInt(parts.value(1));
                                 BulkEditPickers::pickGroup(
                                     host, main, sub, [work, again](const std::optional<QString> &value) {
                                         if (!value)
                                             return;
                                         // Zero for both parts means no group and is stored as
                                         // empty text, so that "no group" has one form in the
                                         // copy.
                                         work->copy.group = *value == QLatin1String("0|0") ? QString() : *value;
                                         again();
                                     });
                             }));
        v->addWidget(_picker(QStringLiteral("برچسب‌ها"), BulkEditPickers::tagsSummary(d.tags),
                             MyIcons::Kind::Tag, [work, host, again] {
                                 // Tags pass through as one text that is not taken apart here; an
                                 // empty answer clears them.
                                 BulkEditPickers::pickTags(host, work->copy.tags,
                                                           [work, again](const std::optional<QString> &value) {
                                                               if (!value)
                                                                   return;
                                                               work->copy.tags = *value;
                                                               again();
                                                           });
                             }));
        // With a single store there is nothing to choose, so the row is left out and the copy
        // keeps the store it came with.
        if (Store::getCount() > 1)
            v->addWidget(_picker(QStringLiteral("انبار"), Store::getName(Test::tInt(d.store)), MyIcons::Kind::Store,
                                 [work, again] {
                                     Store::selectPopup([work, again](qint64 storeId) {
                                         // The defaults hold the store as text, so the number is
                                         // turned into text here and read back as a number for the
                                         // name above.
                                         work->copy.store = QString::number(storeId);
                                         again();
                                     });
                                 }));
        v->addWidget(_picker(QStringLiteral("تاریخ انقضا"), d.expire, MyIcons::Kind::Calendar, [work, host, again] {
            // The picker gets the calendar now in the copy, so the date it starts from is read in
            // the calendar it was chosen in. Of the answer only the date is taken.
            BADate::pick(host, work->copy.expire, work->copy.dateType, false,
                         [work, again](const std::optional<BADateResult> &result) {
                             if (!result)
                                 return;
                             work->copy.expire = result->date;
                             again();
                         });
        }));

        // The calendar of the expiry dates; changing it empties the default date.
        auto *calendar = new QWidget;
        auto *calendarRow = Boxes::row(calendar, {0, 0, 0, 0}, 6);
        calendarRow->addWidget(bulkAddDefaultsLabel(QStringLiteral("نوع تاریخ انقضا"), 12.5, 0.85));
        calendarRow->addStretch(1);
        const QList<std::pair<QString, int>> calendars = {{QStringLiteral("شمسی"), 0}, {QStringLiteral("میلادی"), 1}};
        for (const auto &[label, value] : calendars) {
            const bool on = d.dateType == value;
            QPushButton *part = BulkDialogKit::button(
                label, value == 0 ? QStringLiteral("dateTypeJalali") : QStringLiteral("dateTypeGregorian"),
                on ? MyColors::color_attention() : bulkAddDefaultsDim(0.1),
                on ? Qt::black : MyColors::text_always_white());
            part->setCheckable(true);
            part->setChecked(on);
            part->setFont(AppFonts::font(12, on));
            // A structured binding cannot be captured directly before C++20, hence the copy by
            // value = value.
            QObject::connect(part, &QPushButton::clicked, part, [work, again, value = value] {
                work->copy.dateType = value;
                // The stored date is text in the old calendar and would be misread in the new one.
                work->copy.expire.clear();
                again();
            });
            calendarRow->addWidget(part);
        }
        v->addWidget(calendar);

        v->addWidget(_switch(QStringLiteral("نمایش در فروشگاه اینترنتی"), d.online,
                             [work](bool on) { work->copy.online = on; }));
        auto *line = new QFrame;
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(MyColors::css(bulkAddDefaultsDim(0.15))));
        v->addWidget(line);
        QWidget *apply = _switch(QStringLiteral("روی ردیف‌های خالی فعلی نیز اعمال شود"),
                                 work->apply, [work](bool on) { work->apply = on; });
        // Replaces the name that _switch gave, so that this check box can be told from the one for
        // the online shop.
        apply->setObjectName(QStringLiteral("defaultsApplyToRows"));
        v->addWidget(apply);
        holderBox->addWidget(content);
        // The height may have changed with the rows. On the first run there is no dialog and
        // nothing to lay out.
        if (MyPopupDialog *dialog = once->dialog)
            dialog->relayout();
    };
    (*build)();

    const auto [cancel, clear, confirm] = BulkDialogKit::addCancelClearConfirm(column);

    MyPopupDialog *d = BulkDialogKit::dialog(
        context,
        BulkDialogKit::titleRow(
            int(MyIcons::Kind::Tune), QStringLiteral("مقادیر پیش‌فرض ردیف‌های جدید"),
            QStringLiteral(
                "این مقادیر به‌صورت خودکار در ردیف‌های خالی و ردیف‌های جدید اعمال می‌شوند.")),
        body, 460, once);
    // The rows are made again while the dialog lives; the dialog holds them.
    QObject::connect(d, &QObject::destroyed, [build] { (void)build; });
    QObject::connect(cancel, &QPushButton::clicked, d, [finish] { finish(std::nullopt); });
    // The new defaults are blank except for the calendar, which is taken from the working copy and
    // so includes a change made in this dialog. The false flag leaves the existing rows out.
    QObject::connect(clear, &QPushButton::clicked, d, [finish, work] {
        BADefaults empty;
        empty.dateType = work->copy.dateType;
        finish(BADefaultsResult{empty, false});
    });
    // Reads the copy at the moment of the click, so the last typed character is included.
    const auto confirmNow = [finish, work] { finish(BADefaultsResult{work->copy, work->apply}); };
    QObject::connect(confirm, &QPushButton::clicked, d, confirmNow);
    d->open();
    return d;
}
