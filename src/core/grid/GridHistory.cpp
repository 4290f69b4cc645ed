#include "core/grid/GridHistory.h"

#include <QUndoCommand>
#include <QUndoStack>

struct GridHistory::DiffData
{
    QList<GridCellStore::Change> changes;
};

// One recorded action of diff mode: the entries it changed, before and after.
class GridCellStep : public QUndoCommand
{
public:
    GridCellStep(GridHistory *history, const QString &label, std::shared_ptr<GridHistory::DiffData> data)
        : QUndoCommand(label), m_history(history), m_data(std::move(data))
    { }
    // The action has already happened when its step is pushed.
    void redo() override
    {
        if (m_pushed) {
            m_pushed = false;
            return;
        }
        m_history->applyDiff(*m_data, true);
        m_history->m_undoValues += entries();
    }
    void undo() override
    {
        m_history->applyDiff(*m_data, false);
        m_history->m_undoValues -= entries();
    }
    qsizetype entries() const { return m_data->changes.size(); }
    std::shared_ptr<GridHistory::DiffData> data() const { return m_data; }

private:
    GridHistory *m_history;
    std::shared_ptr<GridHistory::DiffData> m_data;
    bool m_pushed = true;
};

// One recorded state of snapshot mode: undo and redo swap its text with the grid's.
class GridSnapshotStep : public QUndoCommand
{
public:
    GridSnapshotStep(GridHistory *history, QString text) : m_history(history), m_text(std::move(text)) { }
    void redo() override
    {
        if (m_pushed) {
            m_pushed = false;
            return;
        }
        swap();
    }
    void undo() override { swap(); }
    const QString &text() const { return m_text; }

private:
    void swap()
    {
        QString current = m_history->m_snapshot ? m_history->m_snapshot() : QString();
        // A text that cannot be read leaves the grid as it is; the step still moves.
        m_history->m_applying = true;
        if (m_history->m_restore)
            m_history->m_restore(m_text);
        m_history->m_applying = false;
        m_text = std::move(current);
    }

    GridHistory *m_history;
    QString m_text;
    bool m_pushed = true;
};

// A command that recorded what it changed: the grid applies it backward and forward.
class GridDeltaStep : public QUndoCommand
{
public:
    GridDeltaStep(GridHistory *history, std::shared_ptr<GridHistory::Delta> delta)
        : m_history(history), m_delta(std::move(delta))
    { }
    void redo() override
    {
        if (m_pushed) {
            m_pushed = false;
            return;
        }
        apply(true);
    }
    void undo() override { apply(false); }
    std::shared_ptr<GridHistory::Delta> delta() const { return m_delta; }

private:
    void apply(bool forward)
    {
        m_history->m_applying = true;
        m_delta->apply(forward);
        m_history->m_applying = false;
    }

    GridHistory *m_history;
    std::shared_ptr<GridHistory::Delta> m_delta;
    bool m_pushed = true;
};

GridHistory::GridHistory(Mode mode, QObject *parent)
    : QObject(parent), m_mode(mode), m_stack(new QUndoStack(this)), m_limit(&GridHistory::defaultStepLimit)
{ }

GridHistory::~GridHistory()
{
    // The commands call back into this object only from undo and redo; none runs now.
    delete m_stack;
    m_stack = nullptr;
}

QList<GridCellStore::Change> GridHistory::diffStep(int index) const
{
    if (index < 0 || index >= m_stack->count())
        return {};
    const auto *step = dynamic_cast<const GridCellStep *>(m_stack->command(index));
    return step ? step->data()->changes : QList<GridCellStore::Change>{};
}

bool GridHistory::canUndo() const { return m_stack->canUndo(); }
bool GridHistory::canRedo() const { return m_stack->canRedo(); }
int GridHistory::undoCount() const { return m_stack->index(); }
int GridHistory::redoCount() const { return m_stack->count() - m_stack->index(); }

