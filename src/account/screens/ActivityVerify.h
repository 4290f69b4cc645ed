#pragma once

#include "account/screens/RetryOverPage.h"

#include <QPointer>
#include <QWidget>

class MyText;
class MyBtn;
class PinCodeField;
class QStackedLayout;
class QTimer;

// Confirms the signed-in account's mobile with a code its server texts to it. The screen asks
// for the number as it opens; it closes itself once the number is confirmed, when the number
// cannot take a code, or when a request fails.
class ActivityVerify : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityVerify(QWidget *parent = nullptr);

    void getMobileNumAddCode();
    void sendCodeToServer();
    void startTimer();

    // "خطا": the number is not an 11-digit number beginning with 09.
    static void mobileNumberIncorrect();

    QString mobile() const { return m_mobile; }
    qint64 remaining() const { return m_remaining; }
    PinCodeField *codeField() const { return m_code; }
    MyBtn *resendButton() const { return m_resend; }
    MyText *countdownView() const { return m_countdown; }
    QWidget *retryView() const { return m_views.retry; }

private:
    void redraw();
    void leave();
    void showRetry();

    QString m_mobile;
    qint64 m_remaining = 0;
    bool m_asking = false;
    RetryOverPage m_views;
    MyText *m_number = nullptr;
    PinCodeField *m_code = nullptr;
    QWidget *m_countdownBox = nullptr;
    MyText *m_countdown = nullptr;
    MyBtn *m_resend = nullptr;
    QTimer *m_timer = nullptr;
};
