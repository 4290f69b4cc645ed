#pragma once

#include "records/Cheque.h"
#include "treasury/screens/TreasuryPage.h"

#include <QWidget>

#include <functional>

class SegmentedControl;

// One cheque, read again at every build, with the control of its state: passing a cheque is
// where its money moves.
class ActivityViewCheque : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewCheque(qint64 chequeId, QWidget *parent = nullptr);

    void build();
    // A segment chosen: 1 pending, 2 passed, 3 not passed.
    void chooseState(int state);
    // The action sheet of a cheque (the view's menu button and the cheque lists).
    static void openBottomSheet(const Cheque_i &record, QWidget *context, std::function<void()> refresh,
                                std::function<void()> afterDelete);
    // "(3 روز دیگر)" for a cheque due in 3 days; "" when it has no due date or is due.
    static QString daysLeftText(const QString &dueDate);

    qint64 chequeId() const { return m_id; }
    int shownState() const { return m_shown; }
    bool isDenied() const { return m_page.denied(); }
    SegmentedControl *stateControl() const { return m_control; }

private:
    void confirmPass();
    void pass(qint64 holder);
    void passed();

    qint64 m_id;
    int m_shown;
    TreasuryPage::Rebuilt m_page;
    SegmentedControl *m_control = nullptr;
};
