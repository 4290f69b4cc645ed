/*
 * Lays out the pre-invoice form and passes what the user does on to the state object, which holds
 * the values and does the sums and the save. The constructor makes the state, then the line
 * editor, then the first form. Edits go from the widgets to m_state; the total comes back by a
 * signal. build() makes the form's widgets again around the same line editor, and signature()
 * gathers the values that the layout depends on. A width above 700 moves the buttons into the
 * bottom bar.
 */
#include "preinvoice/screens/ActivityAddOrEditPreInvoice.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/ScreenHooks.h"
#include "core/TextController.h"
#include "lineitems/ListMaker.h"
#include "lineitems/screens/ListMakerView.h"
#include "lists/screens/ActivitySelect.h"
#include "records/PreInvoice.h"
#include "sales/ActivityAddOrEditBuySellState.h"
#include "sales/screens/DocumentEditorFrame.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyAppBar.h"
#include "ui/MyBtn.h"
#include "ui/MyCheckBox.h"
#include "ui/MyDateView.h"
#include "ui/MyEditText.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/SegmentedControl.h"
#include "ui/TablesUi.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

MyEditText *preInvoiceField(TextController *c, const QString &label, const QString &name,
                            std::optional<MyIcons::Kind> icon = std::nullopt, int max = 100, int lines = 1)
{
    return DocumentEditorFrame::textField(c, label, name, icon, max, lines);
}

} // namespace

ActivityAddOrEditPreInvoice::ActivityAddOrEditPreInvoice(qint64 preInvoiceId, qint64 personId, QWidget *parent)
    // The editor's one question is the one before leaving.
    : DocumentEditorPage(QStringLiteral("ActivityAddOrEditPreInvoice"), {.askIcon = MyIcons::Kind::Exit}, parent)
{
    m_state = std::make_unique<ActivityAddOrEditPreInvoiceState>(preInvoiceId, personId, prompts());
    ActivityAddOrEditPreInvoiceState &s = *m_state;
    QPointer<ActivityAddOrEditPreInvoice> self(this);
    // Typing changes nothing the layout depends on, so the field keeps its focus.
    wire(s, PreInvoice::TABLE, [this] { return signature(); });
    s.initState();

    makeLineEditor(*s.listMaker);
    // The label belongs to the form and is replaced by build(), so the handler goes through
    // m_totalText and does nothing while that is null; buildForm() then reads the current total
    // from the state itself.
    connect(&s, &ActivityAddOrEditPreInvoiceState::totalTextChanged, this, [this](const QString &text) {
        if (m_totalText)
            m_totalText->setText(QStringLiteral("مجموع: ") + text);
    });
    build();
    // Runs from the event loop, after this constructor has returned. With `this` as the context,
    // it is dropped if the page is destroyed before that.
    QTimer::singleShot(0, this, PageLook::call(m_state.get(), &ActivityAddOrEditPreInvoiceState::afterFirstFrame));
}

// m_state is a member of this class, while the remaining child widgets are deleted later, by the
// QWidget base. Left to that order, widgets would outlive the state they refer to, so the work is
// done in this body.
ActivityAddOrEditPreInvoice::~ActivityAddOrEditPreInvoice()
{
    // The line editor's frame refers to the state's ListMaker: it goes first.
    dropFormAndLines();
}

// Person 7, no walk-in, tax on, discount as an amount, a saved pre-invoice and a wide page give
// "7,0,1,0,1,1". When the layout comes to depend on another value, add it here, or the signature
// stays equal across a change of it.
QString ActivityAddOrEditPreInvoice::signature() const
{
    const ActivityAddOrEditPreInvoiceState &s = *m_state;
    return QStringList{QString::number(s.person_id), QString::number(s.rahgozar), QString::number(s.haveTax),
                       QString::number(s.offType),   QString::number(s.isEdit),   QString::number(screenWidth() > 700)}
        .join(QLatin1Char(','));
}

