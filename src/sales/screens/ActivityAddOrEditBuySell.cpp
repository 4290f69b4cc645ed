/*
 * Builds the editor page of a purchase or sale invoice on top of a state object that holds the
 * invoice's data. The constructor wires the state's callbacks to the page, and build() replaces
 * the whole frame by one made for the state's current view. Buttons and fields call into the
 * state; its changes come back through signals, such as the bottom text, or through a new build,
 * and signature() lists what the layout depends on. The line editor, the picture control and the
 * payment rows are carried from frame to frame. They must be gone before the state they refer to
 * is disposed of.
 */
#include "sales/screens/ActivityAddOrEditBuySell.h"

#include "core/Formater.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "db/Settings.h"
#include "lineitems/ListMaker.h"
#include "lineitems/ListMakerState.h"
#include "lineitems/screens/ListMakerView.h"
#include "lists/screens/ActivitySelect.h"
#include "person/Person.h"
#include "product/Product.h"
#include "product/SKU.h"
#include "records/Buy_Sell.h"
#include "records/Cheque.h"
#include "records/FundAcc.h"
#include "sales/screens/DocumentEditorFrame.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyDateView.h"
#include "ui/MyEditText.h"
#include "ui/MyEditTextOnPopup.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyTag.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/TablesUi.h"

#include <algorithm>

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QWidget *row(const QList<QWidget *> &children) { return DocumentEditorFrame::row(children); }

QWidget *column(const QList<QWidget *> &children)
{
    auto *w = new QWidget;
    auto *l = Boxes::column(w, {0, 0, 0, 0}, 6);
    for (QWidget *c : children)
        l->addWidget(c);
    return w;
}

} // namespace

ActivityAddOrEditBuySell::ActivityAddOrEditBuySell(BuySellArgs args, QWidget *parent)
    : DocumentEditorPage(QStringLiteral("ActivityAddOrEditBuySell"), {.ownNoAction = true}, parent)
{
    // The state is made before anything else in the body, because signature() and the callbacks
    // set below go through m_state.
    m_state = std::make_unique<ActivityAddOrEditBuySellState>(std::move(args), prompts());
    ActivityAddOrEditBuySellState &s = *m_state;
    // The state's callbacks hold this guarded pointer where they need the page. One that runs
    // after the page is gone finds null and does nothing, or returns an empty answer.
    QPointer<ActivityAddOrEditBuySell> self(this);
    wire(s, Buy_Sell::TABLE, [this] { return signature(); });
    s.pickPerson = [self] {
        if (self)
            self->openPersonPicker();
    };
    // Captures nothing of this page: the new page is built from the arguments alone, so it opens
    // whatever has become of this one.
    s.openFresh = [](const BuySellArgs &args) { Common::openActivity(new ActivityAddOrEditBuySell(args)); };
    s.pickedImagePath = [self]() -> QString {
        if (!self || !self->m_img || !self->m_img->cropFilePath)
            return {};
        return *self->m_img->cropFilePath;
    };
    s.evictImage = [](const QString &path) { MyImageView::_evict(path); };
    s.invoiceIdChanged = [self] {
        if (self)
            self->makeImageView();
    };
    // An empty result means success or nothing to save. An error text comes back only when a
    // picture was taken, its source file was there and saveImage() still returned false.
    s.saveInvoiceImage = [self](qint64 id) -> QString {
        if (!self || !self->m_img)
            return {};
        Img::TakenPicture picture = self->m_img->takenPicture();
        // A taken picture whose file is there but was not moved into place is a failure.
        const QString source =
            picture.cropFilePath.isEmpty() ? G::imgDir() + QStringLiteral("crop.jpg") : picture.cropFilePath;
        // Worked out before saveImage() runs: a successful move takes the source file away, and
        // the existence test would then tell nothing about whether there had been a picture to
        // save.
        const bool taken = picture.is_edited && !picture.name.isEmpty() && QFile::exists(source);
        const QString target = G::imgDir() + Buy_Sell::preImageName + QString::number(id) + QStringLiteral(".jpg");
        QString error;
        // Both paths are dropped from the image cache. The target may have been shown with an
        // earlier picture under the same name, and crop.jpg is a fixed name that the next picture
        // can use again.
        if (Img::saveImage(picture, Buy_Sell::preImageName, id)) {
            MyImageView::_evict(target);
            MyImageView::_evict(source);
        } else if (taken) {
            error = QStringLiteral("cannot move ") + source + QStringLiteral(" to ") + target;
        }
        // The picture record goes back to the control after a failure as well as after a success.
        self->m_img->takenPictureSaved(picture);
        return error;
    };
    s.payAmountHasFocus = [self](qint64 id) {
        MyEditText *field = self ? self->payAmountField(id) : nullptr;
        return field && field->editor() && field->editor()->hasFocus();
    };
    // A row no longer listed goes with its holders, after the frame that may still show it.
    connect(&s, &ActivityAddOrEditBuySellState::payRowResourcesReleased, this, [this](const QList<qint64> &ids) {
        // take() gives an empty record for an id that was never shown, and the guarded pointer is
        // null when the row was already destroyed with its frame. Deleting null does nothing in
        // either case.
        for (qint64 id : ids)
            delete m_payRows.take(id).row.data();
    });
    // Runs after the callbacks are set, so that they are in place for whatever it triggers, and
    // before the lines below, which read the list maker and the invoice id it leaves behind.
    s.initState();

    if (s.listMaker)
        makeLineEditor(*s.listMaker);
    // Has to come before build(), because buildForm() shows and places m_img straight away.
    makeImageView();
    // The label is looked up on each signal, not captured: every build replaces it, and
    // m_bottomText is null while a view other than the form is shown.
    connect(&s, &ActivityAddOrEditBuySellState::bottomTextChanged, this, [this](const QString &text) {
        if (m_bottomText)
            m_bottomText->setText(text);
    });
    build();
    // The zero timer fires once control is back in the event loop, after the constructor has
    // ended. With the page as its context it does not fire when the page is destroyed first.
    QTimer::singleShot(0, this, PageLook::call(m_state.get(), &ActivityAddOrEditBuySellState::afterFirstFrame));
}

