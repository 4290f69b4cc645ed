#pragma once

#include "db/Year.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

// The fiscal years: the current one, the others (each can be made current or edited), closing
// the current year and deleting the latest one. For administrators only. Every build reads the
// database afresh.
class ActivityYear : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityYear(QWidget *parent = nullptr);

    void build();
    void showYearActions(qint64 yearId);
    void requestDeleteLatestYear();
    void showDeleteConfirmationAfterBackup();
    void deleteLatestYear();

    const QList<Year_i> &otherYears() const { return m_others; }
    QWidget *content() const { return m_frame; }

    static QString helpAddress();

private:
    void switchTo(qint64 yearId);
    void openNewYear();

    QVBoxLayout *m_col = nullptr;
    QWidget *m_frame = nullptr;
    QList<Year_i> m_others;
};
