#include "tools/screens/ToolsScreens.h"

#include "core/GeoPoint.h"
#include "core/ScreenHooks.h"
#include "tools/screens/ActivityDigitToWord.h"
#include "tools/screens/BarcodeScaner.h"
#include "tools/screens/ActivitySumCalculator.h"
#include "tools/screens/Calculator.h"
#include "tools/screens/LocationDisplay.h"
#include "tools/screens/LocationPickerWidget.h"
#include "ui/CommonUi.h"
#include "ui/MyEditText.h"

#include <QPointF>

namespace ToolsScreens {

void install()
{
    MyEditText::setCalculatorFactory([](TextController *holder, std::function<void()> submit) -> QWidget * {
        return new Calculator(holder, std::move(submit));
    });
    ScreenHooks::set(QStringLiteral("ActivityDigitToWord"),
                     [](const ScreenHooks::Args &, std::function<void()> onClose) {
                         Common::openActivity(new ActivityDigitToWord, std::move(onClose));
                     });
    // Arguments: "title", shown in the bar.
    ScreenHooks::set(QStringLiteral("ActivitySumCalculator"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         Common::openActivity(new ActivitySumCalculator(args.value(QStringLiteral("title")).toString()),
                                              std::move(onClose));
                     });
    // Arguments: "latitude" and "longitude" of the point already stored (both or none) and
    // "confirm_text"; the answer is the picked point as a QPointF (latitude, longitude).
    ScreenHooks::set(
        QStringLiteral("LocationPickerWidget"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
            std::optional<GeoPoint> initial;
            if (args.contains(QStringLiteral("latitude")) && args.contains(QStringLiteral("longitude")))
                initial = GeoPoint{args.value(QStringLiteral("latitude")).toDouble(),
                                   args.value(QStringLiteral("longitude")).toDouble()};
            auto *picker = new LocationPickerWidget(
                initial, args.value(QStringLiteral("confirm_text")).toString(),
                [args](const GeoPoint &p) { ScreenHooks::giveResult(args, QPointF(p.latitude, p.longitude)); });
            Common::openActivity(picker, std::move(onClose));
        });
    // Arguments: "multi" (list mode) and "useBuyPrice" (list mode's prices are purchase prices).
    // The answer: the text read (single mode), or the rows handed over (list mode: a list of
    // maps with "id", "name", "code", "unit", "price", "count" and "table", newest first).
    ScreenHooks::set(QStringLiteral("BarcodeScaner"), [](const ScreenHooks::Args &args, std::function<void()> onClose) {
        auto *page = new BarcodeScaner([args](const QVariant &result) { ScreenHooks::giveResult(args, result); },
                                       args.value(QStringLiteral("multi")).toBool(),
                                       args.value(QStringLiteral("useBuyPrice")).toBool());
        Common::openActivity(page, std::move(onClose));
    });
    // Arguments: "latitude", "longitude", "label" (the title) and "zoom".
    ScreenHooks::set(QStringLiteral("LocationDisplay"),
                     [](const ScreenHooks::Args &args, std::function<void()> onClose) {
                         const GeoPoint point{args.value(QStringLiteral("latitude")).toDouble(),
                                              args.value(QStringLiteral("longitude")).toDouble()};
                         Common::openActivity(new LocationDisplay(point, args.value(QStringLiteral("label")).toString(),
                                                                  args.value(QStringLiteral("zoom"), 15).toDouble()),
                                              std::move(onClose));
                     });
}

} // namespace ToolsScreens
