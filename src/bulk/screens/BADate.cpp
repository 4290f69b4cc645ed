/*
 * Builds the date dialog around one shared text. The field writes the user's picks into that text,
 * a chip overwrites it and has the field built again from it, and the confirming buttons read it
 * only when they are pressed. The buttons and the Enter key answer through one shared Once object,
 * which the dialog receives too. The call returns while the dialog is still open, so whatever the
 * handlers need is held by shared pointers.
 */
#include "bulk/screens/BADate.h"

#include "bulk/screens/BulkPersonDialogKit.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "ui/AppFonts.h"
#include "ui/FlowLayout.h"
#include "ui/MyDateView.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

MyPopupDialog *BADate::pick(QWidget *context, const QString &current, int calendar, bool allowAll, Answer answer,
                            const QString &subtitle)
{
    auto once = std::make_shared<BulkDialogKit::Once<BADateResult>>();
    once->answer = std::move(answer);
    // A blank current date starts at offset 0, the same value the first chip sets.
    auto text = std::make_shared<QString>(current.trimmed().isEmpty() ? addMonths(calendar, 0) : current.trimmed());
    const auto finish = [once](const std::optional<BADateResult> &value) { once->finish(value); };

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    MyText::Options hint;
    hint.size = 11;
    hint.color = MyColors::withAlpha(MyColors::text_always_white(), 0.7);
    column->addWidget(new MyText(QStringLiteral("برای بازکردن تقویم، روی این فیلد بزنید."), hint));
    auto *fieldHolder = new QWidget;
    auto *fieldBox = new QVBoxLayout(fieldHolder);
    fieldBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(fieldHolder);
    // The field is made again when a chip sets its date, so that it shows the new one.
    auto build = std::make_shared<std::function<void()>>();
    // The layout belongs to this widget, so one test of the guarded pointer covers both when a
    // chip calls the builder.
    QPointer<QWidget> holder(fieldHolder);
    *build = [holder, fieldBox, text, calendar] {
        if (!holder)
            return;
        // takeAt() hands the layout item over, so it is deleted here. Its widget is asked for
        // first, and goes through deleteLater() so that it is destroyed only once control is back
        // in the event loop.
        while (QLayoutItem *item = fieldBox->takeAt(0)) {
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        MyDateView::Options o;
        o.onlyDate = true;
        o.dateType = calendar;
        o.showClearBtn = true;
        o.onSelect = [text](const QString &t, int) { *text = t; };
        auto *view = new MyDateView(*text, QStringLiteral("تاریخ انقضا"), o);
        // The field keeps only a valid date: a text that is none (a plain number, month 13)
        // opens it empty, and that is what the dialog answers.
        *text = view->text();
        QObject::connect(view, &MyDateView::textChanged, view, [text](const QString &t) { *text = t; });
        // The name uses the text as the field took it, after the line above has read it back, so
        // it differs from the text passed in when that was no valid date.
        view->setObjectName(QStringLiteral("ba_date_") + *text + QLatin1Char('_') + QString::number(calendar));
        // The clear button stands on the dark panel, beside the field.
        if (QToolButton *clear = view->clearButton())
            clear->setIcon(MyIcons::icon(MyIcons::Kind::Clear, MyColors::text_always_white(), 16));
        fieldBox->addWidget(view);
    };
    (*build)();

    auto *chips = new QWidget;
    auto *chipRow = new FlowLayout(chips, 5, 5);
    chipRow->setContentsMargins(0, 0, 0, 0);
    const auto chip = [&](const QString &label, const QColor &ink, const QString &name) {
        QPushButton *b = BulkDialogKit::button(label, name, QColor(255, 255, 255, 26), ink);
        b->setFont(AppFonts::font(11));
        chipRow->addWidget(b);
        return b;
    };
    const QColor white = MyColors::text_always_white();
    const QList<std::pair<QString, int>> offsets = {
        {QStringLiteral("امروز"), 0},      {QStringLiteral("1 ماه دیگر"), 1},  {QStringLiteral("3 ماه دیگر"), 3},
        {QStringLiteral("6 ماه دیگر"), 6}, {QStringLiteral("1 سال دیگر"), 12}, {QStringLiteral("2 سال دیگر"), 24},
    };
    for (const auto &[label, months] : offsets) {
        QPushButton *b = chip(label, white, QStringLiteral("dateChip"));
        // The init capture copies the offset into the handler. The text has to be set before the
        // builder runs, as the new field takes its date from it.
        QObject::connect(b, &QPushButton::clicked, body, [text, build, calendar, months = months] {
            *text = addMonths(calendar, months);
            (*build)();
        });
    }
    // The red label reads on the panel itself, not on a chip's lighter ground.
    QPushButton *none = BulkDialogKit::button(QStringLiteral("بدون تاریخ"), QStringLiteral("dateNone"), Qt::transparent,
                                              QColor(0xff, 0x6e, 0x6a));
    none->setFont(AppFonts::font(11));
    chipRow->addWidget(none);
    column->addWidget(chips);

    QPushButton *cancel = BulkDialogKit::cancelButton();
    QList<QPushButton *> buttons{cancel};
    QPushButton *all = nullptr;
    if (allowAll) {
        all = BulkDialogKit::button(QStringLiteral("برای همه ردیف‌ها"), QStringLiteral("dateForAll"),
                                    Qt::transparent, MyColors::color_attention());
        buttons.append(all);
    }
    QPushButton *confirm = BulkDialogKit::confirmButton();
    buttons.append(confirm);
    column->addWidget(BulkDialogKit::footer(buttons));

    // The dialog is made before the buttons are connected because it is the context of those
    // connections: they end when it is destroyed.
    MyPopupDialog *d = BulkDialogKit::dialog(
        context, BulkDialogKit::titleRow(int(MyIcons::Kind::Calendar), QStringLiteral("تاریخ انقضا"), subtitle), body,
        380, once);
    // An empty text is an answer of its own, meaning no date, while cancelling answers nullopt, so
    // the receiver can tell "clear the date" from "change nothing".
    QObject::connect(none, &QPushButton::clicked, d, [finish] { finish(BADateResult{QString(), false}); });
    QObject::connect(cancel, &QPushButton::clicked, d, [finish] { finish(std::nullopt); });
    // This button exists only when allowAll is set. Its answer carries the same text as
    // confirming, with the second member true in place of false.
    if (all)
        QObject::connect(all, &QPushButton::clicked, d, [finish, text] {
            finish(BADateResult{text->trimmed(), true});
        });
    // The button and the Enter key share this handler. It reads the text when it runs, so a pick
    // or chip used after the dialog opened is what gets answered.
    const auto confirmNow = [finish, text] { finish(BADateResult{text->trimmed(), false}); };
    QObject::connect(confirm, &QPushButton::clicked, d, confirmNow);
    d->setEnterHandler(confirmNow);
    d->open();
    return d;
}
