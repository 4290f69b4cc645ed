#pragma once

#include <QString>

#include <optional>

enum class ApiStatus { success, timeout, serverError, noInternet };

// The outcome of MyPost::post: it never fails, every failure is one of these.
struct ApiResponse
{
    ApiStatus status = ApiStatus::serverError;
    std::optional<QString> body;    // only with success
    std::optional<int> statusCode;  // with success, and with a serverError refused for its status
};
