#include "orders/OrderList.h"

#include "core/Test.h"
#include "db/DB.h"
#include "person/Person.h"

#include <QHash>

#include <vector>

namespace {

// The day number of a stored date-time; the common "yyyy/mm/dd ..." form is read in place,
// anything else the long way.
qint64 orderDay(const QString &dateTime)
{
    if (dateTime.size() >= 10 && dateTime.at(4) == u'/' && dateTime.at(7) == u'/') {
        qint64 day = 0;
        bool digits = true;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
            const char16_t c = dateTime.at(i).unicode();
            if (c < u'0' || c > u'9') {
                digits = false;
                break;
            }
            day = day * 10 + (c - u'0');
        }
        if (digits && (dateTime.size() == 10 || dateTime.at(10) == u' '))
            return day;
    }
    return TimeRange::dayOf(dateTime);
}

} // namespace

void OrderListState::readData(int viewOrderRight, const QString &userName)
{
    m_all.clear();
    m_keys.clear();
    m_shown.show({});
    SqlStatement st = DB::db().prepare(
        QStringLiteral("SELECT orderr_id, person_id, title, date_time, insert_time_milli, insert_by_user "
                       "FROM orderr WHERE remove = 0 ORDER BY id DESC"));
    // Many orders share a buyer: each name is read once.
    QHash<qint64, QString> names;
    while (st.step()) {
        if (viewOrderRight == 1 && st.text(5) != userName)
            continue;
        const QString dateTime = st.text(3);
        if (m_range.inForce() && !m_range.contains(orderDay(dateTime)))
            continue;
        OrderEntry e;
        e.id = st.int64(0);
        e.personId = Test::tInt(st.text(1));
        auto name = names.constFind(e.personId);
        if (name == names.cend())
            name = names.insert(e.personId, Person::getName(e.personId));
        e.personName = *name;
        e.title = st.text(2);
        e.dateTime = dateTime;
        e.insertTimeMilli = Test::tInt(st.text(4));
        // A separator no typed search can hold, so a match never spans two texts.
        m_keys.append(e.personName.toLower() + QChar(0x1F) + e.dateTime.toLower() + QChar(0x1F) + e.title.toLower());
        m_all.append(std::move(e));
    }
    showAll();
}

void OrderListState::showAll() { m_shown.showAll(m_all); }

const QList<OrderEntry> &OrderListState::arrayToShow() const { return m_shown.rows(m_all); }

bool OrderListState::calculate_time(int segment, const QString &fromField, const QString &toField)
{
    m_segment = segment >= All && segment <= Range ? segment : All;
    m_range = TimeRange::calculate(m_segment, fromField, toField);
    // The user's own range shows no text under the segments, refused or not.
    m_rangeText = m_segment == Range ? QString() : m_range.label;
    return !m_range.refused;
}

void OrderListState::filter(const QString &text)
{
    if (text.isEmpty()) {
        showAll();
        return;
    }
    const QString needle = text.toLower();
    // By place in the loaded entries: which match, and which of those are shown already.
    std::vector<char> matching(size_t(m_all.size()), 0);
    for (qsizetype i = 0; i < m_all.size(); ++i)
        matching[size_t(i)] = m_keys.at(i).contains(needle) ? 1 : 0;
    QList<qsizetype> outAt;
    for (const qsizetype at : m_shown.at())
        if (matching[size_t(at)] == 1) {
            outAt.append(at);
            matching[size_t(at)] = 2;
        }
    for (qsizetype i = 0; i < m_all.size(); ++i)
        if (matching[size_t(i)] == 1)
            outAt.append(i);
    m_shown.show(std::move(outAt));
}
