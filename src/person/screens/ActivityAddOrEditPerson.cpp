/*
 * Shows the form that adds or edits a person and saves it. The typed text, the picked groups, the
 * picture and the birthday live in the screen itself, while build() throws the visible frame away
 * and makes a new one around them whenever the groups or the creditor choice change. The pickers
 * run on their own and answer through setPickedGroups() and setPickedPoint(). save() runs its
 * checks one after the other and may start again after a confirmed warning; the page closes only
 * once the write has succeeded.
 */
#include "person/screens/ActivityAddOrEditPerson.h"

#include "account/Access.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/S.h"
#include "core/TextController.h"
#include "lists/screens/ActivitySelect.h"
#include "person/Person.h"
#include "person/PersonEditing.h"
#include "person/PersonGroup.h"
#include "person/screens/PersonGroupTags.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyCheckBox.h"
#include "ui/MyDateView.h"
#include "ui/MyEditText.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"

#include <QPointF>
#include <QVBoxLayout>

#include <exception>

namespace {
// Key of the opening amount, which is no column of the person; it serves as the controller's key
// and as the widget's object name.
const QString kDebt = QStringLiteral("debt");
}

ActivityAddOrEditPerson::ActivityAddOrEditPerson(qint64 personId, ScreenHooks::Args args, QWidget *parent)
    : QWidget(parent), m_id(personId), m_args(std::move(args)), m_groups(std::make_shared<QList<qint64>>())
{
    setObjectName(QStringLiteral("ActivityAddOrEditPerson"));
    setLayoutDirection(Qt::RightToLeft);
    Common::lightPage(this);
    // The controllers are made once, as children of the screen, before the first build(). The
    // edits of each later frame are tied to them again, so a rebuild loses no typed text.
    for (const QString &c : {Person::NAME, Person::PHONE, Person::ADDRESS, Person::LOCATION, Person::INFO, kDebt,
                             Person::POSTAL_CODE, Person::LINK, Person::CODE_SHENASE_MELI, Person::CODE_EGHTESADI})
        m_fields.insert(c, new TextController({}, this));

    MyImageView::Options io;
    io.size = 100;
    io.edit_mode = true;
    m_img = new MyImageView(G::imgDir() + Person::preImageName + QString::number(m_id) + QStringLiteral(".jpg"), io);

    QString birthday;
    if (m_id > 0) {
        const Person_i p = Person::getInstance(m_id);
        m_fields[Person::NAME]->setText(p.name);
        m_fields[Person::PHONE]->setText(p.phone);
        m_fields[Person::ADDRESS]->setText(p.address);
        m_fields[Person::INFO]->setText(p.info);
        m_fields[Person::POSTAL_CODE]->setText(p.postal_code);
        m_fields[Person::CODE_SHENASE_MELI]->setText(p.code_shenase_meli);
        m_fields[Person::CODE_EGHTESADI]->setText(p.code_eghtesadi);
        m_fields[Person::LINK]->setText(p.link);
        m_fields[Person::LOCATION]->setText(p.location);
        // The birthday goes through a local because the date view has no controller here: it takes
        // its text when it is made, below.
        birthday = p.birthday;
        *m_groups = PersonEditing::liveGroups(p.person_group);
    }
    MyDateView::Options dv;
    dv.onlyDate = true;
    dv.showClearBtn = true;
    m_birthday = new MyDateView(birthday, QStringLiteral("تاریخ تولد"), dv);

    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(0, 0, 0, 0);
    build();
}

// Null for a column that has no controller, as the hash then returns a default pointer.
TextController *ActivityAddOrEditPerson::field(const QString &column) const { return m_fields.value(column); }

QString ActivityAddOrEditPerson::debtLabel() const
{
    return m_isCreditor ? QStringLiteral("طلب قبلی") : QStringLiteral("بدهی قبلی");
}

