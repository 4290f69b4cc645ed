/*
 * Builds the column tools' dialogs on the shared popup frame. The formula and number questions are
 * thin wrappers over one builder, which shows a text and a single field and hands the field's text
 * to a callback. The code generator builds its own body: two fields write into one shared Values
 * object, and the sample line and the confirm step read from it. These functions return while the
 * dialog is still open, so the callbacks keep what they need through shared or guarded pointers,
 * never through references to locals.
 */
#include "bulk/screens/BEColumnDialogs.h"

#include "bulk/BAText.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "core/grid/BulkNumPadTools.h"
#include "ui/Boxes.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/PlainLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

QLabel *beColumnDialogsText(const QString &text, int px, bool bold = false, bool gray = false)
{
    QColor c = MyColors::text_always_white();
    if (gray)
        c.setAlphaF(0.72);
    QLabel *label = plainLabel(text, c, px, bold);
    label->setWordWrap(true);
    return label;
}

// A dense, filled field, centred and written left to right.
QLineEdit *beColumnDialogsLine(const QString &initial, const QString &hint, bool numbers)
{
    auto *field = new QLineEdit;
    // Signs, digits and the percent mark keep their typed order here, although the dialog around
    // the field runs right to left.
    field->setLayoutDirection(Qt::LeftToRight);
    field->setAlignment(Qt::AlignCenter);
    field->setPlaceholderText(hint);
    field->setText(initial);
    // A hint for on-screen keyboards; it does not stop other characters, so readers of the text
    // must still convert it.
    if (numbers)
        field->setInputMethodHints(Qt::ImhDigitsOnly);
    QFont f = field->font();
    f.setPixelSize(14);
    field->setFont(f);
    field->setMinimumHeight(36);
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, MyColors::bg_white());
    pal.setColor(QPalette::Text, MyColors::text_black());
    QColor ph = MyColors::text_gray();
    pal.setColor(QPalette::PlaceholderText, ph);
    field->setPalette(pal);
    field->setFrame(true);
    return field;
}

} // namespace

QString BEColumnDialogs::defaultFormulaDesc()
{
    return QStringLiteral(
        "نمونه‌ها:\n+10%   یا   -5%   یا   +500   یا   -500   یا   *1.2   یا   /2");
}

namespace {

// Declared ahead because the two wrappers below call it. The unnamed namespace reopened further
// down is the same one, so the later definition belongs to this declaration.
MyPopupDialog *beColumnDialogsAsk(const QString &title, const QString &initial,
                                  std::function<void(const QString &)> action, const QString &desc, const QString &hint,
                                  MyPopup::Glyph glyph);

} // namespace

MyPopupDialog *BEColumnDialogs::_askFormula(const QString &title, const QString &initial,
                                            std::function<void(const QString &)> action, const QString &desc,
                                            const QString &hint)
{
    return beColumnDialogsAsk(title, initial, std::move(action), desc, hint, MyPopup::Glyph::SumSign);
}

// Passes text as the description and leaves the hint empty. The answer arrives as a string, so the
// caller does the parsing.
MyPopupDialog *BEColumnDialogs::_askNumber(const QString &title, const QString &text, const QString &initial,
                                           std::function<void(const QString &)> onConfirm)
{
    return beColumnDialogsAsk(title, initial, std::move(onConfirm), text, QString(), MyPopup::Glyph::Edit);
}

namespace {

// Returns as soon as the dialog is built; the answer comes later through action, and cancelling
// does not call it.
MyPopupDialog *beColumnDialogsAsk(const QString &title, const QString &initial,
                                  std::function<void(const QString &)> action, const QString &desc, const QString &hint,
                                  MyPopup::Glyph glyph)
{
    auto [body, v] = Boxes::namedColumn(QStringLiteral("beFormulaBody"), {8, 4, 8, 0}, 10);
    v->addWidget(beColumnDialogsText(desc, 13));
    QLineEdit *field = beColumnDialogsLine(initial, hint, false);
    field->setObjectName(QStringLiteral("beFormulaField"));
    v->addWidget(field);
    // The dialog's tree owns the field, so the confirm handler holds a guarded pointer and does
    // nothing once the field is gone.
    QPointer<QLineEdit> f(field);
    MyPopup::AlertOptions o;
    o.extraWidget = body;
    o.yes = QStringLiteral("تایید");
    o.no = QStringLiteral("انصراف");
    o.no_work = [] {};
    o.title_icon = glyph;
    o.yes_work = [f, action = std::move(action)] {
        if (f && action)
            action(f->text());
    };
    MyPopupDialog *dialog = MyPopup::dialogAlert(title, o);
    // Focus is set after the dialog exists, because the field has no window before. Selecting the
    // text lets the first key replace the initial value.
    field->setFocus();
    field->selectAll();
    return dialog;
}

} // namespace

