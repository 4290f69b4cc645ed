#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "ui/MyBtn.h"
#include "ui/MyImageView.h"

#include <QLabel>
class QVBoxLayout;

// The signed-in account as its server knows it: picture, store name, user name and mobile
// with its verification. From here the user edits the account, confirms the mobile, opens the
// sessions and the sales cooperation, and signs out of this machine. Each opening also fetches
// the account's status from its server.
class ActivityViewAccount : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityViewAccount(QWidget *parent = nullptr);

    void getAccountInfo();
    void openBottomSheet();
    void verifyMobile();
    void signOut();

    bool isLoaded() const { return m_loaded; }
    // A read of the account is on its way (a new read waits for it to end).
    bool isReading() const { return m_reading; }
    bool mobileValid() const { return m_mobileValid; }
    QString storeName() const { return m_storeName; }
    QString mobile() const { return m_mobile; }
    QWidget *retryView() const { return m_retry; }
    // Null for employee accounts.
    MyBtn *verifyButton() const { return m_verify; }
    // 1 on the default server, 2 on any other.
    int serverMark() const;

private:
    void build();
    void showRetry(const QString &text, bool noNetwork);
    void openEditor(bool reloadAfter);
    void leave();

    QString m_storeName;
    QString m_mobile;
    QString m_shopCode;
    bool m_mobileValid = false;
    bool m_loaded = false;
    bool m_reading = false;
    QVBoxLayout *m_col = nullptr;
    QPointer<QWidget> m_shown;
    QPointer<QWidget> m_retry;
    QPointer<MyBtn> m_verify;
    QPointer<QLabel> m_mark;
    QPointer<MyImageView> m_picture;
};
