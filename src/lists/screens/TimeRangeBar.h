#pragma once

#include "core/TimeRange.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class MyDateView;
class SegmentedControl;

// The time filter above the document lists and the sales picker: "زمان: " and five segments
// ("همه" … "بازه زمانی"); under the range segment the two date fields and the arrow that
// applies them; then the range's label. Choosing a segment or pressing the arrow computes the
// range (an end before the start is refused with the message) and emits `applied` — in every
// case, so the owner reloads.
class TimeRangeBar : public QWidget
{
    Q_OBJECT
public:
    explicit TimeRangeBar(QWidget *parent = nullptr);

    const TimeRange &range() const { return m_range; }
    int choice() const { return m_choice; }
    void choose(int choice); // as a tap on the segment
    void applyDates(); // as a tap on the arrow
    void setDates(const QString &from, const QString &to); // the fields' texts, without applying

    QAbstractButton *segment(int choice) const;
    MyDateView *fromField() const { return m_from; }
    MyDateView *toField() const { return m_to; }
    QAbstractButton *arrow() const { return m_arrow; }
    QLabel *label() const { return m_label; }
    QWidget *datesRow() const { return m_dates; }

signals:
    void applied();

private:
    void calculate_time();
    void restyle();

    int m_choice = TimeRange::All;
    TimeRange m_range;
    SegmentedControl *m_segments = nullptr;
    QWidget *m_dates = nullptr;
    MyDateView *m_from = nullptr;
    MyDateView *m_to = nullptr;
    QAbstractButton *m_arrow = nullptr;
    QLabel *m_label = nullptr;
};