ActivityAddOrEditBuySell::~ActivityAddOrEditBuySell()
{
    // The line editor's frame refers to the state's ListMaker, the payment rows to the state's
    // holders: they go first.
    dropFormAndLines();
    // Rows are deleted through their guarded pointers, so one that already went with the form is
    // null here and is not deleted twice.
    for (const PayRowWidget &r : std::as_const(m_payRows))
        delete r.row.data();
    m_payRows.clear();
    m_state->dispose();
}

void ActivityAddOrEditBuySell::makeImageView()
{
    // A new picture control on the invoice's current id (a draft taken up brings its own).
    if (m_img) {
        // Hidden at once because deleteLater() waits for the event loop; until then the old
        // control would still be on view beside its successor.
        m_img->hide();
        m_img->deleteLater();
    }
    MyImageView::Options io;
    io.size = 95;
    io.edit_mode = true;
    // The path is put together exactly as the target in saveInvoiceImage, so a picture saved under
    // an id is found again by the control made for that id. A change to one needs the same change
    // to the other.
    m_img = new MyImageView(G::imgDir() + Buy_Sell::preImageName + QString::number(m_state->invoiceId())
                                + QStringLiteral(".jpg"),
                            io, this);
    // The control is a child of the page but sits in no layout yet, so it stays hidden until
    // buildForm() places it and shows it.
    m_img->hide();
}

QString ActivityAddOrEditBuySell::pref(const QString &suffix, const QString &def) const
{
    // The login name goes in front of the key, so every user has separate settings: for user "u1"
    // the suffix "_other_box_open" is stored as "u1_other_box_open".
    return MyPreferences::getString(Login::getLoginUserName() + suffix, def);
}

void ActivityAddOrEditBuySell::setPref(const QString &suffix, bool on) const
{
    // The readers in this page compare with "1", so "0", an empty string or any other value counts
    // as off.
    MyPreferences::setString(Login::getLoginUserName() + suffix, on ? QStringLiteral("1") : QStringLiteral("0"));
}

QString ActivityAddOrEditBuySell::signature() const
{
    // What the page's layout depends on beyond the fields that update themselves: typing in a
    // field changes none of it, so the field keeps its focus.
    const ActivityAddOrEditBuySellState &s = *m_state;
    // Whatever a builder below reads once and fixes into its widgets has to be in this list, or a
    // change of it would not show. The persons, the tax box, the discount type and the picture's
    // id are such values.
    QStringList parts{QString::number(int(s.view())),      QString::number(s.widget.buyer_id),
                      QString::number(s.widget.seller_id), QString::number(s.haveTax),
                      QString::number(s.offType),          QString::number(screenWidth()),
                      QString::number(s.invoiceId())};
    // Payment 12 on account 3 adds "p12:3". The amount is left out on purpose: it lives in the
    // row's own text controller, and a new frame for each typed digit would disturb the typing.
    for (const auto &p : s.payRows)
        parts << QStringLiteral("p%1:%2").arg(p.id).arg(p.fundAccId);
    // A cheque's amount does count, because its tag is a plain label made once. The typed text is
    // preferred, and the number is turned into text only when that is empty, so cheque 5 with the
    // text "1500" ends in ":1500".
    for (const auto &c : s.chequeRows)
        parts << QStringLiteral("c%1:%2:%3")
                     .arg(c.id)
                     .arg(c.isPassed)
                     .arg(c.amountText.isEmpty() ? KeyValue::doubleText(c.amount) : c.amountText);
    return parts.join(QLatin1Char(','));
}

void ActivityAddOrEditBuySell::build()
{
    // Hiding the old frame takes the focus away: a payment field being typed in gets it back
    // in the new one, with its caret.
    const std::optional<PayFieldFocus> focus = focusedPayField();
    // The kept parts outlive the frame they sit in; so do the payment rows, with the holders
    // the state keeps for them.
    QList<QWidget *> kept{m_lines.data(), m_img};
    // Without this the rows would be destroyed together with the old frame, and payPanel() could
    // not take them over with their fields intact.
    for (const PayRowWidget &r : std::as_const(m_payRows))
        kept << r.row.data();
    m_editor->dropForm(kept);
    // These three pointed into the frame just dropped. They are cleared before the new one is
    // made, so a bottom text signal arriving meanwhile finds null and not a widget that is going
    // away.
    m_bottomBar = nullptr;
    m_speedPanel = nullptr;
    m_bottomText = nullptr;
    m_editor->builtFor(signature());
    QWidget *frame = nullptr;

    // There is no default branch: a value added to View needs its own case, since frame starts as
    // null and would be handed to setForm() that way.
    switch (m_state->view()) {
    case ActivityAddOrEditBuySellState::View::Closed:
    case ActivityAddOrEditBuySellState::View::Refused:
        frame = new QWidget;
        break;
    case ActivityAddOrEditBuySellState::View::Preparing:
        frame =
            Common::loading_screen(QStringLiteral("در حال آماده‌سازی اطلاعات فاکتور..."));
        break;
    case ActivityAddOrEditBuySellState::View::NotAllowed:
        frame = Common::noPermissionUi();
        break;
    case ActivityAddOrEditBuySellState::View::Form:
        frame = buildForm();
        break;
    }
    m_editor->setForm(frame);
    // Comes after setForm(), because focusPayField() accepts only a field that lies inside the
    // editor's current frame.
    if (focus)
        focusPayField(*focus);
}

MyEditText *ActivityAddOrEditBuySell::payAmountField(qint64 draftId) const
{
    // An unknown id gives an empty record and so a null result. The field is found by the object
    // name that payRow() sets, "pay_amount_12" for row 12, so both places have to change together;
    // the account field works the same way.
    const QWidget *r = m_payRows.value(draftId).row;
    return r ? r->findChild<MyEditText *>(QStringLiteral("pay_amount_") + QString::number(draftId)) : nullptr;
}

MyEditText *ActivityAddOrEditBuySell::payFundField(qint64 draftId) const
{
    const QWidget *r = m_payRows.value(draftId).row;
    return r ? r->findChild<MyEditText *>(QStringLiteral("pay_fund_account_") + QString::number(draftId)) : nullptr;
}

