/*
 * A page widget that keeps only a cost's id and its column between builds, so build() can run
 * again after an edit; the sheet is static and opens for a record without a page.
 */
#pragma once

#include "records/Cost.h"
#include "treasury/screens/TreasuryPage.h"

#include <QWidget>

#include <functional>

// One cost, read again at every build, with its action sheet.
class ActivityViewCost : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewCost(qint64 costId, QWidget *parent = nullptr);

    void build();
    static void openBottomSheet(QWidget *context, const Cost_i &record, std::function<void()> refresh,
                                std::function<void()> removeItem);

    qint64 costId() const { return m_id; }
    bool isDenied() const { return m_page.denied(); }
    int builds() const { return m_page.builds(); }

private:
    qint64 m_id;
    TreasuryPage::Rebuilt m_page;
};