void ActivityAddOrEditPreInvoice::build()
{
    // The line editor is named as the widget to keep, and buildForm() puts it back. The two
    // pointers below led into the dropped form, so they are cleared before anything can use them.
    m_editor->dropForm({m_lines.data()});
    m_bottomBar = nullptr;
    m_totalText = nullptr;
    m_editor->builtFor(signature());
    m_editor->setForm(buildForm());
}

QWidget *ActivityAddOrEditPreInvoice::buildForm()
{
    ActivityAddOrEditPreInvoiceState &s = *m_state;
    const int width = screenWidth();
    MyAppBar::Options bar;
    bar.title = s.title();
    // The back control leaves without asking; Esc asks.
    bar.onClose = PageLook::closer(this);
    QVBoxLayout *col = nullptr;
    QWidget *page = DocumentEditorFrame::formPage(QStringLiteral("preInvoiceForm"), bar, &col);

    const DocumentEditorFrame::Body body = DocumentEditorFrame::scrolledBody(QStringLiteral("preInvoiceBody"));
    QVBoxLayout *fc = body.column;
    fc->addWidget(buyerPart());
    if (m_lines) {
        fc->addWidget(m_lines);
        // Qt hides a widget when its parent changes, so the reused line editor has to be shown
        // again.
        m_lines->show();
    }
    fc->addWidget(otherPanel());
    // Exactly 700 counts as narrow: the buttons then scroll with the form and the bottom bar holds
    // the total alone. signature() and resizeEvent() test the same limit and must change with it.
    if (width <= 700)
        fc->addWidget(buttons(false));
    fc->addStretch(1);
    body.scroll->setWidget(body.widget);
    col->addWidget(body.scroll, 1);

    MyText::Options to;
    to.color = MyColors::text_always_white();
    to.size = 14;
    to.align = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
    m_totalText = new MyText(QStringLiteral("مجموع: ") + s.totalText, to);
    m_totalText->setObjectName(QStringLiteral("totalText"));
    m_bottomBar = DocumentEditorFrame::bottomBar(m_totalText, width > 700 ? buttons(true) : nullptr);
    col->addWidget(m_bottomBar);
    return page;
}

// Shows three free text fields for a walk-in buyer, else the person field. The tick box is there
// only while person_id is 0, so a form built after a person is chosen no longer offers the walk-in
// choice.
QWidget *ActivityAddOrEditPreInvoice::buyerPart()
{
    ActivityAddOrEditPreInvoiceState &s = *m_state;
    QPointer<ActivityAddOrEditPreInvoice> self(this);
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    if (s.person_id == 0) {
        MyCheckBox::Options o;
        o.text = QStringLiteral("پیش‌فاکتور برای مشتری رهگذر");
        o.value = s.rahgozar;
        o.onChanged = [self](bool on) {
            if (self)
                self->m_state->setRahgozar(on);
        };
        auto *box = new MyCheckBox(o);
        box->setObjectName(QStringLiteral("rahgozar"));
        l->addWidget(box);
    }
    if (s.rahgozar) {
        l->addWidget(preInvoiceField(s.edtRahgozarName.get(), QStringLiteral("نام خریدار"),
                                     QStringLiteral("edtRahgozarName"), MyIcons::Kind::Person));
        l->addWidget(preInvoiceField(s.edtPhoneRahgozar.get(), QStringLiteral("تلفن خریدار"),
                                     QStringLiteral("edtPhoneRahgozar"), MyIcons::Kind::Phone));
        l->addWidget(preInvoiceField(s.edtAddressRahgozar.get(), QStringLiteral("آدرس خریدار"),
                                     QStringLiteral("edtAddressRahgozar"), MyIcons::Kind::Location));
    } else {
        MyEditText::Options o;
        o.controller = s.edtPerson.get();
        o.labelText = QStringLiteral("پیش‌فاکتور برای ");
        o.prefixIconAsWidget = TablesUi::getCircleImage(QStringLiteral("person"), s.person_id);
        o.readOnly = s.isEdit || s.person_id > 0;
        auto *icon = new MyIconButtonSmall(
            [self] {
                if (self)
                    self->openPersonPicker();
            },
            MyIcons::icon(MyIcons::Kind::Person, MyColors::text_gray()));
        o.left_icons << icon;
        o.onTap = [self] {
            if (self)
                self->openPersonPicker();
        };
        auto *person = new MyEditText(o);
        person->setObjectName(QStringLiteral("edtPerson"));
        l->addWidget(person);
    }
    return w;
}

