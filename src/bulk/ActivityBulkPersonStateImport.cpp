// The person grid's side of its imports: the two commands, the refusal in edit mode, the
// question before replacing rows, and the result's rows written into the grid as one undo step.
#include "bulk/ActivityBulkPersonState.h"

#include "bulk/BulkIdDraws.h"
#include "bulk/BulkImportRows.h"
#include "core/grid/GridStateTools.h"
#include "core/grid/BPText.h"
#include "db/DB.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

#include <exception>

namespace {

QString bpStateImportTitle() { return QStringLiteral("ورود اطلاعات از اکسل"); }

QString bpStateImportEditOnly()
{
    return QStringLiteral(
        "ورود از اکسل فقط در حالت ثبت اشخاص جدید کار می‌کند.");
}

} // namespace

// The mode is checked before the clipboard is read, so edit mode gets the notice and nothing else
// happens. A missing readClipboard hook makes the command do nothing. The parsed rows come back
// through _applyImport.
void _ActivityBulkPersonState::_pasteFromExcel()
{
    if (_isEdit()) {
        emit notice(bpStateImportEditOnly());
        return;
    }
    if (_importUi.readClipboard)
        _importUi.readClipboard(GridStateTools::answerTo(this, &_ActivityBulkPersonState::_applyImport));
}

void _ActivityBulkPersonState::_importFile(const QString &file)
{
    if (_isEdit()) {
        emit notice(bpStateImportEditOnly());
        return;
    }
    if (_importUi.readFile)
        _importUi.readFile(file, GridStateTools::answerTo(this, &_ActivityBulkPersonState::_applyImport));
}

// Drops an answer that holds no result or no rows, or that arrives when the import screen says it
// is no longer shown. Otherwise the whole change is packed in one closure, run at once or handed
// to the confirm hook.
void _ActivityBulkPersonState::_applyImport(const std::optional<BPImportResult> &result)
{
    if (!result || (_importUi.shown && !_importUi.shown()) || result->rows.isEmpty())
        return;
    QPointer<_ActivityBulkPersonState> self(this);
    // The result is copied into the closure because the hook may run it after this call has
    // returned, when the reference is no longer valid. The QPointer becomes null if the state is
    // destroyed meanwhile.
    const auto work = [self, r = *result] {
        if (!self)
            return;
        _ActivityBulkPersonState &s = *self;
        s._pushUndo();
        s._filling = true;
        s._editing.clear();
        BulkImportRows::makeWay(
            s._rows, s._selected, r.replace, [&s](const BPRow &row) { return s._isRowFilled(row); },
            [&s](const BPRow &row) {
                s._dropRowData(row);
                s._selected.remove(row.key);
            });
        // m_byKey holds raw row pointers, so it is emptied once rows may have been removed.
        s.m_byKey.clear();

        // The new rows' ids are drawn in one unit of work: one database lock for all the draws
        // in place of one for each.
        BulkIdDraws draws(QStringLiteral("_ActivityBulkPersonState._applyImport"));
        int added = 0;
        QSet<QString> used;
        QHash<QString, std::optional<BPColumn>> columnOf;
        for (const QMap<QString, QString> &values : r.rows) {
            // Tested before each row and against the whole grid, kept rows included. With room for
            // 7 more rows and 10 in the result, 7 are added and the message tells of the 3 left
            // out.
            if (int(s._rows.size()) >= kMaxRows)
                break;
            std::unique_ptr<BPRow> row = s._makeRow();
            // Taken before the unique_ptr is moved; the row itself stays where it is on the heap,
            // so the reference and the pointer in m_byKey remain valid.
            BPRow &target = *row;
            s.m_byKey.insert(row->key, row.get());
            s._rows.push_back(std::move(row));
            for (auto it = values.cbegin(); it != values.cend(); ++it) {
                // A key that matches no column is remembered too, as an empty optional, so each
                // key is looked up once per import and not once per row.
                auto c = columnOf.find(it.key());
                if (c == columnOf.end())
                    c = columnOf.insert(it.key(), BPColumns::byKey(it.key()));
                if (!*c)
                    continue;
                s._set(target, **c, it.value());
                used.insert(it.key());
            }
            ++added;
        }
        // A blank row is left at the end while there is room. It is made before draws.finish()
        // because it needs an id as well.
        if (int(s._rows.size()) < kMaxRows) {
            std::unique_ptr<BPRow> tail = s._makeRow();
            s.m_byKey.insert(tail->key, tail.get());
            s._rows.push_back(std::move(tail));
        }
        draws.finish();

        // The columns the rows use join the shown ones, in the catalogue's order.
        QSet<QString> shown;
        for (const BPColumn &c : s._columns)
            shown.insert(c.key);
        bool grow = false;
        QList<BPColumn> columns;
        for (const BPColumn &c : s._availableColumns()) {
            if (shown.contains(c.key) || used.contains(c.key))
                columns.append(c);
            grow = grow || (used.contains(c.key) && !shown.contains(c.key));
        }
        if (grow)
            s._columns = columns;
        s._filling = false;
        s._recountAll();
        if (grow)
            emit s.columnsChanged();
        s.markVisibleStale();
        s._scheduleDraft();

        QString text = BPText::importAdded(added);
        if (added < r.rows.size())
            text += BPText::importTruncated(int(r.rows.size()) - added);
        if (r.skipped > 0)
            text += BPText::importSkipped(r.skipped);
        if (r.groupsMade > 0)
            text += QLatin1Char('\n') + BPText::importGroupsMade(r.groupsMade);
        if (s._importUi.message)
            s._importUi.message(bpStateImportTitle(), text);
        else
            emit s.notice(text);
    };
    // The question is asked only when replacing would lose filled rows. Without a confirm hook the
    // import is dropped, not carried out unasked.
    if (result->replace && anyRowFilled()) {
        if (_importUi.confirm)
            _importUi.confirm(
                bpStateImportTitle(),
                QStringLiteral("همه ردیف‌های فعلی پاک می‌شوند. مطمئنی؟"), work);
        return;
    }
    work();
}
