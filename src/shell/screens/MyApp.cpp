#include "shell/screens/MyApp.h"

#include "core/MyColors.h"
#include "core/MyPreferences.h"
#include "core/AppEvents.h"
#include "ui/MyNavi.h"
#include "shell/screens/Splash.h"
#include "ui/AppFonts.h"
#include "ui/AppStyle.h"

#include <QApplication>
#include <QVBoxLayout>

MyApp::MyApp(QWidget *parent) : QWidget(parent)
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

    // Every colour role follows the theme, so a text that names no colour of its own is
    // drawn in the theme's text colour on the theme's background, never black on dark.
    QPalette palette = QApplication::palette();
    const QColor text = MyColors::text_black();
    QColor faint = text;
    faint.setAlphaF(0.5);
    palette.setColor(QPalette::Window, MyColors::bg_light());
    palette.setColor(QPalette::Base, MyColors::bg_white());
    palette.setColor(QPalette::Button, MyColors::bg_gray());
    palette.setColor(QPalette::ToolTipBase, MyColors::bg_gray());
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        palette.setColor(role, text);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, faint);
    palette.setColor(QPalette::BrightText, MyColors::text_always_white());
    palette.setColor(QPalette::Highlight, MyColors::color_primary());
    palette.setColor(QPalette::HighlightedText, MyColors::text_always_white());
    // The amber that stays readable on the light panels (the bright one is 1.8 : 1 on white).
    palette.setColor(QPalette::PlaceholderText, MyColors::color_attention_text());
    QColor hover = MyColors::color_attention();
    hover.setAlphaF(0.13);
    palette.setColor(QPalette::AlternateBase, hover);
    QApplication::setPalette(palette);
    AppStyle::install();

    emit rebuilt();
}
