/*
 * Lists the fiscal years and starts the actions that switch, edit, close or delete them. build()
 * reads the database, splits the live years into the current one and m_others, and replaces the
 * whole content widget; the actions end by calling it again, so the screen follows the stored
 * state. Deleting is a chain in fixed order: requestDeleteLatestYear() asks for a backup, a
 * written backup opens showDeleteConfirmationAfterBackup(), and the synchronisation check and the
 * password lead to deleteLatestYear(). Callbacks that can outlive the screen hold it through a
 * QPointer and test it before use.
 */
#include "fiscal/screens/ActivityYear.h"

#include "account/Access.h"
#include "core/BackupHooks.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/S.h"
#include "core/SyncHooks.h"
#include "core/Test.h"
#include "db/Tables.h"
#include "fiscal/FiscalYearClosingService.h"
#include "fiscal/screens/ActivityAddOrEditYear.h"
#include "shell/screens/ActivityPassword.h"
#include "shell/screens/AppDrawer.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyBtn.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyTableRow.h"
#include "ui/MyText.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

void showYearError(const QString &text) { MyPopup::message(S::error(), {.desc = text}); }

// Returns a label without a parent; the layout it is added to gives it one, and with that an
// owner.
MyText *cellText(const QString &text, Qt::Alignment align, bool bold = false)
{
    MyText::Options o;
    o.align = align;
    o.bold = bold;
    return new MyText(text, o);
}

} // namespace

ActivityYear::ActivityYear(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ActivityYear"));
    setLayoutDirection(Qt::RightToLeft);
    // The page lies on the theme's background, whatever the window paints.
    Common::lightPage(this);
    m_col = Boxes::column(this, {0, 0, 0, 0});
    build();
}

QString ActivityYear::helpAddress() { return AppDrawer::makerAddress() + QStringLiteral("/akademi/fiscal_year"); }

