/*
 * Draws the state of the synchronisation as a table and starts a run on request. Timer ticks,
 * status texts, ping answers and the callback of a run all end in redrawTable(), which builds the
 * rows afresh from Sync's counts and from the screen's own fields. The error time and reason are
 * copies taken by _refreshLastSendDataError(), so they must be refreshed before a redraw that
 * should show them. Callbacks handed to Sync and to the ping hold a QPointer, because they may
 * come after the screen is gone.
 */
#include "sync/screens/ActivitySync.h"

#include "core/Common.h"
#include "core/Connectivity.h"
#include "core/Formater.h"
#include "core/MyColors.h"
#include "core/MyDate.h"
#include "core/SyncHooks.h"
#include "core/SyncStatus.h"
#include "core/Test.h"
#include "core/TimeAgo.h"
#include "sync/Sync.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyScaffold.h"
#include "ui/MyTableRow.h"
#include "ui/MyText.h"
#include "ui/Waiting.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The static inside the function is made on the first call. The reference lets
// setWaitingRowsSource() write and redrawTable() read one object, shared by every instance of the
// screen.
std::function<qint64()> &s_syncScreenWaitingSource()
{
    static std::function<qint64()> f;
    return f;
}

qint64 s_syncScreenNowSeconds() { return MyDate::now().toSecsSinceEpoch(); }

// A line of the table: the label in bold, the value (with the program's markup) in a text
// control, which draws the markup's bold, small and colours.
MyTableRow::Ptr s_syncScreenRow(const QString &title, const QString &value)
{
    auto r = std::make_shared<MyTableRow>();
    r->title = QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b>");
    r->color = MyColors::text_black();
    r->value = value;
    // An empty value leaves the row without a widget, which the latency row relies on to put its
    // progress circle there instead.
    if (!value.isEmpty()) {
        MyText::Options o;
        o.align = Qt::AlignLeading | Qt::AlignVCenter;
        auto *text = new MyText(value, o);
        text->setContentsMargins(8, 2, 8, 2);
        r->setValueWidget(text);
    }
    return r;
}

// The stored synchronisation date ("2024-03-20 10:00:00", or with "/") in the Jalali calendar,
// then how long ago that local moment was.
QString s_syncScreenLastSyncText(const QString &stored)
{
    QString date = stored;
    // The parse pattern below accepts dashes only, so slashes are turned into dashes first.
    date.replace(u'/', u'-');
    QString text = MyDate::convertToShamsi(date, true);
    const QDateTime at = QDateTime::fromString(date.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // An empty date or one of another shape does not parse, and then the text has no "how long
    // ago" part.
    if (at.isValid())
        text += Test::small(
            Test::bold(QStringLiteral(" (") + Common::timeDifferent(at.toMSecsSinceEpoch()) + QLatin1Char(')')));
    return text;
}
} // namespace

// The status text set here stands until _onSyncUpdate() receives a text that is not empty.
ActivitySync::ActivitySync(QWidget *parent) : QWidget(parent), _statusText(QStringLiteral("همگام سازی انجام شد."))
{
    setObjectName(QStringLiteral("ActivitySync"));
    setLayoutDirection(Qt::RightToLeft);

    // Read before build() below, so that an earlier failure is already in the first table instead
    // of appearing with the first tick.
    _refreshLastSendDataError();
    _timer = new QTimer(this);
    _timer->setObjectName(QStringLiteral("syncScreenTimer"));
    _timer->setInterval(1000);
    // The countdown is worked out from the clock at each tick, not counted down, so a late tick
    // causes no drift. Only the table is redrawn; the status listener stays as it is.
    connect(_timer, &QTimer::timeout, this, [this] {
        _refreshLastSendDataError();
        redrawTable();
    });
    _timer->start();

    // The values' table sits in a holder, so that a redraw replaces only the table.
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("syncTableHolder"));
    m_tableHolder = new QVBoxLayout(holder);
    m_tableHolder->setContentsMargins(0, 0, 0, 0);
    m_section = new MyExpandLayout({holder}, QStringLiteral("همگام سازی"));
    m_section->setObjectName(QStringLiteral("syncSection"));

    m_button =
        new MyBtn([this] { syncAgain(); }, QStringLiteral("همگام سازی مجدد"), {.icon = MyIcons::Kind::CloudSync});
    m_button->setObjectName(QStringLiteral("syncAgainButton"));
    // Lets the button take focus by Tab and by click; keyPressEvent() acts on Enter only while the
    // button has it.
    m_button->setFocusPolicy(Qt::StrongFocus);

    // A readable column in the middle of a wide window.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("syncContent"));
    content->setMaximumWidth(700);
    auto *col = new QVBoxLayout(content);
    col->addWidget(m_section);
    col->addSpacing(16);
    col->addWidget(m_button);
    QWidget *centring = MyPadding::centred(content);

    MyScaffold::ViewOptions o;
    o.onRefresh = [] {};
    QWidget *view = MyScaffold::getViewUi({}, {centring}, this, QStringLiteral("همگام سازی"), o);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(view);

    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works only while the focus is on this screen or one of its children, so it does not act
    // for other parts of the window.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] {
        if (m_button)
            m_button->click();
    });

    // Must follow the creation of m_tableHolder, without which redrawTable() returns at once.
    // _ping is still 0 here, so this draws the progress circle and getPing() need not draw it
    // again.
    build();
    getPing();
}

