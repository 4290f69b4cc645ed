/*
 * Lets the user choose a section, a period and filters, calculates the totals on a database worker
 * and shows them as lines that can open or export the rows behind them. calculate() first brings
 * stale totals up to date, then runs the section's query and stores the result in the shared
 * Report values, which the panels read on the next rebuild(). execute() uses the period of that
 * calculation to fetch one line's rows and hands them to a list, a ranking or the export dialog.
 * One run goes on at a time, guarded by m_busy, and each has a control object through which it is
 * cancelled.
 */
#include "reports/screens/ReportCentre.h"

#include "account/Access.h"
#include "core/Formater.h"
#include "core/G.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/MyIcons.h"
#include "core/ExportHelper.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "core/Test.h"
#include "core/TimeRange.h"
#include "db/DbWorker.h"
#include "db/LOAD_DB.h"
#include "db/Tables.h"
#include "lists/screens/ActivitySelect.h"
#include "product/Product.h"
#include "product/screens/ActivitySelectProduct.h"
#include "records/Store.h"
#include "reports/ReportRuns.h"
#include "reports/screens/ReportDetails.h"
#include "reports/screens/ReportsScreens.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyCheckBox.h"
#include "ui/MyDateView.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/Waiting.h"

#include <QComboBox>
#include <QDebug>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A total with more digits than a double holds (a long stored amount is in it) is written whole.
QString centreAmount(const Decimal &value)
{
    // The double drives the formatting, while the exact text is passed along for amounts a double
    // would round.
    return Formater::amountBold(value.toDouble(), Test::longAmountText(value.toAmountText())) + u' ' + G::currency();
}

QString centreCount(qint64 n, const QString &unit) { return Formater::formaterBold(double(n)) + unit; }

QString centreQuantity(const Decimal &n, const QString &unit) { return Formater::formaterBold(n.toDouble()) + unit; }

QLabel *centreBoldLabel(const QString &text)
{
    auto *l = new QLabel(text);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, MyColors::text_black());
    l->setPalette(pal);
    return l;
}

QComboBox *centreCombo(const QStringList &items, int current)
{
    auto *c = new QComboBox;
    c->addItems(items);
    // The index is set before a caller connects to the combo, and callers listen to activated,
    // which Qt sends for a user's choice and not for this call.
    c->setCurrentIndex(current);
    c->setStyleSheet(QStringLiteral("QComboBox{background:%1;color:%2;border:none;padding:4px 8px;}"
                                    "QComboBox::drop-down{border:none;width:16px;}"
                                    "QComboBox QAbstractItemView{background:%1;color:%2;}")
                         .arg(MyColors::bg_white().name(), MyColors::text_black().name()));
    return c;
}

// A white box with rounded corners around one chooser.
QWidget *centreChooserBox(const QString &label, QComboBox *combo)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("chooserBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The rule is tied to the object name so that the background and the rounded corners don't
    // spread to the label and the combo inside.
    box->setStyleSheet(
        QStringLiteral("#chooserBox{background:%1;border-radius:8px;}").arg(MyColors::bg_white().name()));
    auto *row = Boxes::row(box, {10, 4, 10, 4});
    row->addWidget(centreBoldLabel(label));
    row->addWidget(combo);
    return box;
}

QToolButton *centreLineButton(MyIcons::Kind icon, const QString &tip)
{
    auto *b = new QToolButton;
    b->setIcon(MyIcons::icon(icon, MyColors::text_gray()));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setFixedSize(36, 36);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// The choices in Report are shared by the whole program, so each new page starts by resetting
// them. openDrawerWith may be empty: the page then has a back arrow in place of the menu button.
ReportCentre::ReportCentre(OpenDrawerWith openDrawerWith, QWidget *parent)
    : QWidget(parent), m_openDrawerWith(std::move(openDrawerWith))
{
    setObjectName(QStringLiteral("Report"));
    setLayoutDirection(Qt::RightToLeft);
    Report::resetChoices();
    m_root = Boxes::column(this, {0, 0, 0, 0}, 0);
    // Without the permission just the notice is laid out and m_noAccess stays set. rebuild()
    // returns early on that flag, because no body widget has been created to fill.
    if (Access::isDeny(QStringLiteral("view_report_part"), 0)) {
        m_noAccess = true;
        m_root->addWidget(Access::noPermissionUiSmall());
        return;
    }
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MyColors::bg_light());
    setPalette(pal);
    setAutoFillBackground(true);

    // The bar in the primary colour: the side menu's button and the title, both white.
    QPointer<ReportCentre> self(this);
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("reportBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#reportBar{background:%1;}").arg(MyColors::color_primary().name()));
    bar->setFixedHeight(56);
    auto *barRow = Boxes::row(bar, {8, 0, 16, 0});
    // The drawer gets a callback that leads to onSideMenuChanged(), so the page can refresh after
    // something was changed there. The callback checks the page again, since it may be gone by the
    // time it is called.
    if (m_openDrawerWith) {
        auto *menu = new QToolButton;
        menu->setObjectName(QStringLiteral("menuButton"));
        menu->setAutoRaise(true);
        menu->setToolTip(QStringLiteral("منو"));
        menu->setIcon(MyIcons::icon(MyIcons::Kind::Menu, MyColors::text_always_white()));
        menu->setIconSize(QSize(24, 24));
        menu->setCursor(Qt::PointingHandCursor);
        connect(menu, &QToolButton::clicked, this, [self] {
            if (self)
                self->m_openDrawerWith([self] {
                    if (self)
                        self->onSideMenuChanged();
                });
        });
        barRow->addWidget(menu);
    } else {
        // Opened as a page of its own (by name): the way back.
        auto *back = new QToolButton;
        back->setObjectName(QStringLiteral("closeArrow"));
        back->setAutoRaise(true);
        back->setToolTip(QStringLiteral("بستن"));
        back->setIcon(MyIcons::icon(MyIcons::Kind::ArrowBack, MyColors::text_always_white()));
        back->setIconSize(QSize(24, 24));
        connect(back, &QToolButton::clicked, this, [self] {
            if (self)
                Common::closePage(self);
        });
        barRow->addWidget(back);
    }
    auto *title = new QLabel(QStringLiteral("گزارشات"));
    title->setObjectName(QStringLiteral("reportTitle"));
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPixelSize(18);
    title->setFont(tf);
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, MyColors::text_always_white());
    title->setPalette(tp);
    barRow->addWidget(title, 1);
    m_root->addWidget(bar);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("reportScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    m_root->addWidget(scroll, 1);
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("reportBody"));
    m_body->setAutoFillBackground(false);
    scroll->setWidget(m_body);
    rebuild();
}