std::optional<ActivityAddOrEditBuySell::PayFieldFocus> ActivityAddOrEditBuySell::focusedPayField() const
{
    // The window's focus child, so a field keeps its place while the window is not active.
    const QWidget *focused = window()->focusWidget();
    if (!focused)
        return std::nullopt;
    for (auto it = m_payRows.cbegin(); it != m_payRows.cend(); ++it) {
        // At most one row can contain the focused widget. Rows whose widget is gone or which lie
        // elsewhere are passed over.
        if (!it->row || !it->row->isAncestorOf(focused))
            continue;
        PayFieldFocus f;
        f.draftId = it.key();
        const MyEditText *amount = payAmountField(f.draftId);
        const MyEditText *fund = payFundField(f.draftId);
        // Only the two text fields are worth remembering. With the focus on one of the row's icon
        // buttons, neither test matches and nothing is restored.
        if (fund && fund->editor() == focused)
            f.fund = true;
        else if (!amount || amount->editor() != focused)
            return std::nullopt;
        // An editor that is not a line edit is still remembered by row and field, but its caret
        // position and selection are not read.
        if (const auto *line = qobject_cast<const QLineEdit *>(focused)) {
            f.cursor = line->cursorPosition();
            if (line->hasSelectedText()) {
                f.selectionStart = line->selectionStart();
                f.selectionLength = line->selectionLength();
            }
        }
        return f;
    }
    return std::nullopt;
}

void ActivityAddOrEditBuySell::focusPayField(const PayFieldFocus &focus)
{
    MyEditText *field = focus.fund ? payFundField(focus.draftId) : payAmountField(focus.draftId);
    QWidget *frame = m_editor->form();
    // m_payRows can hold a row that the current frame does not show, for example while the view is
    // Preparing. Giving the focus to such a field would take it out of the visible page.
    if (!field || !field->editor() || !frame || !frame->isAncestorOf(field))
        return;
    // The new frame is shown at once (its layout would show it on the next turn), so the field
    // can take the focus now and no other field takes it meanwhile.
    if (isVisible())
        frame->show();
    // While the page itself is hidden none of its children count as visible, so the test applies
    // only to a visible page; otherwise the focus is set all the same.
    if (isVisible() && !field->isVisible())
        return; // the payments section is folded
    QWidget *editor = field->editor();
    // The reason matters: a line edit selects its whole text when it is reached by Tab. The caret
    // is set after the focus, so that it overrides whatever the focus change did to it.
    editor->setFocus(Qt::OtherFocusReason);
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return;
    const int size = int(line->text().size());
    // The saved range is used only if it still fits the present text. A negative length puts the
    // caret at the front: a selection from 2 to 5 with the caret at 2 is set again as start 5,
    // length -3.
    if (focus.selectionStart >= 0 && focus.selectionStart + focus.selectionLength <= size) {
        // The caret stays at the end of the selection it was at.
        if (focus.cursor == focus.selectionStart)
            line->setSelection(focus.selectionStart + focus.selectionLength, -focus.selectionLength);
        else
            line->setSelection(focus.selectionStart, focus.selectionLength);
    } else if (focus.cursor >= 0) {
        // The caret is capped at the end of the text: a saved position of 8 in a text that now has
        // 6 characters becomes 6.
        line->setCursorPosition(std::min(focus.cursor, size));
    }
}

