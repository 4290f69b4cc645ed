#include "MyDate.h"
#include "core/Hook.h"

#include "core/MyPreferences.h"
#include "core/Test.h"

#include <QDebug>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <limits>
#include <vector>

#include <array>

namespace {

MyDate::Clock &clockSlot()
{
    static MyDate::Clock clock;
    static const bool enrolled = (Hooks::onReset([] { clock = {}; }), true);
    Q_UNUSED(enrolled);
    return clock;
}

// Stored texts are written by the program itself, so nearly every field is plain ASCII digits;
// only the rare other text goes through the tolerant reader.
qint64 pieceInt(QStringView s)
{
    const qsizetype n = s.size();
    if (n > 0 && n <= 18) {
        qint64 v = 0;
        qsizetype i = 0;
        for (; i < n; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9')
                break;
            v = v * 10 + (c - u'0');
        }
        if (i == n)
            return v;
    }
    return Test::tInt(s.toString());
}

// Numbers beyond int are held at its ends: still out of range for every field, where a 0
// would pass for midnight.
int pieceInt32(QStringView s)
{
    return int(std::clamp<qint64>(pieceInt(s), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Splits at `sep` and reads up to N pieces; missing pieces stay 0. Answers how many pieces
// the text had.
template <std::size_t N>
qsizetype splitInts(QStringView s, char16_t sep, std::array<int, N> &out)
{
    out.fill(0);
    qsizetype count = 0;
    qsizetype start = 0;
    while (true) {
        const qsizetype at = s.indexOf(QChar(sep), start);
        const QStringView piece = at < 0 ? s.mid(start) : s.mid(start, at - start);
        if (std::size_t(count) < N)
            out[std::size_t(count)] = pieceInt32(piece);
        ++count;
        if (at < 0)
            break;
        start = at + 1;
    }
    return count;
}

// A small fixed buffer: the date texts are at most a few dozen characters and are built for
// every row of long lists.
struct TextBuf
{
    std::array<char16_t, 48> d{};
    int n = 0;

    void ch(char16_t c)
    {
        if (n < int(d.size()))
            d[std::size_t(n++)] = c;
    }
    void lit(const char *s)
    {
        while (*s)
            ch(char16_t(*s++));
    }
    void num(qint64 v)
    {
        if (v < 0) {
            ch(u'-');
            v = -v;
        }
        char tmp[24];
        int k = 0;
        do {
            tmp[k++] = char('0' + v % 10);
            v /= 10;
        } while (v > 0);
        while (k > 0)
            ch(char16_t(tmp[--k]));
    }
    // The two-digit rule of MyDate::checkZero for a number.
    void two(int v)
    {
        if (v < 0) {
            const QString s = MyDate::checkZero(QString::number(v));
            for (QChar c : s)
                ch(c.unicode());
        } else if (v <= 9) {
            ch(u'0');
            ch(char16_t(u'0' + v));
        } else if (v <= 59) {
            num(v);
        } else {
            lit("00");
        }
    }
    QString str() const { return QString(reinterpret_cast<const QChar *>(d.data()), n); }
};

void putDate(TextBuf &b, int y, int m, int d)
{
    b.num(y);
    b.ch(u'/');
    b.two(m);
    b.ch(u'/');
    b.two(d);
}

void putTime(TextBuf &b, QTime t)
{
    b.two(t.hour());
    b.ch(u':');
    b.two(t.minute());
    b.ch(u':');
    b.two(t.second());
}

CalendarDay partsOf(QDate date, const Calendar &cal) { return cal.partsFromDate(date); }

const Calendar &chosenCalendar() { return MyDate::calendarChoice() != 0 ? MyDate::gregorian() : MyDate::jalali(); }

// A day of the calendar, or an invalid date when the numbers make none or its year is out of
// range.
QDate dayOf(const Calendar &cal, int y, int m, int d)
{
    if (!MyDate::yearInRange(y))
        return {};
    return cal.dateFromParts(y, m, d);
}

// The day, or an invalid date when its year in `cal` is out of range.
QDate inRange(QDate date, const Calendar &cal)
{
    if (!date.isValid() || !MyDate::yearInRange(cal.partsFromDate(date).year))
        return {};
    return date;
}

QDate dateFrom(QStringView t, const Calendar &cal)
{
    std::array<int, 3> f{};
    splitInts(t, u'/', f);
    return dayOf(cal, f[0], f[1], f[2]);
}

// Gregorian day from numbers that may lie beyond a month's or year's end, rolled over the way
// the stored forms of older versions were read (month 13 is January of the next year).
QDate rolledGregorian(int y, int m, int d)
{
    // In 64 bits: any int month or day rolls without overflow, and the year is checked after.
    const qint64 m0 = qint64(m) - 1;
    const qint64 yearShift = m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12);
    const int month = int(m0 - yearShift * 12 + 1);
    const qint64 year = qint64(y) + yearShift;
    if (!MyDate::yearInRange(year))
        return {};
    const QDate first(int(year), month, 1);
    if (!first.isValid())
        return {};
    return inRange(first.addDays(qint64(d) - 1), MyDate::gregorian());
}

bool isSeparatorChar(QChar c) { return c == u' ' || c == u'-'; }

qint64 digitsToLong(const QString &t)
{
    // Lists sort by this key: a text of plain digits and separators is read without a copy.
    qint64 v = 0;
    int digits = 0;
    bool plain = true;
    for (QChar c : t) {
        if (c == u'/' || c == u'-' || c == u':' || c == u' ')
            continue;
        if (c < u'0' || c > u'9' || digits == 18) {
            plain = false;
            break;
        }
        v = v * 10 + (c.unicode() - u'0');
        ++digits;
    }
    if (plain && digits > 0)
        return v;
    QString s;
    s.reserve(t.size());
    for (QChar c : t) {
        if (c != u'/' && c != u'-' && c != u':' && c != u' ')
            s.append(c);
    }
    return pieceInt(s);
}

// Local time through the C library costs microseconds a call (on Linux it looks at the zone
// file every time). The zone's offset changes are read once instead. An instant within a day
// of a change, or outside 1970..2037 (where Qt's local time may follow other rules), still
// goes through QDateTime, so gaps and repeated hours come out exactly as Qt gives them.
class LocalOffsets
{
public:
    static const LocalOffsets &instance()
    {
        static const LocalOffsets table;
        return table;
    }

    // Local milliseconds of a UTC instant; false when the table cannot answer.
    bool toLocal(qint64 utcMs, qint64 &localMs) const
    {
        if (!m_usable || utcMs < m_fromMs || utcMs >= m_toMs)
            return false;
        localMs = utcMs + qint64(offsetAt(utcMs)) * 1000;
        return true;
    }

    // UTC milliseconds of a local wall-clock time (given as if it were UTC); false near an
    // offset change or outside the table.
    bool toUtc(qint64 wallMs, qint64 &utcMs) const
    {
        if (!m_usable || wallMs < m_fromMs + kMargin || wallMs >= m_toMs - kMargin)
            return false;
        const std::size_t i = spanAt(wallMs);
        const qint64 guess = wallMs - qint64(m_spans[i].offsetSec) * 1000;
        const std::size_t j = spanAt(guess);
        if (m_spans[j].fromMs > guess - kMargin)
            return false;
        if (j + 1 < m_spans.size() && m_spans[j + 1].fromMs < guess + kMargin)
            return false;
        utcMs = wallMs - qint64(m_spans[j].offsetSec) * 1000;
        return true;
    }

private:
    static constexpr qint64 kMargin = qint64(26) * 3600 * 1000;

    struct Span
    {
        qint64 fromMs;
        int offsetSec;
    };

    LocalOffsets()
    {
        const QTimeZone tz = QTimeZone::systemTimeZone();
        const QDateTime from(QDate(1970, 1, 2), QTime(0, 0), QTimeZone::utc());
        const QDateTime to(QDate(2037, 12, 1), QTime(0, 0), QTimeZone::utc());
        if (!tz.isValid())
            return;
        m_fromMs = from.toMSecsSinceEpoch();
        m_toMs = to.toMSecsSinceEpoch();
        m_spans.push_back({std::numeric_limits<qint64>::min(), tz.offsetFromUtc(from)});
        for (const QTimeZone::OffsetData &t : tz.transitions(from, to))
            m_spans.push_back({t.atUtc.toMSecsSinceEpoch(), t.offsetFromUtc});
        // The table must agree with what QDateTime's local time says, or it is not used.
        std::vector<qint64> probes = {QDateTime::currentMSecsSinceEpoch(), 0, qint64(1700000000000)};
        for (std::size_t i = 1; i < m_spans.size() && probes.size() < 64; ++i) {
            probes.push_back(m_spans[i].fromMs - 3600 * 1000);
            probes.push_back(m_spans[i].fromMs + 3600 * 1000);
        }
        for (qint64 p : probes) {
            if (QDateTime::fromMSecsSinceEpoch(p).offsetFromUtc() != offsetAt(p))
                return;
        }
        m_usable = true;
    }

    std::size_t spanAt(qint64 utcMs) const
    {
        auto it = std::upper_bound(m_spans.begin(), m_spans.end(), utcMs,
                                   [](qint64 v, const Span &s) { return v < s.fromMs; });
        return std::size_t(std::distance(m_spans.begin(), it)) - 1;
    }
    int offsetAt(qint64 utcMs) const { return m_spans[spanAt(utcMs)].offsetSec; }

    std::vector<Span> m_spans;
    qint64 m_fromMs = 0;
    qint64 m_toMs = 0;
    bool m_usable = false;
};

constexpr qint64 kMsPerDay = qint64(86400) * 1000;
constexpr qint64 kEpochJulianDay = 2440588;

qint64 localMsecs(QDate d, QTime t)
{
    const qint64 wall = (d.toJulianDay() - kEpochJulianDay) * kMsPerDay + t.msecsSinceStartOfDay();
    qint64 utc = 0;
    if (LocalOffsets::instance().toUtc(wall, utc))
        return utc;
    return QDateTime(d, t).toMSecsSinceEpoch();
}

qint64 localMidnight(QDate d)
{
    const qint64 wall = (d.toJulianDay() - kEpochJulianDay) * kMsPerDay;
    qint64 utc = 0;
    if (LocalOffsets::instance().toUtc(wall, utc))
        return utc;
    return d.startOfDay().toMSecsSinceEpoch();
}

// Local date and time of an instant.
void localParts(qint64 utcMs, QDate &date, QTime &time)
{
    qint64 local = 0;
    if (!LocalOffsets::instance().toLocal(utcMs, local)) {
        const QDateTime dt = QDateTime::fromMSecsSinceEpoch(utcMs);
        date = dt.date();
        time = dt.time();
        return;
    }
    qint64 day = local / kMsPerDay;
    qint64 rest = local % kMsPerDay;
    if (rest < 0) {
        rest += kMsPerDay;
        --day;
    }
    date = QDate::fromJulianDay(day + kEpochJulianDay);
    time = QTime::fromMSecsSinceStartOfDay(int(rest));
}

} // namespace

bool JalaliDate::isValid() const { return MyDate::yearInRange(year) && MyDate::jalali().isDateValid(year, month, day); }

QDate JalaliDate::toQDate() const { return dayOf(MyDate::jalali(), year, month, day); }

void MyDate::setClock(Clock clock) { clockSlot() = std::move(clock); }

QDateTime MyDate::now()
{
    const Clock &c = clockSlot();
    return c ? c() : QDateTime::currentDateTime();
}

const Calendar &MyDate::jalali() { return Calendar::jalali(); }

const Calendar &MyDate::gregorian() { return Calendar::gregorian(); }

int MyDate::calendarChoice() { return int(Test::tInt(MyPreferences::getString(QStringLiteral("selected_lang")))); }

QString MyDate::checkZero(const QString &t)
{
    QString s = t;
    s.remove(u'.');
    if (s.isEmpty())
        return QStringLiteral("00");
    if (s.size() == 1)
        return u'0' + s;
    return Test::tInt(s) <= 59 ? s : QStringLiteral("00");
}

QString MyDate::dateText(QDate date, const Calendar &cal)
{
    const auto p = partsOf(date, cal);
    TextBuf b;
    putDate(b, p.year, p.month, p.day);
    return b.str();
}

QString MyDate::dateTimeText(const QDateTime &dt, const Calendar &cal)
{
    const auto p = partsOf(dt.date(), cal);
    TextBuf b;
    putDate(b, p.year, p.month, p.day);
    b.lit(" - ");
    putTime(b, dt.time());
    return b.str();
}

QString MyDate::currentDateTime() { return dateTimeText(now(), chosenCalendar()); }

QString MyDate::currentDate() { return dateText(now().date(), chosenCalendar()); }

qint64 MyDate::currentDateLong() { return digitsToLong(currentDate()); }

QString MyDate::currentDateGerogios() { return dateText(now().date(), gregorian()); }

QString MyDate::currentDateTimeForExport()
{
    QString s = currentDateTime();
    s.remove(u'/').remove(u':').remove(u' ').replace(u'-', u'_');
    return s;
}

QString MyDate::currentDateForShow()
{
    const int choice = calendarChoice();
    const QDateTime dt = now();
    TextBuf clock;
    putTime(clock, dt.time());
    if (choice == 0) {
        const auto p = jalali().partsFromDate(dt.date());
        return Test::bold(QString::number(p.day)) + u' ' + Test::bold(jalaliMonthName(p.month)) + u' '
               + Test::bold(QString::number(p.year).rightJustified(4, u'0')) + u'\n' + clock.str() + u' '
               + jalaliWeekdayName(dt.date());
    }
    if (choice == 1) {
        const QDate d = dt.date();
        return englishWeekdayName(d) + u'\n' + Test::bold(QString::number(d.day())) + u' '
               + Test::bold(englishMonthName(d.month())) + u' '
               + Test::bold(QString::number(d.year()).rightJustified(4, u'0')) + u'\n' + clock.str();
    }
    return {};
}

QString MyDate::convertTimeMilliToDateTime(const QString &t)
{
    if (t.isEmpty() || t == QLatin1String("null"))
        return {};
    bool ok = false;
    const qint64 ms = QStringView(t).trimmed().toLongLong(&ok);
    // Beyond a few hundred thousand years the local time of an instant cannot be computed.
    constexpr qint64 kFarMs = qint64(400000) * 366 * 86400 * 1000;
    if (!ok || ms < -kFarMs || ms > kFarMs)
        return {};
    QDate date;
    QTime time;
    localParts(ms, date, time);
    const auto p = partsOf(date, chosenCalendar());
    if (!MyDate::yearInRange(p.year))
        return {};
    TextBuf b;
    putDate(b, p.year, p.month, p.day);
    b.lit(" - ");
    putTime(b, time);
    return b.str();
}

qint64 MyDate::convertDateToMilli(const QString &t)
{
    if (t.isEmpty())
        return 0;
    const int choice = calendarChoice();
    if (choice != 0 && choice != 1)
        return 0;
    const QDate d = dateFrom(t, choice == 0 ? jalali() : gregorian());
    if (!d.isValid())
        return 0;
    return localMidnight(d);
}

qint64 MyDate::convertDateTimeToMilli(const QString &t)
{
    const QStringView v(t);
    const qsizetype dash = v.indexOf(u'-');
    if (v.isEmpty() || dash < 0)
        return 0;
    const int choice = calendarChoice();
    if (choice != 0 && choice != 1)
        return 0;
    const QStringView datePart = v.left(dash).trimmed();
    const QStringView rest = v.mid(dash + 1);
    const qsizetype dash2 = rest.indexOf(u'-');
    const QStringView timePart = (dash2 < 0 ? rest : rest.left(dash2)).trimmed();

    std::array<int, 3> dmy{};
    std::array<int, 3> hms{};
    splitInts(datePart, u'/', dmy);
    splitInts(timePart, u':', hms);
    const QDate d = dayOf(choice == 0 ? jalali() : gregorian(), dmy[0], dmy[1], dmy[2]);
    const QTime tm(hms[0], hms[1], hms[2]);
    if (!d.isValid() || !tm.isValid())
        return 0;
    return localMsecs(d, tm);
}

qint64 MyDate::convertDateToLongDate(const QString &t) { return digitsToLong(t); }

qint64 MyDate::convertOnlyDateToLongDate(const QString &t)
{
    if (t.size() < 2)
        return 0;
    const qsizetype dash = t.indexOf(u'-');
    QString s = dash < 0 ? t : t.left(dash);
    s.remove(u'/').remove(u'-').remove(u':');
    return pieceInt(s.trimmed());
}

QString MyDate::convertToShamsi(const QString &text, bool reverse)
{
    const QString t = text.trimmed();
    QStringView date(t);
    QStringView time(u"00:00:00");
    const qsizetype blank = t.indexOf(u' ');
    if (blank >= 0) {
        date = QStringView(t).left(blank);
        const QStringView rest = QStringView(t).mid(blank + 1);
        const qsizetype blank2 = rest.indexOf(u' ');
        time = blank2 < 0 ? rest : rest.left(blank2);
    }
    const qsizetype yearEnd = date.indexOf(u'-');
    if (pieceInt(yearEnd < 0 ? date : date.left(yearEnd)) < 100)
        return QStringLiteral(" - ");

    std::array<int, 3> ymd{};
    std::array<int, 3> hms{};
    splitInts(date, u'-', ymd);
    splitInts(time, u':', hms);
    const QDate g = inRange(dayOf(gregorian(), ymd[0], ymd[1], ymd[2]), jalali());
    if (!g.isValid())
        return QStringLiteral(" - ");
    const auto p = jalali().partsFromDate(g);
    TextBuf b;
    putDate(b, p.year, p.month, p.day);
    b.ch(u' ');
    b.two(hms[0]);
    b.ch(u':');
    b.two(hms[1]);
    b.ch(u':');
    b.two(hms[2]);
    return reverse ? reverseDateTime(b.str()) : b.str();
}

JalaliDate MyDate::convertStringToShamsi(const QString &t)
{
    qDebug() << t;
    const qsizetype dash = t.indexOf(u'-');
    const QStringView date = (dash < 0 ? QStringView(t) : QStringView(t).left(dash)).trimmed();
    std::array<int, 3> ymd{};
    if (splitInts(date, u'/', ymd) < 3)
        return {};
    const JalaliDate j{ymd[0], ymd[1], ymd[2]};
    return j.isValid() ? j : JalaliDate{};
}

QString MyDate::reverseDateTime(const QString &t)
{
    qsizetype i = 0;
    while (i < t.size() && !isSeparatorChar(t[i]))
        ++i;
    if (i == t.size())
        return t;
    qsizetype j = i;
    while (j < t.size() && isSeparatorChar(t[j]))
        ++j;
    return QStringView(t).mid(j) + QLatin1String(" - ") + QStringView(t).left(i);
}

QString MyDate::dateAddDay(const QString &t, int n)
{
    const Calendar &cal = chosenCalendar();
    const QDate d = dateFrom(t, cal);
    if (!d.isValid())
        return t;
    const QDate later = inRange(d.addDays(n), cal);
    if (!later.isValid())
        return t;
    return dateText(later, cal);
}

std::optional<int> MyDate::howMuchDayToBirthday(const QString &t)
{
    std::array<int, 3> ymd{};
    if (splitInts(QStringView(t).trimmed(), u'/', ymd) != 3)
        return std::nullopt;
    // Plain variables, not a structured binding: the lambdas below capture them.
    const int y = ymd[0], m = ymd[1], d = ymd[2];
    if (!(y > 0 && m >= 1 && m <= 12 && d > 0))
        return std::nullopt;
    const QDate today = now().date();

    if (y < 1901) {
        const Calendar &cal = jalali();
        auto birthdayIn = [&](int year) {
            const int len = m <= 6 ? 31 : m <= 11 ? 30 : (cal.isLeapYear(year) ? 30 : 29);
            return cal.dateFromParts(year, m, std::min(d, len));
        };
        const int Y = cal.partsFromDate(today).year;
        QDate b = birthdayIn(Y);
        if (b.isValid() && b < today)
            b = birthdayIn(Y + 1);
        if (!b.isValid())
            return std::nullopt;
        return int(today.daysTo(b));
    }

    auto birthdayIn = [&](int year) {
        if (m == 2 && d == 29 && !QDate::isLeapYear(year))
            return QDate(year, 2, 28);
        return rolledGregorian(year, m, d);
    };
    QDate b = birthdayIn(today.year());
    if (b.isValid() && b < today)
        b = birthdayIn(today.year() + 1);
    if (!b.isValid())
        return std::nullopt;
    // Counted in calendar days: a clock change between today and the birthday must not cost
    // a day.
    return int(today.daysTo(b));
}

std::optional<int> MyDate::daysFromToday(const QString &t)
{
    const QDate d = dateFrom(t, chosenCalendar());
    if (!d.isValid())
        return std::nullopt;
    return int(now().date().daysTo(d));
}

int MyDate::howDayRemining(const QString &t) { return daysFromToday(t).value_or(0); }

int MyDate::dayesBetwean2Date(const QString &a, const QString &b)
{
    qDebug() << "date1 = " << a;
    qDebug() << "date2 = " << b;
    const Calendar &cal = chosenCalendar();
    const QDate da = dateFrom(a, cal);
    const QDate db = dateFrom(b, cal);
    if (!da.isValid() || !db.isValid())
        return 0;
    return int(db.daysTo(da));
}

int MyDate::dayesBetwean2DateGeorguic(const QString &a, const QString &b)
{
    std::array<int, 3> pa{};
    std::array<int, 3> pb{};
    if (splitInts(a, u'/', pa) < 3 || splitInts(b, u'/', pb) < 3)
        return 0;
    const QDate da = rolledGregorian(pa[0], pa[1], pa[2]);
    const QDate db = rolledGregorian(pb[0], pb[1], pb[2]);
    if (!da.isValid() || !db.isValid())
        return 0;
    // Whole calendar days, so a daylight-saving change in between does not drop one.
    return int(db.daysTo(da));
}

int MyDate::dayUntilToday(const QString &date, bool georgian)
{
    return georgian ? dayesBetwean2DateGeorguic(date, currentDateGerogios()) : dayesBetwean2Date(date, currentDate());
}

QString MyDate::jalaliMonthName(int month)
{
    static const char16_t *const names[] = {u"فروردین", u"اردیبهشت", u"خرداد", u"تیر", u"مرداد", u"شهریور",
                                            u"مهر",     u"آبان",     u"آذر",   u"دی",  u"بهمن",  u"اسفند"};
    return month >= 1 && month <= 12 ? QString::fromUtf16(names[month - 1]) : QString();
}

QString MyDate::jalaliWeekdayName(QDate date)
{
    static const char16_t *const names[] = {u"شنبه",      u"یک شنبه",  u"دو شنبه", u"سه شنبه",
                                            u"چهار شنبه", u"پنج شنبه", u"جمعه"};
    if (!date.isValid())
        return {};
    // Qt counts Monday as 1; the Persian week starts on Saturday (6).
    return QString::fromUtf16(names[(date.dayOfWeek() + 1) % 7]);
}

QString MyDate::englishMonthName(int month)
{
    static const char *const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

QString MyDate::englishWeekdayName(QDate date)
{
    static const char *const names[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    return date.isValid() ? QString::fromLatin1(names[date.dayOfWeek() - 1]) : QString();
}
