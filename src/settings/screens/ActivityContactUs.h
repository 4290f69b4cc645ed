#pragma once

#include <QWidget>

// Help before contact: the way to the questions and the videos, and the support channels,
// each channel's address asked of the information service when it is picked.
class ActivityContactUs : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityContactUs(QWidget *parent = nullptr);

    // The channel list dialog.
    void showChannels();
    void openSite(const QString &key);
    void openTelegtam(const QString &key);
    void openWhatsApp();

private:
    // Asks for the channel's address, then offers the address that `address` makes of it.
    void ask(const QString &key, std::function<QString(const QString &body)> address);
};
