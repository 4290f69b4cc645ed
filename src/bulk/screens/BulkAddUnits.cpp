/*
 * Lets the user pick or type a unit of count. used() gathers the units already on products,
 * common() supplies a fixed list, and show() offers both as chips, with the used ones first and
 * left out of the second group. A chip answers at once; a typed unit needs the confirm button or
 * Enter. The text field leads: chips are marked by comparing them with its trimmed text, both when
 * built and at each change.
 */
#include "bulk/screens/BulkAddUnits.h"

#include "bulk/screens/BulkEditPickerDialogs.h"
#include "bulk/screens/BulkPersonDialogKit.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "db/DB.h"
#include "ui/AppFonts.h"
#include "ui/Boxes.h"
#include "ui/FlowLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

// Runs one query per column and merges the results, main units before sub units. The order within
// a column is whatever the database returns.
QStringList BulkAddUnits::used()
{
    QStringList out;
    try {
        // A column name cannot be bound as an SQL parameter, so it is written into the text; it
        // comes only from this fixed list.
        for (const char *column : {"unit", "unit_sub"}) {
            SqlStatement st = DB::db().prepare(
                QStringLiteral("SELECT DISTINCT %1 FROM product WHERE remove = 0").arg(QString::fromLatin1(column)));
            while (st.step()) {
                const QString unit = st.text(0).trimmed();
                // DISTINCT works on the raw values of one column. "kg" and " kg" are two rows to
                // it, and a unit may be in both columns, so duplicates are checked again after
                // trimming.
                if (!unit.isEmpty() && !out.contains(unit))
                    out.append(unit);
            }
        }
    } catch (const std::exception &e) {
        // A failed query is only logged. Units read before the failure are still returned, and the
        // dialog opens with those and the common ones.
        qDebug().noquote() << QStringLiteral("BulkAddUnits.used : ") + QString::fromUtf8(e.what());
    }
    return out;
}

const QStringList &BulkAddUnits::common()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The order here is the order of the chips.
    static const QStringList units = {QStringLiteral("عدد"),
                                      QStringLiteral("بسته"),
                                      QStringLiteral("کارتن"),
                                      QStringLiteral("جفت"),
                                      QStringLiteral("دستگاه"),
                                      QStringLiteral("کیلوگرم"),
                                      QStringLiteral("گرم"),
                                      QStringLiteral("لیتر"),
                                      QStringLiteral("میلی‌لیتر"),
                                      QStringLiteral("متر"),
                                      QStringLiteral("سانتی‌متر"),
                                      QStringLiteral("متر مربع"),
                                      QStringLiteral("متر مکعب"),
                                      QStringLiteral("رول"),
                                      QStringLiteral("شاخه"),
                                      QStringLiteral("طاقه"),
                                      QStringLiteral("جلد"),
                                      QStringLiteral("قوطی"),
                                      QStringLiteral("شیشه"),
                                      QStringLiteral("کیسه"),
                                      QStringLiteral("گونی"),
                                      QStringLiteral("پاکت"),
                                      QStringLiteral("تخته"),
                                      QStringLiteral("ورق"),
                                      QStringLiteral("ست"),
                                      QStringLiteral("سری"),
                                      QStringLiteral("حلقه"),
                                      QStringLiteral("بطری"),
                                      QStringLiteral("تن"),
                                      QStringLiteral("ساعت")};
    return units;
}

