// The bulk editor's block copy and paste on the grid kit: the editor's own question, preview
// and notes before a paste of more than one value, and the bulk bar's apply.
#include "bulk/BEBulkApply.h"
#include "bulk/BECellBatch.h"
#include "bulk/BEClipboard.h"
#include "bulk/BELabels.h"
#include "bulk/screens/ActivityBulkEdit.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridTsv.h"
#include "ui/Boxes.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridBulkHead.h"
#include "ui/grid/GridBulkStrip.h"
#include "ui/grid/GridView.h"

#include "bulk/screens/BEKeyValueSheet.h"
#include "bulk/screens/BulkEditPickerDialogs.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/Test.h"
#include "core/grid/BEThousandFormatter.h"
#include "core/grid/BPText.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QItemSelectionModel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// Connects block copy and paste, the selection bar and the bulk bar to the grid, and writes their
// results into the shared edit state. A paste goes through _pasteInto, which plans it from the
// clipboard text and asks first when it is a block, and then _applyPaste writes the cells in one
// batch. The bulk inputs keep their values in _inputs and _picked, and _applyBulk has them applied
// to the picked rows. Both writers end alike: one history step unless a step is already recording,
// then the change count signal and a repaint of the changed entries. setupRange must run before
// _syncSelectionBar, which fills the label made here.
void ActivityBulkEdit::setupRange()
{
    m_view->pasteHandler = [this](int row, int col) { _pasteInto(row, col); };
    BEBulkApply::ensureBulkRow(*m_state);

    auto *head = GridBulkHead::filled(false);
    head->isCollapsed = [this] { return m_view && m_view->collapsed(); };
    m_bulkHead = head;
    connect(head, &GridBulkHead::applyClicked, this, [this] { _applyBulk(); });
    // Closing the bulk bar means dropping the row picks: the bar is shown by _syncBulkBar just
    // while _selRows has entries, so hiding the widget alone would not last.
    connect(head, &GridBulkHead::closeClicked, this, [this] {
        m_state->_selRows.clear();
        _rowPicksChanged();
    });
    m_view->bulkStrip()->setHead(head);

    // The selection bar: while a block of cells is selected, its size and the block's operations.
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("selection_bar"));
    bar->setMinimumHeight(50);
    bar->setLayoutDirection(Qt::RightToLeft);
    bar->setAutoFillBackground(true);
    bar->setStyleSheet(
        QStringLiteral("#selection_bar{border-top:1px solid %1;}").arg(MyColors::color_primary().name()));
    auto *row = Boxes::row(bar, {10, 4, 10, 4});
    m_selSize = new QLabel;
    m_selSize->setObjectName(QStringLiteral("selection_size"));
    QFont sizeFont = m_selSize->font();
    sizeFont.setBold(true);
    m_selSize->setFont(sizeFont);
    row->addWidget(m_selSize);
    const auto btn = [this, row](MyIcons::Kind icon, const QString &text, std::function<void()> action,
                                 QColor color = MyColors::text_black()) {
        auto *b = new QToolButton;
        // The object name includes the visible caption, so changing a caption also changes the
        // name that style sheets or findChild would have to use.
        b->setObjectName(QStringLiteral("selection_") + text);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIcon(MyIcons::icon(icon, color, 17));
        b->setText(text);
        b->setAutoRaise(true);
        b->setStyleSheet(QStringLiteral("QToolButton{color:%1;}").arg(color.name()));
        connect(b, &QToolButton::clicked, this, std::move(action));
        row->addWidget(b);
    };
    btn(MyIcons::Kind::Copy, QStringLiteral("کپی"), [this] { m_view->copySelection(); });
    // The paste starts at the block's top left cell. How far it reaches depends on the clipboard's
    // rows and columns, not on the size of the selected block.
    btn(MyIcons::Kind::Download, QStringLiteral("چسباندن"), [this] {
        const QRect b = m_view->selectedBlock();
        _pasteInto(b.top(), b.left());
    });
    btn(MyIcons::Kind::Backspace, QStringLiteral("خالی کردن"), [this] { m_view->emptySelection(); });
    btn(MyIcons::Kind::Undo, QStringLiteral("پاک‌کردن ورودی"),
        [this] { m_view->clearSelectionInputs(); });
    btn(MyIcons::Kind::ListLines, QStringLiteral("کل ستون"),
        [this] { m_view->selectWholeColumn(m_view->selectedBlock().left()); });
    // The stretch takes up the free width, so the close button added after it stands apart at the
    // far end of the bar.
    row->addStretch(1);
    btn(
        MyIcons::Kind::Close, QStringLiteral("بستن"), [this] { m_view->clearBlock(); }, MyColors::red());
    m_selectionBar = bar;
    addBar(bar);
    // This connects to the selection model the body has at this moment. QTableView gets a new one
    // from setModel, so the grid's model must be set before this runs, or the bar would stop
    // following the selection.
    connect(m_view->body()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { _syncSelectionBar(); });

    addMenuEntry(QStringLiteral("selall"), QStringLiteral("انتخاب همه / لغو انتخاب"), MyIcons::Kind::Check, [this] {
        m_state->_toggleSelectAll();
        _rowPicksChanged();
    });
}

