#include "shell/screens/MyApp.h"

#include "core/MyColors.h"
#include "core/MyPreferences.h"
#include "shell/AppEvents.h"
#include "ui/MyNavi.h"
#include "shell/screens/Splash.h"
#include "ui/AppFonts.h"

#include <QApplication>
#include <QVBoxLayout>

MyApp::MyApp(QWidget *parent)
    : QWidget(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navi = new MyNavi(this);
    layout->addWidget(m_navi);
    MyNavi::setNavi(m_navi);

    connect(&AppEvents::instance(), &AppEvents::isLightTheme, this, [this] { rebuild(); });
    rebuild();
    m_navi->push(new Splash);
}

MyApp::~MyApp()
{
    if (MyNavi::navi() == m_navi)
        MyNavi::setNavi(nullptr);
}

void MyApp::rebuild()
{
    if (MyPreferences::isLoaded())
        AppFonts::setInterfaceFamily(MyPreferences::getString(QStringLiteral("app_font")));

    QFont font = QApplication::font();
    font.setFamily(AppFonts::interfaceFamily());
    QApplication::setFont(font);

    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Highlight, MyColors::color_primary());
    palette.setColor(QPalette::PlaceholderText, MyColors::color_attention());
    palette.setColor(QPalette::Base, MyColors::bg_white());
    QColor hover = MyColors::color_attention();
    hover.setAlphaF(0.13);
    palette.setColor(QPalette::AlternateBase, hover);
    QApplication::setPalette(palette);

    emit rebuilt();
}
