/*
 * Runs the integrity check of the signed-in account's database and offers the ways out when it
 * fails: check again, back up, or delete and recreate. A check reports back through callbacks,
 * which change the flags and the found text, and the page is then rebuilt from that state. A good
 * result closes the screen, while a bad one leaves the repair buttons up. Deletion is left to
 * DbRepair, whose outcome decides the message and whether the screen closes afterwards.
 */
#include "schema/screens/ActivityErrorHandelling.h"

#include "core/BackupHooks.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/S.h"
#include "db/FullCheck.h"
#include "db/LOAD_DB.h"
#include "schema/DbRepair.h"
#include "schema/screens/TitledPage.h"
#include "ui/Boxes.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PullToRefresh.h"
#include "ui/ScreenClose.h"

#include <QDebug>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

ActivityErrorHandelling::ActivityErrorHandelling(bool checkNow, QWidget *parent) : QWidget(parent)
{
    QPointer<ActivityErrorHandelling> self(this);
    m_scroll = makeTitledPage(this, QStringLiteral("ActivityErrorHandelling"), QStringLiteral("خطایابی"));
    m_scroll->setObjectName(QStringLiteral("repairPage"));
    // The problem already on record is shown until a check reports a newer one, so the page can
    // name the damage even when it opens without checking.
    m_found = LOAD_DB::lastProblem();
    PullToRefresh::watch(m_scroll, [self] {
        if (self)
            self->load();
    });
    if (checkNow)
        load();
    else
        build();
}

// A call during a running check is dropped together with its announce flag. The running check
// reports with the flag it was started with, and checked() opens the way for the next one.
void ActivityErrorHandelling::load(bool announce)
{
    if (m_checking)
        return;
    m_checking = true;
    // Drawn before the check starts, because this creates the label that the percentage callback
    // writes to.
    build();
    QPointer<ActivityErrorHandelling> self(this);
    FullCheck::checkNow(
        Login::getLoginUserName(), this,
        [self](int percent) {
            if (self && self->m_progress)
                self->m_progress->setText(QStringLiteral("در حال بررسی دیتابیس… ") + QString::number(percent)
                                          + QStringLiteral("٪"));
        },
        [self, announce, user = Login::getLoginUserName()](const IntegrityCheck::Result &r) {
            // Found damaged: the account stays closed, and a backup takes its file as it lies.
            if (!r.ok && !r.stopped && !r.timedOut)
                LOAD_DB::markDamaged(user, r.problems.value(0));
            // The damage is recorded above even if the page has been closed meanwhile, under the
            // user name captured at the start. Only the page's own update depends on the page
            // still existing.
            if (self)
                self->checked(r.ok, r.problems.value(0), announce);
        });
}

void ActivityErrorHandelling::checked(bool ok, const QString &found, bool announce)
{
    // Must be lowered before build(), which would otherwise draw the progress line again for a
    // finished check.
    m_checking = false;
    m_dbOk = ok;
    // A failed check that lists no problem arrives with an empty text; the earlier finding then
    // stays on the page.
    if (!ok && !found.isEmpty())
        m_found = found;
    build();
    // Success is not announced even when asked for: the screen closing is the answer.
    if (m_dbOk) {
        closeLater();
        return;
    }
    if (announce)
        MyPopup::message(QStringLiteral("نتیجه بررسی"), {.desc = QStringLiteral("متاسفانه دیتابیس قابل خواندن نیست.")});
}

void ActivityErrorHandelling::closeLater()
{
    // After the frame that is being drawn.
    QTimer::singleShot(0, this, [self = QPointer<ActivityErrorHandelling>(this)] {
        if (self)
            closeScreenOf(self);
    });
}

void ActivityErrorHandelling::build()
{
    auto *content = new QWidget;
    auto *col = Boxes::column(content, {8, 8, 8, 8});
    col->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // The old label belongs to the content replaced below, so the pointer is dropped here. It is
    // set again only while a check runs, and the percentage callback skips a null label.
    m_progress = nullptr;
    if (m_checking) {
        m_progress = new MyText(QStringLiteral("در حال بررسی دیتابیس…"));
        m_progress->setObjectName(QStringLiteral("checkProgress"));
        col->addWidget(m_progress);
    }
    // Independent of the progress line: during a repeated check of a database found bad, both are
    // shown.
    if (!m_dbOk)
        col->addWidget(uiDBError());
    replaceContent(m_scroll, content);
}