// Can be called as often as needed: it drops the previous content first and keeps no widget from
// it, so whatever was expanded or scrolled starts anew.
void ActivityYear::build()
{
    // The old content may be running the slot that asked for this build: it goes later, but out
    // of sight and out of the tree now.
    if (m_frame) {
        m_frame->hide();
        m_frame->setParent(nullptr);
        m_frame->deleteLater();
    }
    m_frame = nullptr;
    // Emptied before the permission check, so a refused build leaves no years from an earlier one
    // in otherYears().
    m_others.clear();
    if (!Access::isAdmin()) {
        m_frame = Common::noPermissionUi();
        m_col->addWidget(m_frame);
        return;
    }

    const qint64 current = G::year();
    const qint64 last = Year::getLastYearId();
    Year_i currentRow;
    bool currentLive = false;
    // With live years 1, 2 and 3 and current year 3, row 3 becomes currentRow while 1 and 2 go to
    // m_others. If the current id is not among the live years, currentLive stays false and the
    // card below shows empty values instead of those of a default Year_i.
    for (const Year_i &y : Year::liveYears()) {
        if (y.id == current && !currentLive) {
            currentRow = y;
            currentLive = true;
        } else if (y.id != current) {
            m_others << y;
        }
    }

    // The current year.
    auto line = [](const QString &title, const QString &value) {
        auto r = std::make_shared<MyTableRow>();
        r->title = title;
        r->value = value;
        r->color = MyColors::text_black();
        return r;
    };
    QList<QWidget *> currentChildren{
        MyTableRow::myTable({line(QStringLiteral("عنوان"), currentLive ? Test::bold(currentRow.name) : QString()),
                             line(QStringLiteral("زمان ایجاد"), currentLive ? currentRow.dateTime : QString()),
                             line(QStringLiteral("اطلاعات بیشتر"), currentLive ? currentRow.info : QString()),
                             line(QStringLiteral("شناسه"), currentLive ? QString::number(currentRow.id) : QString())})};
    // The button appears just when the current year is the latest one and its id is above 0. With
    // latest id 3 it shows while year 3 is current and is missing while year 2 is; with latest id
    // 0 it is missing altogether.
    if (current == last && last > 0) {
        MyBtn::Options o;
        o.type = 4;
        o.text_color = MyColors::red();
        auto *remove = new MyBtn([this] { requestDeleteLatestYear(); }, QStringLiteral("حذف آخرین دوره مالی"), o);
        remove->setObjectName(QStringLiteral("deleteLatestYear"));
        currentChildren << remove;
    }
    auto *currentSection = new MyExpandLayout(currentChildren, QStringLiteral("دوره مالی فعلی"));
    currentSection->setObjectName(QStringLiteral("currentYear"));

    // The other years.
    auto [others, ol] = Boxes::namedColumn(QStringLiteral("otherYears"), {8, 8, 8, 0});
    if (m_others.isEmpty()) {
        auto *none = cellText(QStringLiteral("موردی یافت نشد."), Qt::AlignCenter);
        none->setObjectName(QStringLiteral("noOtherYears"));
        ol->addWidget(none);
    } else {
        auto *grid = new QGridLayout;
        grid->setColumnMinimumWidth(0, 64);
        grid->setColumnStretch(1, 1);
        grid->setColumnStretch(2, 1);
        MyText::Options head;
        head.bold = true;
        head.color = MyColors::text_gray();
        head.align = Qt::AlignCenter;
        grid->addWidget(new MyText(QStringLiteral("شناسه"), head), 0, 0);
        grid->addWidget(new MyText(QStringLiteral("عنوان"), head), 0, 1);
        grid->addWidget(new MyText(QStringLiteral("تاریخ ایجاد"), head), 0, 2);
        // Row 0 holds the headings, so the years start at row 1.
        int r = 1;
        // as_const keeps the range loop from detaching the implicitly shared list, which would
        // copy it.
        for (const Year_i &y : std::as_const(m_others)) {
            grid->addWidget(cellText(QString::number(y.id), Qt::AlignCenter), r, 0);
            grid->addWidget(cellText(Test::bold(y.name), Qt::AlignLeading | Qt::AlignVCenter), r, 1);
            grid->addWidget(cellText(y.dateTime, Qt::AlignCenter), r, 2);
            // The id is copied into the callback. A reference to y would dangle after the loop's
            // list is cleared by the next build(), while a click can come at a later time.
            auto *more = new MyIconButtonSmall([this, id = y.id] { showYearActions(id); });
            more->setToolTip(QStringLiteral("بیشتر"));
            more->setObjectName(QStringLiteral("yearActions_%1").arg(y.id));
            grid->addWidget(more, r, 3);
            ++r;
        }
        ol->addLayout(grid);
    }
    ol->addSpacing(20);
    auto *otherSection = new MyExpandLayout({others}, QStringLiteral("سایر سوابق مالی"));
    otherSection->setObjectName(QStringLiteral("otherYearsSection"));

    MyBtn::Options closeOptions;
    closeOptions.type = 3;
    auto *closeYear =
        new MyBtn([this] { openNewYear(); }, QStringLiteral("بستن دوره مالی فعلی و ایجاد دوره جدید"), closeOptions);
    closeYear->setObjectName(QStringLiteral("closeYear"));

    auto *advice = cellText(QStringLiteral("قبل از هر اقدامی، ابتدا بخش راهنما را مطالعه کنید."), Qt::AlignCenter);
    MyBtn::Options helpOptions;
    helpOptions.type = 5;
    auto *help = new MyBtn([] { Common::openUrl(helpAddress()); }, S::help(), helpOptions);
    help->setObjectName(QStringLiteral("help"));
    help->setFixedWidth(100);
    auto *helpRow = new QWidget;
    auto *hl = Boxes::row(helpRow, {0, 0, 0, 0});
    hl->addStretch(1);
    hl->addWidget(help);
    hl->addStretch(1);

    MyScaffold::ViewOptions view;
    QPointer<ActivityYear> self(this);
    // The refresh handler goes into the view's options and may be kept there, so it holds the
    // screen weakly rather than through this.
    view.onRefresh = [self] {
        if (self)
            self->build();
    };
    m_frame = MyScaffold::getViewUi({}, {currentSection, otherSection, closeYear, advice, helpRow}, this,
                                    QStringLiteral("دوره مالی"), view);
    m_col->addWidget(m_frame);
}

void ActivityYear::openNewYear()
{
    // A new year can be started just from the latest one: with years 1 to 3 and year 2 current,
    // the user is told to switch to 3 first.
    if (Year::getLastYearId() != G::year()) {
        showYearError(QStringLiteral("ابتدا دوره مالی فعلی را به آخرین دوره تغییر دهید، سپس اقدام کنید."));
        return;
    }
    QPointer<ActivityYear> self(this);
    // The second argument runs when the form closes. It rebuilds whether or not a year was
    // created, which costs a fresh read but needs no result from the form.
    Common::openActivity(new ActivityAddOrEditYear, [self] {
        if (self)
            self->build();
    });
}

