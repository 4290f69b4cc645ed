/*
 * Shows one form in two modes and passes its two text fields either to a plain database update or
 * to the service that closes the fiscal year. With a year id, build() wires the page's action to
 * save(); without one it offers a backup button and a start button. Closing is a chain of steps
 * joined by callbacks: startBackup() sets m_backupTaken, startClosing() checks the name, that flag
 * and the synchronisation state, then asks for the password and a confirmation, and closeYear()
 * calls the service. The callbacks of that chain hold a QPointer, because the form can be
 * destroyed while a dialog or the service is still busy.
 */
#include "fiscal/screens/ActivityAddOrEditYear.h"

#include "account/Access.h"
#include "core/BackupHooks.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/S.h"
#include "core/SyncHooks.h"
#include "core/TextController.h"
#include "db/DB.h"
#include "db/Year.h"
#include "fiscal/FiscalYearClosingService.h"
#include "shell/screens/ActivityPassword.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyText.h"

#include <QDebug>
#include <QPointer>
#include <QVBoxLayout>

namespace {
void showError(const QString &text) { MyPopup::message(S::error(), {.desc = text}); }
} // namespace

ActivityAddOrEditYear::ActivityAddOrEditYear(std::optional<qint64> yearId, QWidget *parent)
    : QWidget(parent), m_yearId(yearId)
{
    setObjectName(QStringLiteral("ActivityAddOrEditYear"));
    setLayoutDirection(Qt::RightToLeft);
    // The page lies on the theme's background, whatever the window paints.
    Common::lightPage(this);
    // The controllers belong to the form and not to the input widgets. They exist even when
    // build() shows the no-permission notice, so edtName() and edtInfo() return valid pointers in
    // that case too.
    m_name = new TextController(QString(), this);
    m_info = new TextController(QString(), this);
    // Filled before build(), so the input widgets are created on controllers that already hold the
    // stored name and remark.
    if (m_yearId) {
        const Year_i y = Year::getInstance(*m_yearId);
        m_name->setText(y.name);
        m_info->setText(y.info);
    }
    m_col = new QVBoxLayout(this);
    m_col->setContentsMargins(0, 0, 0, 0);
    build();
}