QString GridHistory::undoneNotice(const QString &label) { return QStringLiteral("بازگردانی شد: ") + label; }
QString GridHistory::redoneNotice(const QString &label) { return QStringLiteral("تکرار شد: ") + label; }
QString GridHistory::nothingToUndo() { return QStringLiteral("چیزی برای بازگردانی نیست"); }
QString GridHistory::nothingToRedo() { return QStringLiteral("چیزی برای تکرار نیست"); }
QString GridHistory::typingLabel() { return QStringLiteral("ویرایش سلول"); }

void GridHistory::bump()
{
    ++m_version;
    emit versionChanged(m_version);
}

void GridHistory::pushCommand(QUndoCommand *command)
{
    // push drops the redoable steps and runs the command's redo, which skips its first call.
    m_stack->push(command);
}

void GridHistory::history(const QString &label, const std::function<void()> &action)
{
    if (m_applying || !m_store || m_recordDepth > 0) {
        action();
        return;
    }
    commitTyping();
    ++m_recordDepth;
    m_store->beginRecording();
    action();
    QList<GridCellStore::Change> changes = m_store->endRecording();
    --m_recordDepth;
    pushStep(label, std::move(changes));
}

void GridHistory::beginTyping()
{
    if (m_applying || !m_store)
        return;
    commitTyping();
    m_store->beginRecording();
    m_typingOpen = true;
}

void GridHistory::commitTyping()
{
    if (!m_typingOpen)
        return;
    m_typingOpen = false;
    QList<GridCellStore::Change> changes = m_store->endRecording();
    if (!m_applying)
        pushStep(m_typingLabel.isEmpty() ? typingLabel() : m_typingLabel, std::move(changes));
}

bool GridHistory::pushStep(const QString &label, QList<GridCellStore::Change> changes)
{
    if (changes.isEmpty())
        return false;
    auto data = std::make_shared<DiffData>();
    data->changes = std::move(changes);
    const qsizetype n = data->changes.size();
    pushCommand(new GridCellStep(this, label, std::move(data)));
    m_undoValues += n;
    trim(kMaxDiffSteps, kMaxDiffEntries);
    bump();
    return true;
}

void GridHistory::applyDiff(DiffData &data, bool after)
{
    m_applying = true;
    if (m_typingOpen) { // an open typing step is dropped, not recorded
        m_typingOpen = false;
        m_store->endRecording();
    }
    // The flags the cells have now are those of the side being left: kept for the way back
    // (the after side of a step is known only once the action has done its counting).
    const bool flags = m_store->hasFlagSource();
    for (GridCellStore::Change &c : data.changes) {
        if (flags)
            (after ? c.flagBefore : c.flagAfter) = m_store->flagOf(c.row, c.col);
        m_store->set(c.row, c.col, c.kind, after ? c.after : c.before);
    }
    // The grid's reaction (flags, recount, repaint) runs while applying, so it records nothing.
    emit stepWritten(data.changes, after);
    emit stepApplied(data.changes);
    m_applying = false;
}

void GridHistory::trim(int maxSteps, qsizetype maxEntries)
{
    const int count = m_stack->count();
    int drop = 0;
    qsizetype values = m_undoValues;
    // Only undoable steps are here: pushing dropped the redoable ones.
    while (count - drop > 1 && (count - drop > maxSteps || values > maxEntries)) {
        if (const auto *step = dynamic_cast<const GridCellStep *>(m_stack->command(drop)))
            values -= step->entries();
        ++drop;
    }
    if (drop == 0)
        return;
    // QUndoStack cannot drop its oldest command on its own except through an undo limit, which
    // it accepts only while empty: the kept steps are pushed again into the emptied stack.
    QList<QUndoCommand *> kept;
    for (int i = drop; i < count; ++i) {
        const QUndoCommand *c = m_stack->command(i);
        if (const auto *step = dynamic_cast<const GridCellStep *>(c))
            kept.append(new GridCellStep(this, step->text(), step->data()));
        else if (const auto *snap = dynamic_cast<const GridSnapshotStep *>(c))
            kept.append(new GridSnapshotStep(this, snap->text()));
        else if (const auto *delta = dynamic_cast<const GridDeltaStep *>(c))
            kept.append(new GridDeltaStep(this, delta->delta()));
    }
    m_stack->clear();
    for (QUndoCommand *c : kept)
        pushCommand(c);
    m_undoValues = values;
}

