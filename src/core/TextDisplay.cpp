#include "core/TextDisplay.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "core/MyPreferences.h"

namespace {
bool g_persianDigits = false;
int g_fontSizeStep = 5;
} // namespace

void TextDisplay::loadFromPreferences()
{
    g_persianDigits = MyPreferences::getString(QStringLiteral("showFaNum")) == QLatin1String("1");
    g_fontSizeStep = MyPreferences::getPrefrences().getInt(QStringLiteral("app_font_size")).value_or(5);
}

bool TextDisplay::persianDigits() { return g_persianDigits; }
void TextDisplay::setPersianDigits(bool on) { g_persianDigits = on; }
int TextDisplay::fontSizeStep() { return g_fontSizeStep; }
void TextDisplay::setFontSizeStep(int step) { g_fontSizeStep = step; }

QString TextDisplay::faEn(const QString &text, bool onlyEnglish)
{
    if (onlyEnglish)
        return Common::faToEn(text);
    if (g_persianDigits)
        return Common::enToFa(text);
    return text;
}
