#pragma once

#include "core/CustomHttpClient.h"

#include <QObject>
#include <QString>

#include <functional>

// Confirming the signed-in account's mobile on its server: "getMobileNumAddCode" reads the
// stored number (and makes the server text a code when it may), "checkCode" sends the code
// back. Failures without a reply come back as the silent substitute 600.
namespace MobileVerification {

struct NumberReply
{
    enum class Kind {
        Unusable, // the body "error" or nothing
        Confirmed, // the number is confirmed already
        Waiting, // a usable number: the code is on its way, `remaining` seconds to a resend
        Incorrect, // the stored number is not one a code can be texted to
    };
    Kind kind = Kind::Unusable;
    QString mobile;
    qint64 remaining = 0;
    QString message;

    static NumberReply parse(const QByteArray &body);
};

struct CheckReply
{
    bool errorBody = false; // the bare body "error"
    QString result;
    QString message;

    static CheckReply parse(const QByteArray &body);
};

void getMobileNumAddCode(QObject *context, std::function<void(const HttpReply &)> done);
// The code goes with Persian and Arabic-Indic digits turned into Latin ones.
void checkCode(const QString &mobile, const QString &code, QObject *context,
               std::function<void(const HttpReply &)> done);

// "ss : mm" for the countdown; a part of 60 or more reads "00".
QString countdownText(qint64 remaining);

} // namespace MobileVerification
