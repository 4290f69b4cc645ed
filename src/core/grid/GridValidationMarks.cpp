/*
 * Holds a grid's validation marks and times their re-check. setMarks derives the marked rows from
 * the cell keys and signals only when the marked places differ. touched starts the timer after an
 * edit, timeout stretches the wait to the latest edit, and recheckNow calls the grid back, which
 * is expected to supply new marks.
 */
#include "core/grid/GridValidationMarks.h"

GridValidationMarks::GridValidationMarks(int delayMs, QObject *parent) : QObject(parent), m_delay(delayMs)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, &GridValidationMarks::timeout);
}

void GridValidationMarks::timeout()
{
    // With a delay of 400 and the last touch 300 ms after the first, the timer fires at 400 with
    // 100 elapsed, so it runs another 300.
    const qint64 left = m_delay - m_lastTouch.elapsed();
    if (left > 0) {
        m_timer.start(int(left));
        return;
    }
    recheckNow();
}

QString GridValidationMarks::rowKeyOf(const QString &cellKey)
{
    // The last bar splits the key, so a row key may itself hold bars: a|b|c belongs to row a|b.
    const qsizetype bar = cellKey.lastIndexOf(QLatin1Char('|'));
    return bar < 0 ? cellKey : cellKey.left(bar);
}

namespace {
template <typename Map>
bool sameKeys(const Map &a, const Map &b)
{
    if (a.size() != b.size())
        return false;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (!b.contains(it.key()))
            return false;
    return true;
}
} // namespace

void GridValidationMarks::setMarks(const QHash<QString, QString> &errors, const QHash<QString, QString> &warnings,
                                   const QSet<QString> &extraErrorRows, const QSet<QString> &extraWarnRows)
{
    QSet<QString> errorRows = extraErrorRows;
    for (auto it = errors.cbegin(); it != errors.cend(); ++it)
        errorRows.insert(rowKeyOf(it.key()));
    QSet<QString> warnRows = extraWarnRows;
    for (auto it = warnings.cbegin(); it != warnings.cend(); ++it)
        warnRows.insert(rowKeyOf(it.key()));
    // Compared before the members are overwritten; messages are left out, so a changed text alone
    // emits nothing.
    const bool changed = !sameKeys(errors, m_errors) || !sameKeys(warnings, m_warnings) || errorRows != m_errorRows
                         || warnRows != m_warnRows;
    m_errors = errors;
    m_warnings = warnings;
    m_errorRows = std::move(errorRows);
    m_warnRows = std::move(warnRows);
    // With no marks left a waiting re-check has no purpose.
    if (isEmpty())
        m_timer.stop();
    if (changed)
        emit marksChanged();
}

void GridValidationMarks::clear() { setMarks({}, {}); }

QString GridValidationMarks::rowErrorText(const QString &rowKey, const QStringList &columnKeys) const
{
    QStringList lines;
    for (const QString &col : columnKeys) {
        const auto it = m_errors.constFind(rowKey + QLatin1Char('|') + col);
        // A message shared by several columns is listed once.
        if (it != m_errors.constEnd() && !lines.contains(*it))
            lines.append(*it);
    }
    return lines.join(QLatin1Char('\n'));
}

int GridValidationMarks::firstMarkedRow(const QStringList &rowKeys) const
{
    // The error rows are tried against the whole list first, so an error at index 5 wins over a
    // warning at index 0.
    for (const QSet<QString> *rows : {&m_errorRows, &m_warnRows}) {
        if (rows->isEmpty())
            continue;
        for (int i = 0; i < rowKeys.size(); ++i)
            if (rows->contains(rowKeys[i]))
                return i;
    }
    return -1;
}

void GridValidationMarks::touched()
{
    if (isEmpty())
        return;
    // The time is noted even while the timer runs, because timeout measures from it.
    m_lastTouch.start();
    if (!m_timer.isActive())
        m_timer.start(m_delay);
}

void GridValidationMarks::recheckNow()
{
    // Stopped first, so a direct call also cancels the waiting one and the callback does not run
    // twice.
    m_timer.stop();
    if (m_recheck)
        m_recheck();
}
