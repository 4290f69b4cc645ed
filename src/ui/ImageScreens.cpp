/*
 * Gives a screen name its full-screen picture page and tells the picture views which file a fetch
 * has rewritten.
 */
#include "ui/ImageScreens.h"

#include "core/ScreenHooks.h"
#include "db/ImageFetch.h"
#include "ui/ActivityViewImageFullScreen.h"
#include "ui/CommonUi.h"
#include "ui/MyImageView.h"

namespace ImageScreens {

void install()
{
    ScreenHooks::set(QStringLiteral("ActivityViewImageFullScreen"), [](const ScreenHooks::Args &args,
                                                                       std::function<void()> onClose) {
        // A missing path argument turns into an empty string, and the page is still created.
        Common::openActivity(new ActivityViewImageFullScreen(args.value(QStringLiteral("path")).toString()),
                             std::move(onClose));
    });
    ImageFetch::setWrittenListener([](const QString &file) { MyImageView::_evict(file); });
}

} // namespace ImageScreens