QWidget *ActivityErrorHandelling::uiDBError()
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("dbError"));
    auto *col = Boxes::column(section, {0, 0, 0, 0}, 12);
    col->addWidget(new MyText(QStringLiteral(
        "به نظر می‌رسد فایل دیتابیس تخریب شده است. برای احتیاط فایل پشتیبان بگیرید. "
        "سپس دیتابیس را حذف کنید تا مجدد ایجاد شود.")));
    if (!m_found.isEmpty()) {
        // What the check said, as SQLite said it: the first line is enough to tell the cases apart.
        auto *found = new MyText(QStringLiteral("آنچه بررسی پیدا کرد: ") + m_found.section(QLatin1Char('\n'), 0, 0));
        found->setObjectName(QStringLiteral("found"));
        col->addWidget(found);
    }

    QPointer<ActivityErrorHandelling> self(this);
    // Buttons appear in the order of these calls. The options are left at their defaults except
    // for the deletion button.
    auto add = [col](const QString &name, const QString &text, std::function<void()> action, MyBtn::Options o = {}) {
        auto *b = new MyBtn(std::move(action), text, o);
        b->setObjectName(name);
        col->addWidget(b);
    };
    add(QStringLiteral("checkAgain"), QStringLiteral("بررسی دوباره دیتابیس"), [self] {
        if (self)
            self->load(true);
    });
    const QString user = Login::getLoginUserName();
    add(QStringLiteral("backupAccount"), QStringLiteral("دریافت فایل پشتیبان از حساب ") + user,
        [self, user] { BackupHooks::startBackUp(user, self, false, true, {}); });
    // With a single account this would repeat the button above.
    if (Login::getAccountsArray().size() > 1)
        add(QStringLiteral("backupAll"),
            QStringLiteral("دریافت فایل پشتیبان از همه حساب‌ها"),
            [self] { BackupHooks::startBackUp(QStringLiteral("all"), self, false, true, {}); });
    MyBtn::Options danger;
    danger.type = 4;
    danger.text_color = MyColors::red();
    add(
        QStringLiteral("deleteDb"), QStringLiteral("حذف فایل دیتابیس"),
        [self] {
            MyPopup::AlertOptions o;
            o.desc = QStringLiteral("آیا برای حذف دیتابیس مطمئن هستید؟");
            o.yes = S::yes();
            o.no = QStringLiteral("لغو");
            o.no_work = [] {};
            // The page is tested again here because the dialog's answer comes later than the click
            // that opened it.
            o.yes_work = [self] {
                if (self)
                    self->deleteDatabase();
            };
            MyPopup::dialogAlert(QStringLiteral("حذف دیتابیس"), o);
        },
        danger);
    return section;
}

// Runs to its end before any message appears. The two refusals come before the connection is
// closed or a folder moved, so the page stays open for another try. After a failure or a success,
// clicking the message closes the screen, if it still exists.
void ActivityErrorHandelling::deleteDatabase()
{
    const DbRepair::Result r = DbRepair::deleteDatabase();
    QPointer<ActivityErrorHandelling> self(this);
    const auto closeScreen = [self] {
        if (self)
            closeScreenOf(self);
    };
    switch (r.outcome) {
    case DbRepair::Outcome::NotAdmin:
        MyPopup::message(QStringLiteral("دسترسی محدود"),
                         {.desc = QStringLiteral("این قسمت نیاز به دسترسی ادمین دارد.")});
        return;
    case DbRepair::Outcome::SyncRunning:
        MyPopup::message(S::attention(), {.desc = S::system_doing_sync_prosecc()});
        return;
    case DbRepair::Outcome::Failed:
        MyPopup::message(S::error(), {.desc = QStringLiteral("خطا در حذف دیتابیس ") + QStringLiteral("\n\n") + r.error,
                                      .onClick = closeScreen});
        return;
    case DbRepair::Outcome::Deleted:
        MyPopup::message(QStringLiteral("حذف دیتابیس"),
                         {.desc = QStringLiteral("دیتابیس با موفقیت حذف شد."), .onClick = closeScreen});
        return;
    }
}
