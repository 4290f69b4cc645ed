#include "settings/screens/HelpPages.h"

#include "account/screens/ServerPage.h"
#include "core/ConnectionErrors.h"
#include "core/Connectivity.h"
#include "ui/CommonUi.h"

#include <QPointer>

namespace HelpPages {

void load(ServerPage *page, const QString &retryTitle, Send send, std::function<bool(const QByteArray &)> accept,
          std::function<void()> again)
{
    page->showLoading();
    QPointer<ServerPage> self(page);
    Common::isConnectingToInternet(page, [self, retryTitle, send, accept, again](bool online) {
        if (!self)
            return;
        if (!online) {
            self->showRetry(QStringLiteral("اتصال به اینترنت یافت نشد."), MyIcons::Kind::NoInternet, retryTitle, again);
            return;
        }
        send(self, [self, retryTitle, accept, again](const HttpReply &reply) {
            if (!self)
                return;
            const QString failed = QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید.");
            if (reply.isOk()) {
                if (!accept(reply.body))
                    self->showRetry(failed, MyIcons::Kind::Warning, retryTitle, again);
                return;
            }
            if (reply.failedWithoutReply()) {
                self->showRetry(failed, MyIcons::Kind::Warning, retryTitle, again);
                return;
            }
            Common::handel_connection_error(reply);
        });
    });
}

void openLink(const QString &address)
{
    Common::openUrl(address, [](const QString &) {
        Common::showSnackBar(QStringLiteral("این لینک باز نمی‌شود."));
    });
}

} // namespace HelpPages
