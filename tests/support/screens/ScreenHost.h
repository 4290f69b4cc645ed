#pragma once

// A window with a page stack installed as the program's navigator, for the screens' tests, and
// the theme's background behind it for the screenshots.

#include "core/MyColors.h"
#include "ui/CommonUi.h"
#include "ui/PageNavigator.h"

#include <QCoreApplication>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

struct ScreenHost
{
    std::unique_ptr<QWidget> window;
    std::unique_ptr<StackedPageNavigator> nav;

    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    bool open(int width, int height)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        auto *stack = new QStackedWidget;
        l->addWidget(stack);
        nav = std::make_unique<StackedPageNavigator>(stack);
        Common::setHost(window.get(), nav.get());
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    void close()
    {
        Common::setHost(nullptr, nullptr);
        window.reset();
        nav.reset();
        settle();
    }

    // The main window paints the theme's background behind every page.
    void paintThemeBackground()
    {
        QPalette pal = window->palette();
        pal.setColor(QPalette::Window, MyColors::bg_light());
        window->setPalette(pal);
        window->setAutoFillBackground(true);
    }

    // The window as drawn, which must show more than a blank page; kept as
    // <KESTROVA_SHOT_DIR>/<name>_light.png or _dark.png when that folder is named.
    bool keepShot(const QString &name, int theme) const
    {
        settle();
        const QImage img = window->grab().toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < img.height(); y += 7)
            for (int x = 0; x < img.width(); x += 7)
                colours.insert(img.pixel(x, y));
        const QString shots = qEnvironmentVariable("KESTROVA_SHOT_DIR");
        if (!shots.isEmpty())
            img.save(shots + u'/' + name + (theme ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
        return colours.size() > 3;
    }
};