ReportCentre::~ReportCentre()
{
    // A run still going on ends by itself and finds nothing to give its result to.
    if (m_control)
        m_control->cancelled = true;
    // The waiting box is shared by the program, so it is hidden here just when this page has a run
    // going on. Otherwise a box shown by another screen would be closed.
    if (m_busy)
        Waiting::_shared().hide();
}

// Totals calculated for the previous section would not fit the new one, so they are hidden until
// the next calculate(). The same holds for setPeriod().
void ReportCentre::setSection(int section)
{
    m_section = section;
    m_shown = false;
    rebuild();
}

void ReportCentre::setPeriod(int period)
{
    m_period = period;
    m_shown = false;
    rebuild();
}

// Stores the bounds and nothing more: no rebuild and no hiding of totals. They are read by the
// next calculate(), and by the date fields when the page is next built.
void ReportCentre::setRange(const QString &from, const QString &to)
{
    m_from = from;
    m_to = to;
}

// Brings the totals of the database now in use up to date and then redraws. If the database can't
// be opened the page stays as it was, but a failed recomputation is logged and the page is still
// redrawn.
void ReportCentre::onSideMenuChanged()
{
    QPointer<ReportCentre> self(this);
    try {
        LOAD_DB::db();
    } catch (const std::exception &e) {
        qWarning() << "opening the account's database failed:" << e.what();
        return;
    }
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [self, watcher] {
        watcher->deleteLater();
        try {
            // Nothing is left to wait for once finished has been sent. The call is there to
            // rethrow an exception from the recomputation, which would otherwise go unnoticed.
            watcher->future().waitForFinished();
        } catch (const std::exception &e) {
            qWarning() << "recomputing stale totals failed:" << e.what();
        }
        if (self)
            self->rebuild();
    });
    watcher->setFuture(Tables::mustUpdateAll());
}

// --- runs ---------------------------------------------------------------------------------

void ReportCentre::runWorker(std::function<ReportOutput(const ReportQuery &)> work, ReportQuery query, int steps,
                             std::function<void(ReportOutput)> done)
{
    // Each run gets its own control, shared by the query on the worker, the progress timer and the
    // finish handler. It replaces the one in m_control, so cancelRun() and the destructor reach
    // the latest run. Because the handler keeps its own pointer, a cancelled run stays cancelled
    // even after a new one has taken m_control.
    auto control = std::make_shared<ReportRunControl>();
    control->steps = steps;
    m_control = control;
    query.control = control;
    QPointer<ReportCentre> self(this);
    // The worker doesn't touch the waiting box. It counts in the control, and this timer on the
    // interface thread copies the figures over ten times a second.
    auto *poll = new QTimer(this);
    poll->setInterval(100);
    connect(poll, &QTimer::timeout, this, [control] { Waiting::_shared().setProgress(control->done, control->steps); });
    poll->start();
    auto *watcher = new QFutureWatcher<ReportOutput>(this);
    // Connected before setFuture(), so a run that ends at once is still noticed. The watcher and
    // the timer are released first, whichever way the run ended.
    connect(watcher, &QFutureWatcher<ReportOutput>::finished, this, [self, watcher, poll, control, done] {
        watcher->deleteLater();
        poll->deleteLater();
        // cancelRun() has already reset the page by now, so a cancelled run must neither call
        // endRun() nor deliver its result. Doing so could end a newer run that was started in the
        // meantime.
        if (control->cancelled || !self)
            return;
        ReportOutput out;
        try {
            // result() rethrows what the work threw. A failed run is logged and ended here, so
            // done is called for successful runs and needs no error path.
            out = watcher->future().result();
        } catch (const std::exception &e) {
            qWarning() << "report run failed:" << e.what();
            self->endRun();
            return;
        }
        // The page was checked just above, so the done handlers use their page pointer without
        // testing it again. They have to clear m_busy themselves, through endRun() or by hand.
        done(std::move(out));
    });
    // The query is copied into the task, so later changes to the choices in Report don't alter
    // that copy. The copy also carries the control to the worker.
    watcher->setFuture(
        DbWorker::run(Login::getLoginUserName(), [work = std::move(work), query] { return work(query); }));
}

// m_busy has to be cleared before rebuild(), which leaves the totals out while a run is going on.
// Called after success, failure and cancelling alike, so it mustn't assume that there are new
// totals.
void ReportCentre::endRun()
{
    m_busy = false;
    m_control.reset();
    Waiting::_shared().hide();
    rebuild();
}