// Builds one input per column, in column order, with a width for each, so the two lists must keep
// the same length. The values live in _inputs and _picked under the bulk row's keys and are read
// back here, which lets them survive a rebuild.
void ActivityBulkEdit::_rebuildBulkInputs()
{
    QList<QWidget *> inputs;
    QList<int> widths;
    QPointer<ActivityBulkEdit> self(this);
    for (const BEColumn &c : m_state->_cols) {
        const QString key = BEBulkApply::_bk(c);
        widths << int(c.width);
        if (c.isTextInput()) {
            auto *edit = new QLineEdit;
            edit->setObjectName(QStringLiteral("bulk_input_") + c.key);
            edit->setText(m_state->_inputs.value(key).value_or(QString()));
            edit->setPlaceholderText(c.title);
            const bool number = c.type == BEType::number || c.type == BEType::price;
            connect(edit, &QLineEdit::textEdited, this, [self, key, edit, number](const QString &text) {
                if (!self)
                    return;
                const QString shown = number ? BEThousandFormatter::pretty(text) : text;
                // setText does not emit textEdited, so writing the formatted number back does not
                // call this handler again. The formatted text is also what gets stored.
                if (number && shown != text)
                    edit->setText(shown);
                self->m_state->_inputs.set(key, shown); // the bulk row is never recorded
            });
            if (number)
                _attachBulkNumPad(edit, c);
            inputs << edit;
        } else if (c.type == BEType::boolean) {
            auto *pick = new QComboBox;
            pick->setObjectName(QStringLiteral("bulk_input_") + c.key);
            pick->addItem(QStringLiteral("—"), QString());
            pick->addItem(QStringLiteral("بله"), QStringLiteral("1"));
            pick->addItem(QStringLiteral("خیر"), QStringLiteral("0"));
            // A stored value that matches no item gives -1 from findData, which qMax turns into 0,
            // the dash item.
            pick->setCurrentIndex(qMax(0, pick->findData(m_state->_picked.value(key).value_or(QString()))));
            connect(pick, &QComboBox::activated, this, [self, key, pick](int) {
                if (!self)
                    return;
                const QString v = pick->currentData().toString();
                // The dash carries empty data and is stored as no value at all, which keeps it
                // apart from an explicit no, stored as "0".
                self->m_state->_picked.set(key, v.isEmpty() ? std::nullopt : std::optional<QString>(v));
            });
            inputs << pick;
        } else {
            // Groups, tags and features through their pickers; attributes are not applied in bulk.
            auto *button = new QPushButton;
            button->setObjectName(QStringLiteral("bulk_input_") + c.key);
            button->setFlat(true);
            const std::optional<QString> v = m_state->_picked.value(key);
            button->setText(v && !v->isEmpty() ? m_state->_sum(c.type, *v) : QStringLiteral("—"));
            if (c.type == BEType::attributes) {
                // Attributes belong to each variant alone: the cell says so and opens nothing.
                connect(button, &QPushButton::clicked, this, [self] {
                    if (self)
                        self->notice(QStringLiteral(
                            "ویژگی‌ها باید برای هر تنوع جداگانه انتخاب شوند."));
                });
            } else {
                // The handler keeps its own copy of the column, so a later change to _cols cannot
                // pull it away while the button is still there.
                const BEColumn column = c;
                connect(button, &QPushButton::clicked, this, [self, column, key, button] {
                    if (!self)
                        return;
                    // No value means the picker was left without an answer, and the earlier choice
                    // stays. An empty value is an answer: it is stored, and the button shows the
                    // dash.
                    auto answer = [self, column, key, button](const std::optional<QString> &value) {
                        if (!self || !value)
                            return;
                        self->m_state->_picked.set(key, *value);
                        button->setText(value->isEmpty() ? QStringLiteral("—")
                                                         : self->m_state->_sum(column.type, *value));
                    };
                    const QString current = self->m_state->_picked.value(key).value_or(QString());
                    if (column.type == BEType::group) {
                        // The group value holds two parts around a bar: "12|5" gives "12" and "5".
                        // For an empty value both parts come out as empty strings, because value
                        // returns a default for a missing index instead of failing.
                        const QStringList parts = current.split(u'|');
                        BulkEditPickers::pickGroup(self, Test::tInt(parts.value(0)), Test::tInt(parts.value(1)),
                                                   answer);
                    } else if (column.type == BEType::tags) {
                        BulkEditPickers::pickTags(self, current, answer);
                    } else if (column.type == BEType::keyValue) {
                        BEKeyValue::show(self, current, BEText::bulkApplyOn(int(self->m_state->_selRows.size())),
                                         answer);
                    }
                });
            }
            inputs << button;
        }
    }
    m_view->bulkStrip()->setInputs(inputs, widths);
    m_view->syncH();
}

