#pragma once

#include "account/screens/ServerPage.h"

#include <QString>

// The account's access to the program's web API: the key (copied, or replaced by a new one),
// the requests that may still be sent, and the help page.
class ActivityAPI : public ServerPage
{
    Q_OBJECT
public:
    // Reads at once unless `load` is false (the gallery gives the data itself).
    explicit ActivityAPI(bool load = true, QWidget *parent = nullptr);
    void showInfo(const QString &key, qint64 requests, const QString &help);

    void read();
    void reset_key();
    // The question before a new key.
    void askResetKey();

    bool loaded = false;
    QString apiKey;
    qint64 requestCount = 0;
    QString helpLink;

private:
    void build();
    void handle(const QByteArray &body, bool afterReset);
};