// Marks the control before endRun() drops it, since the finish handler recognises a cancelled run
// by that mark alone. The page is usable again at once, while the task on the worker may still be
// ending. A call with no run going on does nothing.
void ReportCentre::cancelRun()
{
    if (!m_busy)
        return;
    if (m_control)
        m_control->cancelled = true;
    endRun();
}

// Works in two stages: recompute the stale totals, then run the section's query through
// runWorker(). m_busy covers both, so a second press in between is ignored. The section, period
// and filters are read when the second stage starts, not when the button is pressed.
void ReportCentre::calculate()
{
    if (m_busy)
        return;
    m_busy = true;
    // With m_busy set, this redraw takes the old totals off the page while the new ones are
    // calculated.
    rebuild();
    QPointer<ReportCentre> self(this);
    Waiting::_shared().showCancellable(this, QStringLiteral("درحال پردازش اطلاعات..."), false, [self] {
        if (self)
            self->cancelRun();
    });
    // The stale totals are recomputed first; the control of this press tells whether it was
    // stopped meanwhile.
    auto control = std::make_shared<ReportRunControl>();
    m_control = control;
    auto *watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [self, watcher, control] {
        watcher->deleteLater();
        // Cancelled during the first stage: the second one isn't started, and cancelRun() has
        // already put the page back in order.
        if (control->cancelled || !self)
            return;
        try {
            watcher->future().waitForFinished();
        } catch (const std::exception &e) {
            qWarning() << "recomputing stale totals failed:" << e.what();
            // Totals built on a failed recomputation could be out of date, so the calculation
            // stops here. onSideMenuChanged() is more lenient, as it just redraws.
            self->endRun();
            return;
        }
        const int section = self->m_section;
        const ReportPeriod period = Report::computePeriod(self->m_period, self->m_from, self->m_to);
        ReportQuery q = Report::query();
        // The period is computed once and written into this query. Report gets it later, in the
        // done handler, so a cancelled or failed run leaves the previous period in place together
        // with the totals that belong to it.
        q.fromLongDate = period.fromLongDate;
        q.toLongDate = period.toLongDate;
        q.fromMilli = period.fromMilli;
        q.toMilli = period.toMilli;
        // Both ends must be set. A start of 5000 with an end of 0 gives false, and the run counts
        // as having no period.
        q.hasPeriod = q.fromMilli >= 1 && q.toMilli >= 1;
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        // The section is captured by value, so the query, its number of steps and applyTotals()
        // all work with the same one, whatever m_section holds when the run ends.
        self->runWorker([section](const ReportQuery &query) { return ReportRuns::calculate(section, query); }, q,
                        ReportRuns::stepsOf(section),
                        [self, section, period, q, clock](ReportOutput out) {
                            Report::setPeriod(period);
                            Report::hasPeriod = q.hasPeriod;
                            ReportRuns::applyTotals(section, out);
                            qDebug().noquote() << QStringLiteral("⏱ getReportData: ")
                                                      + QString::number(clock->elapsed()) + QStringLiteral(" ms");
                            // The label, the shown flag and the values in Report are all set
                            // before endRun(), because its rebuild() draws from them.
                            self->m_label = period.label;
                            self->m_shown = !period.endBeforeStart;
                            // Also closes the waiting box, so the message about a range that ends
                            // before it starts comes up after it. In that case m_shown is false
                            // and the page shows no totals.
                            self->endRun();
                            if (period.endBeforeStart)
                                MyPopup::message(QStringLiteral("توجه"),
                                                 MyPopup::MessageOptions{TimeRange::refusalText()});
                        });
    });
    watcher->setFuture(Tables::mustUpdateAll());
}

// Fetches the rows behind one line. The period isn't computed anew: the query takes what the last
// calculate() left in Report, so the rows belong to the totals on the page. Unlike calculate() it
// doesn't rebuild, and the panels stay in place behind the waiting box.
void ReportCentre::execute(const QString &key, bool isExcel)
{
    if (m_busy)
        return;
    Report::hasDatePeriod = Report::fromLongDate >= 1 && Report::toLongDate >= 1;
    m_busy = true;
    QPointer<ReportCentre> self(this);
    Waiting::_shared().showCancellable(this, QStringLiteral("درحال پردازش اطلاعات..."), false, [self] {
        if (self)
            self->cancelRun();
    });
    ReportQuery q = Report::query();
    q.reportKey = key;
    q.hasPeriod = Report::hasPeriod; // as the last calculation left it
    // Zero steps are announced, since a detail run has no step count here as calculate() has. If
    // the run fails, runWorker() ends it and none of the assignments below happen.
    runWorker([isExcel](const ReportQuery &query) { return ReportRuns::detail(query, isExcel); }, q, 0,
              [self, key, isExcel](ReportOutput out) {
                  Report::reportKey = key;
                  Report::title = ReportRuns::titleOf(key);
                  ReportDetails::arrayAll = std::move(out.rows);
                  Report::excelArray = std::move(out.excel);
                  // The run is closed by hand instead of through endRun(), because no total has
                  // changed and the page needs no rebuild. It must come before the next screen
                  // opens, or the waiting box would still be up and the page still busy.
                  self->m_busy = false;
                  self->m_control.reset();
                  Waiting::_shared().hide();
                  // Tested before isExcel, so a ranking key opens the ranking screen in either
                  // mode. The rows are handed over under the key first, and the screen is then
                  // opened with the same key.
                  if (ReportRuns::isRanking(key)) {
                      ReportsScreens::setGatheredRanking(key, std::move(out.tops));
                      ScreenHooks::open(QStringLiteral("ActivityTops"), {{QStringLiteral("key"), key}});
                      return;
                  }
                  // The list screen is opened without arguments. Its rows, title and key were put
                  // in the shared values above, so those assignments have to come first.
                  if (!isExcel) {
                      ScreenHooks::open(QStringLiteral("ReportDetails"));
                      return;
                  }
                  const QString fileName = Report::title + u'_' + MyDate::currentDateTimeForExport();
                  ExportHelper::showUserSelectColumePopup(Report::excelArray, fileName, Report::title, true);
              });
}

