/*
 * Connects the shell's screens to the services that open them. install() first gives Common its
 * window and navigator, then registers page factories, named screen hooks and the callbacks of the
 * start-up sequence; last it gives the splash its start routine. From then on the splash runs
 * StartupSequence::load(), and startNextActivity() swaps the splash for the screen that
 * StartupSequence chooses. Most of the work is in lambdas that run later, so pages are created
 * when they are needed and not during install().
 */
#include "shell/screens/ShellScreens.h"
#include "core/Hook.h"

#include "core/MyPreferences.h"
#include "core/ScreenHooks.h"
#include "core/TextDisplay.h"
#include "shell/AppWiring.h"
#include "shell/StartupSequence.h"
#include "shell/screens/ActivityMain.h"
#include "shell/screens/ActivityPassword.h"
#include "shell/screens/MainWindow.h"
#include "shell/screens/MyApp.h"
#include "ui/MyNavi.h"
#include "ui/MyNaviPages.h"
#include "shell/screens/ShellPages.h"
#include "shell/screens/Splash.h"
#include "shell/screens/AppDrawer.h"
#include "shell/screens/ScreenTitles.h"
#include "shell/screens/ThemeCircularReveal.h"
#include "ui/AppFonts.h"
#include "ui/CommonUi.h"
#include "ui/ScreenFallback.h"
#include "ui/ThemeRevealHook.h"

namespace ShellScreens {
namespace {

Hook<QWidget *()> &loginFactory()
{
    // Kept inside a function so it is built on first use, whichever of the setter and
    // startNextActivity() comes first.
    static Hook<QWidget *()> f;
    return f;
}

} // namespace

void setLoginPageFactory(std::function<QWidget *()> make) { loginFactory() = std::move(make); }

void startNextActivity()
{
    // There is no default branch: a NextScreen value added later would leave the current page in
    // place until it gets its own case.
    switch (StartupSequence::chooseNextScreen()) {
    case StartupSequence::NextScreen::Password:
        Common::replaceStack(new ActivityPassword([] { Common::closeAllOpenMainPage(); }, false));
        break;
    case StartupSequence::NextScreen::Main:
        Common::closeAllOpenMainPage();
        break;
    case StartupSequence::NextScreen::Login:
        // The first pair of parentheses fetches the hook, the second calls it to make the page.
        // With no factory set, the must-login page opens instead.
        if (loginFactory())
            Common::replaceStack(loginFactory()());
        else
            Common::closeAllOpenMustLogin();
        break;
    }
}

void install(MainWindow *window)
{
    // Common receives only a raw pointer, so the navigator is static to outlive this call.
    static std::unique_ptr<MyNaviPages> navigator;
    navigator = std::make_unique<MyNaviPages>(window ? window->app()->navigator() : nullptr);
    Common::setHost(window, navigator.get());

    Common::setMainPageFactory([] { return new ActivityMain(ActivityMain::Counter); });
    Common::setMustLoginPageFactory([] { return ShellPages::welcomePlaceholder(); });

    // Another main screen over the stack, on the tab given ("tab"): the links of the group and
    // tag chips into the products tab.
    ScreenHooks::set(QStringLiteral("ActivityMain"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
        // A missing or non-numeric "tab" turns into 0 through toInt().
        Common::openActivity(new ActivityMain(args.value(QStringLiteral("tab")).toInt()), std::move(onClose));
    });
    // A locked screen left: the start-up password without its cancel button replaces every
    // page, and the right password opens the main screen afresh.
    ScreenHooks::set(QStringLiteral("ActivityPassword.lock"), [](const ScreenHooks::Args &, std::function<void()>) {
        Common::replaceStack(new ActivityPassword([] { Common::closeAllOpenMainPage(); }, false));
    });
    ActivityPassword::installRequestHook();
    ThemeRevealHook::install([](QWidget *origin, std::function<void()> switchTheme) {
        // A null origin is allowed: play() then finds no window to animate and switches the theme
        // at once.
        ThemeCircularReveal::play(ThemeCircularReveal::centreOf(origin), origin, std::move(switchTheme));
    });
    // Screens of parts not built yet open a page saying so.
    ScreenFallback::install();
    ScreenTitles::install();
    AppWiring::installLogic([] { Common::closeAllOpenMustLogin(); }, [] { Common::closeAllOpenMainPage(); });

    StartupSequence::setScreens(
        {.showWelcome = [] { Common::closeAllOpenMustLogin(); }, .startNextActivity = [] { startNextActivity(); }});
    StartupSequence::setStepRoutine(QStringLiteral("display"), [](StartupSequence::Done done) {
        TextDisplay::loadFromPreferences();
        // An empty preference falls back to the default family, so the interface font is not set
        // to an empty name.
        const QString family = MyPreferences::getString(QStringLiteral("app_font"));
        AppFonts::setInterfaceFamily(family.isEmpty() ? AppFonts::defaultFamily() : family);
        // The step does its work synchronously and reports Continue itself; the preferences are
        // applied before that.
        done(StartupSequence::Outcome::Continue);
    });
    // The retry button runs this same routine, so each press goes through load() again.
    Splash::setStartRoutine([](Splash &) { StartupSequence::load(); });
}

} // namespace ShellScreens
