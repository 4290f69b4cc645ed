#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// The screen registry: logic and screens open other screens and actions by name, so a record
// class in a lower layer can open its view without including a widget, and a subsystem that is
// not built yet is reached through a fallback page. Names are the screens' own names
// ("ActivityViewPerson", "ActivityReport" …); arguments are keyed by the record's column names
// (`buyer_id`, `pay_recive_id` …).
namespace ScreenHooks {

using Args = QVariantMap;
using Opener = std::function<void(const Args &args, std::function<void()> onClose)>;
// Called for a name nothing is registered under; the UI installs a page saying the screen is
// not available yet.
using Fallback = std::function<void(const QString &name, const Args &args, std::function<void()> onClose)>;

void set(const QString &name, Opener opener);
bool has(const QString &name);
// Every registered name, sorted (the gallery shows each screen).
QStringList names();
// Opens the registered screen, else the fallback; `onClose` (may be empty) runs once when the
// opened screen closes.
void open(const QString &name, const Args &args = {}, std::function<void()> onClose = {});

// A screen that answers (an editor returning the id it saved) gives its answer through the
// handler its caller put into the arguments; a screen opened without one answers nobody.
using ResultHandler = std::function<void(const QVariant &result)>;
Args withResult(Args args, ResultHandler onResult);
void giveResult(const Args &args, const QVariant &result);

void setFallback(Fallback fallback);
// The fallback page for a name, as if nothing were registered under it: a screen that is built
// only for some of its callers sends the others there.
void openFallback(const QString &name, const Args &args = {}, std::function<void()> onClose = {});
// Forgets every opener and the fallback (tests).
void reset();

} // namespace ScreenHooks