// Offers switching and editing for one of the other years. The name is read now for the two
// titles, while the callbacks carry just the id.
void ActivityYear::showYearActions(qint64 yearId)
{
    const QString name = Year::getName(yearId);
    QPointer<ActivityYear> self(this);
    BottomSheetStruct change;
    change.title = QStringLiteral("تغییر به دوره مالی ") + name;
    change.onClick = [self, yearId] {
        // The sheet is closed before anything else opens. The call takes the topmost popup, so
        // after switchTo() had opened its question it would close that question instead of the
        // sheet.
        MyPopup::closeTopmost();
        if (self)
            self->switchTo(yearId);
    };
    BottomSheetStruct edit;
    edit.title = QStringLiteral("ویرایش ") + name;
    edit.onClick = [self, yearId] {
        MyPopup::closeTopmost();
        // Tested after closing the sheet, because the sheet has to go even when the screen no
        // longer exists.
        if (!self)
            return;
        Common::openActivity(new ActivityAddOrEditYear(yearId), [self] {
            if (self)
                self->build();
        });
    };
    MyPopup::listAlert(QList<BottomSheetStruct>{change, edit}, {.title = QStringLiteral("تنظیمات")});
}

// Makes the given year current. The latest year is taken at once, without a question; an older one
// needs a confirmation, since changes made there do not carry over into later years, and the user
// waits behind an overlay until the totals are recomputed.
void ActivityYear::switchTo(qint64 yearId)
{
    if (yearId == Year::getLastYearId()) {
        FiscalYearClosingService::switchYear(yearId);
        Tables::updateAll(); // not waited for: the screen shows the year at once
        build();
        return;
    }
    QPointer<ActivityYear> self(this);
    MyPopup::dialogAlert(
        QStringLiteral("تغییر به دوره مالی"),
        {.desc =
             QStringLiteral("از این قسمت می\u200cتوانید به دوره مالی قبلی وارد شده و معاملات ثبت شده را مشاهده کنید. "
                            "دقت داشته باشید اگر تغییراتی که در دوره مالی قبلی صورت دهید در دوره مالی فعلی هیچ "
                            "تاثیری نخواهد داشت."),
         .yes = QStringLiteral("تغییر به دوره مالی"),
         .yes_work =
             [self, yearId] {
                 if (!self)
                     return;
                 Common::wait(self, QStringLiteral("درحال پردازش اطلاعات..."), false);
                 // The switch comes before the recomputation, so that the totals and the rebuilt
                 // screen are those of the chosen year.
                 FiscalYearClosingService::switchYear(yearId);
                 auto *watcher = new QFutureWatcher<void>(self.data());
                 // Connected before setFuture() below: a future that is already finished could
                 // otherwise report its end before anyone listens.
                 connect(watcher, &QFutureWatcher<void>::finished, self.data(), [self, watcher] {
                     watcher->deleteLater();
                     try {
                         // The future has finished by now, so this does not block; it is called
                         // because it rethrows an exception stored in the future. A failure is
                         // logged, and the overlay still closes and the screen is still rebuilt.
                         watcher->future().waitForFinished();
                     } catch (const std::exception &e) {
                         qDebug().noquote() << "recomputing the totals of the chosen year failed:" << e.what();
                     }
                     Common::dismissWait();
                     if (self)
                         self->build();
                 });
                 // Covers an exception thrown while the work is being started. No future reaches
                 // the watcher then and its finished signal does not come, so the clean-up of the
                 // slot above is done here.
                 try {
                     watcher->setFuture(Tables::updateAll());
                 } catch (const std::exception &e) {
                     qDebug().noquote() << "recomputing the totals of the chosen year failed:" << e.what();
                     watcher->deleteLater();
                     Common::dismissWait();
                     self->build();
                 }
             },
         .no_work = [] {}});
}

