#pragma once

#include <QString>

#include <optional>

enum class ApiStatus { success, timeout, serverError, noInternet };

// The outcome of MyPost::post: it never fails, every failure is one of these.
struct ApiResponse
{
    ApiStatus status = ApiStatus::serverError;
    std::optional<QString> body; // only with success
    std::optional<int> statusCode; // with success, and with a serverError refused for its status
    // A serverError because the server's certificate was not trusted (the handshake failed):
    // the network is there, so this is never told as "no internet".
    bool untrustedCertificate = false;

    // What a screen tells the user of an untrusted certificate.
    static QString untrustedCertificateMessage()
    {
        return QStringLiteral("گواهی امنیتی سرور معتبر نیست و اتصال برقرار نشد.");
    }
};
