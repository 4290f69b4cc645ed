#pragma once

#include "core/grid/GridCellStore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QUndoStack;

// Undo and redo of a bulk grid, on a QUndoStack, in one of two modes.
//
// Diff mode (the bulk editor): a step holds only the entries an action changed, before and
// after, taken from the cell store's recording of the touched entries; these are exactly the
// maps two snapshots of the store would differ by. At most 50 steps and, beyond the newest
// step, 120,000 entries are kept. Typing in one cell, from the editor opening to its closing,
// is one step. Bulk rows are never recorded.
//
// Snapshot mode (the entry grids): a step holds the whole grid as the grid's own text (its
// draft encoding); undo and redo swap that text with the grid's current one. The number of
// steps kept shrinks as the grid grows (25 up to 300 rows, 10 up to 800, 3 above), and cell
// edits of grids above 800 rows are not armed. A command over many cells may record a delta
// step instead (pushDelta): the grid keeps what the command changed and applies it backward or
// forward itself; such steps sit among the snapshots and count against the same limit.
class GridHistory : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Diff, Snapshot };

    static constexpr int kMaxDiffSteps = 50;
    static constexpr qsizetype kMaxDiffEntries = 120000;
    static constexpr int kNoArmAbove = 800;

    GridHistory(Mode mode, QObject *parent = nullptr);
    ~GridHistory() override;

    Mode mode() const { return m_mode; }
    QUndoStack *stack() const { return m_stack; }

    bool canUndo() const;
    bool canRedo() const;
    int undoCount() const;
    int redoCount() const;
    // Diff mode: the entries step index (0 = oldest) wrote, before and after; empty for a
    // snapshot step.
    QList<GridCellStore::Change> diffStep(int index) const;
    // Diff mode: the entries of the undoable steps.
    qsizetype undoValues() const { return m_undoValues; }
    int version() const { return m_version; }
    bool applying() const { return m_applying; }

    // Diff mode.
    void attach(GridCellStore *store) { m_store = store; }
    // Runs action as one step named label (nothing is recorded when it changed nothing, or
    // while a step is being applied).
    void history(const QString &label, const std::function<void()> &action);
    void beginTyping();
    void commitTyping();
    bool typingOpen() const { return m_typingOpen; }
    // Records the changes as one step; false when there is none.
    bool pushStep(const QString &label, QList<GridCellStore::Change> changes);

    // Snapshot mode. snapshot gives the grid's text (empty when it cannot be encoded); restore
    // puts a text back and answers false when it could not read it (the grid is unchanged);
    // rowCount gives the grid's rows now.
    void setSnapshotSource(std::function<QString()> snapshot, std::function<bool(const QString &)> restore,
                           std::function<int()> rowCount);
    // The steps kept for a grid of that many rows; by default 25, 10 or 3.
    void setStepLimit(std::function<int(int rows)> limit) { m_limit = std::move(limit); }
    static int defaultStepLimit(int rows);
    void pushUndo();
    // What a delta step holds: apply(false) takes the grid back to before the command,
    // apply(true) forward again. It runs only from undo and redo, while applying() is true.
    class Delta
    {
    public:
        virtual ~Delta() = default;
        virtual void apply(bool forward) = 0;
    };
    // Records a command that has already run as one step (the armed snapshot is dropped, as
    // by pushUndo); rowsBefore, the grid's rows before the command, sets the step limit as the
    // snapshot taken before it would (-1: the rows now).
    void pushDelta(std::shared_ptr<Delta> delta, int rowsBefore = -1);
    void armUndo(const QString &cellKey);
    void commitArmedUndo(const QString &cellKey);
    bool armed() const { return !m_armedCell.isEmpty(); }

    // Both modes: one step back or forward; false when there was none.
    bool undoOnce();
    bool redoOnce();
    void clearHistory();

    static QString undoneNotice(const QString &label);
    static QString redoneNotice(const QString &label);
    static QString nothingToUndo();
    static QString nothingToRedo();
    static QString typingLabel();
    // The label of typing steps; typingLabel() unless the grid names it.
    void setTypingLabel(const QString &label) { m_typingLabel = label; }
    // The notices after an undo and a redo of diff mode; undoneNotice and redoneNotice unless
    // the grid gives its own.
    void setDoneNotices(std::function<QString(const QString &)> undone, std::function<QString(const QString &)> redone)
    {
        m_undoneText = std::move(undone);
        m_redoneText = std::move(redone);
    }

signals:
    void versionChanged(int version);
    // A short notice for the user.
    void notice(const QString &text);
    // Diff mode: the entries a step just wrote back (undo or redo).
    void stepApplied(const QList<GridCellStore::Change> &changes);
    // Diff mode, just before stepApplied: the same entries and which side of them was written
    // (after: a redo), so a grid with a flag source sets each cell's flag from the step.
    void stepWritten(const QList<GridCellStore::Change> &changes, bool after);

private:
    friend class GridCellStep;
    friend class GridSnapshotStep;
    friend class GridDeltaStep;
    struct DiffData;

    void bump();
    void applyDiff(DiffData &data, bool after);
    void trim(int maxSteps, qsizetype maxEntries);
    void pushCommand(class QUndoCommand *command);

    Mode m_mode;
    QUndoStack *m_stack = nullptr;
    GridCellStore *m_store = nullptr;
    int m_version = 0;
    bool m_applying = false;
    bool m_typingOpen = false;
    int m_recordDepth = 0;
    qsizetype m_undoValues = 0;

    std::function<QString()> m_snapshot;
    std::function<bool(const QString &)> m_restore;
    std::function<int()> m_rowCount;
    std::function<int(int)> m_limit;
    QString m_armedSnapshot;
    QString m_armedCell;
    QString m_typingLabel;
    std::function<QString(const QString &)> m_undoneText;
    std::function<QString(const QString &)> m_redoneText;
};
