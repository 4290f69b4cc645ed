/*
 * Builds the line edit for one grid cell from its column and opens it with the cell's text. In a
 * numeric cell each user edit goes through reformat, which rewrites the text and the caret
 * together. open also records its text, and nameEditorKey restores that on Escape.
 */
#include "ui/grid/GridCellEditor.h"

#include "core/MyColors.h"
#include "core/grid/BEThousandFormatter.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

GridCellEditor::GridCellEditor(const GridColumn &column, QWidget *parent)
    : QLineEdit(parent), m_numeric(column.isNumeric())
{
    setObjectName(QStringLiteral("gridCellEditor"));
    setFrame(false);
    // Grouping adds characters to a number, which a length limit would count along with the
    // digits, so numeric cells get none.
    if (column.maxLen > 0 && !m_numeric)
        setMaxLength(column.maxLen);
    const bool ltr = column.leftToRight || column.kind == GridKind::Phone;
    setLayoutDirection(ltr ? Qt::LeftToRight : Qt::RightToLeft);
    setAlignment(m_numeric ? Qt::AlignCenter : (Qt::AlignLeading | Qt::AlignVCenter));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, MyColors::bg_white());
    pal.setColor(QPalette::Text, MyColors::text_black());
    setPalette(pal);
    // textEdited comes from user edits and not from setText, which is why open formats its text
    // itself.
    if (m_numeric)
        connect(this, &QLineEdit::textEdited, this, &GridCellEditor::reformat);
}

void GridCellEditor::open(const QString &text)
{
    m_opening = text;
    setText(m_numeric ? BEThousandFormatter::format(text) : text);
    setCursorPosition(int(this->text().size()));
}

void GridCellEditor::reformat()
{
    if (m_formatting)
        return;
    m_formatting = true;
    const BEEditValue v =
        BEThousandFormatter::formatEditUpdate({}, BEEditValue{text(), cursorPosition(), cursorPosition()});
    // setText moves the caret to the end and clears the undo history, so it is skipped for
    // unchanged text and the caret is set after it.
    if (v.text != text())
        setText(v.text);
    setCursorPosition(v.selectionBase);
    m_formatting = false;
}

bool GridCellEditor::nameEditorKey(QAbstractItemDelegate *delegate, GridCellEditor *edit, const QKeyEvent *key,
                                   const std::function<void()> &below)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        emit delegate->closeEditor(edit, QAbstractItemDelegate::NoHint);
        if (below)
            below();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        // The text goes back before the close, so whatever reads the editor while it closes finds
        // the opening text.
        edit->setText(edit->openingText());
        emit delegate->closeEditor(edit, QAbstractItemDelegate::RevertModelCache);
        return true;
    }
    return false;
}

void GridCellEditor::openOnce(const QString &text)
{
    if (m_openedOnce)
        return;
    m_openedOnce = true;
    open(text);
}

void GridCellEditor::caretToEndLater(QLineEdit *editor, QObject *context, std::function<bool()> stillOpen)
{
    QPointer<QLineEdit> guard(editor);
    // The zero timer fires once control is back in the event loop. Destroying context cancels it,
    // and the guard turns null if the editor dies first; stillOpen must be callable, as it is not
    // checked.
    QTimer::singleShot(0, context, [guard, stillOpen = std::move(stillOpen)] {
        if (guard && stillOpen()) {
            guard->deselect();
            guard->setCursorPosition(int(guard->text().size()));
        }
    });
}
