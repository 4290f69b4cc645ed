/*
 * Lists an account's active sessions and lets the others be ended. Two views share one stack:
 * showLoading() puts up the loading view and starts getData(), whose reply either fills m_sessions
 * and leads to showList() or closes the screen. Ending a session runs the same round again instead
 * of editing the list, so the rows are the server's last answer. m_loaded is true only between a
 * good reply and the next reload.
 */
#include "account/screens/ActivitySessions.h"

#include "account/ActiveSessions.h"
#include "account/screens/FailedReply.h"
#include "core/ConnectionErrors.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

ActivitySessions::ActivitySessions(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ActivitySessions"));
    setLayoutDirection(Qt::RightToLeft);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    MyAppBar::Options bar;
    bar.type = 1;
    bar.desc = QStringLiteral("مدیریت نشست‌های فعال");
    bar.onClose = [this] { leave(); };
    col->addWidget(new MyAppBar(bar));
    m_stack = new QStackedLayout;
    col->addLayout(m_stack, 1);
    showLoading();
}

void ActivitySessions::leave() { Common::closePage(this); }

// The entry point of each load, the first and the ones after a removal. The loading view is made
// once and kept in the stack, while the list is rebuilt.
void ActivitySessions::showLoading()
{
    m_loaded = false;
    if (!m_loading) {
        m_loading = Common::loading_screen(QStringLiteral("در حال دریافت اطلاعات"));
        m_loading->setObjectName(QStringLiteral("sessionsLoading"));
        m_stack->addWidget(m_loading);
    }
    m_stack->setCurrentWidget(m_loading);
    getData();
}

void ActivitySessions::getData()
{
    QPointer<ActivitySessions> self(this);
    ActiveSessions::readSessions(this, [self](bool ok, const HttpReply &reply, QList<SessionRecord> list) {
        if (!self)
            return;
        if (!ok) {
            // The list is never left fetching: every failure closes the screen.
            self->leave();
            // No reply at all means the no-internet popup. A status of 200 can still come with ok
            // false, and is then reported as 600 because 200 names no error.
            if (reply.failedWithoutReply())
                MyPopup::noIntenet();
            else
                Common::handel_connection_error(reply.statusCode == 200 ? 600 : reply.statusCode);
            return;
        }
        self->m_sessions = list;
        self->m_loaded = true;
        self->showList();
    });
}

// Replaces the previous list, if there is one. removeWidget() only takes it out of the layout, so
// it has to be deleted as well; deleteLater() puts that off until control is back in the event
// loop.
void ActivitySessions::showList()
{
    if (m_list) {
        m_stack->removeWidget(m_list);
        m_list->deleteLater();
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sessionsList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    const QString mine = Login::getToken();
    for (const SessionRecord &s : m_sessions) {
        // Without a stored token no row counts as this device, even if a record's token is empty
        // too.
        const bool self = !mine.isEmpty() && s.token == mine;
        auto *row = new QWidget;
        row->setObjectName(self ? QStringLiteral("thisDeviceRow") : QStringLiteral("sessionRow"));
        auto *h = new QHBoxLayout(row);
        auto *icon = new QLabel(QStringLiteral("🖥"));
        icon->setFixedSize(40, 40);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("background:%1;border-radius:20px;").arg(MyColors::bg_light().name()));
        h->addWidget(icon);
        auto *lines = new QVBoxLayout;
        MyText::Options to;
        to.bold = true;
        to.align = Qt::AlignLeading | Qt::AlignVCenter;
        QString title = s.device_model;
        if (self)
            title += QStringLiteral("<green> (همین دستگاه) <//green>");
        auto *titleText = new MyText(title, to);
        titleText->setObjectName(QStringLiteral("sessionTitle"));
        lines->addWidget(titleText);
        MyText::Options so;
        so.size = 12;
        so.color = MyColors::text_gray();
        so.align = Qt::AlignLeading | Qt::AlignVCenter;
        lines->addWidget(new MyText(QStringLiteral("آخرین فعالیت: ") + ActiveSessions::formatListLastSeen(s.last_seen)
                                        + QStringLiteral("\nIP: ") + s.ip,
                                    so));
        h->addLayout(lines, 1);
        if (!self) {
            auto *remove = new QToolButton;
            remove->setObjectName(QStringLiteral("removeSession"));
            remove->setText(QStringLiteral("✕"));
            remove->setStyleSheet(QStringLiteral("color:%1;").arg(MyColors::red().name()));
            // The token is copied into the handler: s refers into m_sessions, which the next load
            // replaces.
            connect(remove, &QToolButton::clicked, this, [this, token = s.token] { removeSeasonPopup(token); });
            h->addWidget(remove);
        }
        col->addWidget(row);
    }
    col->addStretch(1);
    scroll->setWidget(inner);
    m_list = scroll;
    m_stack->addWidget(m_list);
    m_stack->setCurrentWidget(m_list);
}

// The page can disappear while the dialog is open or while the request is running, so it is
// checked at both points.
void ActivitySessions::removeSeasonPopup(const QString &token)
{
    QPointer<ActivitySessions> self(this);
    MyPopup::dialogAlert(QStringLiteral("حذف نشست فعال"),
                         {.desc = QStringLiteral("آیا برای حذف نشست مطمئن هستید؟"),
                          .yes = QStringLiteral("بله"),
                          .no = QStringLiteral("خیر"),
                          .yes_work =
                              [self, token] {
                                  if (!self)
                                      return;
                                  ActiveSessions::removeSession(token, self, [self](const HttpReply &reply) {
                                      if (!self)
                                          return;
                                      // A 200 alone counts as success and reloads the list; the
                                      // body is not looked at. Other results close the screen and
                                      // then tell the reason.
                                      if (reply.statusCode == 200) {
                                          self->showLoading();
                                          return;
                                      }
                                      self->leave();
                                      tellFailedReply(reply);
                                  });
                              },
                          .no_work = [] {}});
}