void ActivityBulkEdit::_syncSelectionBar()
{
    const bool shown = m_view->body()->selectionModel()->hasSelection() && !m_state->_cols.isEmpty();
    if (shown) {
        const QRect b = m_view->selectedBlock();
        // Rows come first, then columns: a block over rows 2 to 4 and columns 1 to 2 reads 3 × 2.
        m_selSize->setText(QString::number(b.height()) + QStringLiteral(" × ") + QString::number(b.width()));
    }
    setBarShown(m_selectionBar, shown);
}

// Needs both picked rows and shown columns before the strip appears. The count is refreshed even
// when the strip is being hidden.
void ActivityBulkEdit::_syncBulkBar()
{
    const bool shown = !m_state->_selRows.isEmpty() && !m_state->_cols.isEmpty();
    // The cast has no runtime check, so m_bulkHead must hold nothing but the head made in
    // setupRange. Before that it is skipped when null.
    if (auto *head = static_cast<GridBulkHead *>(m_bulkHead)) {
        head->count()->setText(BEText::bulkSelectedCount(int(m_state->_selRows.size())));
        head->follow();
    }
    m_view->bulkStrip()->setShown(shown);
    updateCounters();
}

QStringList ActivityBulkEdit::chosenTitles() const
{
    QStringList titles;
    for (const BEColumn &c : m_state->_cols)
        titles << c.title;
    return titles;
}

void ActivityBulkEdit::_copyRange(int r1, int r2, int c1, int c2, bool withHeader, bool withName)
{
    const QList<const BERow *> rows = visibleRows();
    if (rows.isEmpty() || m_state->_cols.isEmpty())
        return;
    const QList<QStringList> lines =
        BEClipboard::copyRows(*m_state, rows, m_state->_cols, r1, r2, c1, c2, withHeader, withName);
    QApplication::clipboard()->setText(BETsv::build(lines));
    // The notice counts data, not helper lines: with a header and three rows there are 4 lines and
    // 3 are reported, and a last line of a name plus two cells is reported as 2 columns.
    const int rowLines = int(lines.size()) - (withHeader ? 1 : 0);
    notice(BEText::copyDone(rowLines, int(lines.last().size()) - (withName ? 1 : 0)));
}