// Repeats the conditions under which build() shows the delete button, with values read at the
// moment of the call: the latest year may have changed since the button was made, and the method
// is public.
void ActivityYear::requestDeleteLatestYear()
{
    const qint64 last = Year::getLastYearId();
    // An id of 0 or less means there is no later year to remove; the year at the bottom of the
    // list stays.
    if (last <= 0) {
        showYearError(FiscalYearClosingService::firstYearNotDeletable());
        return;
    }
    if (last != G::year()) {
        showYearError(QStringLiteral("ابتدا آخرین دوره مالی را فعال کنید، سپس آن را حذف کنید."));
        return;
    }
    QPointer<ActivityYear> self(this);
    BottomSheetStruct backup;
    backup.title = QStringLiteral("پشتیبان‌گیری از اطلاعات");
    // The sheet has this one entry, so a backup is the way forward from here; the deletion itself
    // is not offered until the backup has delivered a path.
    backup.onClick = [self] {
        MyPopup::closeTopmost();
        if (!self)
            return;
        BackupHooks::startBackUp(Login::getLoginUserName(), self, false, false,
                                 [self](const std::optional<QString> &path) {
                                     // A cancelled or refused backup ends the request here.
                                     if (path && self)
                                         self->showDeleteConfirmationAfterBackup();
                                 });
    };
    MyPopup::listAlert(
        QList<BottomSheetStruct>{backup},
        {.title = QStringLiteral("حذف آخرین دوره مالی"),
         .desc = QStringLiteral("هشدار: تمام معاملات و اسناد ثبت\u200cشده در این دوره مالی حذف می\u200cشوند و "
                                "بازگردانی آن\u200cها فقط از طریق فایل پشتیبان ممکن است. پیش از ادامه، ابتدا "
                                "فایل پشتیبان تهیه کنید.")});
}

// Asks for the decision after the backup, then goes through the synchronisation check and the
// password to the deletion. Refusing at one of these points leaves the year in place and the
// backup file where it was written.
void ActivityYear::showDeleteConfirmationAfterBackup()
{
    QPointer<ActivityYear> self(this);
    MyPopup::dialogAlert(
        QStringLiteral("فایل پشتیبان آماده است"),
        {.desc = QStringLiteral("فایل پشتیبان با موفقیت ذخیره شد. با انتخاب حذف دوره، دوره مالی فعلی و همه اسناد "
                                "ثبت\u200cشده در آن حذف می\u200cشود و به دوره قبلی بازمی\u200cگردید."),
         .yes = QStringLiteral("حذف دوره"),
         .no = QStringLiteral("انصراف"),
         .yes_work =
             [self] {
                 if (!self)
                     return;
                 // Refused before the password while a synchronisation run is active.
                 if (Sync::isRunning()) {
                     MyPopup::message(S::attention(), {.desc = S::system_doing_sync_prosecc()});
                     return;
                 }
                 ActivityPassword::requestPass([self] {
                     if (self)
                         self->deleteLatestYear();
                 });
             },
         .no_work = [] {}});
}

// The last step of the chain, with the backup, the confirmation and the password behind it. The
// work is done by the service, which reports through the callback; the overlay stays until then.
void ActivityYear::deleteLatestYear()
{
    Common::wait(this, QStringLiteral("درحال حذف دوره مالی..."), false);
    QPointer<ActivityYear> self(this);
    // No context: the overlay closes whatever happens to this screen meanwhile.
    FiscalYearClosingService::deleteLatestYear(nullptr, [self](const FiscalYearOutcome<FiscalYearDeletionResult> &o) {
        // The log entry and the overlay are dealt with before the test of self because neither
        // depends on the screen.
        if (!o.ok())
            qDebug().noquote() << QStringLiteral("خطا در حذف دوره مالی: ") + o.failure.describe();
        Common::dismissWait();
        if (!self)
            return;
        if (!o.ok()) {
            showYearError(QStringLiteral("حذف دوره مالی انجام نشد. اطلاعات شما تغییری نکرده است."));
            return;
        }
        // Rebuilt before the message opens, so the screen behind it already shows the years that
        // remain.
        self->build();
        MyPopup::message(QStringLiteral("حذف دوره مالی"),
                         {.desc = o.result->recomputed
                                      ? QStringLiteral("دوره مالی و ") + QString::number(o.result->deletedDocuments)
                                            + QStringLiteral(" سند وابسته حذف شد.")
                                      : QStringLiteral("دوره مالی حذف شد، اما بازسازی اطلاعات نمایشی کامل نشد. یکبار "
                                                       "برنامه را باز و بسته کنید.")});
        // Reached after a successful deletion; the failure branch has returned before this point.
        Sync::start();
    });
}