void ActivityAddOrEditPreInvoice::openPersonPicker()
{
    ActivitySelect::pickFor(this, QStringLiteral("person"), [this](qint64 id) { m_state->setPerson(id); });
}

QWidget *ActivityAddOrEditPreInvoice::otherPanel()
{
    ActivityAddOrEditPreInvoiceState &s = *m_state;
    QPointer<ActivityAddOrEditPreInvoice> self(this);
    QList<QWidget *> children;

    // The date view is not bound to the controller: it starts from edtDate's text, and each change
    // is copied back so that the state follows what is shown.
    auto *date = new MyDateView(s.edtDate->text(), QStringLiteral("تاریخ"));
    date->setObjectName(QStringLiteral("preInvoiceDate"));
    connect(date, &MyDateView::textChanged, this, [self](const QString &t) {
        if (self)
            self->m_state->edtDate->setText(t);
    });
    auto *dateRow = DocumentEditorFrame::row({new MyText(QStringLiteral("تاریخ:"), {.size = 11}), date});
    static_cast<QHBoxLayout *>(dateRow->layout())->setStretch(1, 1);
    children << dateRow;

    // A flip changes offType and with it signature(), so the row can be made again for the other
    // type. Typing only calls calculateSum(), which leaves the signature alone.
    children << DocumentEditorFrame::discountRow(
        {.controller = s.edtOff.get(),
         .offType = s.offType,
         .flipType = PageLook::call(m_state.get(), &ActivityAddOrEditPreInvoiceState::flipOffType),
         .changed = PageLook::call(m_state.get(), &ActivityAddOrEditPreInvoiceState::calculateSum),
         .fieldIcon = MyIcons::Kind::Tag,
         .helpName = QStringLiteral("offHelp")});

    children << preInvoiceField(s.edtInvoiceInfo.get(), QStringLiteral("شرح پیش‌فاکتور"),
                                QStringLiteral("edtInvoiceInfo"), std::nullopt, 2000, 3);
    children << preInvoiceField(s.edtInfo.get(), QStringLiteral("اطلاعات بیشتر"), QStringLiteral("edtInfo"),
                                std::nullopt, 2000, 1);

    // haveTax doubles as the index of the chosen segment: 0 is "خیر" (no) and 1 is "بله" (yes).
    // The order of the labels is therefore tied to setChosen() and to the index == 1 test below.
    auto *tax = new SegmentedControl({QStringLiteral("خیر"), QStringLiteral("بله")}, QStringLiteral("haveTax"),
                                     &MyColors::color_primary);
    tax->setObjectName(QStringLiteral("haveTax"));
    tax->setChosen(int(s.haveTax));
    connect(tax, &SegmentedControl::clicked, this, [self](int index) {
        if (self)
            self->m_state->setHaveTax(index == 1);
    });
    auto *taxLabel = new MyText(
        QStringLiteral(
            "این پیش‌فاکتور شامل مالیات بر ارزش افزوده می‌باشد؟"),
        {});
    auto *taxRow = DocumentEditorFrame::row({taxLabel, tax});
    static_cast<QHBoxLayout *>(taxRow->layout())->setStretch(0, 1);
    children << taxRow;

    auto *section = new MyExpandLayout(children, QStringLiteral("سایر"));
    section->setObjectName(QStringLiteral("others"));
    return section;
}