QWidget *ActivityAddOrEditBuySell::buildForm()
{
    ActivityAddOrEditBuySellState &s = *m_state;
    const int width = screenWidth();
    MyAppBar::Options bar;
    bar.title = s.title();
    bar.onClose = [this] { m_state->askForClose(); };
    // The session buttons come first and the gear is appended after them, so the gear is last in
    // the list.
    bar.btns = _saleSessionButtons();
    {
        QPointer<ActivityAddOrEditBuySell> self(this);
        auto *gear = new MyIconButtonSmall(
            [self] {
                if (!self)
                    return;
                // The kind of invoice is looked up when the gear is pressed, since purchases and
                // sales have separate settings.
                if (self->m_state->isBuy)
                    self->buySettingsPopup();
                else
                    self->sellSettingsPopup();
            },
            MyIcons::icon(MyIcons::Kind::Settings, MyColors::text_black()));
        gear->setToolTip(QStringLiteral("تنظیمات"));
        gear->setObjectName(QStringLiteral("settingsBtn"));
        bar.btns << gear;
    }
    QVBoxLayout *col = nullptr;
    QWidget *page = DocumentEditorFrame::formPage(QStringLiteral("buySellForm"), bar, &col);

    // The body: the form, and the quick panel beside it on wide screens.
    auto *bodyRow = new QWidget;
    auto *bodyLayout = Boxes::row(bodyRow, {0, 0, 0, 0}, 0);
    // Both conditions must hold. A narrow window hides the panel without touching the preference,
    // so it returns with the next build at 700 or more. With nothing stored the panel is off.
    s.showSpeedPanel = width >= 700 && pref(QStringLiteral("showSpeedPanell"), QString()) == QLatin1String("1");
    if (s.showSpeedPanel) {
        m_speedPanel = speedPanel();
        // A fifth of the page less 2 pixels, but at least 200: a width of 1200 gives 238, and 700
        // gives 200 in place of 138. speedPanel() repeats this sum to size its cells, so the two
        // must stay equal.
        m_speedPanel->setFixedWidth(std::max(width / 5 - 2, 200));
        bodyLayout->addWidget(m_speedPanel);
        auto *divider = new QWidget;
        divider->setFixedWidth(1);
        // A plain child widget paints no background by itself; without this the palette colour set
        // below would not show and the line would be invisible.
        divider->setAutoFillBackground(true);
        QPalette dp = divider->palette();
        dp.setColor(QPalette::Window, MyColors::hint());
        divider->setPalette(dp);
        bodyLayout->addWidget(divider);
    }
    const DocumentEditorFrame::Body body = DocumentEditorFrame::scrolledBody(QStringLiteral("buySellBody"));
    QVBoxLayout *fc = body.column;

    // The top row: picture, persons (600 and wider), date, number and tax.
    m_img->show();
    QList<QWidget *> boxes;
    auto *date =
        new MyDateView(s.edtDate->text(), s.isBuy ? QStringLiteral("تاریخ خرید") : QStringLiteral("تاریخ فروش"));
    date->setObjectName(QStringLiteral("invoiceDate"));
    // The date view starts with a copy of the state's text, so each change has to be written back;
    // otherwise the state would keep the old date and the next build would bring it back.
    connect(date, &MyDateView::textChanged, this, [this](const QString &t) { m_state->edtDate->setText(t); });
    auto *dateLabel = new MyText(s.isBuy ? QStringLiteral("تاریخ خرید:") : QStringLiteral("تاریخ فروش:"), {.size = 11});
    boxes << column({dateLabel, date});
    // This field works on the state's own controller, so nothing has to be copied back and the
    // typed number outlives the frame.
    auto *number =
        new MyEditTextOnPopup(s.invoice_number.get(), QStringLiteral("شماره فاکتور"), QStringLiteral("شماره فاکتور: "));
    number->setObjectName(QStringLiteral("invoiceNumber"));
    boxes << number;
    // Only a sale gets the tax box. haveTax is a number in the state, and 1 is the value that
    // ticks the box.
    if (!s.isBuy) {
        MyCheckBox::Options to;
        to.text = QStringLiteral("شامل مالیات");
        to.value = s.haveTax == 1;
        to.onChanged = [this](bool on) { m_state->setHaveTax(on); };
        auto *tax = new MyCheckBox(to);
        tax->setObjectName(QStringLiteral("haveTax"));
        boxes << tax;
    }
    QList<QWidget *> top{m_img};
    // This test and the one below exclude each other, so each person box is made once: at 600 they
    // stand in the top row, at 599 they follow it on lines of their own.
    if (width >= 600)
        top << column({personBox(true), personBox(false)});
    top << column(boxes);
    fc->addWidget(row(top));
    if (width < 600) {
        fc->addWidget(personBox(true));
        fc->addWidget(personBox(false));
    }
    // The line editor is reused from the last frame. Adding it to the layout gives it a new
    // parent, and a widget that changes its parent stays hidden until it is shown again.
    if (m_lines) {
        fc->addWidget(m_lines);
        m_lines->show();
    }
    fc->addWidget(payPanel());
    fc->addWidget(otherPanel());
    // The exact counterpart of the test for the bottom bar below, so there is one set of save
    // buttons at any width. At exactly 700 they stand in the form, though the quick panel is
    // already allowed there.
    if (width <= 700)
        fc->addWidget(saveButtons(false));
    // An invoice opened for editing gets no draft button. The alignment keeps the button at its
    // own width, where the column would otherwise stretch it.
    if (!s.isEdit)
        fc->addWidget(saveDraftBtn(), 0, Qt::AlignLeading);
    fc->addStretch(1);
    body.scroll->setWidget(body.widget);
    bodyLayout->addWidget(body.scroll, 1);
    col->addWidget(bodyRow, 1);

    // The bottom bar: the remainder and, above 700 pixels, the save buttons.
    m_bottomText = new MyText(s.bottomText, {.color = MyColors::text_always_white(), .size = 14});
    m_bottomText->setObjectName(QStringLiteral("bottomText"));
    m_bottomBar = DocumentEditorFrame::bottomBar(m_bottomText, width > 700 ? saveButtons(true) : nullptr);
    col->addWidget(m_bottomBar);
    return page;
}

QWidget *ActivityAddOrEditBuySell::personBox(bool buyer)
{
    ActivityAddOrEditBuySellState &s = *m_state;
    const qint64 id = buyer ? s.widget.buyer_id : s.widget.seller_id;
    // The label holds markup (the bold name and its balance note): a text view shows it.
    auto *label = new MyText(buyer ? s.buyerLabel : s.sellerLabel, {.bold = id == -1});
    label->setObjectName(QStringLiteral("personLabel"));
    auto *inner = row({TablesUi::getCircleImage(QStringLiteral("person"), id), label});
    // The label takes the width left beside the picture. The cast relies on
    // DocumentEditorFrame::row() making a QHBoxLayout; with another layout type there it would be
    // invalid.
    static_cast<QHBoxLayout *>(inner->layout())->setStretch(1, 1);
    MyEditText::Options o;
    o.widget = inner;
    o.labelText = buyer ? QStringLiteral("خریدار") : QStringLiteral("فروشنده");
    // The box shows a picked person and is not typed in. On a purchase the seller's box gets the
    // tap handler and the buyer's does not; on a sale it is the other way round.
    o.readOnly = true;
    // Only the person's side is picked; the shop's side does nothing.
    if (buyer != s.isBuy)
        o.onTap = [this] { openPersonPicker(); };
    // Only a positive id has a person to view. The handler keeps the id this box was built with,
    // which stays right because a change of person is part of signature().
    if (id > 0) {
        auto *view = new MyIconButtonSmall([id] { Person::view(id); },
                                           MyIcons::icon(MyIcons::Kind::OpenInNew, MyColors::text_gray()));
        view->setToolTip(QStringLiteral("مشاهده شخص"));
        o.left_icons << view;
    }
    auto *box = new MyEditText(o);
    box->setObjectName(buyer ? QStringLiteral("buyerBox") : QStringLiteral("sellerBox"));
    return box;
}

void ActivityAddOrEditBuySell::openPersonPicker()
{
    // The pick goes to the state and not to the box, whose label and picture are fixed when it is
    // made; they follow with the next build.
    ActivitySelect::pickFor(this, QStringLiteral("person"), [this](qint64 id) { m_state->setPerson(id); });
}