// Makes the visible form from the current state. It runs from the constructor and again on each
// change of groups or creditor choice, so whatever must survive has to be kept outside the frame.
// The picture and the date view are first moved back to the screen, as they would otherwise be
// deleted along with the old frame.
void ActivityAddOrEditPerson::build()
{
    // The kept controls outlive the frame they sit in.
    if (m_img)
        m_img->setParent(this);
    m_birthday->setParent(this);
    // Deleted later, not at once: the rebuild can be started by the creditor box, which sits in
    // this very frame and is still inside its own callback.
    if (m_frame)
        m_frame->deleteLater();
    // Both point into the old frame. They are cleared so that a denied form, or an edit form
    // without an opening amount, leaves no pointer to a deleted widget.
    m_debtField = nullptr;
    m_groupField = nullptr;

    // An id below 1 is a person not yet stored and asks for the right to add; any other id asks
    // for the right to edit that person.
    m_denied = Access::isDeny(m_id < 1 ? QStringLiteral("add_person") : QStringLiteral("edit_person"), m_id);
    if (m_denied) {
        // The two are children of the screen now, in no layout; without the hide they would appear
        // on top of the notice when the screen is shown.
        m_img->hide();
        m_birthday->hide();
        m_frame = Common::noPermissionUi();
        m_col->addWidget(m_frame);
        return;
    }
    // Undoes both the hide of a denied build and the one that a change of parent brings in Qt.
    m_img->show();
    m_birthday->show();

    // Makes the edit for one column: the column picks the controller and names the widget, so it
    // must be a key of m_fields. Without other arguments it takes 100 characters in one line; the
    // information field, for instance, asks for 5000 and two lines.
    const auto text = [this](const QString &column, const QString &label, int maxLength = 100, int lines = 1) {
        MyEditText::Options o;
        o.controller = m_fields.value(column);
        o.labelText = label;
        o.max_lenght = maxLength;
        o.max_line = lines;
        auto *e = new MyEditText(o);
        e->setObjectName(column);
        return e;
    };

    // The group field shows tags; a tap opens the group picker.
    auto *tags = new QWidget;
    tags->setLayoutDirection(Qt::RightToLeft);
    auto *flow = new FlowLayout(tags, 2, 2);
    flow->setContentsMargins(0, 0, 0, 0);
    for (qint64 id : *m_groups)
        flow->addWidget(PersonGroupTags::groupTag(id));
    // Keeps the height of a tag row even when no group is chosen, so the field stays tall enough
    // to tap.
    tags->setMinimumHeight(28);
    MyEditText::Options go;
    go.labelText = QStringLiteral("گروه اشخاص");
    // The groups are never typed: the field only shows the tags made from m_groups, and a tap is
    // the way to change them.
    go.readOnly = true;
    go.widget = tags;
    go.onTap = [this] { openGroupPicker(); };
    auto *group = new MyEditText(go);
    group->setObjectName(Person::PERSON_GROUP);
    m_groupField = group;

    MyCheckBox::Options co;
    co.text = S::person_is_request();
    co.value = m_isCreditor;
    co.onChanged = [this](bool v) { setCreditor(v); };
    auto *creditor = new MyCheckBox(co);
    creditor->setObjectName(QStringLiteral("creditorBox"));

    QList<QWidget *> first{text(Person::NAME, QStringLiteral("اسم شخص")), group, creditor};
    // The opening amount is offered only while adding. Its label depends on the creditor choice,
    // which is why setCreditor() has to rebuild the form.
    if (m_id < 1) {
        MyEditText::Options d;
        d.controller = m_fields.value(kDebt);
        d.labelText = debtLabel();
        d.isPrice = true;
        auto *debt = new MyEditText(d);
        debt->setObjectName(kDebt);
        m_debtField = debt;
        first << debt;
    }
    first << text(Person::PHONE, QStringLiteral("شماره تماس"));
    first << text(Person::ADDRESS, QStringLiteral("آدرس"), 1000);
    MyEditText::Options lo;
    lo.controller = m_fields.value(Person::LOCATION);
    lo.labelText = QStringLiteral("مختصات");
    lo.onTap = [this] { openLocationPicker(); };
    auto *location = new MyEditText(lo);
    location->setObjectName(Person::LOCATION);
    first << location;

    const QList<QWidget *> second{text(Person::INFO, QStringLiteral("اطلاعات بیشتر"), 5000, 2),
                                  text(Person::POSTAL_CODE, QStringLiteral("کد پستی")),
                                  m_birthday,
                                  text(Person::CODE_SHENASE_MELI, QStringLiteral("شناسه ملی")),
                                  text(Person::CODE_EGHTESADI, QStringLiteral("کد اقتصادی")),
                                  text(Person::LINK, QStringLiteral("لینک سایت یا فضای مجازی"))};

    MyScaffold::AddEditOptions ao;
    ao.img = m_img;
    m_frame =
        MyScaffold::getAddEditUi([this] { save(); },
                                 {new MyExpandLayout(first, QStringLiteral("اطلاعات اولیه")),
                                  new MyExpandLayout(second, QStringLiteral("اطلاعات تکمیلی"))},
                                 this, m_id < 1 ? QStringLiteral("افزودن شخص") : QStringLiteral("ویرایش شخص"), ao);
    m_col->addWidget(m_frame);
}