ActivitySync::~ActivitySync()
{
    _timer->stop();
    // The listener was registered under this pointer in build() and is removed under the same one.
    Sync::clearStatusListener(this);
}

// With 10 rows counted and 4 confirmed, 6 wait; with 3 counted and 5 confirmed the difference of
// -2 becomes 0.
qint64 ActivitySync::waitingRows(qint64 unsendCount, qint64 sentCount)
{
    return qMax<qint64>(0, unsendCount - sentCount);
}

// Below 60 only seconds are given. For example, 90 gives 1 minute and 30 seconds, while 120 leaves
// no rest and gives 2 minutes alone. The digits are converted once, over the finished text.
QString ActivitySync::_retryTimeText(int seconds)
{
    QString text;
    if (seconds < 60) {
        text = QString::number(seconds) + QStringLiteral(" ثانیه");
    } else {
        const int minutes = seconds / 60;
        const int rest = seconds % 60;
        text = QString::number(minutes) + QStringLiteral(" دقیقه");
        if (rest != 0)
            text += QStringLiteral(" و ") + QString::number(rest) + QStringLiteral(" ثانیه");
    }
    return Common::enToFa(text);
}

void ActivitySync::setWaitingRowsSource(std::function<qint64()> source)
{
    s_syncScreenWaitingSource() = std::move(source);
}

void ActivitySync::_refreshLastSendDataError()
{
    _lastErrorTime = Sync::getLastSendDataError();
    _lastErrorReason = Sync::getLastSendDataErrorReason();
}

// _ping has three meanings that redrawTable() tells apart: 0 is still measuring, -1 is no
// connection, and above 0 is the latency in milliseconds. The answer is fitted to them: any
// negative number becomes -1, 0 becomes 1, and 42 stays 42.
void ActivitySync::getPing()
{
    // The circle shows at once, unless it is already there (the first build draws it).
    if (_ping != 0) {
        _ping = 0;
        redrawTable();
    }
    QPointer<ActivitySync> self(this);
    Common::serverPing(this, [self](int ms) {
        if (!self)
            return;
        // A check that took under a millisecond is still an answer, not "measuring".
        self->_ping = ms < 0 ? -1 : qMax(ms, 1);
        self->build();
    });
}

// The back-off lasts 30 seconds from the last error. An error at second 1000 leaves 18 at second
// 1012 and 0 from second 1030 on. With no error the time is 0, the sum lies far in the past, and
// the result is 0.
int ActivitySync::_secondsUntilNextSync() const
{
    return int(qMax<qint64>(0, _lastErrorTime + 30 - s_syncScreenNowSeconds()));
}

void ActivitySync::_onSyncUpdate(const QString &text)
{
    // An empty text keeps the previous status, but the error fields and the table are still
    // brought up to date.
    if (!text.isEmpty())
        _statusText = text;
    _refreshLastSendDataError();
    build();
}

void ActivitySync::syncAgain()
{
    // One check covers every way in, since F5 and Enter click the button and the button calls this
    // method.
    if (_secondsUntilNextSync() >= 1)
        return;
    // Measures the latency anew alongside the run; the run does not wait for the answer.
    getPing();
    QPointer<ActivitySync> self(this);
    Sync::start(this, [self](bool) {
        if (self)
            self->build();
    });
}