MyPopupDialog *BulkAddUnits::show(QWidget *, const QString &current, const QString &title, Answer answer,
                                  const QRect &beside)
{
    // Read afresh at each opening, so units given to products since the last time appear.
    const QStringList usedUnits = used();
    QStringList rest;
    for (const QString &u : common())
        if (!usedUnits.contains(u))
            rest.append(u);

    auto once = std::make_shared<BulkDialogKit::Once<QString>>();
    once->answer = std::move(answer);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("bulkAddUnits"));
    body->setLayoutDirection(Qt::RightToLeft);
    auto *v = Boxes::column(body, {14, 6, 14, 12}, 10);

    auto *fieldRow = new QHBoxLayout;
    // Starts with the current unit, which may be in neither list; then no chip is marked and the
    // field alone shows it.
    auto *field = new QLineEdit(current);
    field->setObjectName(QStringLiteral("unitField"));
    field->setPlaceholderText(QStringLiteral("واحد دلخواه"));
    field->setFont(AppFonts::font(13));
    field->setMinimumHeight(34);
    auto *ok =
        BulkEditPickers::dialogButton(QStringLiteral("تایید"), QStringLiteral("unitConfirm"),
                                      MyColors::color_attention(), MyColors::textOn(MyColors::color_attention()));
    fieldRow->addWidget(field, 1);
    fieldRow->addWidget(ok);
    v->addLayout(fieldRow);

    // Collects the chips of both groups, since marking and clicking treat them alike.
    QList<BulkEditChip *> chips;
    // Captures the list by reference, so it may run only within this call. The field must exist
    // before it, as its text decides which chip starts out marked.
    const auto flowOf = [&chips, field](const QStringList &units, const QString &name) {
        auto *holder = new QWidget;
        holder->setObjectName(name);
        auto *flow = new FlowLayout(holder, 5, 5);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString &u : units) {
            auto *chip = new BulkEditChip(u);
            chip->setObjectName(QStringLiteral("unitChip"));
            chip->setCheckable(true);
            chip->setChecked(u == field->text().trimmed());
            flow->addWidget(chip);
            chips.append(chip);
        }
        return holder;
    };
    MyText::Options small;
    small.size = 12;
    small.bold = true;
    small.color = MyColors::text_always_white();
    // Without used units the title, the quick group and the separator are all left out, and the
    // common units follow the field directly.
    if (!usedUnits.isEmpty()) {
        auto *quick = new MyText(QStringLiteral("ثبت سریع"), small);
        quick->setObjectName(QStringLiteral("unitQuickTitle"));
        v->addWidget(quick);
        v->addWidget(flowOf(usedUnits, QStringLiteral("unitQuick")));
        QFrame *line = BulkDialogKit::divider();
        line->setObjectName(QStringLiteral("unitSeparator"));
        v->addWidget(line);
    }
    v->addWidget(flowOf(rest, QStringLiteral("unitCommon")));
    auto *clear = BulkEditPickers::dialogButton(QStringLiteral("حذف همه"), QStringLiteral("unitClear"), MyColors::red(),
                                                MyColors::textOn(MyColors::red()), MyIcons::Kind::Clear);
    v->addWidget(clear, 0, Qt::AlignHCenter);

    const QString shownTitle = title.trimmed().isEmpty() ? QStringLiteral("واحد شمارش") : title;
    MyPopupDialog *dialog = MyPopup::panel(shownTitle, body, 420, true, MyIcons::Kind::BalanceScale);
    once->dialog = dialog;
    const auto give = [once](const std::optional<QString> &value) { once->finish(value); };
    for (BulkEditChip *chip : chips) {
        // The chip's text is the answer itself, so chips must show the bare unit with no count or
        // decoration.
        const QString unit = chip->text();
        QObject::connect(chip, &QAbstractButton::clicked, chip, [give, unit] { give(unit); });
    }
    // Follows the field at each change and holds its own copy of the list, as the local one ends
    // with this call. Typing "متر" marks that chip, "متر م" unmarks it, and "متر مربع" marks
    // another.
    QObject::connect(field, &QLineEdit::textChanged, field, [chips](const QString &text) {
        for (BulkEditChip *chip : chips)
            chip->setChecked(chip->text() == text.trimmed());
    });
    // Confirming a blank field answers an empty text, the same as the clear button, and not a
    // cancel.
    QObject::connect(ok, &QPushButton::clicked, ok, [give, field] { give(field->text().trimmed()); });
    QObject::connect(field, &QLineEdit::returnPressed, field, [give, field] { give(field->text().trimmed()); });
    QObject::connect(clear, &QPushButton::clicked, clear, [give] { give(QString()); });
    // Leaving the panel answers none, which callers can tell from the empty text that clears the
    // unit.
    dialog->setOnDismiss([once] { once->give(std::nullopt); });
    // A default-constructed rectangle is not valid, so a caller that gives no place gets the panel
    // without an anchor.
    if (beside.isValid())
        dialog->setAnchorRect(beside);
    field->setFocus();
    return dialog;
}