void ActivityAddOrEditPerson::setCreditor(bool creditor)
{
    // Without a real change there is no rebuild, which would replace the widgets, and with them
    // the keyboard focus, for nothing.
    if (creditor == m_isCreditor)
        return;
    m_isCreditor = creditor;
    build();
}

void ActivityAddOrEditPerson::setPersonGroup() { build(); }

// Replaces the selection, keeping the order and dropping repeats: 3, 5, 3 becomes 3, 5. The list
// is emptied before `ids` is read, so `ids` must not be the list that selectedGroups() returns.
void ActivityAddOrEditPerson::setPickedGroups(const QList<qint64> &ids)
{
    m_groups->clear();
    for (qint64 id : ids)
        if (!m_groups->contains(id))
            m_groups->append(id);
    setPersonGroup();
}

void ActivityAddOrEditPerson::openGroupPicker()
{
    // The screen may be closed before the picker answers; the guarded pointer then turns the
    // answer into nothing.
    QPointer<ActivityAddOrEditPerson> self(this);
    ActivitySelect::Options o;
    o.kind = QStringLiteral("person_group");
    o.is_multi_select = true;
    // The picker works on a copy: its choices count only once applied.
    o.selected_ids = std::make_shared<QList<qint64>>(*m_groups);
    o.onApply = [self](const QList<qint64> &ids) {
        if (self)
            self->setPickedGroups(ids);
    };
    ActivitySelect::select(o);
}

void ActivityAddOrEditPerson::setPickedPoint(double latitude, double longitude)
{
    // The edit shares this controller, so the new text appears without a rebuild.
    m_fields[Person::LOCATION]->setText(PersonEditing::locationText(latitude, longitude));
}

void ActivityAddOrEditPerson::openLocationPicker()
{
    ScreenHooks::Args args{{QStringLiteral("confirm_text"), QStringLiteral("تایید موقعیت")}};
    // A location text that can be read starts the picker at that point; otherwise it opens without
    // one. In the point, x is the latitude and y the longitude, here and in the answer below.
    if (const auto point = PersonEditing::parseLocation(m_fields[Person::LOCATION]->text())) {
        args.insert(QStringLiteral("latitude"), point->x());
        args.insert(QStringLiteral("longitude"), point->y());
    }
    QPointer<ActivityAddOrEditPerson> self(this);
    ScreenHooks::open(QStringLiteral("LocationPickerWidget"), ScreenHooks::withResult(args, [self](const QVariant &v) {
                          // An empty answer, or one that is no point, leaves the location text as
                          // it was.
                          if (self && v.canConvert<QPointF>() && !v.isNull()) {
                              const QPointF p = v.toPointF();
                              self->setPickedPoint(p.x(), p.y());
                          }
                      }));
}

