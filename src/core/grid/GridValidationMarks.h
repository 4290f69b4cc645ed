#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// The findings shown on a bulk grid's cells: errors and warnings by cell key ("rowKey|col"),
// the rows they mark, and the re-check that runs a short while after an edit, only while
// something is marked. The rules themselves are the grid's: it fills the marks from its
// validation and is called back for the re-check.
class GridValidationMarks : public QObject
{
    Q_OBJECT
public:
    // delayMs: the pause after the last edit before the re-check (400 in the bulk editor, 500 in
    // the entry grids).
    explicit GridValidationMarks(int delayMs, QObject *parent = nullptr);

    void setRecheck(std::function<void()> recheck) { m_recheck = std::move(recheck); }

    // Replaces all marks; the rows follow the cell keys, plus any rows named here.
    void setMarks(const QHash<QString, QString> &errors, const QHash<QString, QString> &warnings,
                  const QSet<QString> &extraErrorRows = {}, const QSet<QString> &extraWarnRows = {});
    void clear();

    QString error(const QString &cellKey) const { return m_errors.value(cellKey); }
    // A warning is not shown where the cell has an error.
    QString warning(const QString &cellKey) const
    {
        return m_errors.contains(cellKey) ? QString() : m_warnings.value(cellKey);
    }
    bool hasError(const QString &cellKey) const { return m_errors.contains(cellKey); }
    const QHash<QString, QString> &errors() const { return m_errors; }
    const QHash<QString, QString> &warnings() const { return m_warnings; }
    const QSet<QString> &errorRows() const { return m_errorRows; }
    const QSet<QString> &warnRows() const { return m_warnRows; }
    bool rowHasError(const QString &rowKey) const { return m_errorRows.contains(rowKey); }
    bool rowHasWarning(const QString &rowKey) const { return m_warnRows.contains(rowKey); }
    // The row's error messages, one a line, in the order of the given column keys.
    QString rowErrorText(const QString &rowKey, const QStringList &columnKeys) const;
    bool isEmpty() const
    {
        return m_errors.isEmpty() && m_warnings.isEmpty() && m_errorRows.isEmpty() && m_warnRows.isEmpty();
    }

    // The index in rowKeys of the first row with an error, else with a warning; -1 when none.
    int firstMarkedRow(const QStringList &rowKeys) const;

    // After every edit: restarts the re-check delay, only while something is marked.
    void touched();
    bool recheckPending() const { return m_timer.isActive(); }
    // The re-check at once.
    void recheckNow();

    static QString rowKeyOf(const QString &cellKey);

signals:
    // The set of marked cells or rows changed (a new message on a marked cell does not count):
    // the grid repaints its marks.
    void marksChanged();

private:
    QHash<QString, QString> m_errors;
    QHash<QString, QString> m_warnings;
    QSet<QString> m_errorRows;
    QSet<QString> m_warnRows;
    void timeout();

    QTimer m_timer;
    // A touch while the delay runs only notes its time (a paste touches thousands of cells);
    // the timer runs on to the time left after the last touch.
    QElapsedTimer m_lastTouch;
    int m_delay;
    std::function<void()> m_recheck;
};