// --- building -----------------------------------------------------------------------------

void ReportCentre::rebuild()
{
    // Throws the body's contents away and builds them again from the current choices and totals.
    // It is called after each change of either, so no widget in the body may be kept across a
    // call, and anything typed has to be stored in a member or in Report beforehand.
    if (m_noAccess || !m_body)
        return;
    // The entries point to row widgets that are about to be deleted, so the list is emptied first
    // and filled again by line().
    m_lines.clear();
    if (QLayout *old = m_body->layout()) {
        while (QLayoutItem *item = old->takeAt(0)) {
            // Deleted later and not at once, because rebuild() can be called from inside a signal
            // of one of these widgets. The calculate button does just that: its click runs
            // calculate(), which rebuilds the page.
            if (QWidget *w = item->widget())
                w->deleteLater();
            else if (QLayout *l = item->layout()) {
                // Goes one level down, which is enough for the row of date fields, the one plain
                // layout added to the body. A deeper nesting would leave its inner widgets behind.
                while (QLayoutItem *inner = l->takeAt(0)) {
                    if (inner->widget())
                        inner->widget()->deleteLater();
                    delete inner;
                }
            }
            delete item;
        }
        // A widget holds one layout at a time, and Qt refuses a second while the first is
        // installed. The old one therefore has to go before the new column is made.
        delete old;
    }
    auto *col = Boxes::column(m_body, {10, 10, 10, 10}, 10);
    buildChoosers(col);
    if (!m_label.isEmpty() && m_shown) {
        auto *label = centreBoldLabel(m_label);
        label->setObjectName(QStringLiteral("periodLabel"));
        label->setAlignment(Qt::AlignCenter);
        col->addWidget(label);
    }
    buildFilterSheet(col);
    // Totals appear when no run is going on and the last calculation still fits the choosers. For
    // the section with everything, all four panels are added with a gap between them.
    if (!m_busy && m_shown) {
        if (m_section == Report::Persons || m_section == Report::All)
            col->addWidget(personsPanel());
        if (m_section == Report::All)
            col->addSpacing(20);
        if (m_section == Report::Products || m_section == Report::All)
            col->addWidget(productsPanel());
        if (m_section == Report::All)
            col->addSpacing(20);
        if (m_section == Report::Financial || m_section == Report::All)
            col->addWidget(financialPanel());
        if (m_section == Report::All)
            col->addSpacing(20);
        if (m_section == Report::Profit || m_section == Report::All)
            col->addWidget(profitPanel());
    }
    col->addStretch(1);
}

// Adds the section and period choosers, the calculate button and, for a date range, the two date
// fields. Choosing a section or period just changes what will be calculated; the button starts the
// work.
void ReportCentre::buildChoosers(QVBoxLayout *col)
{
    QPointer<ReportCentre> self(this);
    auto *wrap = new QWidget;
    auto *flow = new FlowLayout(wrap, 12, 12);
    // Takes the setter as a member pointer, so both combos share one way of passing their index
    // on. It is used while this method runs, but its click handler outlives it and so captures by
    // value.
    const auto chooser = [&](const char *name, const QString &label, const QStringList &items, int current,
                             void (ReportCentre::*set)(int)) {
        auto *combo = centreCombo(items, current);
        combo->setObjectName(QString::fromLatin1(name));
        // The page is rebuilt after the combo has finished its own signal.
        connect(combo, &QComboBox::activated, this, [self, set](int i) {
            if (self)
                QTimer::singleShot(0, self, [self, set, i] { (self->*set)(i); });
        });
        flow->addWidget(centreChooserBox(label, combo));
    };
    // The combo's index is used directly as the section number, so the entries must stay in the
    // order of the section constants in Report. The period chooser below depends on its order in
    // the same way.
    chooser("sectionChooser", QStringLiteral("بخش: "),
            {QStringLiteral("اشخاص"), QStringLiteral("کالاها"), QStringLiteral("امورمالی"),
             QStringLiteral("سود و سرمایه"), QStringLiteral("همه")},
            m_section, &ReportCentre::setSection);
    chooser("periodChooser", QStringLiteral("زمان: "),
            {QStringLiteral("همه"), QStringLiteral("امروز"), QStringLiteral("هفته پیش"), QStringLiteral("ماه پیش"),
             QStringLiteral("بازه زمانی")},
            m_period, &ReportCentre::setPeriod);
    auto *go = new QPushButton(QStringLiteral("محاسبه کن"));
    go->setObjectName(QStringLiteral("calculateButton"));
    go->setIcon(MyIcons::icon(MyIcons::Kind::PlayCircle, MyColors::text_always_white()));
    go->setCursor(Qt::PointingHandCursor);
    go->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:%2;font-weight:bold;border:none;border-radius:8px;"
                       "padding:6px 14px;}")
            .arg(MyColors::color_primary().name(), MyColors::text_always_white().name()));
    connect(go, &QPushButton::clicked, this, [this] { calculate(); });
    flow->addWidget(go);
    col->addWidget(wrap);

    if (m_period == Report::Range) {
        auto *dates = new QHBoxLayout;
        MyDateView::Options o;
        o.onlyDate = true;
        o.showClearBtn = true; // an empty field stays empty: no bound on that side
        o.hintColor = MyColors::text_gray();
        auto *from = new MyDateView(m_from, QStringLiteral("از تاریخ"), o);
        from->setObjectName(QStringLiteral("edtFrom"));
        // The text goes straight into the member without a rebuild, which would replace the field
        // while the user is typing in it. Later rebuilds create the field again from that member.
        connect(from, &MyDateView::textChanged, this, [this](const QString &text) { m_from = text; });
        auto *to = new MyDateView(m_to, QStringLiteral("تا تاریخ"), o);
        to->setObjectName(QStringLiteral("edtTo"));
        connect(to, &MyDateView::textChanged, this, [this](const QString &text) { m_to = text; });
        dates->addWidget(from);
        dates->addWidget(to);
        col->addLayout(dates);
    }
}