// The start cell is clamped into the grid, so a paste asked for outside it begins at the nearest
// edge. A single value is written at once; a block waits for the user's yes, with nothing written
// until then.
void ActivityBulkEdit::_pasteInto(int row, int col)
{
    const QList<const BERow *> rows = visibleRows();
    if (rows.isEmpty() || m_state->_cols.isEmpty())
        return;
    row = qBound(0, row, int(rows.size()) - 1);
    col = qBound(0, col, int(m_state->_cols.size()) - 1);
    m_history->commitTyping();
    const BEClipboard::Plan plan =
        BEClipboard::plan(QApplication::clipboard()->text(), int(rows.size()), chosenTitles(), row, col);
    switch (plan.kind) {
    case BEClipboard::Plan::Kind::Empty: {
        MyPopup::MessageOptions o;
        o.desc = QStringLiteral("محتوایی برای چسباندن پیدا نشد.");
        o.title_icon = MyIcons::Kind::ContentPasteOff;
        MyPopup::message(QStringLiteral("کلیپ‌بورد خالی است"), o);
        return;
    }
    case BEClipboard::Plan::Kind::Blank:
        return;
    case BEClipboard::Plan::Kind::HeaderOnly: {
        MyPopup::MessageOptions o;
        o.desc = QStringLiteral("فقط عنوان ستون در کلیپ‌بورد وجود دارد.");
        o.title_icon = MyIcons::Kind::Info;
        MyPopup::message(QStringLiteral("داده‌ای وجود ندارد"), o);
        return;
    }
    case BEClipboard::Plan::Kind::Single: {
        const int filled = _applyPaste(plan.rows, row, col);
        notice(filled > 0 ? QStringLiteral("چسبانده شد") : QStringLiteral("این سلول قابل ویرایش نیست"));
        return;
    }
    case BEClipboard::Plan::Kind::Block:
        break;
    }
    QStringList targets;
    // The preview names the first three target rows. With 10 rows and a start at row 8, it gets
    // the names of rows 8 and 9 and then a dash.
    for (int i = 0; i < 3; ++i)
        targets << (row + i < rows.size() ? rows[row + i]->name : QStringLiteral("—"));
    auto [preview, box] = Boxes::namedColumn(QStringLiteral("paste_preview"), {0, 0, 0, 0});
    for (const QString &line : BEClipboard::previewLines(plan, targets)) {
        auto *label = new QLabel(line);
        label->setTextFormat(Qt::PlainText);
        label->setLayoutDirection(Qt::RightToLeft);
        QPalette pal = label->palette(); // the dialog's panel is dark in both themes
        pal.setColor(QPalette::WindowText, MyColors::text_always_white());
        label->setPalette(pal);
        box->addWidget(label);
    }
    auto *scroll = new QScrollArea;
    scroll->setWidget(preview);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(240);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    MyPopup::AlertOptions o;
    o.desc = BEText::pasteConfirm(plan.n, plan.m, rows[row]->name);
    o.yes = QStringLiteral("اعمال کن");
    o.no = QStringLiteral("انصراف");
    o.no_work = [] {};
    o.extraWidget = scroll;
    QPointer<ActivityBulkEdit> self(this);
    // The parsed rows are copied into the answer, so what gets pasted is what the preview showed,
    // even if the clipboard changes while the dialog is open.
    const QList<QStringList> parsed = plan.rows;
    o.yes_work = [self, parsed, row, col] {
        if (!self)
            return;
        const int filled = self->_applyPaste(parsed, row, col);
        MyPopup::MessageOptions done;
        done.desc = BEText::pasteFilled(filled);
        done.title_icon = MyIcons::Kind::Check;
        MyPopup::message(QStringLiteral("تأیید شد"), done);
    };
    MyPopup::dialogAlert(QStringLiteral("چسباندن اطلاعات"), o);
}

