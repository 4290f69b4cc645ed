#pragma once

// A window with a page stack installed as the program's navigator, for the product screens'
// tests, and the theme's background behind it for the screenshots.

#include "core/G.h"
#include "core/MyColors.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageNavigator.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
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

    // The text of the topmost dialog, "" without one.
    static QString dialogText()
    {
        MyPopupDialog *d = MyPopup::topmost();
        auto *desc = d ? d->findChild<QLabel *>(QStringLiteral("popupDesc")) : nullptr;
        return desc ? desc->text() : QString();
    }
    static void closeDialogs()
    {
        while (MyPopup::closeTopmost())
            settle();
        MyBottomSheet::closeShown();
        settle();
    }
    static void pressYes()
    {
        MyPopupDialog *d = MyPopup::topmost();
        QVERIFY(d);
        auto *b = d->findChild<QPushButton *>(QStringLiteral("popupYes"));
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    // A row of the action sheet now shown.
    static void clickSheetRow(int index)
    {
        QWidget *layer = MyBottomSheet::shown();
        QVERIFY(layer);
        const auto rows = layer->findChildren<QWidget *>(QStringLiteral("sheetRow"));
        QVERIFY(rows.size() > index);
        QTest::mouseClick(rows.at(index), Qt::LeftButton);
        settle();
    }
    // The titles of the action sheet's rows now shown, top to bottom.
    static QStringList sheetTitles()
    {
        QStringList out;
        if (QWidget *layer = MyBottomSheet::shown())
            for (QWidget *r : layer->findChildren<QWidget *>(QStringLiteral("sheetRow")))
                if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")))
                    out << t->sourceText();
        return out;
    }
    // Taps the row of the shown action sheet with that title; false without one.
    static bool tapSheetRow(const QString &title)
    {
        QWidget *layer = MyBottomSheet::shown();
        if (!layer)
            return false;
        for (QWidget *r : layer->findChildren<QWidget *>(QStringLiteral("sheetRow")))
            if (auto *t = r->findChild<MyText *>(QStringLiteral("sheetRowTitle")); t && t->sourceText() == title) {
                QTest::mouseClick(r, Qt::LeftButton, {}, r->rect().center());
                settle();
                return true;
            }
        return false;
    }
    // The window as PNG into $KESTROVA_SHOTS, when set.
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("KESTROVA_SHOTS");
        if (dir.isEmpty())
            return;
        settle();
        window->grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }

    // The page made anew in each theme, pushed and shot as <name>_light and <name>_dark.
    void shotThemes(const QString &name, const std::function<QWidget *()> &make)
    {
        for (int theme : {0, 1}) {
            G::selected_theme_id = theme;
            QWidget *page = make();
            Common::openActivity(page);
            settle();
            shot(name + (theme ? QStringLiteral("_dark") : QStringLiteral("_light")));
            Common::closePage(page);
            settle();
        }
        G::selected_theme_id = 0;
    }

    // A user name not used before in this run: a fresh database for each row of a data table.
    static QString freshUser(const char *stem)
    {
        static int n = 0;
        return QString::fromLatin1(stem) + u'_' + QString::number(++n);
    }

    // The main window paints the theme's background behind every page.
    void paintThemeBackground()
    {
        QPalette pal = window->palette();
        pal.setColor(QPalette::Window, MyColors::bg_light());
        window->setPalette(pal);
        window->setAutoFillBackground(true);
    }
};