void GridHistory::setSnapshotSource(std::function<QString()> snapshot, std::function<bool(const QString &)> restore,
                                    std::function<int()> rowCount)
{
    m_snapshot = std::move(snapshot);
    m_restore = std::move(restore);
    m_rowCount = std::move(rowCount);
}

int GridHistory::defaultStepLimit(int rows)
{
    if (rows <= 300)
        return 25;
    if (rows <= kNoArmAbove)
        return 10;
    return 3;
}

void GridHistory::pushUndo()
{
    m_armedSnapshot.clear();
    m_armedCell.clear();
    const QString snap = m_snapshot ? m_snapshot() : QString();
    if (snap.isEmpty())
        return;
    pushCommand(new GridSnapshotStep(this, snap));
    trim(m_limit(m_rowCount ? m_rowCount() : 0), std::numeric_limits<qsizetype>::max());
    bump();
}

void GridHistory::pushDelta(std::shared_ptr<Delta> delta, int rowsBefore)
{
    m_armedSnapshot.clear();
    m_armedCell.clear();
    if (!delta)
        return;
    pushCommand(new GridDeltaStep(this, std::move(delta)));
    const int rows = rowsBefore >= 0 ? rowsBefore : (m_rowCount ? m_rowCount() : 0);
    trim(m_limit(rows), std::numeric_limits<qsizetype>::max());
    bump();
}

void GridHistory::armUndo(const QString &cellKey)
{
    if ((m_rowCount ? m_rowCount() : 0) > kNoArmAbove)
        return;
    if (!m_armedCell.isEmpty() && m_armedCell == cellKey)
        return;
    m_armedSnapshot = m_snapshot ? m_snapshot() : QString();
    m_armedCell = cellKey;
}

void GridHistory::commitArmedUndo(const QString &cellKey)
{
    if (m_armedCell.isEmpty() || m_armedCell != cellKey)
        return;
    const QString snap = std::exchange(m_armedSnapshot, QString());
    m_armedCell.clear();
    if (snap.isEmpty())
        return;
    pushCommand(new GridSnapshotStep(this, snap));
    trim(m_limit(m_rowCount ? m_rowCount() : 0), std::numeric_limits<qsizetype>::max());
    bump();
}

bool GridHistory::undoOnce()
{
    if (m_mode == Mode::Diff) {
        commitTyping();
        if (!m_stack->canUndo()) {
            emit notice(nothingToUndo());
            return false;
        }
        const QString label = m_stack->undoText();
        m_stack->undo();
        bump();
        emit notice(m_undoneText ? m_undoneText(label) : undoneNotice(label));
        return true;
    }
    if (!m_stack->canUndo())
        return false;
    // An armed snapshot would describe the grid before the undo: it is dropped.
    m_armedSnapshot.clear();
    m_armedCell.clear();
    m_stack->undo();
    bump();
    emit notice(QStringLiteral("بازگردانی"));
    return true;
}

bool GridHistory::redoOnce()
{
    if (m_mode == Mode::Diff) {
        commitTyping();
        if (!m_stack->canRedo()) {
            emit notice(nothingToRedo());
            return false;
        }
        const QString label = m_stack->redoText();
        m_stack->redo();
        bump();
        emit notice(m_redoneText ? m_redoneText(label) : redoneNotice(label));
        return true;
    }
    if (!m_stack->canRedo())
        return false;
    m_armedSnapshot.clear();
    m_armedCell.clear();
    m_stack->redo();
    bump();
    emit notice(QStringLiteral("تکرار"));
    return true;
}

void GridHistory::clearHistory()
{
    if (m_typingOpen) {
        m_typingOpen = false;
        if (m_store)
            m_store->endRecording();
    }
    m_armedSnapshot.clear();
    m_armedCell.clear();
    m_stack->clear();
    m_undoValues = 0;
    bump();
}
