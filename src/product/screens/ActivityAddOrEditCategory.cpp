/*
 * Edits a main product group together with its sub-groups. Each entry of m_rows pairs a
 * sub-group's id with a text controller that belongs to the form, so the typed texts outlive the
 * fields that redrawRows throws away and rebuilds. Deletions go through a confirmation and then to
 * ProductCategory, while names and new rows are gathered by save and passed to CategoryEditing in
 * one call.
 */
#include "product/screens/ActivityAddOrEditCategory.h"

#include "core/MyColors.h"
#include "core/S.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "db/DB.h"
#include "product/CategoryEditing.h"
#include "product/ProductCategory.h"
#include "product/screens/EditorParts.h"
#include "ui/Boxes.h"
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

// m_edit is settled by the id given here and does not change later, even when save assigns m_id.
ActivityAddOrEditCategory::ActivityAddOrEditCategory(qint64 groupId, QWidget *parent)
    : QWidget(parent), m_id(groupId), m_edit(groupId > 0), m_mainName(new TextController({}, this))
{
    PageLook::prepare(this, QStringLiteral("ActivityAddOrEditCategory"));
    if (m_edit) {
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT name FROM product_category WHERE product_category_id = ? AND remove = 0 LIMIT 1"));
        st.bind(1, m_id);
        if (st.step())
            m_mainName->setText(st.text(0));
        // Sub-groups are the rows whose parent is this group. Ordering by id keeps them in the
        // same order at each opening.
        SqlStatement subs = DB::db().prepare(QStringLiteral(
            "SELECT name, product_category_id FROM product_category WHERE parent = ? AND remove = 0 ORDER BY id"));
        subs.bind(1, m_id);
        while (subs.step())
            m_rows.append({new TextController(subs.text(0), this), Test::tInt(subs.text(1))});
    }

    MyEditText::Options main;
    main.controller = m_mainName;
    main.labelText = QStringLiteral("نام گروه کالایی (گروه اصلی)");
    main.prefixIconData = MyIcons::Kind::Group;
    // A new group has it too: it leaves the form without storing anything.
    QToolButton *del = EditorParts::deleteIcon([this] { askRemoveGroup(); }, "deleteGroupButton");
    main.left_icons = {del};
    m_delete = del;

    // Sets m_rowsLayout, which redrawRows fills at the end of the constructor.
    QWidget *subs = EditorParts::rowsSection(
        QStringLiteral("زیر گروه‌ها"), "subGroupRows", [this] { addRow(); }, 0, &m_rowsLayout);

    QWidget *frame = MyScaffold::getAddEditUi([this] { save(); }, {new MyEditText(main), subs}, this,
                                              m_edit ? QStringLiteral("ویرایش گروه کالایی")
                                                     : QStringLiteral("افزودن گروه کالایی جدید"));
    auto *col = Boxes::column(this, {0, 0, 0, 0});
    col->addWidget(frame);
    redrawRows();
}

// Gives each row a new field over its existing controller, so no text needs copying. Delete
// handlers carry the row's index, which is why every added or removed row must be followed by a
// redraw.
void ActivityAddOrEditCategory::redrawRows()
{
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_rowFields.clear();
    QPointer<ActivityAddOrEditCategory> self(this);
    for (int i = 0; i < m_rows.size(); ++i) {
        MyEditText::Options o;
        o.controller = m_rows.at(i).text;
        o.labelText = QStringLiteral("زیر گروه");
        o.left_icons = {EditorParts::deleteIcon(
            [self, i] {
                if (self)
                    self->askRemoveRow(i);
            },
            "deleteRowButton")};
        auto *field = new MyEditText(o);
        m_rowsLayout->addWidget(field);
        m_rowFields.append(field);
    }
}

void ActivityAddOrEditCategory::addRow()
{
    // Id 0 marks the sub-group as not stored yet, and save passes it on like that.
    m_rows.append({new TextController({}, this), 0});
    redrawRows();
}

void ActivityAddOrEditCategory::askRemoveRow(int index)
{
    QPointer<ActivityAddOrEditCategory> self(this);
    EditorParts::askRemove([self, index] {
        // The form may have closed or the list may have shrunk while the question was open.
        if (!self || index < 0 || index >= self->m_rows.size())
            return;
        const Row row = self->m_rows.takeAt(index);
        // Reaches the database at once, saved or not; a row never stored matches nothing.
        ProductCategory::remove(row.id);
        self->redrawRows();
    });
}

void ActivityAddOrEditCategory::askRemoveGroup()
{
    QPointer<ActivityAddOrEditCategory> self(this);
    EditorParts::askRemove([self] {
        if (!self)
            return;
        // Only an existing group has something to remove; either way the page closes, and unsaved
        // names are dropped.
        if (self->m_edit)
            ProductCategory::remove(self->m_id);
        Common::closePage(self);
    });
}

void ActivityAddOrEditCategory::save()
{
    if (m_mainName->text().isEmpty()) {
        MyPopup::message(S::attention(), {.desc = QStringLiteral("نام گروه کالایی وارد نشده است.")});
        return;
    }
    QList<CategoryEditing::SubRow> rows;
    // as_const keeps the loop from detaching the shared list. Rows are passed with whatever text
    // they hold, blank ones included.
    for (const Row &r : std::as_const(m_rows))
        rows.append({r.id, r.text->text()});
    // On DbError the page stays open and the controllers keep their texts for another attempt.
    try {
        m_id = CategoryEditing::saveGroup(m_id, m_mainName->text(), rows);
    } catch (const DbError &e) {
        EditorParts::saveFailed(e);
        return;
    }
    Common::closePage(this);
}
