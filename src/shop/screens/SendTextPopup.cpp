/*
 * Turns a record into an editable message and hands the result to the user's own messaging or
 * sharing tool. The composing routines take text and phone from SendTextComposer and pass them to
 * openDialog, whose text controller is the one place where the current wording lives. The send
 * button reads that controller, closes the dialog and calls sendTextBySMS_Share, which picks the
 * share sheet or a list of two ways to send. Widgets and dialogs may be gone by the time a click
 * or timer runs, so callbacks hold them through QPointer. install wraps the same routines for
 * callers that know them by name.
 */
#include "shop/screens/SendTextPopup.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "person/Person.h"
#include "records/Buy_Sell.h"
#include "records/Pay_Recive.h"
#include "shop/SendTextComposer.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/ShareSheet.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

const QString kTitle = QStringLiteral("ارسال پیام");

// The dialog shared by the four composers. With `rebuild` (an invoice) it has the check box
// that attaches the list of items, which rebuilds the whole text, and the "کپی" button.
MyPopupDialog *openDialog(QWidget *context, const QString &text, const QString &phone,
                          std::function<QString(bool attach)> rebuild = {})
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("sendTextBody"));
    auto *column = Boxes::column(body, {0, 8, 0, 0}, 8);

    // The field, the check box and the buttons work on this one controller: ticking the box
    // replaces its text, and the buttons read from it whatever the user has typed since.
    auto *controller = new TextController(text, body);
    MyEditText::Options field;
    field.controller = controller;
    field.labelText = QStringLiteral("متن ارسالی");
    field.max_line = 10;
    field.max_lenght = 0;
    field.fillColor = QColor(Qt::transparent);
    field.textColor = MyColors::text_always_white();
    field.alwaysShowClearBtn = false;
    // The dialog is dark in both themes: the dark theme's grey for the resting border and label.
    field.border_color_unfoucse = QColor(0x9a, 0xa2, 0xa7);
    auto *edit = new MyEditText(field);
    edit->setObjectName(QStringLiteral("sendTextField"));
    column->addWidget(edit);
    // The field grows with its text up to ten lines and scrolls beyond them; the dialog follows.
    QPlainTextEdit *plain = qobject_cast<QPlainTextEdit *>(edit->editor());
    // roomPx: the most the field may take so that the whole dialog fits the window.
    const auto fit = [plain](int roomPx = std::numeric_limits<int>::max()) {
        if (!plain)
            return false;
        // Persian text is set in a fallback font whose lines are taller than the field font's
        // own line spacing: measure the lines as laid out.
        QTextDocument *doc = plain->document();
        auto *layout = qobject_cast<QPlainTextDocumentLayout *>(doc->documentLayout());
        // The font's own spacing is the lower bound; the laid-out paragraphs below can raise it
        // but not reduce it.
        qreal lineHeight = plain->fontMetrics().lineSpacing();
        int shown = 0;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            // A paragraph without a finished layout can report zero lines. Counting at least one
            // keeps the division below valid and gives an empty paragraph its line.
            const int n = std::max(1, b.layout() ? b.layout()->lineCount() : 1);
            if (layout)
                lineHeight = std::max(lineHeight, layout->blockBoundingRect(b).height() / n);
            // Wrapped lines count, not paragraphs: three paragraphs laid out in 1, 2 and 1 lines
            // give 4.
            shown += n;
        }
        // The height that is not text: the document margin and the frame, both above and below,
        // plus 4 pixels to spare. A margin of 4 and a frame of 1 give 8 + 2 + 4 = 14.
        const int frame = int(std::ceil(2 * doc->documentMargin())) + 2 * plain->frameWidth() + 4;
        // Whole lines that fit the room, rounded down. The minimum of 3 also keeps the upper bound
        // of the clamp below from falling under its lower bound, which std::clamp does not allow.
        // With 202 pixels of room, a frame of 14 and lines of 24, 188 / 24 gives 7, so a text of
        // nine lines shows seven and scrolls.
        const int room = std::max(3, int((roomPx - frame) / lineHeight));
        const int lines = std::clamp(shown, 3, std::min(10, room));
        const int height = int(std::ceil(lineHeight * lines)) + frame;
        // False tells refit that nothing changed, so typing within the same number of lines does
        // not lay the panel out again.
        if (plain->height() == height && plain->minimumHeight() == height)
            return false;
        plain->setFixedHeight(height);
        return true;
    };
    // A first height with no limit from the window, since the dialog does not exist yet; refit
    // applies the limit once it does.
    fit();

    if (rebuild) {
        MyCheckBox::Options attach;
        attach.text = QStringLiteral("ضمیمه کردن لیست کالاها و خدمات");
        attach.color = MyColors::text_always_white();
        attach.checkColor = MyColors::color_primary_dark();
        attach.onChanged = [controller, rebuild](bool on) { controller->setText(rebuild(on)); };
        auto *box = new MyCheckBox(attach);
        box->setObjectName(QStringLiteral("sendTextAttach"));
        column->addWidget(box);
    }

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The button callbacks are made before the dialog they close, so they share this holder, which
    // is filled when the panel is created. It turns null once the dialog is destroyed, and the
    // callbacks check for that.
    auto self = std::make_shared<QPointer<MyPopupDialog>>();
    QPointer<QWidget> ctx(context);
    buttons->addWidget(new MyBtn(
                           [self, controller, phone, ctx] {
                               // The text is copied before the dialog is dismissed, because the
                               // controller belongs to the dialog's body and may go with it. The
                               // copy button keeps the same order.
                               const QString current = controller->text();
                               if (*self)
                                   (*self)->dismiss();
                               SendTextPopup::sendTextBySMS_Share(ctx, current, phone);
                           },
                           QStringLiteral("ارسال")),
                       1);
    if (rebuild)
        buttons->addWidget(new MyBtn(
                               [self, controller] {
                                   const QString current = controller->text();
                                   if (*self)
                                       (*self)->dismiss();
                                   Common::copyToClipboard(current);
                               },
                               QStringLiteral("کپی"), {.icon = MyIcons::Kind::Copy, .type = 2}),
                           1);
    column->addLayout(buttons);

    *self = MyPopup::panel(kTitle, body, 600, true, MyIcons::Kind::Share);
    if (plain) {
        // After the layouts under the field have taken the new height (and the field its final
        // font), the panel is fitted again.
        // What the dialog holds besides the field's text box, measured once while the layouts
        // agree with the field's first height.
        auto aroundField = std::make_shared<int>(-1);
        // Fits the field to its text and the panel to the field. It runs from timers, so the
        // dialog is checked first. It stops as soon as fit reports the same height, otherwise the
        // layouts are told to measure again and the panel is laid out.
        const auto refit = [self, fit, edit, column, body, plain, aroundField] {
            if (!*self)
                return;
            MyPopupDialog *d = *self;
            // Minus one means not measured yet. The sum takes the panel's margins, its title with
            // the spacing, and the body's wanted height less the field's present height. It is
            // kept because a later reading could mix a new field height with a size hint from
            // before the change.
            if (*aroundField < 0) {
                const QMargins m = d->panel()->layout()->contentsMargins();
                int title = d->panel()->layout()->spacing();
                if (QLayoutItem *t = d->panel()->layout()->itemAt(0))
                    title += t->sizeHint().height();
                *aroundField = m.top() + m.bottom() + title + body->sizeHint().height() - plain->height();
            }
            // The field may take the dialog's height less 48 pixels and less everything around it:
            // with a height of 500 and 250 around the field, 500 - 48 - 250 leaves 202.
            if (!fit(d->height() - 48 - *aroundField))
                return;
            // Layouts cache their size hints. The inner one is dropped first and then the column
            // holding it, so that relayout reads the new height and not the old one.
            if (edit->layout())
                edit->layout()->invalidate();
            column->invalidate();
            (*self)->relayout();
            // Once more when the layouts have handled their requests.
            QTimer::singleShot(0, *self, [self] {
                if (*self)
                    (*self)->relayout();
            });
        };
        // The refit waits for the event loop, so the document has finished its change before its
        // lines are counted. The dialog is the context of both the connection and the timer, so
        // neither fires after it is destroyed.
        QObject::connect(plain->document(), &QTextDocument::contentsChanged, *self,
                         [dialog = *self, refit] { QTimer::singleShot(0, dialog, refit); });
        QTimer::singleShot(0, *self, refit);
    }
    return *self;
}

} // namespace