void ActivityAddOrEditYear::build()
{
    // Without the administrator right the layout gets the notice alone, so there is no button that
    // leads to save() or startClosing().
    if (!Access::isAdmin()) {
        m_col->addWidget(Common::noPermissionUi());
        return;
    }
    auto field = [](TextController *controller, const QString &label, const char *name, int lines) {
        MyEditText::Options o;
        o.controller = controller;
        o.labelText = label;
        o.max_line = lines;
        // The length limit follows the number of lines: the one-line name takes 100 characters,
        // the three-line remark 500.
        o.max_lenght = lines > 1 ? 500 : 100;
        auto *e = new MyEditText(o);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    MyBtn::Options button;
    button.type = 3;
    if (m_yearId) {
        QWidget *frame = MyScaffold::getViewUi([this] { save(); },
                                               {field(m_name, QStringLiteral("عنوان دوره مالی"), "edtName", 1),
                                                field(m_info, QStringLiteral("توضیحات بیشتر"), "edtInfo", 3)},
                                               this, QStringLiteral("ویرایش دوره مالی"));
        m_col->addWidget(frame);
        return;
    }
    MyText::Options warn;
    warn.align = Qt::AlignCenter;
    warn.bold = true;
    auto *backup =
        new MyBtn([this] { startBackup(); }, QStringLiteral("پشتیبان‌گیری از اطلاعات"), button);
    backup->setObjectName(QStringLiteral("backup"));
    auto *start = new MyBtn([this] { startClosing(); }, QStringLiteral("شروع فرایند ایجاد دوره مالی جدید"), button);
    start->setObjectName(QStringLiteral("startClosing"));
    // The first argument is empty here, where the edit form passes save(): in this mode the work
    // hangs on the two buttons inside the page.
    QWidget *frame = MyScaffold::getViewUi(
        {},
        {new MyText(QStringLiteral("قبل از ایجاد دوره مالی جدید حتما از اطلاعات فایل پشتیبان تهیه کنید."), warn),
         backup, field(m_name, QStringLiteral("عنوان دوره مالی جدید"), "edtName", 1),
         field(m_info, QStringLiteral("توضیحات بیشتر"), "edtInfo", 3), start},
        this, QStringLiteral("ایجاد دوره مالی جدید"));
    m_col->addWidget(frame);
}

void ActivityAddOrEditYear::startBackup()
{
    QPointer<ActivityAddOrEditYear> self(this);
    // The step counts as taken only when a backup was really written.
    BackupHooks::startBackUp(Login::getLoginUserName(), this, false, true, [self](const std::optional<QString> &path) {
        // The flag is set here and not cleared again, so a second backup that is cancelled does
        // not undo a first one that was written.
        if (self && path)
            self->m_backupTaken = true;
    });
}

void ActivityAddOrEditYear::startClosing()
{
    if (m_name->text().isEmpty()) {
        showError(FiscalYearClosingService::emptyName());
        return;
    }
    if (!m_backupTaken) {
        QPointer<ActivityAddOrEditYear> self(this);
        // Clicking the message starts the backup, but closing does not resume by itself
        // afterwards: the user presses the start button again and then passes this check.
        MyPopup::message(S::error(), {.desc = QStringLiteral("ابتدا فایل پشتیبان تهیه کنید."), .onClick = [self] {
                                          if (self)
                                              self->startBackup();
                                      }});
        return;
    }
    // Refused before the password while a synchronisation run is active.
    if (Sync::isRunning()) {
        MyPopup::message(S::attention(), {.desc = S::system_doing_sync_prosecc()});
        return;
    }
    QPointer<ActivityAddOrEditYear> self(this);
    // The password comes first and the question second. Each callback tests self again, since the
    // form may have gone while the user was looking at either dialog.
    ActivityPassword::requestPass([self] {
        if (!self)
            return;
        MyPopup::dialogAlert(QStringLiteral("ادامه"),
                             {.desc = QStringLiteral("آیا برای ایجاد دوره مالی جدید مطمئن هستید؟"),
                              .yes = S::yes(),
                              .yes_work =
                                  [self] {
                                      if (self)
                                          self->closeYear();
                                  },
                              .no_work = [] {}});
    });
}

void ActivityAddOrEditYear::closeYear()
{
    Common::wait(this, QStringLiteral("درحال پردازش..."), false);
    QPointer<ActivityAddOrEditYear> self(this);
    // No context: the overlay closes whatever happens to this form meanwhile.
    FiscalYearClosingService::close(
        m_info->text(), m_name->text(), nullptr, [self](const FiscalYearOutcome<FiscalYearClosingResult> &o) {
            // Logging and removing the overlay need nothing from the form, so both come before the
            // test of self; after that test the form is used.
            if (!o.ok())
                qDebug().noquote() << QStringLiteral("خطا در بستن دوره مالی: ") + o.failure.describe();
            Common::dismissWait();
            if (!self)
                return;
            if (!o.ok()) {
                // A state error brings a message of its own that is shown as it is. Other failures
                // get a general text here, and their details go to the log above.
                showError(
                    o.failure.isStateError()
                        ? o.failure.message
                        : QStringLiteral("دوره مالی ایجاد نشد. هیچ انتقالی ثبت نشده است. لطفاً دوباره تلاش کنید."));
                return;
            }
            Common::closePage(self);
            // With recomputed false the year has still been created and just the rebuilding of
            // displayed data fell short, so this counts as success with a different text.
            MyPopup::message(
                QStringLiteral("شروع دوره مالی جدید"),
                {.desc = o.result->recomputed
                             ? QStringLiteral("عملیات با موفقیت به پایان رسید.")
                             : QStringLiteral("دوره جدید ایجاد شد، اما بازسازی اطلاعات نمایشی کامل نشد. یکبار "
                                              "برنامه را باز و بسته کنید.")});
            Sync::start();
        });
}

// Needs a form built with a year id, because m_yearId is dereferenced for the row to update. On a
// database exception the page stays open with the typed text, so the user can try again.
void ActivityAddOrEditYear::save()
{
    if (m_name->text().isEmpty()) {
        showError(QStringLiteral("عنوان دوره مالی نمی\u200cتواند خالی باشد."));
        return;
    }
    try {
        DB::update(Year::TABLE, KeyValues{{Year::NAME, m_name->text()}, {Year::INFO, m_info->text()}},
                   KeyValues{{Year::ID, *m_yearId}}, true);
    } catch (const std::exception &e) {
        qDebug().noquote() << "saving the fiscal year failed:" << e.what();
        showError(QStringLiteral("ذخیره انجام نشد."));
        return;
    }
    Common::closePage(this);
}