// Shows a check box per kind of thing the section can be limited by, and a picker button for each
// kind whose box is off. The section with everything has no filters and gets no sheet.
void ReportCentre::buildFilterSheet(QVBoxLayout *col)
{
    if (m_section == Report::All)
        return;
    QPointer<ReportCentre> self(this);
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("filterSheet"));
    sheet->setAttribute(Qt::WA_StyledBackground);
    sheet->setStyleSheet(
        QStringLiteral("#filterSheet{background:%1;border-radius:10px;}").arg(MyColors::bg_gray().name()));
    auto *sheetCol = Boxes::column(sheet, {10, 6, 10, 6});
    auto *boxes = new FlowLayout(nullptr, 12, 4);
    sheetCol->addLayout(boxes);
    auto *buttons = new FlowLayout(nullptr, 8, 8);

    // The flags are shared values in Report and outlive the page, so a pointer to one can be kept
    // in the handler. The rebuild waits until the box has finished its signal, then shows or
    // removes the picker button.
    const auto check = [&](const QString &name, const QString &text, bool *flag) {
        MyCheckBox::Options o;
        o.text = text;
        o.value = *flag;
        o.onChanged = [self, flag](bool on) {
            *flag = on;
            if (self)
                QTimer::singleShot(0, self, [self] { self->rebuild(); });
        };
        auto *box = new MyCheckBox(o);
        box->setObjectName(name);
        boxes->addWidget(box);
    };
    const auto button = [&](const QString &name, const QString &text, qsizetype n, std::function<void()> open) {
        // The number in brackets is how many items are chosen now. It is fixed when the button is
        // made, so each picker rebuilds the page after its choice is applied.
        auto *b = new QPushButton(text + QStringLiteral(" (") + QString::number(n) + u')');
        b->setObjectName(name);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(
            QStringLiteral(
                "QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:8px;padding:4px 12px;}")
                .arg(MyColors::bg_white().name(), MyColors::text_black().name(), MyColors::color_primary().name()));
        connect(b, &QPushButton::clicked, this, std::move(open));
        buttons->addWidget(b);
    };
    // Makes the click handler for a picker of the given kind. The picker works on a copy of the
    // chosen ids, and the list in Report is replaced when the choice is applied, so leaving
    // without applying keeps the earlier one. The list pointer must point to a value that outlives
    // the page.
    const auto pickIds = [self](const QString &kind, QList<qint64> *list) {
        return [self, kind, list] {
            ActivitySelect::Options o;
            o.kind = kind;
            o.is_multi_select = true;
            o.selected_ids = std::make_shared<QList<qint64>>(*list);
            o.onApply = [self, list](const QList<qint64> &ids) {
                *list = ids;
                if (self)
                    self->rebuild();
            };
            ActivitySelect::select(o);
        };
    };
    const auto persons = [&] {
        check(QStringLiteral("allPersons"), QStringLiteral("همه اشخاص"), &Report::allPersons);
        if (!Report::allPersons)
            button(QStringLiteral("pickPersons"), QStringLiteral("انتخاب اشخاص"), Report::selectedPersons.size(),
                   pickIds(QStringLiteral("person"), &Report::selectedPersons));
    };
    const auto products = [&] {
        check(QStringLiteral("allProducts"), QStringLiteral("همه کالاها"), &Report::allProducts);
        if (!Report::allProducts)
            button(QStringLiteral("pickProducts"), QStringLiteral("انتخاب کالا"), Report::selectedProducts.size(),
                   [self] {
                       ActivitySelectProduct::select(
                           true,
                           [self](const QStringList &keys) {
                               Report::selectedProducts = keys;
                               if (self)
                                   self->rebuild();
                           },
                           std::make_shared<QStringList>(Report::selectedProducts));
                   });
    };
    switch (m_section) {
    case Report::Persons:
        persons();
        break;
    case Report::Products: {
        products();
        // With a single store there is nothing to choose between, so the filter is left out.
        if (Store::getCount() > 1) {
            check(QStringLiteral("allStores"), QStringLiteral("همه انبارها"), &Report::allStores);
            if (!Report::allStores)
                button(QStringLiteral("pickStores"), QStringLiteral("انتخاب انبار"), Report::selectedStores.size(),
                       pickIds(QStringLiteral("store"), &Report::selectedStores));
        }
        break;
    }
    case Report::Financial:
        check(QStringLiteral("allCostGroups"), QStringLiteral("همه گروه‌های هزینه"),
              &Report::allCostGroups);
        if (!Report::allCostGroups)
            button(QStringLiteral("pickCostGroups"), QStringLiteral("انتخاب گروه هزینه"),
                   Report::selectedCostGroups.size(),
                   pickIds(QStringLiteral("cost_group"), &Report::selectedCostGroups));
        break;
    case Report::Profit:
        persons();
        products();
        check(QStringLiteral("allServices"), QStringLiteral("همه خدمات"), &Report::allServices);
        if (!Report::allServices)
            button(QStringLiteral("pickServices"), QStringLiteral("انتخاب خدمات"), Report::selectedServices.size(),
                   pickIds(QStringLiteral("service"), &Report::selectedServices));
        break;
    default:
        break;
    }
    col->addWidget(sheet);
    // This layout has no parent yet, so it is either given to a holder widget, which then owns it,
    // or deleted here when no picker was needed.
    if (buttons->count() > 0) {
        auto *holder = new QWidget;
        holder->setLayout(buttons);
        col->addWidget(holder);
    } else {
        delete buttons;
    }
}