QWidget *ActivityAddOrEditBuySell::payRow(const ActivityAddOrEditBuySellState::PayRow &p)
{
    ActivityAddOrEditBuySellState &s = *m_state;
    // The handlers capture this copy and never p, which refers to an element of the state's list.
    // The row can outlive that element's place in memory, as it is kept from build to build.
    const qint64 id = p.id;
    MyEditText::Options ao;
    ao.controller = s.payAmountController(id);
    ao.labelText = s.isBuy ? QStringLiteral("مبلغ پرداختی") : QStringLiteral("مبلغ دریافتی");
    ao.isPrice = true;
    ao.onChanged = [this, id](const QString &text) { m_state->setPayAmount(id, text); };
    auto *amountField = new MyEditText(ao);
    amountField->setObjectName(QStringLiteral("pay_amount_") + QString::number(id));

    MyEditText::Options fo;
    // The account's text comes through the controller, but the picture below is fixed at creation.
    // That is why payPanel() makes the row anew when its account changes.
    fo.controller = s.payFundController(id);
    fo.labelText = s.isBuy ? QStringLiteral("برداشت از") : QStringLiteral("واریز به");
    fo.readOnly = true;
    if (screenWidth() > 450)
        fo.prefixIconAsWidget = TablesUi::getCircleImage(FundAcc::TABLE, p.fundAccId);
    QPointer<ActivityAddOrEditBuySell> self(this);
    fo.onTap = [self, id] {
        ActivitySelect::Options so;
        so.kind = QStringLiteral("fund_acc");
        // The pick can come long after the tap, so the page is checked here and not when the
        // picker opens.
        so.onPick = [self, id](qint64 fundId) {
            if (self)
                self->m_state->setPayFund(id, fundId);
        };
        ActivitySelect::select(so);
    };
    auto *fundField = new MyEditText(fo);
    fundField->setObjectName(QStringLiteral("pay_fund_account_") + QString::number(id));

    auto *open = new MyIconButtonSmall(
        [self, id] {
            // Both persons are passed on to the other screen, so nothing opens before a person is
            // chosen. What isPersonSelected() returns decides it; the page shows no message of its
            // own here.
            if (!self || !self->m_state->isPersonSelected())
                return;
            ActivityAddOrEditBuySellState &st = *self->m_state;
            // The buyer is the payer and the seller the receiver for purchases and sales alike. An
            // entry that already exists is opened by its own id with "buy_sell_id" 0; only a new
            // cheque is given the invoice's id.
            ScreenHooks::open(QStringLiteral("ActivityAddOrEditPayRecive"),
                              {{QStringLiteral("payer_id"), st.widget.buyer_id},
                               {QStringLiteral("receiver_id"), st.widget.seller_id},
                               {QStringLiteral("pay_recive_id"), id},
                               {QStringLiteral("buy_sell_id"), 0},
                               {QStringLiteral("is_draft"), true}},
                              [self] {
                                  // The payment may have been changed in the other screen, so the
                                  // sums are worked out again when it reports back.
                                  if (self)
                                      self->m_state->calculateSum();
                              });
        },
        MyIcons::icon(MyIcons::Kind::Edit, MyColors::text_gray()));
    open->setObjectName(QStringLiteral("pay_open_") + QString::number(id));
    auto *close = new MyIconButtonSmall(
        [self, id] {
            if (self)
                self->m_state->removePay(id);
        },
        MyIcons::icon(MyIcons::Kind::Close, MyColors::red()));
    close->setObjectName(QStringLiteral("pay_close_") + QString::number(id));
    auto *r = row({amountField, fundField, open, close});
    r->setObjectName(QStringLiteral("pay_row_") + QString::number(id));
    // The two fields share the spare width 3 to 2, roughly 300 and 200 of 500 pixels, while the
    // icon buttons keep their own size. The casts rest on the same layout type as in personBox().
    static_cast<QHBoxLayout *>(r->layout())->setStretch(0, 3);
    static_cast<QHBoxLayout *>(r->layout())->setStretch(1, 2);
    return r;
}

