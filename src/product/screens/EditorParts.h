#pragma once

#include "core/MyIcons.h"

#include <QFrame>

#include <functional>

class DbError;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TextController;

// Pieces the group, tag and attribute editors share.
namespace EditorParts {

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