void ActivitySync::keyPressEvent(QKeyEvent *event)
{
    // Enter on the focused button presses it, as Space does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_button && m_button->hasFocus()) {
        m_button->click();
        // Stops the key here, so that it does not travel on to the parent widgets.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ActivitySync::build()
{
    QPointer<ActivitySync> self(this);
    // The destructor clears the listener by the same key. The method runs again after each status
    // text, ping answer and run callback, so it must bear being repeated.
    Sync::setStatusListener(this, [self](const QString &text) {
        if (self)
            self->_onSyncUpdate(text);
    });
    redrawTable();
}

void ActivitySync::redrawTable()
{
    if (!m_tableHolder)
        return;
    const Sync::RunState &run = Sync::state();
    // A source that has been set takes precedence over the run's counts; its result is also kept
    // from going below 0.
    const qint64 waiting = s_syncScreenWaitingSource() ? qMax<qint64>(0, s_syncScreenWaitingSource()())
                                                       : waitingRows(run.unsendCount, run.sentCount);

    QList<MyTableRow::Ptr> rows;
    auto lastSync = s_syncScreenRow(QStringLiteral("آخرین همگام سازی"), s_syncScreenLastSyncText(Sync::getLastSync()));
    rows << lastSync;
    auto pending = s_syncScreenRow(QStringLiteral("ردیف‌های در انتظار همگام سازی"),
                                   Common::enToFa(Formater::formater_int(waiting)) + QStringLiteral(" ردیف "));
    rows << pending;
    // The stored status text shows only when nothing waits. While rows wait a fixed text stands in
    // its place, and the stored one is kept for later.
    auto status =
        s_syncScreenRow(QStringLiteral("وضعیت همگام سازی"),
                        waiting == 0 ? _statusText : QStringLiteral("در انتظار همگام‌سازی"));
    rows << status;
    // A time of 0 means no failure is recorded, and then both the reason and the retry row are
    // left out.
    if (_lastErrorTime > 0) {
        auto reason = s_syncScreenRow(QStringLiteral("علت آخرین خطا"),
                                      Test::red(_lastErrorReason.isEmpty() ? Sync::genericReason() : _lastErrorReason));
        rows << reason;
        // The same calculation guards syncAgain(), so the row turns green just when the button
        // begins to work.
        const int left = _secondsUntilNextSync();
        auto retry = s_syncScreenRow(QStringLiteral("زمان همگام سازی مجدد"),
                                     left < 1 ? Test::green(QStringLiteral("اکنون امکان همگام سازی مجدد وجود دارد"))
                                              : QStringLiteral("تا تلاش بعدی: ") + _retryTimeText(left));
        rows << retry;
    }
    MyTableRow::Ptr latency;
    if (_ping == -1) {
        latency =
            s_syncScreenRow(QStringLiteral("تاخیر اتصال به سرور"), Test::red(QStringLiteral("عدم اتصال به سرور")));
    } else if (_ping == 0) {
        latency = s_syncScreenRow(QStringLiteral("تاخیر اتصال به سرور"), QString());
        // A small progress circle at the value's start.
        auto *box = new QWidget;
        auto *line = new QHBoxLayout(box);
        line->setContentsMargins(8, 2, 8, 2);
        auto *spinner = new WaitSpinner(box);
        spinner->setFixedSize(20, 20);
        line->addWidget(spinner);
        line->addStretch(1);
        latency->setValueWidget(box);
    } else {
        latency = s_syncScreenRow(QStringLiteral("تاخیر اتصال به سرور"),
                                  Test::bold(QString::number(_ping)) + Test::small(QStringLiteral(" میلی ثانیه "))
                                      + QLatin1Char(' ') + Common::serverPingAsString(_ping));
    }
    rows << latency;

    QWidget *table = MyTableRow::myTable(rows);
    table->setObjectName(QStringLiteral("syncTable"));
    // m_table is a QPointer, null on the first draw and also if the table was destroyed elsewhere;
    // in both cases the new table is simply added.
    if (m_table) {
        // replaceWidget() hands back the old layout item, which the caller must delete; the old
        // table itself survives this. It is hidden at once so that it does not show beside the new
        // one, and deleted later from the event loop, in case the redraw began in one of its own
        // events.
        delete m_tableHolder->replaceWidget(m_table, table);
        m_table->hide();
        m_table->deleteLater();
    } else {
        m_tableHolder->addWidget(table);
    }
    m_table = table;
}