QWidget *ActivityAddOrEditBuySell::payPanel()
{
    ActivityAddOrEditBuySellState &s = *m_state;
    QList<QWidget *> children;
    QList<QWidget *> rows;
    const bool wide = screenWidth() > 450;
    for (const ActivityAddOrEditBuySellState::PayRow &p : s.payRows) {
        // A new id creates an empty record here, which the steps below fill. The reference is used
        // only within this turn of the loop.
        PayRowWidget &kept = m_payRows[p.id];
        // A row is reused as long as its account and its side of the 450 pixel limit are
        // unchanged, which keeps its text, caret and selection. Both decide the picture in the
        // account field, which cannot be changed afterwards.
        if (kept.row && (kept.fundAccId != p.fundAccId || kept.wide != wide)) {
            // Deferred deletion, since the change may have been started from one of this row's own
            // handlers. The pointer is cleared at once, so that the test below makes the
            // replacement in the same build.
            kept.row->deleteLater();
            kept.row = nullptr;
        }
        if (!kept.row) {
            kept.row = payRow(p);
            kept.fundAccId = p.fundAccId;
            kept.wide = wide;
        }
        rows << kept.row;
    }
    children << rows;

    QPointer<ActivityAddOrEditBuySell> self(this);
    QList<QWidget *> buttons;
    auto *add = new MyBtn(
        [self] {
            if (!self || !self->m_state->isPersonSelected())
                return;
            const qint64 added = self->m_state->addPayAsDraft(0);
            // Built directly, because the row's widget has to exist before focusPayField() can
            // find it by the id just returned.
            self->build();
            // Typing goes on in the new row.
            self->focusPayField({.draftId = added});
        },
        QStringLiteral("افزودن ردیف جدید"), {.icon = MyIcons::Kind::Add, .type = 3});
    add->setObjectName(QStringLiteral("addPayRow"));
    buttons << add;
    // Offered while something remains; the bottom text tells of every change of the remainder.
    auto *settle = new MyBtn(PageLook::call(m_state.get(), &ActivityAddOrEditBuySellState::tasviye),
                             QStringLiteral("تسویه حساب"), {.type = 3});
    settle->setObjectName(QStringLiteral("settle"));
    settle->setVisible(s.calculateCheckOutBtn());
    // The button is the context of the connection, so the connection ends with the button.
    // Otherwise each rebuild would leave behind a handler that still refers to a deleted button.
    connect(&s, &ActivityAddOrEditBuySellState::bottomTextChanged, settle,
            [settle, &s] { settle->setVisible(s.calculateCheckOutBtn()); });
    buttons << settle;
    auto *buttonRow = row(buttons);
    // Equal stretches at both ends keep the buttons in the middle.
    static_cast<QHBoxLayout *>(buttonRow->layout())->insertStretch(0, 1);
    static_cast<QHBoxLayout *>(buttonRow->layout())->addStretch(1);
    children << buttonRow;

    // The attached cheques.
    auto *chequeBox = new QWidget;
    auto *flow = new FlowLayout(chequeBox);
    for (const ActivityAddOrEditBuySellState::ChequeRow &c : s.chequeRows) {
        const qint64 id = c.id;
        MyTag::Options to;
        to.type = 1;
        to.bg_color = QColor(QStringLiteral("#3159e6"));
        // Any state other than PASSED and NOT_PASSED shows the clock.
        to.icon = MyIcons::icon(c.isPassed == Cheque::PASSED       ? MyIcons::Kind::Check
                                : c.isPassed == Cheque::NOT_PASSED ? MyIcons::Kind::Close
                                                                   : MyIcons::Kind::Clock,
                                MyTag::selectionText()); // the chip's own text colour, in both themes
        to.onTagPressed = [self, id] {
            ScreenHooks::open(QStringLiteral("ActivityAddOrEditCheque"),
                              {{QStringLiteral("cheque_id"), id},
                               {QStringLiteral("buy_sell_id"), 0},
                               {QStringLiteral("payer_id"), -1},
                               {QStringLiteral("receiver_id"), -1},
                               {QStringLiteral("is_draft"), true}},
                              [self] {
                                  if (self)
                                      self->m_state->calculateSum();
                              });
        };
        to.onCloseIconPressed = [self, id] {
            MyPopup::AlertOptions ao;
            ao.desc = QStringLiteral("آیا برای حذف مطمئن هستید؟");
            ao.yes = QStringLiteral("بله");
            ao.no = QStringLiteral("لغو");
            // The question may still be open when the page is closed, so the page is checked once
            // more when the answer is yes.
            ao.yes_work = [self, id] {
                if (self)
                    self->m_state->removeCheque(id);
            };
            ao.no_work = [] {};
            MyPopup::dialogAlert(QStringLiteral("توجه"), ao);
        };
        auto *tag = new MyTag(Formater::amountBold(c.amount, c.amountText) + QLatin1Char(' ') + G::currency(), to);
        tag->setObjectName(QStringLiteral("cheque_") + QString::number(id));
        flow->addWidget(tag);
    }
    auto *attach = new MyBtn(
        [self] {
            if (!self || !self->m_state->isPersonSelected())
                return;
            ActivityAddOrEditBuySellState &st = *self->m_state;
            // There is no cheque yet, so its id is 0, and the invoice's id and both persons are
            // passed for the new one.
            ScreenHooks::open(QStringLiteral("ActivityAddOrEditCheque"),
                              {{QStringLiteral("cheque_id"), 0},
                               {QStringLiteral("buy_sell_id"), st.invoiceId()},
                               {QStringLiteral("payer_id"), st.widget.buyer_id},
                               {QStringLiteral("receiver_id"), st.widget.seller_id},
                               {QStringLiteral("is_draft"), true}},
                              [self] {
                                  if (self)
                                      self->m_state->calculateSum();
                              });
        },
        QStringLiteral("ضمیمه چک"), {.type = 3});
    attach->setObjectName(QStringLiteral("attachCheque"));
    flow->addWidget(attach);
    MyEditText::Options co;
    co.labelText = QStringLiteral("چک‌های ضمیمه شده");
    co.widget = chequeBox;
    children << new MyEditText(co);

    MyExpandLayout::Options eo;
    // Every build makes a new section, so the fold state has to come from the stored preference;
    // otherwise a rebuild would open a section the user had closed. It starts open for a user with
    // nothing stored.
    eo.initialStateOpen = pref(QStringLiteral("_pay_recive_box_open"), QStringLiteral("1")) == QLatin1String("1");
    eo.onExpansionChanged = [self](bool open) {
        if (self)
            self->setPref(QStringLiteral("_pay_recive_box_open"), open);
    };
    // The section takes the rows in before they are shown below: a widget shown without a parent
    // would open as a window of its own.
    auto *section = new MyExpandLayout(
        children, s.isBuy ? QStringLiteral("پرداختی‌ها") : QStringLiteral("دریافتی‌ها"), eo);
    section->setObjectName(QStringLiteral("payments"));
    // Kept rows were hidden when the last frame went.
    for (QWidget *r : std::as_const(rows))
        r->show();
    return section;
}

QWidget *ActivityAddOrEditBuySell::otherPanel()
{
    ActivityAddOrEditBuySellState &s = *m_state;
    QPointer<ActivityAddOrEditBuySell> self(this);
    // The discount row gets the type as a fixed value, so flipping it shows only in a new frame;
    // offType is in signature() for that reason. The amount itself goes through the state's
    // controller.
    QList<QWidget *> children{DocumentEditorFrame::discountRow(
        {.controller = s.edtOff.get(),
         .offType = s.offType,
         .flipType = PageLook::call(m_state.get(), &ActivityAddOrEditBuySellState::flipOffType),
         .changed = PageLook::call(m_state.get(), &ActivityAddOrEditBuySellState::calculateSum)})};

    auto field = [](TextController *c, const QString &label, int max, int lines, const QString &name) {
        return DocumentEditorFrame::textField(c, label, name, std::nullopt, max, lines);
    };
    children << field(s.edtInvoiceInfo.get(), QStringLiteral("شرح فاکتور"), 2000, 3, QStringLiteral("edtInvoiceInfo"));
    children << field(s.edtInfo.get(), QStringLiteral("اطلاعات بیشتر"), 2000, 1, QStringLiteral("edtInfo"));
    if (!s.isBuy)
        children << field(s.edtTrakingCode.get(), QStringLiteral("کد رهگیری مرسوله"), 64, 1,
                          QStringLiteral("edtTrakingCode"));
    MyExpandLayout::Options eo;
    // Uses a key of its own, so this section and the payments fold independently of each other.
    eo.initialStateOpen = pref(QStringLiteral("_other_box_open"), QStringLiteral("1")) == QLatin1String("1");
    eo.onExpansionChanged = [self](bool open) {
        if (self)
            self->setPref(QStringLiteral("_other_box_open"), open);
    };
    auto *section = new MyExpandLayout(children, QStringLiteral("سایر"), eo);
    section->setObjectName(QStringLiteral("others"));
    return section;
}

