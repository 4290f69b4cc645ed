#pragma once

#include "db/Img.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyTableRow.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class MyEditText;
struct MyEditTextOptions;
class MyImageView;
class QObject;
class QVBoxLayout;
class QWidget;
class TextController;

// What the holder, movement and cost screens share: their page and the way a failed write is
// told.
namespace TreasuryPage {

// Names the page, lays it out right to left on the light background and returns its column.
QVBoxLayout *prepare(QWidget *page, const QString &name);
// A page built anew from its stored record at every build (the views, the cheque and payment
// editors): its column, the frame shown in it, whether the record was refused, and how many
// builds it has had.
class Rebuilt
{
public:
    void setColumn(QVBoxLayout *column) { m_col = column; }
    // A build's start: the shown frame goes; without the right `right` on the record `id` the
    // no-permission page takes its place, and true is answered.
    bool refused(const QString &right, qint64 id);
    // The build's frame, shown in the column.
    void show(QWidget *frame);
    bool denied() const { return m_denied; }
    int builds() const { return m_builds; }

private:
    QVBoxLayout *m_col = nullptr;
    QPointer<QWidget> m_frame;
    bool m_denied = false;
    int m_builds = 0;
};

// Runs a write; a failure shows "خطا" with its reason (`failed` leads it) and gives false.
bool write(const std::function<void()> &work, const QString &failed = QStringLiteral("ذخیره انجام نشد: "));
// The message a refused save shows under "توجه".
void refuse(const QString &message);
// The sheet's removal row of a record: refused without the right `right` on it, else the
// question `question` under `dialogTitle`, then `remove`; a failure shows "خطا" with its
// reason, a removal runs `afterDelete`.
struct Removal
{
    QString title{};
    QString right{};
    qint64 id = 0;
    QString question{};
    QString dialogTitle{};
    std::function<void()> remove{};
    std::function<void()> afterDelete{};
};
BottomSheetStruct removalRow(Removal removal);
// Whether the right `right` is denied on the record `id`; a denial shows the no-access dialog.
bool refusedOn(const QString &right, qint64 id);

// The cheque and payment editors' parts.
// A text holder owned by `page` for each field name, holding its first text (the cost editor's too).
QHash<QString, TextController *> texts(QObject *page, const QList<QPair<QString, QString>> &start);
// Whether the user lacks the right `right` on the record `id`; a refused editor shows only the
// no-permission page in its column.
bool refusedPage(QVBoxLayout *column, const QString &right, qint64 id);
// A text field of an editor on `text`, named `name`; `more` sets the rest of its options.
MyEditText *field(TextController *text, const QString &name, const QString &label,
                  const std::function<void(MyEditTextOptions &)> &more);
// The record's editable picture (size 100), the file of `prefix` and the record's id.
MyImageView *picture(const QString &prefix, qint64 recordId);
// A side's person, read-only with the person's picture; a tap runs onTap (the picker).
MyEditText *personField(TextController *text, const QString &name, const QString &label, qint64 personId,
                        std::optional<bool> autoFocus, std::function<void()> onTap);
// "اطلاعات بیشتر", up to 1000 characters.
MyEditText *infoField(TextController *text, const QString &name);
// The editor's frame: the picture at the top, the sections and the save button calling `save`.
QWidget *editorFrame(QWidget *page, MyImageView *picture, const QList<QWidget *> &sections, std::function<void()> save,
                     const QString &title);
// The editor's save: `store` writes the record with its picture and answers its id (a failure
// keeps the editor as it was); the editor closes and a new record that is no draft shows the
// change dialog of `table`.
void saveAndClose(QWidget *page, MyImageView *picture, bool isNew, bool draft, const QString &table,
                  const std::function<qint64(Img::TakenPicture *)> &store);
// The holder, movement and cost editors' save: `store` writes the record with the picture and
// answers its id (a failure shows "خطا" with its reason through `write` and keeps the editor);
// then the picture is kept, `stored` gets the id, the editor closes and a new record shows the
// change dialog of `table`.
void writeAndClose(QWidget *page, MyImageView *picture, bool isNew, const QString &table,
                   const std::function<qint64(Img::TakenPicture *)> &store, const std::function<void(qint64)> &stored);

} // namespace TreasuryPage
