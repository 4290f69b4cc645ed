/*
 * Builds the widgets that the movement and catalogue editors are put together from, and runs the
 * steps around them: picking a variant or store, saving, confirming a removal. holdTexts has to
 * run before the field builders, because they take the controllers by value and would otherwise
 * receive unset pointers. itemFields creates the unit switch with an empty text, so showUnit must
 * follow to give it a caption. The small field and button factories, floatingButton apart, create
 * widgets without a parent, and the caller must place them somewhere that owns them. Nothing is
 * kept here between calls; state lives in the controllers, the widgets and the callbacks.
 */
#include "product/screens/EditorParts.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/ScreenHooks.h"
#include "core/S.h"
#include "core/TextController.h"
#include "db/DbError.h"
#include "records/InOut.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyDateView.h"
#include "ui/MyEditText.h"
#include "ui/MyEmojiPicker.h"
#include "ui/MyImageView.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/TablesUi.h"
#include "ui/MyText.h"

#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace EditorParts {

QToolButton *textButton(const QString &text, const char *objectName)
{
    auto *b = new QToolButton;
    b->setObjectName(QString::fromLatin1(objectName));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QToolButton{color:%1;border:none;padding:2px 6px;font-weight:bold;}")
                         .arg(MyColors::color_attention().name()));
    return b;
}

QToolButton *deleteIcon(std::function<void()> onClick, const char *objectName)
{
    auto *del = new QToolButton;
    del->setObjectName(QString::fromLatin1(objectName));
    del->setIcon(MyIcons::icon(MyIcons::Kind::Delete, MyColors::red(), 20));
    del->setToolTip(QStringLiteral("حذف"));
    del->setAutoRaise(true);
    // The button is its own context object, so the callback is dropped together with it. Whatever
    // onClick captures must stay valid for as long as the button can be clicked.
    QObject::connect(del, &QToolButton::clicked, del, std::move(onClick));
    return del;
}

// The path is the image directory, the prefix and the id joined without separators: id 42 gives a
// name ending in "42.jpg", and a new row's id 0 one ending in "0.jpg".
MyImageView *movementPicture(qint64 movementId)
{
    MyImageView::Options io;
    io.size = 100;
    io.edit_mode = true;
    return new MyImageView(G::imgDir() + InOut::preImageName + QString::number(movementId) + QStringLiteral(".jpg"),
                           io);
}

MyEditText *itemNameField(TextController *name, QToolButton *unitSwitch)
{
    MyEditText::Options o;
    o.controller = name;
    o.labelText = QStringLiteral("نام کالا");
    o.readOnly = true;
    o.prefixIconData = MyIcons::Kind::Cart;
    // The icon list is left alone when there is no switch, so it never holds a null button.
    if (unitSwitch)
        o.left_icons = {unitSwitch};
    return new MyEditText(o);
}

MyEditText *variantField(TextController *sku, std::function<void()> onTap)
{
    MyEditText::Options o;
    o.controller = sku;
    o.labelText = QStringLiteral("نام تنوع کالا");
    o.readOnly = true;
    o.prefixIconData = MyIcons::Kind::Box;
    o.onTap = std::move(onTap);
    return new MyEditText(o);
}

MyEditText *countField(TextController *count, const QString &label)
{
    MyEditText::Options o;
    o.controller = count;
    o.labelText = label;
    // The value is a quantity, not money; the price mode is what gives the field its digit
    // grouping.
    o.isPrice = true;
    o.prefixIconData = MyIcons::Kind::SumSign;
    return new MyEditText(o);
}

MyEditText *storeField(TextController *store, const QString &label, std::function<void()> onTap)
{
    MyEditText::Options o;
    o.controller = store;
    o.labelText = label;
    o.readOnly = true;
    o.prefixIconData = MyIcons::Kind::Store;
    o.onTap = std::move(onTap);
    return new MyEditText(o);
}

MyDateView *dateTimeField(const QString &text)
{
    auto *date = new MyDateView(text, QStringLiteral("تاریخ و ساعت"));
    date->setObjectName(QStringLiteral("dateField"));
    return date;
}

