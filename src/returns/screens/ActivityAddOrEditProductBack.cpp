/*
 * Shows the return editor's form around a state object that holds the text controllers, the ids
 * and the saving. The constructor makes and initialises the state first, then the picture, the
 * date view and the line table. These three are kept, while build() makes the form around them and
 * the other fields anew. A tap or the save button goes to the state, and a denied or missing
 * return gets a bare form and a page that closes itself.
 */
#include "returns/screens/ActivityAddOrEditProductBack.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/TextController.h"
#include "db/Img.h"
#include "lineitems/ListMaker.h"
#include "lineitems/screens/ListMakerView.h"
#include "lists/screens/ActivitySelect.h"
#include "records/BackBuySell.h"
#include "sales/screens/DocumentEditorFrame.h"
#include "ui/CommonUi.h"
#include "ui/MyDateView.h"
#include "ui/MyEditText.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/PageLook.h"
#include "ui/TablesUi.h"

#include <QTimer>
#include <QVBoxLayout>

ActivityAddOrEditProductBack::ActivityAddOrEditProductBack(qint64 buyer_id, qint64 seller_id, qint64 back_buy_sell_id,
                                                           QWidget *parent)
    : DocumentEditorPage(QStringLiteral("ActivityAddOrEditProductBack"), {}, parent)
{
    m_state = std::make_unique<ActivityAddOrEditProductBackState>(
        ProductBackArgs{buyer_id, seller_id, back_buy_sell_id}, prompts());
    ActivityAddOrEditProductBackState &s = *m_state;
    // The closures below may run when the page is already gone; the QPointer is null by then, so
    // they can tell.
    QPointer<ActivityAddOrEditProductBack> self(this);
    wire(s, BackBuySell::TABLE);
    // m_img is read when the hook is called, not here: the picture view is made further down, so a
    // save must not run before that.
    s.saveImage = [self](qint64 id) {
        if (!self)
            return;
        Img::TakenPicture picture = self->m_img->takenPicture();
        Img::saveImage(picture, BackBuySell::preImageName, id);
        self->m_img->takenPictureSaved(picture);
    };
    // Has to come before the controls: the date view starts with the text of edtDate, and
    // listMaker, denied and missing are read from the state below.
    s.initState();

    MyImageView::Options io;
    io.size = 100;
    io.edit_mode = true;
    // A new return's picture is taken under id 0 and moved to its own name by the save.
    m_img = new MyImageView(G::imgDir() + BackBuySell::preImageName + QString::number(s.widget.back_buy_sell_id)
                                + QStringLiteral(".jpg"),
                            io, this);
    // The kept controls are children of the page from the start. Hidden, they don't show outside
    // the form until build() places them, which it never does for a denied or missing return.
    m_img->hide();
    m_date = new MyDateView(s.edtDate->text(), QStringLiteral("تاریخ"), this);
    m_date->setObjectName(QStringLiteral("edtDate"));
    m_date->hide();
    // One way only: the date view writes into the state's controller, and nothing here carries a
    // later change of edtDate back to the view.
    connect(m_date, &MyDateView::textChanged, this, [this](const QString &t) { m_state->edtDate->setText(t); });
    if (s.listMaker)
        makeLineEditor(*s.listMaker);
    build();
    // The page can't close inside its own constructor, as the caller is still waiting for it. The
    // zero timer closes it on the next turn of the event loop. A denied return also gets a
    // message, a missing one closes silently.
    if (s.denied || s.missing) {
        const bool denied = s.denied;
        QTimer::singleShot(0, this, [self, denied] {
            if (!self)
                return;
            Common::closePage(self);
            if (denied)
                MyPopup::noPermision();
        });
    }
}

// Members are destroyed right after this body, but child widgets only later, in the base QWidget
// destructor. Without the explicit drop the line frame would outlive m_state.
ActivityAddOrEditProductBack::~ActivityAddOrEditProductBack()
{
    // The line editor's frame refers to the state's ListMaker: it goes first.
    dropFormAndLines();
}

