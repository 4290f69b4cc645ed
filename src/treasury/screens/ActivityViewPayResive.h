#pragma once

#include "records/Pay_Recive.h"
#include "treasury/screens/TreasuryPage.h"

#include <QWidget>

#include <functional>

// One payment or receipt, read again at every build, with its links and its action sheet.
class ActivityViewPayResive : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewPayResive(qint64 payReciveId, QWidget *parent = nullptr);

    void build();
    // The action sheet of a record (the view's menu button and the record lists). `personId`
    // goes to the message composer and the receipt print.
    static void openBottomSheet(QWidget *context, std::function<void()> refresh, const Pay_Recive_i &record,
                                qint64 personId, std::function<void()> afterDelete);
    // The person the view hands its sheet: the person side when the shop is the other, else 0.
    static qint64 personOf(const Pay_Recive_i &record);

    qint64 payReciveId() const { return m_id; }
    bool isDenied() const { return m_page.denied(); }
    int builds() const { return m_page.builds(); }

private:
    qint64 m_id;
    TreasuryPage::Rebuilt m_page;
};