QWidget *ActivityAddOrEditBuySell::saveButtons(bool inBar)
{
    ActivityAddOrEditBuySellState &s = *m_state;
    QPointer<ActivityAddOrEditBuySell> self(this);
    // The two flags are handed to save() unchanged. One helper makes all the buttons, so they
    // share width, type and the check that the page is still there.
    auto make = [self](const QString &text, const QString &name, bool saveAndNew, bool tasviye) {
        auto *b = new MyBtn(
            [self, saveAndNew, tasviye] {
                if (self)
                    self->m_state->save(saveAndNew, tasviye);
            },
            text, {.type = 1});
        b->setObjectName(name);
        b->setFixedWidth(150);
        return b;
    };
    QList<QWidget *> buttons{make(QStringLiteral("ذخیره (Ctrl+S)"), QStringLiteral("saveBtn"), false, false)};
    // Left out when an existing invoice is edited and when the page belongs to a sale session,
    // which shows in a session index or a callback for the saved sale. Two buttons remain in those
    // cases.
    if (!s.isEdit && !s.widget.saleSessionIndex.has_value() && !s.widget.onSaleSessionSaved)
        buttons << make(QStringLiteral("ذخیره و جدید"), QStringLiteral("saveAndNewBtn"), true, false);
    buttons << make(QStringLiteral("تسویه و ذخیره"), QStringLiteral("saveAndTasviyeBtn"), false, true);
    return DocumentEditorFrame::buttonBox(buttons, inBar, QStringLiteral("saveButtons"));
}

QList<ActivityAddOrEditBuySell::SpeedItem> ActivityAddOrEditBuySell::speedItems()
{
    QList<SpeedItem> items;
    // The setting is one string with "#" before each entry: "#12#sku7" splits into an empty part,
    // which is skipped, then product 12 and SKU 7. The stored order is the order of the buttons.
    for (const QString &item : Settings::getString(QStringLiteral("speed_panel_products")).split(QLatin1Char('#'))) {
        if (item.isEmpty())
            continue;
        if (item.startsWith(QLatin1String("sku"))) {
            const qint64 sku = Test::tInt(item.mid(3));
            if (sku > 0 && SKU::isExist(sku))
                items.append({item, 0, sku, SKU::getName(sku)});
            // Taken for a missing SKU too, so that an entry such as "sku7" is never tried as a
            // product number.
            continue;
        }
        const qint64 product = Test::tInt(item);
        // Deleted products and those that isAdvanced() reports get no button. An entry left out
        // here is also not preselected when the list is edited.
        if (product > 0 && Product::isExist(product) && !Product::isAdvanced(product))
            items.append({item, product, 0, Product::getName(product)});
    }
    return items;
}

void ActivityAddOrEditBuySell::tapSpeedItem(const SpeedItem &item)
{
    ActivityAddOrEditBuySellState &s = *m_state;
    if (!s.listMaker)
        return;
    // Asked again on each tap: speedItems() checked it when the panel was built, and the item may
    // have been deleted since.
    const bool exists = item.skuId > 0 ? SKU::isExist(item.skuId) : Product::isExist(item.productId);
    if (!exists) {
        Common::showSnackBar(QStringLiteral("این کالا حذف شده است."), MyIcons::Kind::Delete);
        return;
    }
    std::shared_ptr<ListStruct> found;
    for (const auto &line : s.listMaker->lines) {
        // A removed line stays in the list with its mark. Counting it up would change a line the
        // user took out, so the item is added as a new line instead.
        if (line->is_remove)
            continue;
        // A SKU is matched by its own id. A plain product matches only lines without a SKU, so
        // tapping product 12 leaves a line for one of its SKUs alone.
        if ((item.skuId > 0 && line->sku_id == item.skuId)
            || (item.skuId == 0 && line->sku_id == 0 && line->product_id == item.productId)) {
            found = line;
            break;
        }
    }
    if (!found) {
        // The list maker is given a prefixed key: a SKU entry such as "sku7" already has its
        // prefix, while product 12 has to become "product12".
        s.listMaker->state().loadProductToListFast(
            item.skuId > 0 ? item.item : QStringLiteral("product") + QString::number(item.productId));
        QString text = QStringLiteral("# به لیست اضافه شد.");
        Common::showSnackBar(text.replace(QLatin1Char('#'), item.label), MyIcons::Kind::Cart);
    } else {
        found->count += 1;
        // The count field shows its own text, so the raised number is written there as well. A
        // line without a text holder has only the number to change.
        if (found->countText)
            found->countText->setText(Formater::formater(found->count));
        s.listMaker->state().checkRowIds();
        // Each placeholder is filled once, so a label holding "#" or "x" stays as it is.
        const QString tpl = QStringLiteral("# به x عدد افزایش پیدا کرد.");
        const int hash = int(tpl.indexOf(QLatin1Char('#'))), x = int(tpl.indexOf(QLatin1Char('x')));
        // The template is cut at its two marks, which works only while "#" stands before "x". For
        // label P and a new count of 3 the parts are P, the words between the marks, a bold 3 and
        // the words after "x".
        const QString text = item.label + tpl.mid(hash + 1, x - hash - 1) + Test::bold(Formater::formater(found->count))
                             + tpl.mid(x + 1);
        Common::showSnackBar(text, MyIcons::Kind::Cart);
    }
    if (s.listMaker->refresh)
        s.listMaker->refresh();
    if (s.rebuild)
        s.rebuild();
}

