/*
 * Shows the messages that the account's server holds for the shop. The constructor starts
 * readData(), which ends either in build() with the received list or in a retry view that calls
 * readData() again. build() draws one card per message from arrayAll, or the empty view, and links
 * inside a message are opened through Common::openUrl().
 */
#include "account/screens/ActivityMessage.h"

#include "core/ConnectionErrors.h"
#include "core/MyColors.h"
#include "account/screens/StaffScreens.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QString kMessagesTitle = QStringLiteral("پیام‌ها");
}

ActivityMessage::ActivityMessage(QWidget *parent) : ServerPage(parent)
{
    setObjectName(QStringLiteral("ActivityMessage"));
    StaffScreens::refreshStaleTotals();
    readData();
}

void ActivityMessage::readData()
{
    m_loaded = false;
    showLoading();
    QPointer<ActivityMessage> self(this);
    // One retry action shared by the failure branches below. It holds a guarded pointer, so it
    // does nothing once the page is gone.
    auto again = [self] {
        if (self)
            self->readData();
    };
    ServerMessages::readMessages(this, [self, again](const ApiResponse &r,
                                                     std::optional<QList<ServerMessages::Message>> list) {
        if (!self)
            return;
        // The specific failures come first, each with its own text, and return. What remains is
        // either a list or a failure with no better explanation.
        if (r.status == ApiStatus::noInternet) {
            self->showRetry(QStringLiteral("اتصال به اینترنت یافت نشد."), MyIcons::Kind::WifiOff, kMessagesTitle,
                            again);
            return;
        }
        if (r.untrustedCertificate) {
            self->showRetry(ApiResponse::untrustedCertificateMessage(), MyIcons::Kind::Warning, kMessagesTitle, again);
            return;
        }
        if (r.status == ApiStatus::timeout) {
            self->showRetry(QStringLiteral("پاسخی دریافت نشد. دوباره تلاش کنید."), MyIcons::Kind::Warning,
                            kMessagesTitle, again);
            return;
        }
        self->arrayAll.clear();
        // This tests for a missing list, not for an empty one: a list without messages goes on to
        // build(). The status code may be missing too, so it is checked before it is read.
        if (!list) {
            // Any other failure also ends in the retry view, never in a waiting view for good.
            if (r.statusCode && *r.statusCode != 200)
                Common::handel_connection_error(*r.statusCode);
            self->showRetry(QStringLiteral("خطا. لطفا دقایقی بعد دوباره تلاش کنید."), MyIcons::Kind::Warning,
                            kMessagesTitle, again);
            return;
        }
        self->arrayAll = *list;
        self->m_loaded = true;
        self->build();
    });
}

// Draws a new page from arrayAll, so the entries must be set before the call.
void ActivityMessage::build()
{
    auto *page = new QWidget;
    QVBoxLayout *col = PageLook::column(page, QStringLiteral("messagePage"));
    col->setSpacing(0);
    MyAppBar::Options bar;
    bar.type = 1;
    bar.desc = kMessagesTitle;
    bar.onClose = PageLook::closer(this);
    col->addWidget(new MyAppBar(bar));
    if (arrayAll.isEmpty()) {
        col->addWidget(Common::emptyUi(), 1);
    } else {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("messageList"));
        QVBoxLayout *list = nullptr;
        QWidget *inner = scrolledContent(scroll, QStringLiteral("messageListInner"), QMargins(12, 8, 12, 8), 8, &list);
        for (const auto &m : arrayAll)
            list->addWidget(row(m));
        // Keeps a short list at the top by taking up the spare height.
        list->addStretch(1);
        scroll->setWidget(inner);
        col->addWidget(scroll, 1);
    }
    showContent(page);
}

// Builds the card for one message: bold title, text with links, and a small date below.
QWidget *ActivityMessage::row(const ServerMessages::Message &m)
{
    auto *r = new QWidget;
    r->setObjectName(QStringLiteral("messageRow"));
    r->setAttribute(Qt::WA_StyledBackground);
    const QColor card = MyColors::isColorDark(MyColors::bg_light()) ? MyColors::bg_gray() : MyColors::bg_white();
    r->setStyleSheet(QStringLiteral("#messageRow{background:%1;border-radius:12px;}").arg(card.name()));
    auto *col = Boxes::column(r, {14, 10, 14, 8}, 4);
    MyText::Options to;
    to.bold = true;
    to.align = Qt::AlignLeading | Qt::AlignVCenter;
    auto *title = new MyText(m.title, to);
    title->setObjectName(QStringLiteral("messageTitle"));
    title->setWordWrap(true);
    col->addWidget(title);
    // The text comes from the server: shown as plain text, only its addresses are links.
    auto *text = new QLabel;
    text->setObjectName(QStringLiteral("messageText"));
    // Set explicitly, because a label otherwise guesses from the content whether a text is rich or
    // plain.
    text->setTextFormat(Qt::RichText);
    // The link colour goes into the links themselves: the rows' style sheet overrides palettes.
    const QColor link = MyColors::legibleOn(QColor(0x1e, 0x88, 0xe5), card);
    // The replacement matches the literal start of a link, with href as its first attribute. If
    // messageHtml() wrote its links in another form, they would keep the default colour.
    text->setText(ServerMessages::messageHtml(m.text).replace(
        QStringLiteral("<a href="), QStringLiteral("<a style=\"color:%1\" href=").arg(link.name())));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // Lets the reader select text and follow links by mouse or keyboard.
    text->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // With this turned on, the label would open addresses itself and not emit linkActivated, which
    // the connection below relies on.
    text->setOpenExternalLinks(false);
    QFont light = text->font();
    light.setWeight(QFont::Light);
    text->setFont(light);
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, MyColors::text_black());
    text->setPalette(pal);
    connect(text, &QLabel::linkActivated, text, [](const QString &address) { Common::openUrl(address); });
    col->addWidget(text);
    MyText::Options dO;
    dO.size = 10;
    dO.color = MyColors::text_gray();
    // Left alignment is normally mirrored in a right-to-left layout; the absolute flag pins the
    // date to the left edge.
    dO.align = Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute;
    auto *date = new MyText(m.dateTime, dO);
    date->setObjectName(QStringLiteral("messageDate"));
    col->addWidget(date);
    return r;
}
