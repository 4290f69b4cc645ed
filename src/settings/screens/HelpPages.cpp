/*
 * Holds the shared behaviour of the help screens: loading from the server, the common page layouts
 * and the tile. load goes through two asynchronous steps, the connectivity check and the request,
 * and ends in accepted content, a retry view or the shared error handler. The layout helpers build
 * widgets without a parent and hand the inner layout back through an out parameter, so the caller
 * fills it and places the widget.
 */
#include "settings/screens/HelpPages.h"

#include "account/screens/ServerPage.h"
#include "core/ConnectionErrors.h"
#include "core/Connectivity.h"
#include "core/MyColors.h"
#include "ui/CommonUi.h"
#include "ui/PageLook.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace HelpPages {

void load(ServerPage *page, const QString &retryTitle, Send send, std::function<bool(const QByteArray &)> accept,
          std::function<void()> again)
{
    page->showLoading();
    // Both callbacks may arrive after the page was destroyed, so each tests this guarded pointer
    // before it touches the page. `accept` is therefore never called for a page that has gone.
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
                // `accept` fills the page itself; only its false answer needs handling here.
                if (!accept(reply.body))
                    self->showRetry(failed, MyIcons::Kind::Warning, retryTitle, again);
                return;
            }
            if (reply.failedWithoutReply()) {
                self->showRetry(failed, MyIcons::Kind::Warning, retryTitle, again);
                return;
            }
            // No view is set here, so the page stays in its loading state.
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

QWidget *page(const QString &name, QVBoxLayout **column)
{
    auto *page = new QWidget;
    PageLook::prepare(page, name);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    *column = col;
    return page;
}

// The body gets 100 of 102 parts of the width until it reaches its own maximum; further space goes
// equally to the two stretches, which keeps it in the middle.
void addCentred(QVBoxLayout *column, QWidget *body)
{
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(body, 100);
    centre->addStretch(1);
    column->addLayout(centre, 1);
}

QScrollArea *listArea(const QString &name, const QString &innerName, const QMargins &margins, QVBoxLayout **rows)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    PageLook::prepare(inner, innerName);
    auto *outer = new QHBoxLayout(inner);
    outer->setContentsMargins(margins);
    auto *column = new QWidget;
    // On an inner page of 1000 pixels with side margins of 20, 960 remain; the column takes 720
    // and is centred with 120 on each side.
    column->setMaximumWidth(720);
    auto *list = new QVBoxLayout(column);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    *rows = list;
    outer->addWidget(column);
    scroll->setWidget(inner);
    return scroll;
}

} // namespace HelpPages

void HelpTile::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate();
        return;
    case Qt::Key_Down:
        focusNextPrevChild(true);
        return;
    case Qt::Key_Up:
        focusNextPrevChild(false);
        return;
    default:
        // Other keys go to the base class, so they can still reach the parent widget.
        QWidget::keyPressEvent(event);
    }
}

void HelpTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The one-pixel inset leaves room for the outer half of the two-pixel focus ring, which would
    // otherwise be cut off at the widget's edge.
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    p.fillPath(path, MyColors::bg_white());
    if (hasFocus()) {
        p.setPen(QPen(MyColors::color_attention(), 2));
        p.drawPath(path);
    }
}
