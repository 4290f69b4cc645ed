/*
 * Reads and creates fiscal years and settles which one is current. A change of year takes two
 * steps: recordSwitch stores the chosen id in the database, then switchDone makes it current
 * through G and clears the record. If the program stops in between, settleCurrentYear finds the
 * record at the next start and finishes the change. getLastYearId and getLargestAssignedYearId
 * call addFirstYear when they find nothing, so these reads can also write.
 */
#include "db/Year.h"
#include "core/Hook.h"
#include "core/G.h"

#include "db/DB.h"
#include "db/DbNumbers.h"
#include "db/DefaultRows.h"
#include "db/Recompute.h"
#include "db/Settings.h"
#include "db/TableRegistry.h"
#include "db/TableTail.h"

#include "core/JalaliCalendar.h"

#include <QDateTime>
#include <QDebug>
#include <QSet>

#include <exception>

namespace {
Hook<QString()> g_dateTime;
Hook<void()> g_forgetYear;

// A row of this copy of the database only: the year a closing or deletion made current, until
// the preference names it.
const QString kYearSwitchKey = QStringLiteral("year_switch_pending");
} // namespace

void Year::recordSwitch(qint64 yearId)
{
    Settings::setLocalString(kYearSwitchKey, QString::number(yearId));
    Recompute::markAllStale();
}

void Year::switchDone(qint64 yearId)
{
    // The preference goes first: if the program stops before the record is cleared, the record
    // still names this year and the next start only repeats the step.
    G::setYear(int(yearId));
    try {
        Settings::setLocalString(kYearSwitchKey, QString());
    } catch (const std::exception &e) {
        // The record names the year just made current: the next start finds nothing to change.
        qWarning().noquote() << "fiscal year: clearing the recorded switch failed:" << e.what();
    }
}

void Year::settleCurrentYear()
{
    const QString recorded = Settings::getString(kYearSwitchKey);
    QSet<qint64> live;
    for (const Year_i &y : liveYears())
        live.insert(y.id);
    const qint64 current = G::year();
    qint64 chosen = current;
    // A recorded live year wins: with current 3, record 4 and both live, 4 is chosen. A record of
    // a year that is not live is ignored; the current year then stays if it is live, else the
    // latest live one is taken.
    if (!recorded.isEmpty() && live.contains(DbNumbers::toInt(recorded)))
        chosen = DbNumbers::toInt(recorded);
    else if (!live.contains(current))
        chosen = getLastYearId();
    if (chosen != current)
        qWarning().noquote() << "fiscal year: the program opens in year" << chosen << "in place of" << current
                             << (recorded.isEmpty() ? "(not a live year)"
                                                    : "(a closing or deletion did not finish its switch)");
    // Also runs when the year stays the same but a record is left, so that the record is cleared.
    if (chosen != current || !recorded.isEmpty())
        switchDone(chosen);
}

QList<Colume> Year::first_columes() const
{
    QList<Colume> columns{
        {QStringLiteral("id"), INTEGER_PRIMARY_KEY},
        {ID, INTEGER},
        {NAME, TEXT_DEFAULT},
        {INFO, TEXT_DEFAULT},
        {DATE_TIME, TEXT_DEFAULT},
    };
    TableTail::append(columns, *this, TableTail::None);
    return columns;
}

QStringList Year::tabelsByYear() { return TableRegistry::yearlyTables(); }

void Year::setCurrentDateTimeSource(std::function<QString()> source) { g_dateTime = std::move(source); }
void Year::setForgetCurrentYearHandler(std::function<void()> handler) { g_forgetYear = std::move(handler); }

QString Year::currentDateTime()
{
    if (g_dateTime)
        return g_dateTime();
    // Until the calendar service installs itself: the Jalali date-time text form.
    const QDateTime now = QDateTime::currentDateTime();
    const CalendarDay ymd = JalaliCalendar::fromDate(now.date());
    // Zero padding gives fixed widths, so the texts sort in time order: year 1403, month 1, day 5
    // at nine gives 1403/01/05 - 09:00:00.
    return QStringLiteral("%1/%2/%3 - %4")
        .arg(ymd.year, 4, 10, QLatin1Char('0'))
        .arg(ymd.month, 2, 10, QLatin1Char('0'))
        .arg(ymd.day, 2, 10, QLatin1Char('0'))
        .arg(now.time().toString(QStringLiteral("HH:mm:ss")));
}

void Year::addFirstYear()
{
    DefaultRows::ensureSingleLiveRow(TABLE, ID, 0, {}, [] {
        DB::insert(TABLE,
                   KeyValues{{ID, qint64(0)},
                             {NAME, QStringLiteral("دوره اول")},
                             {DATE_TIME, currentDateTime()},
                             {TableTail::UPDATE_BY_USER, QStringLiteral("SYSTEM")},
                             {TableTail::INSERT_BY_USER, QStringLiteral("SYSTEM")}},
                   false);
        if (g_forgetYear)
            g_forgetYear();
    });
}

qint64 Year::getLastYearId()
{
    // Two passes at most: the first may find no live year and add year 0, the second reads it. The
    // fallback 0 is the same id.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SqlStatement st =
            DB::db().prepare(QStringLiteral("SELECT year_id FROM year WHERE remove = 0 ORDER BY year_id DESC LIMIT 1"));
        if (st.step())
            return DbNumbers::toInt(st.text(0));
        st.reset();
        addFirstYear();
    }
    return 0;
}

qint64 Year::getLargestAssignedYearId()
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        SqlStatement st = DB::db().prepare(QStringLiteral("SELECT MAX(year_id) AS largest_year_id FROM year"));
        // MAX returns one row even for an empty table, holding NULL, so the null test is what
        // detects emptiness. Deleted years count: with 0 to 3 assigned and 3 deleted this gives 3,
        // while getLastYearId gives 2.
        if (st.step() && !st.isNull(0))
            return DbNumbers::toInt(st.text(0));
        // The statement may still stand on its row; reset ends the read before addFirstYear
        // writes.
        st.reset();
        addFirstYear();
    }
    return 0;
}

Year_i Year::getInstance(qint64 id)
{
    Year_i y;
    // No filter on remove, so deleted years are found too; ORDER BY id picks the oldest of several
    // rows with this year_id.
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT year_id, name, info, date_time FROM year WHERE year_id = ? ORDER BY id LIMIT 1"));
    st.bind(1, id);
    if (st.step()) {
        y.id = DbNumbers::toInt(st.text(0));
        y.name = st.text(1);
        y.info = st.text(2);
        y.dateTime = st.text(3);
    }
    return y;
}

QList<Year_i> Year::liveYears()
{
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT year_id, name, info, date_time FROM year WHERE remove = 0 ORDER BY id"));
    QList<Year_i> out;
    while (st.step())
        out << Year_i{DbNumbers::toInt(st.text(0)), st.text(1), st.text(2), st.text(3)};
    return out;
}

QString Year::getName(qint64 id) { return Tables::getStringValue(TABLE, NAME, id); }

QString Year::getCurrentYearName()
{
    try {
        const qint64 current = DB::currentYear();
        SqlStatement st = DB::db().prepare(
            QStringLiteral("SELECT name FROM year WHERE remove = 0 AND year_id = ? ORDER BY id LIMIT 1"));
        st.bind(1, current);
        if (st.step())
            return st.text(0);
        return QStringLiteral("دوره مالی اول");
    } catch (...) {
        // Any exception ends here, one from DB::currentYear included, so the caller gets an empty
        // text instead of an error.
        return QString();
    }
}
