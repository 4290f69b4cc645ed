#pragma once

#include <QWidget>

class MyText;
class QScrollArea;
class QVBoxLayout;

// "خطایابی": opened when the start-up check, or the whole check behind the working program, finds
// the database file damaged; a line says what was found. The user can check again (also by
// pulling the page down), take a backup of this account or of every account, and as the last
// resort delete the database so that an empty one is made. Every check here is the whole check
// (split over the cores, its progress shown); the screen closes itself as soon as one finds the
// database sound.
class ActivityErrorHandelling : public QWidget
{
    Q_OBJECT
public:
    // checkNow false shows the error section without a first check (the gallery's picture).
    explicit ActivityErrorHandelling(bool checkNow = true, QWidget *parent = nullptr);

    // Checks the database file behind the screen; then shows the error section, or closes the
    // screen. A request while a check runs is ignored. With `announce`, a file still damaged
    // is said in a message.
    void load(bool announce = false);
    bool isDbOk() const { return m_dbOk; }
    bool isChecking() const { return m_checking; }
    void deleteDatabase();

private:
    void build();
    QWidget *uiDBError();
    void closeLater();

    void checked(bool ok, const QString &found, bool announce);

    bool m_dbOk = false;
    bool m_checking = false;
    QString m_found;
    MyText *m_progress = nullptr;
    QScrollArea *m_scroll = nullptr;
};
