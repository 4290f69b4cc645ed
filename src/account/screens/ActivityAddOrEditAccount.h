#pragma once

#include "core/RequestParams.h"
#include "core/TextController.h"

#include <QPointer>
#include <QWidget>

class AuthTextField;
class MyBtn;
class MyImageView;
class QStackedLayout;
class SignInFlow;

// One screen for signing up (isEdit false) and for editing the signed-in account (isEdit
// true). In edit mode the form appears only once the account has been read from its server;
// until then the fetching view, or the retry view after a failed read.
class ActivityAddOrEditAccount : public QWidget
{
    Q_OBJECT
public:
    explicit ActivityAddOrEditAccount(bool isEdit, QWidget *parent = nullptr);

    // Adds "base64string" with the Base64 of the view's new picture file, when a new picture
    // was picked and cropped and its file exists.
    static RequestFields &addImageToParam(MyImageView *img, RequestFields &params,
                                          const QString &extention = QStringLiteral("jpg"));

    void loadFromServer();
    void signup();
    void save();

    bool isEdit() const { return m_isEdit; }
    bool isLoaded() const { return m_loaded; }
    bool mobileValid() const { return m_mobileValid; }
    TextController *edtStoreName() const { return m_store; }
    TextController *edtUserName() const { return m_user; }
    TextController *edtPassword() const { return m_pass; }
    TextController *edtPassword2() const { return m_pass2; }
    TextController *edtMobile() const { return m_mobile; }
    AuthTextField *field(const QString &name) const;
    MyImageView *img() const { return m_img; }
    MyBtn *primaryButton() const { return m_button; }
    QWidget *retryView() const { return m_retry; }

private:
    void showCurrent();
    void showRetry(const QString &text, bool noNetwork);
    QWidget *buildForm();
    void leave();

    bool m_isEdit;
    bool m_loaded;
    bool m_mobileValid = false;
    bool m_reading = false;
    TextController *m_store;
    TextController *m_user;
    TextController *m_pass;
    TextController *m_pass2;
    TextController *m_mobile;
    MyImageView *m_img = nullptr;
    MyBtn *m_button = nullptr;
    SignInFlow *m_flow = nullptr;
    QStackedLayout *m_stack = nullptr;
    QPointer<QWidget> m_shown;
    QPointer<QWidget> m_retry;
};