// Writes the parsed rows from the start cell on and returns how many cells were filled. Whatever
// reaches past the last row or column is left out.
int ActivityBulkEdit::_applyPaste(const QList<QStringList> &rows, int startRow, int startCol)
{
    m_history->commitTyping();
    // The block in one batch: each cell by its ids through the editor's paste rule, the
    // change flags at once, the count once, one step and one repaint of what changed.
    BECellBatch batch(*m_state);
    QList<BECellBatch::Column> columns;
    // Entry j belongs to grid column startCol + j: starting at column 2 of 5 gives three entries.
    // A model column without an editor column still gets an empty entry, because leaving it out
    // would shift the values after it one column over.
    for (int c = qMax(0, startCol); c < m_model->columnCount(); ++c) {
        const BEColumn *column = columnOf(m_model->column(c).key);
        columns.append(column ? batch.column(*column) : BECellBatch::Column{});
    }
    int filled = 0;
    int skipped = 0;
    // An upper bound on the writes: 200 pasted rows on a grid of 50 with three target columns
    // reserve 150.
    batch.reserve(qMin<qsizetype>(rows.size(), m_model->rowCount()) * columns.size());
    QString entry;
    GridCellStore::Kind kind = GridCellStore::Kind::Typed;
    // With 10 rows in the view and a start at row 7, a paste of 5 rows is cut to 3. A start at or
    // past the end gives zero or less, and the loop does not run.
    const int lastRow = qMin<int>(int(rows.size()), m_model->rowCount() - startRow);
    for (int i = 0; i < lastRow; ++i) {
        const int v = startRow + i;
        // The stored values of the rows ahead are brought closer: their places, then their texts.
        if (i + 16 < lastRow) {
            const BERow &ahead = *m_state->_rows[size_t(m_model->gridRow(v + 16))];
            for (const BECellBatch::Column &column : std::as_const(columns))
                batch.prefetch(ahead, column, false);
        }
        if (i + 8 < lastRow) {
            const BERow &ahead = *m_state->_rows[size_t(m_model->gridRow(v + 8))];
            for (const BECellBatch::Column &column : std::as_const(columns))
                batch.prefetch(ahead, column, true);
            m_state->_cells.prefetch(m_model->storeRow(v + 8));
        }
        // Two indexes come from the same view row: gridRow finds the row object in _rows, while
        // storeRow addresses its entries in _cells. They are not interchangeable.
        const BERow &row = *m_state->_rows[size_t(m_model->gridRow(v))];
        const int storeRow = m_model->storeRow(v);
        const QStringList &cells = rows[i];
        for (int j = 0; j < cells.size() && j < columns.size(); ++j) {
            const QString value = cells[j].trimmed();
            if (value.isEmpty())
                continue; // kept as it is, and not counted
            const BECellBatch::Column &column = columns[j];
            // entry and kind are filled by pasteValue and reused from cell to cell, so they are
            // read just after a Filled outcome. A column without an editor column counts as
            // skipped.
            const GridPasteOutcome outcome = column.column
                                                 ? BEClipboard::pasteValue(row, *column.column, value, &entry, &kind)
                                                 : GridPasteOutcome::Skipped;
            if (outcome == GridPasteOutcome::Filled) {
                batch.write(storeRow, row, column, kind, entry);
                ++filled;
            } else if (outcome == GridPasteOutcome::Skipped) {
                ++skipped;
            }
        }
    }
    const QList<GridCellStore::Change> changes = batch.finish();
    // While a step is being recorded, pushing another here would put the same changes into the
    // history twice.
    if (!m_state->_cells.isRecording()) // else the step being recorded holds them
        m_history->pushStep(BELabels::of(BELabels::Step::paste), changes);
    emit m_state->_changeCount.changed(m_state->_changeCount.value());
    m_model->repaintEntries(changes);
    // Of four pasted cells, one blank, one skipped and two filled, the notice gets 2 and 1; the
    // blank one appears in neither number.
    if (skipped > 0)
        notice(BEText::pasteFilledSkipped(filled, skipped));
    return filled;
}

// Applies the bulk inputs to the picked rows and returns the count from BEBulkApply. With no
// picked rows it returns 0 before touching the typing, the history or the screen.
int ActivityBulkEdit::_applyBulk()
{
    if (m_state->_selRows.isEmpty())
        return 0;
    // Pending typing and the open edit are dealt with before the cells are written, so that the
    // bulk changes come after them and not in between.
    m_history->commitTyping();
    m_state->_editing.reset();
    QList<GridCellStore::Change> changes;
    const int count = BEBulkApply::apply(*m_state, &changes);
    if (!m_state->_cells.isRecording()) // else the step being recorded holds them
        m_history->pushStep(BELabels::of(BELabels::Step::bulkApply), changes);
    emit m_state->_changeCount.changed(m_state->_changeCount.value());
    m_model->repaintEntries(changes);
    notice(count > 0 ? BPText::bulkDone(count) : QStringLiteral("تغییری برای اعمال وجود ندارد"));
    return count;
}
