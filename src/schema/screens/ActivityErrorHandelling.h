#pragma once

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

// "خطایابی": opened when the start-up check finds the database file damaged. The user can check
// again (also by pulling the page down), take a backup of this account or of every account, and
// as the last resort delete the database so that an empty one is made. The screen closes
// itself as soon as a check finds the database sound.
class ActivityErrorHandelling : public QWidget
{
    Q_OBJECT
public:
    // checkNow false shows the error section without a first check (the gallery's picture).
    explicit ActivityErrorHandelling(bool checkNow = true, QWidget *parent = nullptr);

    // Opens and checks the database; shows the error section, or closes the screen.
    void load();
    bool isDbOk() const { return m_dbOk; }
    void deleteDatabase();

private:
    void build();
    QWidget *uiDBError();
    void closeLater();

    bool m_dbOk = false;
    QScrollArea *m_scroll = nullptr;
};
