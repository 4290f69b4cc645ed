// The product grid's chosen cells (group, tags, attributes, expiry date, store, feature
// list) and the number pad of its number and price cells.
#include "bulk/screens/ActivityBulkAdd.h"

#include "bulk/BAText.h"
#include "bulk/screens/BADate.h"
#include "bulk/screens/BEKeyValueSheet.h"
#include "bulk/screens/BulkEditPickerDialogs.h"
#include "bulk/screens/BulkNumPad.h"
#include "core/Test.h"
#include "core/grid/BEThousandFormatter.h"
#include "core/grid/BulkNumPadTools.h"
#include "core/grid/GridModel.h"
#include "records/Store.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridView.h"

#include <QPointer>
#include <QTableView>

BARow *ActivityBulkAdd::pickerTarget(const QString &rowKey, bool bulk) const
{
    // An answer that comes after the page has gone, or while it is hidden, is dropped.
    if (m_leaving || !m_state->_shown())
        return nullptr;
    return bulk ? &m_state->_bulkRow : m_state->rowByKey(rowKey);
}

void ActivityBulkAdd::_openPicker(BARow *row, const BAColumn &column, bool bulk)
{
    if (!row || m_leaving)
        return;
    _stopEdit();
    const QString current = m_state->_raw(*row, column);
    const QString rowKey = row->key();
    const QString name = m_state->_raw(*row, m_state->_nameColumn).trimmed();
    QPointer<ActivityBulkAdd> self(this);
    // One step, then the value (untrimmed) or, for a blank one, the cell's entry removed.
    const auto write = [self, rowKey, column, bulk](const std::optional<QString> &value) {
        if (!self || !value)
            return;
        BARow *r = self->pickerTarget(rowKey, bulk);
        if (!r)
            return;
        self->m_state->_pushUndo();
        self->m_state->_set(*r, column, *value);
        self->repaintCell(r, column.key);
        if (bulk)
            self->update();
        self->m_state->_scheduleDraft();
    };
    switch (column.type) {
    case BAType::group: {
        const QStringList parts = current.split(QLatin1Char('|'));
        const qint64 main = current.isEmpty() ? 0 : Test::tInt(parts.value(0));
        const qint64 sub = parts.size() >= 2 ? Test::tInt(parts.value(1)) : 0;
        BulkEditPickers::pickGroup(this, main, sub, [write](const std::optional<QString> &value) {
            // "بدون گروه" leaves the cell empty.
            if (value && *value == QLatin1String("0|0"))
                write(QString());
            else
                write(value);
        });
        break;
    }
    case BAType::tags:
        BulkEditPickers::pickTags(this, current, write);
        break;
    case BAType::attributes: {
        const BARow *parent = bulk ? nullptr : m_state->_parentOf(*row);
        if (!parent || parent->variables.trimmed().isEmpty()) {
            MyPopup::MessageOptions o;
            o.desc = QStringLiteral("ابتدا برای کالای اصلی ویژگی انتخاب کنید.");
            o.title_icon = MyIcons::Kind::Info;
            MyPopup::message(QStringLiteral("ویژگی‌ها"), o);
            break;
        }
        _pickSkuValues(row);
        break;
    }
    case BAType::keyValue:
        BEKeyValue::show(this, current, name, write);
        break;
    case BAType::date:
        BADate::pick(
            this, current, m_state->_defaults.dateType, !bulk,
            [self, write, column](const std::optional<BADateResult> &answer) {
                if (!self || !answer)
                    return;
                if (!answer->forAllRows) {
                    write(answer->date);
                    return;
                }
                if (!self->pickerTarget(QString(), true))
                    return;
                self->m_state->_setForAllRows(column, answer->date);
                self->m_view->body()->viewport()->update();
            },
            name);
        break;
    case BAType::store:
        Store::selectPopup([write](qint64 storeId) { write(QString::number(storeId)); });
        break;
    default:
        break;
    }
}

void ActivityBulkAdd::_clearPicked(BARow *row, const BAColumn &column, bool bulk)
{
    if (!row || m_leaving || m_state->_raw(*row, column).isEmpty())
        return;
    // A step first, as every emptying of a cell: a right click is easily made by mistake.
    m_state->_pushUndo();
    m_state->_set(*row, column, QString());
    repaintCell(row, column.key);
    if (bulk)
        update();
    m_state->_scheduleDraft();
}

MyPopupDialog *ActivityBulkAdd::_openNumPad(BARow *row, const BAColumn &column, bool bulk)
{
    if (!row || m_leaving || !column.isNumeric())
        return nullptr;
    _stopEdit();
    m_state->_ctrl(*row, column);
    const QString text = m_state->_raw(*row, column);
    const QString subtitle = bulk ? BAText::bulkApplyOn(int(m_state->_selected.size()))
                                  : m_state->_raw(*row, m_state->_nameColumn).trimmed();
    // The value before, read exactly from the grouped text: "1,500" is 1500.
    const QString previous = BulkNumPadTools::norm(Test::tDecimal(BulkNumPadTools::toEn(text)));
    QPointer<ActivityBulkAdd> self(this);
    const QString rowKey = row->key();
    return BulkNumPad::show(
        this, text, subtitle, column.title, previous,
        [self, rowKey, column, bulk](const std::optional<QString> &answer) {
            if (!self || !answer)
                return;
            BARow *r = self->pickerTarget(rowKey, bulk);
            if (!r)
                return;
            if (bulk) {
                // The selection bar's value, as typed into its field: no step of its own.
                self->m_state->_set(*r, column, BEThousandFormatter::pretty(*answer));
                self->refreshBulkInput(column.key);
                return;
            }
            // The new text goes in as typed text: the typing reaction records the armed step,
            // schedules the draft and the re-check, and fills the automatic sell price.
            const QString key = _ActivityBulkAddState::_ck(*r, column);
            self->m_state->_armUndo(key);
            self->m_state->_setFromEditor(*r, column, BEThousandFormatter::pretty(*answer));
            self->repaintCell(r, column.key);
        },
        false);
}
