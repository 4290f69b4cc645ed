// The bulk editor's block copy and paste on the grid kit: the editor's own question, preview
// and notes before a paste of more than one value, and the bulk bar's apply.
#include "bulk/BEBulkApply.h"
#include "bulk/BEClipboard.h"
#include "bulk/screens/ActivityBulkEdit.h"
#include "core/grid/GridHistory.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridTsv.h"
#include "ui/MyPopup.h"
#include "ui/grid/GridView.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

void ActivityBulkEdit::setupRange()
{
    m_view->pasteHandler = [this](int row, int col) { _pasteInto(row, col); };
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
    const int rowLines = int(lines.size()) - (withHeader ? 1 : 0);
    notice(BEText::copyDone(rowLines, int(lines.last().size()) - (withName ? 1 : 0)));
}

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
    for (int i = 0; i < 3; ++i)
        targets << (row + i < rows.size() ? rows[row + i]->name : QStringLiteral("—"));
    auto *preview = new QWidget;
    preview->setObjectName(QStringLiteral("paste_preview"));
    auto *box = new QVBoxLayout(preview);
    box->setContentsMargins(0, 0, 0, 0);
    for (const QString &line : BEClipboard::previewLines(plan, targets)) {
        auto *label = new QLabel(line);
        label->setTextFormat(Qt::PlainText);
        label->setLayoutDirection(Qt::RightToLeft);
        box->addWidget(label);
    }
    auto *scroll = new QScrollArea;
    scroll->setWidget(preview);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMaximumHeight(240);
    MyPopup::AlertOptions o;
    o.desc = BEText::pasteConfirm(plan.n, plan.m, rows[row]->name);
    o.yes = QStringLiteral("اعمال کن");
    o.no = QStringLiteral("انصراف");
    o.no_work = [] {};
    o.extraWidget = scroll;
    QPointer<ActivityBulkEdit> self(this);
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

int ActivityBulkEdit::_applyPaste(const QList<QStringList> &rows, int startRow, int startCol)
{
    GridModel::PasteCount n;
    m_history->history(QStringLiteral("چسباندن"), [&] { n = m_model->pasteBlock(startRow, startCol, rows); });
    if (n.skipped > 0)
        notice(BEText::pasteFilledSkipped(n.filled, n.skipped));
    return n.filled;
}

int ActivityBulkEdit::_applyBulk()
{
    if (m_state->_selRows.isEmpty())
        return 0;
    m_history->commitTyping();
    m_state->_editing.reset();
    int count = 0;
    QList<GridCellStore::Change> written;
    m_history->history(QStringLiteral("اعمال گروهی"), [&] { count = BEBulkApply::apply(*m_state, &written); });
    m_model->entriesChanged(written);
    notice(count > 0 ? BPText::bulkDone(count) : QStringLiteral("تغییری برای اعمال وجود ندارد"));
    return count;
}
