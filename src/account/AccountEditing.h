#pragma once

#include "account/SignInRequests.h"
#include "core/ApiResponse.h"
#include "core/CustomHttpClient.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Signing up ("add_user" on the sign-in service's secondary host) and reading and editing the
// signed-in account ("readMyAccount", "edit" on its server). The requests carry the common
// fields of the account current at that moment; a sign-up's belong to another account and go
// empty.
namespace AccountEditing {

struct SignUpForm
{
    QString storeName;
    QString userName;
    QString password;
    QString repeat;
    QString mobile;
    QString picture; // Base64 of the new picture's file, or empty
};

// The first refusal of a sign-up, in the order the user meets them (a running
// synchronisation first); nullopt when the form may be sent.
std::optional<QString> signUpRefusal(const SignUpForm &form);
// Edit mode checks only the password.
std::optional<QString> editRefusal(const QString &password);

RequestFields addUserFields(const SignUpForm &form);
void signUp(const SignUpForm &form, QObject *context, std::function<void(const HttpReply &)> done);

// The account as "readMyAccount" gives it; members that are missing or not text stay unset.
struct AccountRead
{
    std::optional<QString> name;
    std::optional<QString> userName;
    std::optional<QString> password;
    std::optional<QString> mobile;
    std::optional<QString> shop_code;
    bool mobileValid = false;

    // nullopt when the body is not a JSON object.
    static std::optional<AccountRead> parse(const QByteArray &body);
};

// Form-encoded for the editor.
void readMyAccount(QObject *context, std::function<void(const HttpReply &)> done);
// Multipart through MyPost for the account view, with the account's token and shop code.
void readMyAccountForView(QObject *context, std::function<void(const ApiResponse &)> done);
// The signed-in account's store name and shop code from a read. A member the reply lacks keeps
// the stored value: the shop code names the picture folder and goes with every
// synchronisation request.
void storeRead(const AccountRead &read);

struct EditForm
{
    QString storeName;
    QString userName;
    QString newPassword;
    QString mobile;
    QString picture; // Base64, or empty
};
RequestFields editFields(const EditForm &form);
// The account's server, or the sign-in service's secondary host while the account has none.
QString editHost();
void edit(const EditForm &form, QObject *context, std::function<void(const HttpReply &)> done);
// Only exactly "editSuccessful" is a success.
bool isEditSuccess(const HttpReply &reply);
// After a successful edit: the current account and its saved copy take the new values.
void storeEdited(const EditForm &form);

// Base64 of the file's bytes; empty when it cannot be read.
QString pictureBase64(const QString &path);

} // namespace AccountEditing
