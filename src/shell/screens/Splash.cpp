/*
 * Shows the first page and puts a question in front of closing the window. The first show event
 * queues start(), which registers a listener on the main window, turns on its prevent-close flag
 * and runs the installed start routine. A close request then travels from MainWindow::closeEvent()
 * through the listener to confirmClose(), which ends in Shutdown::dispose() and destroyWindow().
 * The retry button follows StartupState: a change of the last database check, a resize or a focus
 * change makes the page read it again. The start routine has to be set before the splash is first
 * shown, or that first load does nothing.
 */
#include "shell/screens/Splash.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/S.h"
#include "shell/ShutdownHooks.h"
#include "shell/StartupState.h"
#include "shell/screens/MainWindow.h"
#include "ui/AssetPicture.h"
#include "ui/MyNavi.h"
#include "ui/AppFonts.h"
#include "ui/MyPopup.h"
#include "ui/UnsavedWork.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

Splash::StartRoutine &startRoutine()
{
    static Splash::StartRoutine routine;
    return routine;
}

// Asks before the window closes. One question at a time: a second close request while it is
// open changes nothing.
void confirmClose(MainWindow *window)
{
    // Becomes null when the dialog is deleted. One that still exists but has been dismissed does
    // not block a new question.
    static QPointer<MyPopupDialog> open;
    if (open && !open->isDismissed())
        return;
    // The answer arrives after this function has returned, when the window may be gone, so the
    // callbacks hold a guarded pointer.
    QPointer<MainWindow> target(window);
    // Open editors with typed work ask their own question instead, one after the other.
    if (const QList<UnsavedWork *> pages = UnsavedWork::open(); !pages.isEmpty()) {
        if (UnsavedWork::isAsking())
            return; // one of them is asking already
        UnsavedWork::askEach(pages, [target] {
            // Shutdown work comes before the window goes. destroyWindow() clears the prevent-close
            // flag first, so closeEvent() accepts the close and does not come back here with
            // another question.
            Shutdown::dispose();
            if (target)
                target->destroyWindow();
        });
        return;
    }
    open = MyPopup::dialogAlert(QStringLiteral("خروج"), {.desc = QStringLiteral("آیا برای خروج از برنامه مطمئن هستید؟"),
                                                         .yes = QStringLiteral("بله"),
                                                         .no = QStringLiteral("خیر"),
                                                         .yes_work =
                                                             [target] {
                                                                 Shutdown::dispose();
                                                                 if (target)
                                                                     target->destroyWindow();
                                                             },
                                                         .no_work = [] {},
                                                         .title_icon = MyPopup::Glyph::Exit});
}

// Lives as long as the window, so it keeps asking before every close after the splash is gone.
class SplashWindowListener : public QObject, public WindowListener
{
public:
    // The window is the QObject parent and deletes the listener; MainWindow's own list does not
    // own it.
    SplashWindowListener(MainWindow *window, Splash *splash) : QObject(window), m_window(window), m_splash(splash) { }

    void onWindowResize() override { rebuildSplash(); }
    void onWindowFocus() override { rebuildSplash(); }
    // MainWindow calls this only while closing is prevented, so asking is the usual path. The
    // other branch applies if a listener called earlier in the same round has cleared the flag.
    void onWindowClose() override
    {
        if (!m_window)
            return;
        if (m_window->isPreventClose())
            confirmClose(m_window);
        else
            m_window->destroyWindow();
    }

private:
    void rebuildSplash()
    {
        // The listener outlives the splash, so the guarded pointer may be null here; a splash
        // covered by another page is left alone too.
        if (m_splash && MyNavi::navi() && MyNavi::navi()->top() == m_splash)
            m_splash->rebuild();
    }

    QPointer<MainWindow> m_window;
    QPointer<Splash> m_splash;
};

QPushButton *makeRetryButton(QWidget *parent)
{
    auto *button = new QPushButton(MyIcons::icon(MyIcons::Kind::Refresh, MyColors::text_black(), 18),
                                   QStringLiteral("تلاش دوباره"), parent);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppFonts::font(14, true));
    // %1 is the fill and %2 the text colour. The radius of 18 px is half the 36 px minimum height,
    // so at that height the ends are half circles.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                         " border-radius: 18px; min-height: 36px; padding: 0 18px; }")
                              .arg(MyColors::color_attention().name(), MyColors::color_primary_dark().name()));
    return button;
}

} // namespace

Splash::Splash(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("splash"));
    setLayoutDirection(Qt::LeftToRight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MyColors::color_primary_dark());
    setPalette(pal);

    auto *column = new QVBoxLayout(this);
    column->addStretch();

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("splashPicture"));
    picture->setPixmap(AssetPicture::toWidth(QStringLiteral("assets/images/kestrova.png"), 140));
    picture->setAlignment(Qt::AlignCenter);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(20);

    auto *title = new QLabel(S::app_name(), this);
    title->setObjectName(QStringLiteral("splashTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(AppFonts::font(30, true));
    QPalette titlePal = title->palette();
    // The page's palette changes only its background, so the title needs its own white to be
    // readable on the dark fill.
    titlePal.setColor(QPalette::WindowText, MyColors::text_always_white());
    title->setPalette(titlePal);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(40);

    m_retry = makeRetryButton(this);
    connect(m_retry, &QPushButton::clicked, this, &Splash::startLoad);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch();

    connect(&StartupState::instance(), &StartupState::lastDbCheckChanged, this, &Splash::rebuild);
    // The signal reports later changes only; this call sets the button for the state at
    // construction.
    rebuild();
}

void Splash::setStartRoutine(StartRoutine routine) { startRoutine() = std::move(routine); }

void Splash::startLoad()
{
    // Works on a copy, so the routine stays alive while it runs even if setStartRoutine() replaces
    // the stored one. With none set, nothing happens.
    if (const StartRoutine routine = startRoutine())
        routine(*this);
}

// isHidden() reads the button's own flag. isVisible() would also be false whenever the splash
// itself is not on screen.
bool Splash::isRetryShown() const { return !m_retry->isHidden(); }

void Splash::rebuild() { m_retry->setVisible(!StartupState::lastDbCheckOk()); }

void Splash::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times. Without this flag each show would add another listener,
    // and the load would start again.
    if (!m_started) {
        m_started = true;
        // After the show has finished, so the sequence may replace this page at once.
        QTimer::singleShot(0, this, &Splash::start);
    }
}

void Splash::start()
{
    // In any other top-level window the cast gives null: closing is then not guarded, but the load
    // still starts.
    if (auto *window = qobject_cast<MainWindow *>(this->window())) {
        // The listener and the flag belong together: with the flag set and no listener,
        // closeEvent() would ignore the close and ask nobody.
        window->addWindowListener(new SplashWindowListener(window, this));
        window->setPreventClose(true);
    }
    startLoad();
}