// Builds one line of a panel: label, value and a fixed space for buttons. The index sets the
// shading, light for 0, 2, 4 and gray for 1, 3, 5. An empty key gives a line without buttons,
// whose space stays reserved so that the columns line up with the other lines.
QWidget *ReportCentre::line(int index, const QString &label, const QString &value, const QString &key)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("totalLine"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("#totalLine{background:%1;}")
                           .arg((index % 2 == 0 ? MyColors::bg_light() : MyColors::bg_gray()).name()));
    auto *h = Boxes::row(row, {10, 6, 6, 6});
    MyText::Options o;
    o.color = MyColors::text_black();
    auto *l = new MyText(label, o);
    auto *v = new MyText(value, o);
    h->addWidget(l, 1);
    h->addWidget(v, 1);
    auto *btns = new QWidget;
    btns->setFixedWidth(80);
    auto *bh = Boxes::row(btns, {0, 0, 0, 0}, 4);
    if (!key.isEmpty()) {
        QPointer<ReportCentre> self(this);
        // The key's text decides the buttons. For example, most_buy gets a single button that
        // opens the ranking, while buy gets one for the file and one for the list. A new key that
        // contains "most" is therefore treated as a ranking here.
        if (key.contains(QLatin1String("most"))) {
            auto *chart = centreLineButton(MyIcons::Kind::BarChart, QStringLiteral("نمایش لیست"));
            chart->setObjectName(QStringLiteral("listButton"));
            connect(chart, &QToolButton::clicked, this, [self, key] {
                if (self)
                    self->execute(key, false);
            });
            bh->addStretch();
            bh->addWidget(chart);
        } else {
            auto *download = centreLineButton(MyIcons::Kind::Download, QStringLiteral("دریافت فایل"));
            download->setObjectName(QStringLiteral("downloadButton"));
            connect(download, &QToolButton::clicked, this, [self, key] {
                if (self)
                    self->execute(key, true);
            });
            auto *list = centreLineButton(MyIcons::Kind::ListNumbered, QStringLiteral("نمایش لیست"));
            list->setObjectName(QStringLiteral("listButton"));
            connect(list, &QToolButton::clicked, this, [self, key] {
                if (self)
                    self->execute(key, false);
            });
            bh->addWidget(download);
            bh->addWidget(list);
        }
    }
    h->addWidget(btns);
    // Keeps what the line shows together with its key and widget. rebuild() empties this list, so
    // it describes the panels now on the page.
    m_lines.append({label, value, key, row});
    return row;
}