// When the composer cannot tell which of the two persons is meant, this shows a list with the
// payer first and the receiver second, and returns. The row tapped calls the method again with
// that person's id, and the second call goes on to the dialog.
void SendTextPopup::payReciveSendText(QWidget *context, qint64 payReciveId, qint64 personId)
{
    const SendTextComposer::PayReciveTarget target = SendTextComposer::payReciveTarget(payReciveId, personId);
    if (target.mustAsk) {
        QPointer<QWidget> ctx(context);
        QList<BottomSheetStruct> rows;
        for (qint64 person : {target.payerId, target.receiverId})
            rows.append({.title = Person::getName(person),
                         .icon = MyIcons::Kind::Person,
                         .onClick = [ctx, payReciveId, person] {
                             // The list has to close before the next call: closeTopmost acts on
                             // whatever is on top, and afterwards that would be the new dialog.
                             MyPopup::closeTopmost();
                             payReciveSendText(ctx, payReciveId, person);
                         }});
        MyPopup::listAlert(rows, {.title = QStringLiteral("ارسال پیام به: ")});
        return;
    }
    // The id comes from the resolved target and not from the parameter, which may be 0.
    const SendTextComposer::Composed c = SendTextComposer::payReciveText(payReciveId, target.personId);
    openDialog(context, c.text, c.phone);
}