// Besides answering, this adds a widget to the column, so call it once per page and stop building
// the form when it returns true.
bool refused(QVBoxLayout *column, bool mayOpen)
{
    if (!mayOpen)
        column->addWidget(Common::noPermissionUi());
    return !mayOpen;
}

// Each pair carries the address of a caller's pointer, which is overwritten with a new controller.
// Calling it again would redirect those pointers while fields already built still work with the
// earlier controllers.
void holdTexts(QObject *owner, const QList<QPair<TextController **, QString>> &texts)
{
    for (const auto &t : texts)
        *t.first = new TextController(t.second, owner);
}

// unitSwitch must be a valid address, and the pointer behind it must start as null: without
// unitToggle it is not written here, yet it is still read for the name field.
QList<QWidget *> itemFields(QObject *owner, TextController *name, TextController *sku, bool unitToggle, bool variant,
                            QToolButton **unitSwitch, std::function<void()> onToggle,
                            std::function<void()> onPickVariant)
{
    QList<QWidget *> fields;
    if (unitToggle) {
        *unitSwitch = textButton({}, "unitToggle");
        // With owner as the context, a click stops reaching onToggle once owner is destroyed, even
        // if the button is still there.
        QObject::connect(*unitSwitch, &QToolButton::clicked, owner, std::move(onToggle));
    }
    fields << itemNameField(name, *unitSwitch);
    if (variant)
        fields << variantField(sku, std::move(onPickVariant));
    return fields;
}

// The caption names the unit that a click changes to, not the one in use: with isSub true it
// offers the main unit.
void showUnit(QToolButton *unitSwitch, bool isSub)
{
    if (unitSwitch)
        unitSwitch->setText(isSub ? QStringLiteral("تغییر به واحد اصلی") : QStringLiteral("تغییر به واحد فرعی"));
}

QWidget *movementFrame(QWidget *page, MyImageView *picture, QList<QWidget *> fields, std::function<void()> save,
                       const QString &title)
{
    auto *space = new QWidget;
    space->setFixedHeight(60);
    // fields is a by-value copy, so the spacer goes to the end of this form without changing the
    // caller's list.
    fields << space;
    MyScaffold::AddEditOptions frame;
    frame.img = picture;
    return MyScaffold::getAddEditUi(std::move(save), fields, page, title, frame);
}

// The answer comes back through a callback after this function may have returned, so the page is
// watched with a QPointer that turns null when it is destroyed. An empty or non-numeric answer
// converts to 0 and is ignored like any id that is not positive, so chosen gets ids from 1
// upwards.
void pickVariant(QObject *page, qint64 productId, std::function<void(qint64)> chosen)
{
    QPointer<QObject> self(page);
    ScreenHooks::open(QStringLiteral("ActivitySelect"),
                      ScreenHooks::withResult(
                          {{QStringLiteral("kind"), QStringLiteral("sku")}, {QStringLiteral("product_id"), productId}},
                          [self, chosen](const QVariant &id) {
                              if (self && id.toLongLong() > 0)
                                  chosen(id.toLongLong());
                          }));
}

// Works like pickVariant, with the same checks on page and id, but asks for the kind "store" and
// passes no product.
void pickStore(QObject *page, std::function<void(qint64)> chosen)
{
    QPointer<QObject> self(page);
    ScreenHooks::open(QStringLiteral("ActivitySelect"),
                      ScreenHooks::withResult({{QStringLiteral("kind"), QStringLiteral("store")}},
                                              [self, chosen](const QVariant &id) {
                                                  if (self && id.toLongLong() > 0)
                                                      chosen(id.toLongLong());
                                              }));
}

MyEditText *infoField(TextController *info)
{
    MyEditText::Options o;
    o.controller = info;
    o.labelText = QStringLiteral("اطلاعات بیشتر");
    o.max_lenght = 1000;
    o.max_line = 3;
    o.prefixIconData = MyIcons::Kind::Info;
    return new MyEditText(o);
}