QWidget *ActivityAddOrEditBuySell::speedPanel()
{
    auto [panel, col] = Boxes::namedColumn(QStringLiteral("speedPanel"), {0, 0, 0, 0}, 4);
    auto *header = new QWidget;
    header->setAutoFillBackground(true);
    QPalette hp = header->palette();
    hp.setColor(QPalette::Window, MyColors::green());
    header->setPalette(hp);
    QPointer<ActivityAddOrEditBuySell> self(this);
    auto *close = new MyIconButtonSmall(
        [self] {
            if (!self)
                return;
            // Stored before build(), because buildForm() reads the preference again; in the other
            // order the panel would come straight back.
            self->setPref(QStringLiteral("showSpeedPanell"), false);
            self->build();
        },
        MyIcons::icon(MyIcons::Kind::Close, MyColors::text_always_white()));
    close->setToolTip(QStringLiteral("مخفی کردن لیست دسترسی سریع کالا"));
    auto *title =
        new MyText(QStringLiteral("دسترسی سریع به کالاها"), {.color = MyColors::text_always_white(), .size = 12});
    title->setToolTip(QStringLiteral("برای استفاده از این بخش کافیست کالاهای پرفروش را در این لیست اضافه کنید.\n"
                                     "سپس در زمان فروش اگر روی کالا کلیک کنید بصورت خودکار به لیست فروش\n"
                                     "اضافه خواهد شد. "));
    const QList<SpeedItem> items = speedItems();
    auto *edit = new MyIconButtonSmall(
        [self, items] {
            // The picker's own argument names and keys ("product12", "sku7").
            QStringList preselected;
            // The reverse of the conversion in the result handler: the stored "12" becomes
            // "product12" and "sku7" stays as it is.
            for (const SpeedItem &i : items)
                preselected << (i.item.startsWith(QLatin1String("sku")) ? i.item : QStringLiteral("product") + i.item);
            ScreenHooks::Args args{{QStringLiteral("multi"), true}, {QStringLiteral("selected_ids"), preselected}};
            ScreenHooks::open(QStringLiteral("ActivitySelectProduct"),
                              ScreenHooks::withResult(args, [self](const QVariant &result) {
                                  QString value;
                                  // The prefix comes off and "#" goes in front, so "product12" and
                                  // "sku7" are stored as "#12#sku7", the form speedItems() splits.
                                  // The key is taken by value because remove() changes it.
                                  for (QString key : result.toStringList())
                                      value += QLatin1Char('#') + key.remove(QStringLiteral("product"));
                                  // Stored even when the page has been closed meanwhile; only the
                                  // rebuild needs the page. Unlike the fold states, this key
                                  // carries no login name.
                                  Settings::setString(QStringLiteral("speed_panel_products"), value);
                                  if (self)
                                      self->build();
                              }));
        },
        MyIcons::icon(MyIcons::Kind::Edit, MyColors::text_always_white()));
    edit->setToolTip(QStringLiteral("ویرایش کالاهای لیست دسترسی سریع"));
    edit->setObjectName(QStringLiteral("speedPanelEdit"));
    auto *hl = Boxes::row(header, {4, 4, 4, 4});
    hl->addWidget(close);
    hl->addWidget(title, 1);
    hl->addWidget(edit);
    col->addWidget(header);

    auto *grid = new QWidget;
    auto *gl = new QGridLayout(grid);
    gl->setContentsMargins(4, 4, 4, 100);
    // As many columns as 70 pixels fit into a fifth of the page, and at least one. At 1200 that is
    // 240 / 70 = 3 columns; below 350 the division gives 0, which would otherwise be a divisor in
    // the next step.
    const int columns = std::max(1, screenWidth() / 5 / 70);
    // Square cells across the panel's width.
    const int cell = std::max(40, (std::max(screenWidth() / 5 - 2, 200) - 8 - 4 * (columns - 1)) / columns);
    gl->setSpacing(4);
    for (int i = 0; i < items.size(); ++i) {
        // Each button's handler keeps a copy of its entry, as the list ends with this method.
        const SpeedItem item = items.at(i);
        auto *b = new MyBtn(
            [self, item] {
                if (self)
                    self->tapSpeedItem(item);
            },
            item.label, {.text_size = 10, .type = 4, .wrap = true});
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        b->setObjectName(QStringLiteral("speed_") + item.item);
        b->setFixedSize(cell, cell);
        // Fills row by row: with 3 columns, entry 4 lands in row 1, column 1, counted from 0.
        gl->addWidget(b, i / columns, i % columns);
    }
    // An empty row below the last button takes the spare height, so the buttons stay at the top.
    // With 7 entries in 3 columns rows 0 to 2 are used and row 3 stretches.
    gl->setRowStretch(int(items.size()) / columns + 1, 1);
    auto *scroll = new QScrollArea;
    // Lets the grid grow to the size of the view; without it the stretching row above would have
    // no spare height to take.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(grid);
    col->addWidget(scroll, 1);
    return panel;
}

QWidget *ActivityAddOrEditBuySell::saveDraftBtn()
{
    QPointer<ActivityAddOrEditBuySell> self(this);
    auto *b = new MyBtn(PageLook::call(m_state.get(), &ActivityAddOrEditBuySellState::saveDraft),
                        QStringLiteral("ذخیره پیش‌نویس"), {.icon = MyIcons::Kind::Edit, .type = 1});
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    b->setObjectName(QStringLiteral("saveDraftBtn"));
    // At least the width of its neighbours' column, wider when its text needs it.
    b->setMinimumWidth(180);
    return b;
}

// m_state is empty until the constructor body has made it, and a page without a state has nothing
// to lose.
bool ActivityAddOrEditBuySell::hasUnsavedWork() const { return m_state && m_state->hasUnsavedWork(); }

// The callback is handed over to the state, which decides if and when it runs.
void ActivityAddOrEditBuySell::askBeforeQuit(std::function<void()> quit) { m_state->askBeforeQuit(std::move(quit)); }

void ActivityAddOrEditBuySell::keyPressEvent(QKeyEvent *event)
{
    // An inactive sale of the three-sales screen answers no key and holds back no pop.
    if (!isActive()
        || !DocumentEditorFrame::answerKey(
            event, [this] { m_state->save(); }, [this] { m_state->askForClose(); }))
        QWidget::keyPressEvent(event);
}

void ActivityAddOrEditBuySell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout changes at 600 and 700 pixels.
    auto band = [](int w) { return (w >= 600 ? 1 : 0) + (w >= 700 ? 1 : 0) + (w > 700 ? 1 : 0); };
    // Widths 599, 600, 700 and 701 give bands 0, 1, 2 and 3. 700 is a band of its own, because the
    // quick panel is allowed from 700 while the save buttons move to the bar only above it.
    // Resizing within a band asks for no rebuild, and neither does a page whose width is forced.
    if (m_editor->forcedWidth() == 0 && band(screenWidth()) != band(m_editor->builtWidth()) && m_state->rebuild)
        m_state->rebuild();
}
