#pragma once

#include "account/ServerMessages.h"
#include "account/screens/ServerPage.h"

#include <QList>

// The service's messages to the shop owner, marked read as soon as they are listed.
class ActivityMessage : public ServerPage
{
    Q_OBJECT
public:
    explicit ActivityMessage(QWidget *parent = nullptr);

    void readData();
    bool isLoaded() const { return m_loaded; }
    const QList<ServerMessages::Message> &entries() const { return arrayAll; }

private:
    void build();
    QWidget *row(const ServerMessages::Message &m);

    QList<ServerMessages::Message> arrayAll;
    bool m_loaded = false;
};
