/*
 * Edits an attribute's name and value rows, with m_rows as the one copy of what the user has
 * entered. Typing writes into m_rows directly, while adding, removing or recolouring a row changes
 * m_rows and then has redrawRows build the fields anew. The fields are therefore disposable and
 * bound to rows by index only. save hands the whole list to AttributeEditing.
 */
#include "product/screens/ActivityAddOrEditAttribute.h"

#include "core/MyColors.h"
#include "core/S.h"
#include "core/TextController.h"
#include "db/DbError.h"
#include "product/SKU_Value.h"
#include "product/screens/EditorParts.h"
#include "ui/Boxes.h"
#include "ui/ColorPickerDialog.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QFrame>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

ActivityAddOrEditAttribute::ActivityAddOrEditAttribute(qint64 attributeId, bool isColor, QWidget *parent)
    : QWidget(parent), m_id(attributeId), m_isColor(isColor), m_name(new TextController({}, this))
{
    PageLook::prepare(this, QStringLiteral("ActivityAddOrEditAttribute"));
    // Loaded before any widget is built, since the stored kind replaces the isColor argument and
    // decides the name's icon and the colour buttons.
    if (m_id > 0) {
        const AttributeEditing::Attribute a = AttributeEditing::read(m_id);
        m_isColor = a.isColor;
        m_name->setText(a.name);
        m_rows = a.rows;
    }
    // The form opens with one blank row after the stored values, so a value can be typed without
    // adding a row first.
    m_rows.append(AttributeEditing::ValueRow{});

    MyEditText::Options name;
    name.controller = m_name;
    name.labelText = QStringLiteral("نام ویژگی (برای مثال رنگ یا سایز ...)");
    name.prefixIconData = m_isColor ? MyIcons::Kind::Palette : MyIcons::Kind::Tag;

    // rowsSection sets m_rowsLayout through its last argument; redrawRows needs it, so it runs at
    // the end of the constructor.
    QWidget *values = EditorParts::rowsSection(
        QStringLiteral("مقادیر"), "valueRows", [this] { addEmptyRow(); }, 100, &m_rowsLayout);

    QWidget *frame =
        MyScaffold::getAddEditUi([this] { save(); }, {new MyEditText(name), values}, this,
                                 isEdit() ? QStringLiteral("ویرایش ویژگی") : QStringLiteral("افزودن ویژگی جدید"));
    auto *col = Boxes::column(this, {0, 0, 0, 0});
    col->addWidget(frame);
    redrawRows();
}

// Rebuilds every row so that the indexes held by the handlers match m_rows again. It has to follow
// each change to the number or order of rows.
void ActivityAddOrEditAttribute::redrawRows()
{
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_fields.clear();
    m_colorButtons.clear();
    QPointer<ActivityAddOrEditAttribute> self(this);
    for (int i = 0; i < m_rows.size(); ++i) {
        MyEditText::Options o;
        // The field's own holder; every change goes into the row at once.
        o.controller = new TextController(m_rows.at(i).name, this);
        o.labelText = QStringLiteral("مقدار");
        // Typing does not redraw, so the field keeps its focus. The range check covers a field
        // that still carries an index from before a removal.
        connect(o.controller, &TextController::textChanged, this, [this, i](const QString &text) {
            if (i < m_rows.size())
                m_rows[i].name = text;
        });
        if (m_isColor) {
            auto *color = new QToolButton;
            color->setObjectName(QStringLiteral("colorButton"));
            color->setAutoRaise(true);
            color->setIcon(MyIcons::icon(MyIcons::Kind::Palette, MyColors::colorFromHex(m_rows.at(i).color), 20));
            color->setToolTip(QStringLiteral("انتخاب رنگ"));
            connect(color, &QToolButton::clicked, this, [this, i] { pickColor(i); });
            o.left_icons.append(color);
            m_colorButtons.append(color);
        }
        o.left_icons.append(EditorParts::deleteIcon(
            [self, i] {
                if (self)
                    self->askRemoveRow(i);
            },
            "deleteRowButton"));
        auto *field = new MyEditText(o);
        // The controller now goes away with its field at the next redraw instead of staying with
        // the form until it closes.
        o.controller->setParent(field);
        m_rowsLayout->addWidget(field);
        m_fields.append(field);
    }
}

void ActivityAddOrEditAttribute::addEmptyRow()
{
    m_rows.append(AttributeEditing::ValueRow{});
    redrawRows();
}

void ActivityAddOrEditAttribute::askRemoveRow(int index)
{
    QPointer<ActivityAddOrEditAttribute> self(this);
    EditorParts::askRemove([self, index] {
        // The answer arrives later, so both the form and the index are checked again here.
        if (!self || index < 0 || index >= self->m_rows.size())
            return;
        const AttributeEditing::ValueRow row = self->m_rows.takeAt(index);
        // Reaches the database at once, saved or not; a row never stored matches nothing.
        SKU_Value::remove(row.id);
        self->redrawRows();
    });
}

void ActivityAddOrEditAttribute::pickColor(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    QPointer<ActivityAddOrEditAttribute> self(this);
    MyColors::color_picker(this, MyColors::colorFromHex(m_rows.at(index).color), [self, index](const QString &hex) {
        if (self)
            self->setRowColor(index, hex);
    });
}

void ActivityAddOrEditAttribute::setRowColor(int index, const QString &hex)
{
    // The index is checked again because the colour comes from a callback, after pickColor made
    // its own check.
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows[index].color = hex;
    redrawRows();
}

void ActivityAddOrEditAttribute::save()
{
    if (m_name->text().isEmpty()) {
        MyPopup::message(S::attention(), {.desc = QStringLiteral("نام ویژگی وارد نشده است.")});
        return;
    }
    // If the save throws DbError, m_id keeps its value and the form stays open with everything
    // typed, so the user can try again.
    try {
        m_id = AttributeEditing::save(m_id, m_isColor, m_name->text(), m_rows);
    } catch (const DbError &e) {
        EditorParts::saveFailed(e);
        return;
    }
    Common::closePage(this);
}