// Which lines appear depends on whether all persons are included and whether the last calculation
// had a period. Counts of persons are shown for all persons alone, and balances when there is no
// period.
QWidget *ReportCentre::personsPanel()
{
    QList<QWidget *> rows;
    const auto add = [&](const QString &label, const QString &value, const QString &key) {
        // The index is the number of lines added so far, so the shading keeps alternating when a
        // condition leaves a line out.
        rows << line(int(rows.size()), label, value, key);
    };
    const bool all = Report::allPersons, period = Report::hasPeriod;
    const QString count = Test::bold(Formater::formater_int(Report::personCount));
    if (all && period)
        add(QStringLiteral("تعداد اشخاص جدید"), count, QStringLiteral("person_list"));
    if (all && !period)
        add(QStringLiteral("تعداد اشخاص"), count, QStringLiteral("person_list"));
    add(QStringLiteral("مجموع خرید"), centreAmount(Report::buyTotal), QStringLiteral("buy"));
    add(QStringLiteral("مجموع فروش"), centreAmount(Report::sellTotal), QStringLiteral("sell"));
    add(QStringLiteral("مجموع پرداخت"), centreAmount(Report::payTotal), QStringLiteral("pay"));
    add(QStringLiteral("مجموع دریافت"), centreAmount(Report::receiveTotal), QStringLiteral("recive"));
    if (!period) {
        // Computed here from the two sides, so Report::balanceTotal is set by building this panel.
        // With debtors at 500 and creditors at -200 it is 300, and the creditors' line further
        // down shows 200, without the sign.
        Report::balanceTotal = Report::debtorTotal + Report::creditorTotal;
        add(QStringLiteral("جمع مانده حساب‌ها (با احتساب بدهی‌های شما)"),
            centreAmount(Report::balanceTotal), {});
    }
    if (all && !period) {
        add(QStringLiteral("تعداد اشخاص بدهکار"),
            centreCount(Report::debtorCount, QStringLiteral(" شخص")) + QStringLiteral(" (")
                + centreAmount(Report::debtorTotal) + u')',
            QStringLiteral("person_by_debt"));
        add(QStringLiteral("تعداد اشخاص طلبکار"),
            centreCount(Report::creditorCount, QStringLiteral(" شخص")) + QStringLiteral(" (")
                + centreAmount(Report::creditorTotal.abs()) + u')',
            QStringLiteral("person_by_request"));
    }
    // Adds a line for the person with the largest amount, with the name on a second row. It is
    // left out when the persons are limited by the filter or the amount is zero or below, since
    // there is then nobody to name.
    const auto most = [&](const QString &label, const Decimal &amount, const QString &side, const QString &name,
                          const QString &key) {
        if (all && amount > Decimal())
            add(label, centreAmount(amount) + u'\n' + side + name, key);
    };
    most(QStringLiteral("بیشترین خرید"), Report::mostBuyAmount, QStringLiteral("از: "), Report::mostBuyName,
         QStringLiteral("most_buy"));
    most(QStringLiteral("بیشترین فروش"), Report::mostSellAmount, QStringLiteral("به: "), Report::mostSellName,
         QStringLiteral("most_sell"));
    most(QStringLiteral("بیشترین پرداخت"), Report::mostPayAmount, QStringLiteral("به: "), Report::mostPayName,
         QStringLiteral("most_pay"));
    most(QStringLiteral("بیشترین دریافت"), Report::mostReceiveAmount, QStringLiteral("از: "), Report::mostReceiveName,
         QStringLiteral("most_recive"));
    auto *panel = new MyExpandLayout(rows, QStringLiteral("اشخاص"));
    panel->setObjectName(QStringLiteral("personsPanel"));
    return panel;
}

// Follows the same pattern as the persons' panel. Stock figures describe the present state and are
// left out when a period is set, while quantities and amounts that moved in or out are shown in
// both cases.
QWidget *ReportCentre::productsPanel()
{
    QList<QWidget *> rows;
    const auto add = [&](const QString &label, const QString &value, const QString &key) {
        rows << line(int(rows.size()), label, value, key);
    };
    const bool all = Report::allProducts, period = Report::hasPeriod;
    const QString units = QStringLiteral(" واحد ");
    // With a period the first line counts new products. Without one it gives the number of
    // products, or the number chosen when the filter limits them: with 3 chosen it says 3,
    // whatever productCount holds.
    if (period)
        add(QStringLiteral("کالای جدید"), centreCount(Report::productCount, units), QStringLiteral("product_list"));
    else
        add(QStringLiteral("نوع کالا"),
            centreCount(all ? Report::productCount : Report::selectedProducts.size(), units),
            QStringLiteral("product_list"));
    add(QStringLiteral("تعداد ورودی"), centreQuantity(Report::inputQuantity, units), QStringLiteral("input"));
    add(QStringLiteral("تعداد خروجی"), centreQuantity(Report::outputQuantity, units), QStringLiteral("output"));
    if (!period) {
        add(QStringLiteral("مجموع موجودی کل کالاها (بدون احتساب کسری‌ها)"),
            centreQuantity(Report::stockTotal, units), {});
        add(QStringLiteral("تعداد کالاهایی که موجودی دارند"), centreCount(Report::inStockCount, units),
            QStringLiteral("goods_by_inventory"));
        add(QStringLiteral("تعداد کالاهایی که موجودی ندارند"), centreCount(Report::outOfStockCount, units),
            QStringLiteral("goods_by_no_inventory"));
    }
    add(QStringLiteral(
            "کل مبلغ پرداختی در ازای خرید کالاها (بدون احتساب تخفیف‌ها)"),
        centreAmount(Report::inputPaid), {});
    add(QStringLiteral(
            "کل مبلغ دریافتی در ازای فروش کالاها (بدون احتساب تخفیف‌ها)"),
        centreAmount(Report::outputReceived), {});
    // The amount is a quantity, so it is followed by the product's unit and not by the currency.
    // Name and unit are looked up for an amount above zero, which avoids a lookup for an id that
    // stands for no product.
    const auto most = [&](const QString &label, const Decimal &amount, qint64 productId, const QString &key) {
        if (all && amount > Decimal())
            add(label,
                Formater::formaterBold(amount.toDouble()) + u' ' + Product::getUnit(productId, QString()) + u'\n'
                    + QStringLiteral("برای: ") + Product::getName(productId),
                key);
    };
    most(QStringLiteral("بیشترین ورودی"), Report::mostInputAmount, Report::mostInputProductId,
         QStringLiteral("most_input"));
    most(QStringLiteral("بیشترین خروجی"), Report::mostOutputAmount, Report::mostOutputProductId,
         QStringLiteral("most_output"));
    // These two warnings cover the whole stock as it is now, so they are left out for a chosen set
    // of products or for a period.
    if (all && !period) {
        const QString goods = QStringLiteral(" ") + QStringLiteral("کالا");
        add(QStringLiteral("کالاهای با تاریخ انقضای کمتر از حد مجاز"), centreCount(Report::expireSoonCount, goods),
            QStringLiteral("product_by_expire_soon"));
        add(QStringLiteral("کالاهای با موجودی کمتر از حد مجاز"), centreCount(Report::lowInventoryCount, goods),
            QStringLiteral("product_by_low_inventory"));
    }
    auto *panel = new MyExpandLayout(rows, QStringLiteral("کالاها"));
    panel->setObjectName(QStringLiteral("productsPanel"));
    return panel;
}

