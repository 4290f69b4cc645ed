#pragma once

#include "product/AttributeEditing.h"

#include <QList>
#include <QWidget>

class MyEditText;
class QToolButton;
class QVBoxLayout;
class TextController;

// An attribute's name and its values, each value of a colour attribute with its colour. The
// removal of a value's row reaches the database at once; the rest waits for the save.
class ActivityAddOrEditAttribute : public QWidget
{
    Q_OBJECT
public:
    // isColor counts only for a new attribute; a stored one keeps its kind.
    ActivityAddOrEditAttribute(qint64 attributeId, bool isColor, QWidget *parent = nullptr);

    void save();
    void addEmptyRow();
    void askRemoveRow(int index);
    void pickColor(int index);
    // What the colour dialog answered for a row.
    void setRowColor(int index, const QString &hex);

    bool isEdit() const { return m_id > 0; }
    bool isColor() const { return m_isColor; }
    TextController *edtNameAttribute() const { return m_name; }
    const QList<AttributeEditing::ValueRow> &value_groups() const { return m_rows; }
    QList<MyEditText *> rowFields() const { return m_fields; }
    QList<QToolButton *> colorButtons() const { return m_colorButtons; }

private:
    void redrawRows();

    qint64 m_id;
    bool m_isColor;
    TextController *m_name;
    QList<AttributeEditing::ValueRow> m_rows;
    QList<MyEditText *> m_fields;
    QList<QToolButton *> m_colorButtons;
    QVBoxLayout *m_rowsLayout = nullptr;
};
