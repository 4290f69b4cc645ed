/*
 * Decides whether a new start-up password is accepted and stores it. save() hands the stored
 * password to check(), which touches no preferences, and then writes what the result allows.
 */
#include "core/IntroPassword.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "core/MyPreferences.h"

namespace IntroPassword {

IntroPasswordCheck check(const QString &current, const QString &oldField, const QString &newField,
                         const QString &repeatField)
{
    IntroPasswordCheck r;
    // With no stored password the old field is ignored, so a first password can be set.
    if (!current.isEmpty() && oldField != current) {
        r.message = QStringLiteral("رمز قبلی بدرستی وارد نشده است.");
        return r;
    }
    if (newField != repeatField) {
        r.message = QStringLiteral("تکرار رمز صحیح نمی‌باشد.");
        return r;
    }
    // Set before the digit check, so an empty new password keeps this flag even if that check
    // refuses it.
    r.clearRequest = newField.isEmpty();
    if (newField.size() >= 1 && newField.size() <= 3) {
        r.clearRequest = false;
        r.message = QStringLiteral("رمز ورود باید ۴ رقمی باشد.");
        return r;
    }
    if (!Common::isEnglishNumber(newField)) {
        r.message = QStringLiteral("رمز باید عدد انگلیسی باشد.");
        return r;
    }
    r.ok = true;
    r.message = QStringLiteral("رمز ورود با موفقبت ذخیره شد.");
    return r;
}

QString current() { return MyPreferences::getString(QStringLiteral("intro_pass")); }

IntroPasswordCheck save(const QString &oldField, const QString &newField, const QString &repeatField)
{
    const IntroPasswordCheck r = check(current(), oldField, newField, repeatField);
    // Acted on even when ok is false: the two writes do not depend on each other.
    if (r.clearRequest)
        MyPreferences::setString(QStringLiteral("request_intro_pass"), QStringLiteral("0"));
    if (r.ok)
        MyPreferences::setString(QStringLiteral("intro_pass"), newField);
    return r;
}

} // namespace IntroPassword