// The lines here are the same with or without a period. The key is passed on as the report key, so
// spellings such as recived_cheque are part of the agreement with ReportRuns and can't be changed
// here alone.
QWidget *ReportCentre::financialPanel()
{
    QList<QWidget *> rows;
    const auto add = [&](const QString &label, const QString &value, const QString &key) {
        rows << line(int(rows.size()), label, value, key);
    };
    add(QStringLiteral("تعداد صندوق"), centreCount(Report::fundCount, QStringLiteral(" عدد ")),
        QStringLiteral("fund_list"));
    add(QStringLiteral("تعداد حساب"), centreCount(Report::accCount, QStringLiteral(" عدد ")),
        QStringLiteral("acc_list"));
    add(QStringLiteral("مقدار واریز به صندوق‌ها"), centreAmount(Report::depositToFundTotal),
        QStringLiteral("deposit_to_fund"));
    add(QStringLiteral("مقدار واریز به حساب‌ها"), centreAmount(Report::depositToAccTotal),
        QStringLiteral("deposit_to_acc"));
    add(QStringLiteral("مقدار برداشت از صندوق‌ها"), centreAmount(Report::withdrawalFromFundTotal),
        QStringLiteral("withdrawal_from_fund"));
    add(QStringLiteral("مقدار برداشت از حساب‌ها"), centreAmount(Report::withdrawalFromAccTotal),
        QStringLiteral("withdrawal_from_acc"));
    add(QStringLiteral("هزینه‌ها"), centreAmount(Report::costTotal), QStringLiteral("cost"));
    add(QStringLiteral("تعداد چک دریافتی"), centreCount(Report::receivedChequeCount, QStringLiteral(" مورد ")),
        QStringLiteral("recived_cheque"));
    add(QStringLiteral("تعداد چک پرداختی"), centreCount(Report::payedChequeCount, QStringLiteral(" مورد ")),
        QStringLiteral("payed_cheque"));
    add(QStringLiteral("تعداد چک واگذار شده"), centreCount(Report::transferChequeCount, QStringLiteral(" مورد ")),
        QStringLiteral("transfer_cheque"));
    add(QStringLiteral("تعداد چک دریافتی با تاریخ سررسید"),
        centreCount(Report::dueInChequeCount, QStringLiteral(" مورد ")), QStringLiteral("cheque_list_due_date_in"));
    add(QStringLiteral("تعداد چک پرداختی با تاریخ سررسید"),
        centreCount(Report::dueOutChequeCount, QStringLiteral(" مورد ")), QStringLiteral("cheque_list_due_date_out"));
    // The sums of the cheques have no key and thus no buttons. The rows can be opened from the
    // lines with their counts above.
    add(QStringLiteral("مجموع چک‌های دریافتی"), centreAmount(Report::receivedChequeTotal), {});
    add(QStringLiteral("مجموع چک‌های پرداختی"), centreAmount(Report::payedChequeTotal), {});
    add(QStringLiteral("مجموع چک‌های واگذار شده"), centreAmount(Report::transferChequeTotal), {});
    auto *panel = new MyExpandLayout(rows, QStringLiteral("امور مالی"));
    panel->setObjectName(QStringLiteral("financialPanel"));
    return panel;
}

// The line with the net result sets the costs and discounts listed above it against the sales
// profit. Costs have no buttons here, though the financial panel offers their rows under the same
// total.
QWidget *ReportCentre::profitPanel()
{
    QList<QWidget *> rows;
    const auto add = [&](const QString &label, const QString &value, const QString &key) {
        rows << line(int(rows.size()), label, value, key);
    };
    add(QStringLiteral("سود فروش"), centreAmount(Report::benefitTotal), QStringLiteral("Benefit"));
    add(QStringLiteral("تخفیف کل"), centreAmount(Report::discountTotal), {});
    // The inserted character is a zero-width non-joiner, which keeps the plural ending unattached
    // without a visible space. A single arg() call replaces both places in the label that has two.
    add(QStringLiteral("هزینه%1ها").arg(QChar(0x200C)), centreAmount(Report::costTotal), {});
    add(QStringLiteral("هزینه%1های فاکتور").arg(QChar(0x200C)), centreAmount(Report::invoiceCostTotal),
        QStringLiteral("invoice_cost"));
    // A profit of 1000 with costs of 200, discounts of 50 and invoice costs of 30 gives 720. The
    // result may be negative and is shown as it is.
    add(QStringLiteral("سود با کسر هزینه%1ها و تخفیف%1ها").arg(QChar(0x200C)),
        centreAmount(Report::benefitTotal - Report::costTotal - Report::discountTotal - Report::invoiceCostTotal), {});
    // The value of the stock is a present figure and not one of a period, so both lines are left
    // out when the last calculation had one.
    if (!Report::hasPeriod) {
        add(QStringLiteral("سرمایه انبار بر اساس قیمت خرید"), centreAmount(Report::capitalByBuy),
            QStringLiteral("sarmayeBuy"));
        add(QStringLiteral("سرمایه انبار بر اساس قیمت فروش"), centreAmount(Report::capitalBySell),
            QStringLiteral("sarmayeSell"));
    }
    auto *panel = new MyExpandLayout(rows, QStringLiteral("سود و سرمایه"));
    panel->setObjectName(QStringLiteral("profitPanel"));
    return panel;
}
