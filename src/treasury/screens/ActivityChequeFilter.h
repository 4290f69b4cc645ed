#pragma once

#include "treasury/ChequeFilter.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class MyDateView;
class QVBoxLayout;
class SegmentedControl;

// Edits a copy of the cheque list's criteria. Applying hands the new criteria to `onApply` and
// closes; leaving by back hands nothing.
class ActivityChequeFilter : public QWidget
{
    Q_OBJECT
public:
    ActivityChequeFilter(const ChequeFilter &filter, std::function<void(const ChequeFilter &)> onApply,
                         QWidget *parent = nullptr);

    // The due range's choices: 0 all, 1 today, 2 the coming week, 3 the coming month, 4 chosen dates.
    void _selectDueRange(int choice);
    void _apply();
    void _clear();
    // Passes unless both texts are dates and the end lies before the start (then tells why).
    static bool _hasValidRange(const QString &from, const QString &to, const QString &word);

    const QList<int> &groups() const { return m_groups; }
    bool onlyDelegated() const { return m_onlyDelegated; }
    int dueChoice() const { return m_dueChoice; }
    MyDateView *dateField(const QString &name) const;
    SegmentedControl *dueControl() const { return m_dueControl; }

private:
    void build();
    void toggleGroup(int group, bool ticked);

    std::function<void(const ChequeFilter &)> m_onApply;
    QList<int> m_groups;
    bool m_onlyDelegated = false;
    int m_dueChoice = 0;
    MyDateView *m_registrationFrom = nullptr;
    MyDateView *m_registrationTo = nullptr;
    MyDateView *m_dueFrom = nullptr;
    MyDateView *m_dueTo = nullptr;
    QVBoxLayout *m_col = nullptr;
    QPointer<QWidget> m_frame;
    SegmentedControl *m_dueControl = nullptr;
};