QWidget *ActivityAddOrEditPreInvoice::buttons(bool inBar)
{
    ActivityAddOrEditPreInvoiceState &s = *m_state;
    QPointer<ActivityAddOrEditPreInvoice> self(this);
    auto make = [](std::function<void()> action, const QString &text, const QString &name,
                   std::optional<MyIcons::Kind> icon) {
        auto *b = new MyBtn(std::move(action), text, {.icon = icon, .type = 1});
        b->setObjectName(name);
        b->setMinimumWidth(150);
        return b;
    };
    QList<QWidget *> list{make(
        [self] {
            if (self)
                self->m_state->save();
        },
        QStringLiteral("ذخیره (Ctrl+S)"), QStringLiteral("saveBtn"), std::nullopt)};
    // The sale and the print work from the stored pre-invoice by its id, which is 0 until the
    // first save, so a new form gets the save button alone.
    if (s.isEdit) {
        list << make(
            [self] {
                if (self)
                    self->changeToSellBtn();
            },
            QStringLiteral("تبدیل به فروش"), QStringLiteral("changeToSellBtn"), MyIcons::Kind::Cart);
        list << make(
            [self] {
                if (self)
                    self->printBtn();
            },
            QStringLiteral("چاپ"), QStringLiteral("printBtn"), MyIcons::Kind::Print);
    }
    return DocumentEditorFrame::buttonBox(list, inBar, QStringLiteral("buttons"));
}

// Both sale ids go as 0, leaving the pre-invoice id to name the document. On return build() lays
// the form out from m_state and does not read the stored row again, so unsaved edits stay.
void ActivityAddOrEditPreInvoice::printBtn()
{
    QPointer<ActivityAddOrEditPreInvoice> self(this);
    ScreenHooks::open(QStringLiteral("ActivityInvoiceA4"),
                      {{QStringLiteral("buy_sell_id"), qint64(0)},
                       {QStringLiteral("back_buy_sell_id"), qint64(0)},
                       {PreInvoice::ID, m_state->pre_invoice_id},
                       {QStringLiteral("print_at_once"), false},
                       {QStringLiteral("delivery_note"), false}},
                      [self] {
                          if (self)
                              self->build();
                      });
}

void ActivityAddOrEditPreInvoice::changeToSellBtn()
{
    QPointer<ActivityAddOrEditPreInvoice> self(this);
    ScreenHooks::open(QStringLiteral("ActivityAddOrEditBuySell"), {{PreInvoice::ID, m_state->pre_invoice_id}}, [self] {
        if (self)
            self->build();
    });
}

// answerKey() gets both actions and reports whether it took the key; any other key goes on to
// QWidget's own handling.
void ActivityAddOrEditPreInvoice::keyPressEvent(QKeyEvent *event)
{
    if (!DocumentEditorFrame::answerKey(
            event, [this] { m_state->save(); }, [this] { m_state->askForClose(); }))
        QWidget::keyPressEvent(event);
}

void ActivityAddOrEditPreInvoice::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Compared with the width the form was built for, so a crossing made in many small steps is
    // still noticed: built at 690, the form is made again at 710, but one built at 710 stays as it
    // is at 900. With a forced width nothing is rebuilt here.
    if (m_editor->forcedWidth() == 0 && (screenWidth() > 700) != (m_editor->builtWidth() > 700) && m_state->rebuild)
        m_state->rebuild();
}

bool ActivityAddOrEditPreInvoice::hasUnsavedWork() const
{
    const ActivityAddOrEditPreInvoiceState &s = *m_state;
    if (s.closed || false)
        return false;
    // No comparison with the stored row is made, so an edit counts even when untouched. A new form
    // counts only by its lines: a buyer's name or a note alone gives false.
    return s.isEdit || DocumentEditorFrame::anyLiveLine(s.listMaker.get());
}

void ActivityAddOrEditPreInvoice::askBeforeQuit(std::function<void()> quit)
{
    DocumentEditorFrame::askQuitWithoutSaving(m_state->title(), std::move(quit));
}
