/*
 * Builds one Persian error message from a failed request's status code and hands it to the
 * installed presenter, or to the log when there is none.
 */
#include "ConnectionErrors.h"

#include <QDebug>

namespace {
Common::MessagePresenter &presenter()
{
    // Created on first use, and an empty function until setMessagePresenter fills it.
    static Common::MessagePresenter p;
    return p;
}
} // namespace

namespace Common {

void setMessagePresenter(MessagePresenter p) { presenter() = std::move(p); }

void handel_connection_error(int statusCode)
{
    if (statusCode == 408 || statusCode == 600)
        return;
    const QString title = QStringLiteral("خطا");
    const QString text = QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید.") + QStringLiteral(" .Code: ")
                         + QString::number(statusCode);
    if (presenter())
        presenter()(title, text);
    else
        qWarning().noquote() << title << text;
}

void handel_connection_error(const HttpReply &reply) { handel_connection_error(reply.statusCode); }

} // namespace Common