void SendTextPopup::buySellSendText(QWidget *context, qint64 buySellId)
{
    // The rebuild function shares ownership of the invoice, so it outlives this method for as long
    // as the check box can ask for the text with or without its items.
    auto invoice = std::make_shared<SendTextComposer::InvoiceText>(buySellId);
    openDialog(context, invoice->text(false), invoice->phone(),
               [invoice](bool attach) { return invoice->text(attach); });
}

// No rebuild function is passed, so this dialog has the field and the send button but no check box
// and no copy button. The tracking code's dialog is the same.
void SendTextPopup::debtSendText(QWidget *context, qint64 personId)
{
    const SendTextComposer::Composed c = SendTextComposer::debtText(personId);
    openDialog(context, c.text, c.phone);
}

void SendTextPopup::trackingCodeSendText(QWidget *context, qint64 personId, const QString &trackingCode)
{
    const SendTextComposer::Composed c = SendTextComposer::trackingCodeText(personId, trackingCode);
    openDialog(context, c.text, c.phone);
}

namespace {
// The share sheet takes the text as its body; its subject (an e-mail's subject, a text file's
// suggested name) is the first line, since neither can hold a line break.
void share(QWidget *context, const QString &text)
{
    // A text of "Invoice 12", a line break and "Total 500" gets the subject "Invoice 12". A text
    // without a line break is its own subject, and one that starts with a line break gets an empty
    // subject.
    ShareSheet::shareText(context, text, text.section(u'\n', 0, 0).trimmed());
}
} // namespace

void SendTextPopup::sendTextBySMS_Share(QWidget *context, const QString &text, const QString &phone)
{
    QPointer<QWidget> ctx(context);
    // The link is built before anything is shown, since an empty one is the sign that the phone
    // cannot be used and that there is no choice to offer.
    const QString link = SendTextComposer::smsLink(phone, text);
    if (link.isEmpty()) {
        share(ctx, text);
        return;
    }
    QList<BottomSheetStruct> rows;
    rows.append({.title = QStringLiteral("اشتراک‌گذاری"),
                 .icon = MyIcons::Kind::Share,
                 .onClick = [ctx, text] { share(ctx, text); }});
    rows.append(
        {.title = QStringLiteral("پیامک"), .icon = MyIcons::Kind::Mail, .onClick = [link] { Common::openUrl(link); }});
    MyPopup::listAlert(rows, {.title = QStringLiteral("ارسال پیام بصورت: ")});
}

void SendTextPopup::install()
{
    using Args = ScreenHooks::Args;
    using OnClose = std::function<void()>;
    // A missing key reads as 0, which for a payment or receipt leaves the person to the composer.
    const auto id = [](const Args &a, const QString &key) { return a.value(key).toLongLong(); };
    // The caller's onClose runs when the dialog that opened closes, or at once when the text
    // went straight to the share sheet.
    const auto opened = [](const std::function<void()> &open, OnClose onClose) {
        // The topmost dialog is compared before and after, because the caller may itself be in a
        // dialog. If that one is still on top, nothing new opened: its own dismiss handler must
        // not be replaced, and onClose runs at once.
        MyPopupDialog *before = MyPopup::topmost();
        open();
        MyPopupDialog *now = MyPopup::topmost();
        if (now && now != before)
            now->setOnDismiss(std::move(onClose));
        else if (onClose)
            onClose();
    };
    // The inner lambda can refer to the arguments by reference because opened calls it before
    // returning. onClose may have to wait for a dialog to close, so it is moved along instead.
    ScreenHooks::set(QStringLiteral("SendTextPopup.payReciveSendText"), [id, opened](const Args &a, OnClose onClose) {
        opened([&] { payReciveSendText(Common::hostWindow(), id(a, Pay_Recive::ID), id(a, Person::ID)); },
               std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("SendTextPopup.buySellSendText"), [id, opened](const Args &a, OnClose onClose) {
        opened([&] { buySellSendText(Common::hostWindow(), id(a, Buy_Sell::ID)); }, std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("SendTextPopup.debtSendText"), [id, opened](const Args &a, OnClose onClose) {
        opened([&] { debtSendText(Common::hostWindow(), id(a, Person::ID)); }, std::move(onClose));
    });
    ScreenHooks::set(QStringLiteral("SendTextPopup.trackingCodeSendText"),
                     [id, opened](const Args &a, OnClose onClose) {
                         opened(
                             [&] {
                                 trackingCodeSendText(Common::hostWindow(), id(a, Person::ID),
                                                      a.value(Buy_Sell::TRACKING_CODE).toString());
                             },
                             std::move(onClose));
                     });
    // This entry takes finished text under plain keys and not a record's id. A missing phone reads
    // as an empty string, which leads to the share sheet.
    ScreenHooks::set(QStringLiteral("SendTextPopup.sendTextBySMS_Share"), [opened](const Args &a, OnClose onClose) {
        opened(
            [&] {
                sendTextBySMS_Share(Common::hostWindow(), a.value(QStringLiteral("text")).toString(),
                                    a.value(QStringLiteral("phone")).toString());
            },
            std::move(onClose));
    });
}
