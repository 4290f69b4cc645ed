#pragma once

#include "account/Marketers.h"
#include "account/screens/ServerPage.h"

#include <QList>

// The shop's employees as the account's server lists them; the way into the employee editor
// and into the report and changes log of one employee.
class ActivityMarketerList : public ServerPage
{
    Q_OBJECT
public:
    explicit ActivityMarketerList(QWidget *parent = nullptr);

    void readData();
    void openBottomSheet(const Marketers::ListEntry &entry);

    bool isLoaded() const { return m_loaded; }
    const QList<Marketers::ListEntry> &entries() const { return arrayAll; }

private:
    void build();
    void openEditor(qint64 id, bool reloadAfter);
    QWidget *row(const Marketers::ListEntry &entry);

    QList<Marketers::ListEntry> arrayAll;
    bool m_loaded = false;
};