void ActivityAddOrEditProductBack::build()
{
    // The kept controls outlive the frame they sit in.
    m_editor->dropForm({m_img, m_date, m_lines.data()});
    ActivityAddOrEditProductBackState &s = *m_state;
    if (s.denied || s.missing) {
        m_editor->setForm(s.denied ? Common::noPermissionUi() : new QWidget);
        return;
    }

    // m_lines stays null when the state has no ListMaker, and the form then goes without a line
    // table.
    QList<QWidget *> children{personField(true), personField(false)};
    if (m_lines) {
        // The line table takes the window's width: its columns and totals need the room.
        MyScaffold::fillWindowWidth(m_lines);
        children << m_lines;
        m_lines->show();
    }
    m_date->show();
    children << m_date;
    const auto text = [](TextController *c, const QString &label, MyIcons::Kind icon, int lines, const QString &name) {
        MyEditText::Options o;
        o.controller = c;
        o.labelText = label;
        o.prefixIconData = icon;
        o.max_lenght = 1000;
        o.max_line = lines;
        auto *e = new MyEditText(o);
        e->setObjectName(name);
        return e;
    };
    children << text(s.edtInvoiceInfo.get(), QStringLiteral("شرح فاکتور"), MyIcons::Kind::Info, 3,
                     QStringLiteral("edtInvoiceInfo"));
    children << text(s.edtInfo.get(), QStringLiteral("اطلاعات بیشتر"), MyIcons::Kind::Edit, 1,
                     QStringLiteral("edtInfo"));

    m_img->show();
    MyScaffold::AddEditOptions o;
    o.img = m_img;
    m_editor->setForm(MyScaffold::getAddEditUi([this] { save(); }, children, this, s.title(), o));
}

QWidget *ActivityAddOrEditProductBack::personField(bool buyer)
{
    ActivityAddOrEditProductBackState &s = *m_state;
    const qint64 id = buyer ? s.widget.buyer_id : s.widget.seller_id;
    // A field of its own controller, owned by the field.
    auto *name = new TextController(buyer ? s.edtBuyer : s.edtSeller);
    MyEditText::Options o;
    o.controller = name;
    o.labelText = buyer ? QStringLiteral("خریدار") : QStringLiteral("فروشنده");
    o.readOnly = true;
    o.prefixIconData = MyIcons::Kind::Person;
    o.prefixIconAsWidget = TablesUi::getCircleImage(QStringLiteral("person"), id);
    o.onTap = [this, buyer] { tapPerson(buyer); };
    auto *field = new MyEditText(o);
    // The controller is made before the field that takes it, so it gets its parent only here; from
    // now on it is deleted with the field.
    name->setParent(field);
    field->setObjectName(buyer ? QStringLiteral("buyer") : QStringLiteral("seller"));
    return field;
}

void ActivityAddOrEditProductBack::tapPerson(bool buyer)
{
    // Only the tapped side is asked: tapPerson(true) looks at canPickBuyer() and ignores
    // canPickSeller().
    if (buyer ? !m_state->canPickBuyer() : !m_state->canPickSeller())
        return;
    ActivitySelect::pickFor(this, QStringLiteral("person"), [this](qint64 id) { m_state->setPerson(id); });
}

void ActivityAddOrEditProductBack::save()
{
    // The button stays off while the save runs.
    QWidget *frame = m_editor->form();
    // Held weakly, since the save may take the form down and the button with it. After the save
    // only this local pointer is used, and a null one is skipped.
    QPointer<QWidget> button = frame ? frame->findChild<QWidget *>(QStringLiteral("saveButton")) : nullptr;
    if (button)
        button->setEnabled(false);
    m_state->save();
    if (button)
        button->setEnabled(true);
}

bool ActivityAddOrEditProductBack::hasUnsavedWork() const
{
    const ActivityAddOrEditProductBackState &s = *m_state;
    if (s.closed || s.denied || s.missing || s.saving)
        return false;
    // An edit counts as unsaved work even when nothing was changed; a new return counts only once
    // it has a live line.
    return s.isEdit || DocumentEditorFrame::anyLiveLine(s.listMaker.get());
}

void ActivityAddOrEditProductBack::askBeforeQuit(std::function<void()> quit)
{
    DocumentEditorFrame::askQuitWithoutSaving(m_state->title(), std::move(quit));
}