// Checks in a fixed order: the name, the opening amount, the same name, the same phone. Each check
// that stops the save returns before anything is written. A confirmed warning calls save() again
// from the top, so the form is read anew each time.
void ActivityAddOrEditPerson::save()
{
    const QString name = m_fields[Person::NAME]->text();
    if (name.isEmpty()) {
        MyPopup::MessageOptions o;
        o.desc = QStringLiteral("نام شخص وارد نشده است.");
        MyPopup::message(QStringLiteral("توجه"), o);
        return;
    }
    if (m_id < 1) {
        if (const QString refused = PersonEditing::openingRefusal(m_fields[kDebt]->text()); !refused.isEmpty()) {
            MyPopup::message(QStringLiteral("توجه"), {.desc = refused});
            return;
        }
    }
    // A warning is given once per screen: "ذخیره کن" turns it off and saves again.
    const auto warn = [this](const QString &text, bool ActivityAddOrEditPerson::*flag) {
        QPointer<ActivityAddOrEditPerson> self(this);
        MyPopup::AlertOptions o;
        o.desc = text;
        o.yes = QStringLiteral("ذخیره کن");
        o.no = QStringLiteral("لغو");
        o.yes_work = [self, flag] {
            if (!self)
                return;
            // The flag is cleared before the second run, or the same warning would come up again
            // without end.
            self.data()->*flag = false;
            // Queued, so that the alert's own handler has returned before save() shows the next
            // alert or closes the page.
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self)
                        self->save();
                },
                Qt::QueuedConnection);
        };
        o.no_work = [] {};
        MyPopup::dialogAlert(QStringLiteral("توجه"), o);
    };
    // The person's own id goes into the lookup, as an edited person has the same name as itself.
    // If both name and phone are taken, the name is asked first; "ذخیره کن" runs save() again,
    // which passes here and then asks about the phone.
    if (m_checkSameName && Person::isPersonExistByName(name, m_id)) {
        warn(QStringLiteral("قبلاً شخصی با این اسم ثبت شده است. آیا مایل هستید ذخیره شود؟"),
             &ActivityAddOrEditPerson::m_checkSameName);
        return;
    }
    const QString phone = m_fields[Person::PHONE]->text();
    // An empty phone is not compared, so persons without a number raise no warning.
    if (m_checkSamePhone && !phone.isEmpty() && Person::isPersonExistByPhone(phone, m_id)) {
        warn(QStringLiteral("قبلاً شخصی با این شماره موبایل ثبت شده است. آیا مایل هستید ذخیره شود؟"),
             &ActivityAddOrEditPerson::m_checkSamePhone);
        return;
    }

    PersonEditing::Form form;
    form.name = name;
    form.phone = phone;
    form.address = m_fields[Person::ADDRESS]->text();
    form.location = m_fields[Person::LOCATION]->text();
    form.info = m_fields[Person::INFO]->text();
    form.postal_code = m_fields[Person::POSTAL_CODE]->text();
    form.birthday = m_birthday->text();
    form.code_shenase_meli = m_fields[Person::CODE_SHENASE_MELI]->text();
    form.code_eghtesadi = m_fields[Person::CODE_EGHTESADI]->text();
    form.link = m_fields[Person::LINK]->text();
    form.groups = *m_groups;
    form.opening = m_fields[kDebt]->text();
    form.isCreditor = m_isCreditor;

    // A failed save wrote nothing: the screen stays as it was, still adding when it was adding.
    const bool adding = m_id < 1;
    // Filled inside the callback below, and read only after saveWithPicture() has reported
    // success.
    qint64 added = 0;
    if (!m_img->saveWithPicture([&](Img::TakenPicture *picture) {
            if (adding)
                added = PersonEditing::insertPerson(form, picture);
            else
                PersonEditing::updatePerson(m_id, form, picture);
        }))
        return;
    if (adding) {
        // The id changes only after a successful insert; set earlier, a failed save would turn the
        // next try into an edit of a person that does not exist.
        m_id = added;
        // The answer is given before the page closes; only an insert gives one, an edit just
        // closes.
        ScreenHooks::giveResult(m_args, added);
    }
    Common::closePage(this);
}