// Stacks a small faded label over a field and reports each edit by the user. The returned box owns
// the field; callers reach it through the focus proxy or by searching the children.
QWidget *BEColumnDialogs::_popupField(const QString &label, const QString &initial, bool numberKeyboard,
                                      std::function<void(const QString &)> onChanged, const QString &hint,
                                      const QString &key)
{
    auto *box = new QWidget;
    auto *v = Boxes::column(box, {0, 0, 0, 0}, 4);
    v->addWidget(beColumnDialogsText(label, 12, false, true));
    QLineEdit *field = beColumnDialogsLine(initial, hint, numberKeyboard);
    field->setObjectName(key);
    // textEdited fires for typing but not for setText. The code generator relies on this: filling
    // in a suggested start does not come back as if the user had typed it.
    QObject::connect(field, &QLineEdit::textEdited, field, [onChanged = std::move(onChanged)](const QString &t) {
        if (onChanged)
            onChanged(t);
    });
    v->addWidget(field);
    box->setFocusProxy(field);
    return box;
}

// The prefix drives the start: each prefix edit replaces the start and redraws the sample. Both
// buttons and the Enter handler use the same confirm and cancel closures, so a change to either
// belongs there.
MyPopupDialog *BEColumnDialogs::_askCodeGen(const CodeGenOptions &options)
{
    struct Values
    {
        QString prefix;
        QString start;
    };
    // Shared by the field callbacks, the sample and confirm, which run after this function has
    // returned.
    auto values = std::make_shared<Values>();
    values->prefix = options.initialPrefix;
    values->start = options.suggestStart ? options.suggestStart(options.initialPrefix) : QStringLiteral("1");

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("beCodeGenBody"));
    body->setLayoutDirection(Qt::RightToLeft);
    auto *v = Boxes::column(body, {12, 4, 12, 8}, 12);
    v->addWidget(beColumnDialogsText(options.description, 13));

    QLabel *sample = beColumnDialogsText(QString(), 13, true);
    sample->setObjectName(QStringLiteral("beCodeGenSample"));
    sample->setAlignment(Qt::AlignCenter);
    // Converts at the moment of the call, so the sample and the confirm step see the latest start
    // text.
    const auto startNumber = [values] { return Test::tInt(BulkNumPadTools::toEn(values->start)); };
    const auto showSample = [sample, values, startNumber, make = options.sample] {
        if (make)
            sample->setText(BAText::genCodeSample(make(values->prefix, startNumber())));
    };

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    // The prefix callback is made before the start field exists. It captures this shared holder,
    // which is filled once the field is built; a plain copy of the pointer would stay null.
    auto startField = std::make_shared<QPointer<QLineEdit>>();
    QWidget *prefixBox = _popupField(
        options.prefixLabel, options.initialPrefix, options.numberPrefix,
        [values, startField, showSample, suggest = options.suggestStart](const QString &t) {
            values->prefix = t;
            // Without suggestStart, a start of 25 goes back to 1 on the next prefix edit. The
            // stored value is set here directly because the setText below does not trigger the
            // start field's callback.
            values->start = suggest ? suggest(t) : QStringLiteral("1");
            // A start typed before goes with the old prefix.
            if (*startField) {
                (*startField)->setText(values->start);
                (*startField)->setObjectName(QStringLiteral("start_") + t);
            }
            showSample();
        },
        options.prefixHint, QStringLiteral("beCodeGenPrefix"));
    QWidget *startBox = _popupField(
        options.startLabel, values->start, true,
        [values, showSample, follow = options.sampleFollowsStart](const QString &t) {
            values->start = t;
            // With follow off the new start still reaches confirm; the sample merely keeps its old
            // text until the prefix changes.
            if (follow)
                showSample();
        },
        QString(), QStringLiteral("start_") + options.initialPrefix);
    *startField = startBox->findChild<QLineEdit *>();
    row->addWidget(prefixBox, 4);
    row->addWidget(startBox, 3);
    v->addLayout(row);
    v->addWidget(sample);
    showSample();

    // Same pattern as startField: the closures below need the dialog, but the panel is created
    // after them.
    auto dialog = std::make_shared<QPointer<MyPopupDialog>>();
    const auto confirm = [dialog, values, startNumber, done = options.confirm] {
        if (*dialog) {
            // Enter and the button both lead here. A dialog already dismissed returns early, so a
            // second press does not run done again.
            if ((*dialog)->isDismissed())
                return;
            (*dialog)->dismiss();
        }
        // Runs after the dismissal, so done may open another dialog. The values come from the
        // shared object, not from the fields.
        if (done)
            done(values->prefix, startNumber());
    };
    const auto cancel = [dialog] {
        if (*dialog)
            (*dialog)->dismiss();
    };
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *no = new MyBtn(cancel, QStringLiteral("انصراف"), {.type = 2});
    no->setObjectName(QStringLiteral("beCodeGenCancel"));
    auto *yes = new MyBtn(confirm, QStringLiteral("تایید"));
    yes->setObjectName(QStringLiteral("beCodeGenConfirm"));
    // Clicking a button leaves the focus in the text field, and Tab does not stop on the buttons.
    no->setFocusPolicy(Qt::NoFocus);
    yes->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(no, 1);
    buttons->addWidget(yes, 1);
    v->addLayout(buttons);

    *dialog = MyPopup::panel(options.title, body, options.width, true, MyPopup::Glyph::Tag);
    (*dialog)->setEnterHandler(confirm);
    // The focus proxy set by _popupField is the prefix's line edit; it is focused now that the
    // panel holds it.
    if (QWidget *first = prefixBox->focusProxy()) {
        first->setFocus();
        if (auto *line = qobject_cast<QLineEdit *>(first))
            line->selectAll();
    }
    return *dialog;
}
