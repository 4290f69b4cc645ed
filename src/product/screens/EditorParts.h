#pragma once

#include "core/MyIcons.h"
#include "db/Img.h"

#include <QFrame>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class DbError;
class MyDateView;
class MyEditText;
class MyImageView;
class QObject;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TextController;

// Pieces the catalogue and stock editors share.
namespace EditorParts {

// A flat bold text button in the attention colour, at the end of a field (the unit switch).
QToolButton *textButton(const QString &text, const char *objectName);

// The fields of the movement editors (inputs, outputs and transfers).
// The editable picture of a movement row (id 0 for a new one).
MyImageView *movementPicture(qint64 movementId);
// A refused editor shows only the no-permission page in its column; answers the refusal.
bool refused(QVBoxLayout *column, bool mayOpen);
// The editor's texts, each a holder owned by `owner` that starts with its text.
void holdTexts(QObject *owner, const QList<QPair<TextController **, QString>> &texts);
// The item's name, with the unit switch at its end when the form has one (its click runs
// onToggle; *unitSwitch is set), then the variant when it is shown (a tap runs onPickVariant).
QList<QWidget *> itemFields(QObject *owner, TextController *name, TextController *sku, bool unitToggle, bool variant,
                            QToolButton **unitSwitch, std::function<void()> onToggle,
                            std::function<void()> onPickVariant);
// The unit switch's text for the unit now in use (nothing without a switch).
void showUnit(QToolButton *unitSwitch, bool isSub);
// The editor's frame: the picture at the top, the fields, room for the save button, which
// calls `save`.
QWidget *movementFrame(QWidget *page, MyImageView *picture, QList<QWidget *> fields, std::function<void()> save,
                       const QString &title);
// The variant picker of the product; `chosen` gets the variant while `page` lives.
void pickVariant(QObject *page, qint64 productId, std::function<void(qint64)> chosen);
// The store picker; `chosen` gets the store while `page` lives.
void pickStore(QObject *page, std::function<void(qint64)> chosen);
// "نام کالا", read-only, with the unit switch at its end when one is given.
MyEditText *itemNameField(TextController *name, QToolButton *unitSwitch);
// "نام تنوع کالا", read-only; a tap runs onTap (the variant picker).
MyEditText *variantField(TextController *sku, std::function<void()> onTap);
// The quantity, typed with thousands grouping, under the given label.
MyEditText *countField(TextController *count, const QString &label);
// A store's name, read-only; a tap runs onTap (the store picker).
MyEditText *storeField(TextController *store, const QString &label, std::function<void()> onTap);
// "تاریخ و ساعت", filled with now when the text is empty.
MyDateView *dateTimeField(const QString &text);
// "اطلاعات بیشتر": up to 1000 characters on three lines.
MyEditText *infoField(TextController *info);
// A movement editor's save: a refusal shows under "توجه" and the form stays; otherwise
// `write` stores the row and the picture and returns the row's id (a failure shows under
// "خطا"), the page closes and, after an insert, the post-save dialog of the row follows.
void saveMovement(QWidget *page, MyImageView *picture, const QString &refusal, bool isNew,
                  const std::function<qint64(Img::TakenPicture &picture)> &write);

// The red delete icon at the end of a field.
QToolButton *deleteIcon(std::function<void()> onClick, const char *objectName);
// "آیا برای حذف مطمئن هستید؟"; yes runs onYes.
void askRemove(std::function<void()> onYes);
// A save that failed: the form stays open with its contents.
void saveFailed(const DbError &error);
// The emoji page over the root stack; the chosen emoji replaces the field's text.
void pickEmoji(TextController *field);
// The editors' list of rows: a title over a divider, the rows (put into *rows), and the
// button "افزودن ردیف جدید" that runs onAdd.
QWidget *rowsSection(const QString &title, const char *objectName, std::function<void()> onAdd, int bottomSpace,
                     QVBoxLayout **rows);
// The pickers' floating apply button, a child of the page placed by placeFloating.
QPushButton *floatingButton(QWidget *page, MyIcons::Kind icon, const QString &text);
void placeFloating(QPushButton *button);

// A row of a list that runs its action on a click.
class TapRow : public QFrame
{
public:
    std::function<void()> onTap;
    using QFrame::QFrame;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace EditorParts