// write has to throw something derived from std::exception to report a failure; its returned id is
// not checked and is used only when isNew is true. Until write has returned normally, neither the
// picture view nor the page is touched beyond reading the taken picture, so the user can correct
// the form and save again.
void saveMovement(QWidget *page, MyImageView *picture, const QString &refusal, bool isNew,
                  const std::function<qint64(Img::TakenPicture &picture)> &write)
{
    if (!refusal.isEmpty()) {
        MyPopup::message(S::attention(), {.desc = refusal});
        return;
    }
    qint64 id = 0;
    Img::TakenPicture taken = picture->takenPicture();
    try {
        id = write(taken);
    } catch (const std::exception &e) {
        MyPopup::message(S::error(), {.desc = QString::fromUtf8(e.what())});
        return;
    }
    // The same object that write received, and may have altered, goes back to the view. This comes
    // before closePage because the view is part of the page being closed.
    picture->takenPictureSaved(taken);
    Common::closePage(page);
    if (isNew)
        TablesUi::showChangePopup(InOut::TABLE, id);
}

void askRemove(std::function<void()> onYes)
{
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("آیا برای حذف مطمئن هستید؟");
    o.yes_work = std::move(onYes);
    o.no_work = [] {};
    MyPopup::dialogAlert(S::attention(), o);
}

// The detailed reason goes to the log and the user sees a general text, unlike saveMovement, which
// shows the exception's own message.
void saveFailed(const DbError &error)
{
    qWarning("catalogue editor: %s", error.what());
    MyPopup::message(S::error(), MyPopup::MessageOptions{S::error_try_again_later()});
}

void pickEmoji(TextController *field) { MyEmojiPicker::openFor(field); }

QWidget *rowsSection(const QString &title, const char *objectName, std::function<void()> onAdd, int bottomSpace,
                     QVBoxLayout **rows)
{
    auto [section, col] = Boxes::namedColumn(QString::fromLatin1(objectName), {8, 16, 8, bottomSpace});
    col->addWidget(new MyText(title, {.bold = true}));
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:%1;").arg(MyColors::hint().name()));
    col->addWidget(line);
    *rows = new QVBoxLayout;
    (*rows)->setContentsMargins(0, 0, 0, 0);
    // The column takes ownership of the layout, so the caller's *rows is a borrowed pointer for
    // adding rows between the divider and the button; it must not be deleted by the caller.
    col->addLayout(*rows);
    auto *add = new MyBtn(std::move(onAdd), QStringLiteral("افزودن ردیف جدید"), {.icon = MyIcons::Kind::Add});
    add->setObjectName(QStringLiteral("addRowButton"));
    col->addWidget(add);
    return section;
}

// The button is a child of page but is put in no layout, so it has no useful position until
// placeFloating runs. Icon and text share the colour that textOn derives from the background.
QPushButton *floatingButton(QWidget *page, MyIcons::Kind icon, const QString &text)
{
    const QColor bg = MyColors::color_attention();
    const QColor fg = MyColors::textOn(bg);
    auto *b = new QPushButton(MyIcons::icon(icon, fg, 20), text, page);
    b->setObjectName(QStringLiteral("applyButton"));
    b->setMinimumHeight(48);
    // The radius of 24px is half the minimum height of 48, which makes the ends round; change the
    // two together.
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:24px;"
                                    "padding:0 18px;font-weight:bold;}")
                         .arg(bg.name(), fg.name()));
    return b;
}

// Keeps 16 pixels to the left and bottom edges: on a page 800 high, a button 48 high lands at y =
// 800 - 48 - 16 = 736. The position is computed once from the current height, so it has to be
// called again when the page is resized. The button must have a parent.
void placeFloating(QPushButton *button)
{
    // The size must be settled first, since the y position below depends on the button's height.
    button->adjustSize();
    button->move(16, button->parentWidget()->height() - button->height() - 16);
    button->raise();
}

void TapRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Pressing on the row and releasing outside it counts as a change of mind and runs nothing.
    // The base handler, which would ignore the event, is not called, so the release does not
    // travel on to the parent widget.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
        onTap();
}

} // namespace EditorParts
