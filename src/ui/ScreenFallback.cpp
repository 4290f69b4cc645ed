#include "ui/ScreenFallback.h"

#include "core/MyColors.h"
#include "db/RecordKind.h"
#include "ui/CommonUi.h"
#include "ui/MyText.h"

#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The map is built on the first call, so setTitle() may run before anything else here has; setting
// a name again replaces its title.
QHash<QString, QString> &fallbackTitles()
{
    static QHash<QString, QString> map;
    return map;
}

} // namespace

namespace ScreenFallback {

void setTitle(const QString &name, const QString &title) { fallbackTitles().insert(name, title); }

QString titleOf(const QString &name, const ScreenHooks::Args &args)
{
    // An absent title reads as an empty string, so it falls through to the next source just as an
    // empty one does.
    const QString given = args.value(QStringLiteral("title")).toString();
    if (!given.isEmpty())
        return given;
    const QString registered = fallbackTitles().value(name);
    if (!registered.isEmpty())
        return registered;
    const QString ofRecord = RecordKinds::viewTitle(name);
    if (!ofRecord.isEmpty())
        return ofRecord;
    return QStringLiteral("این بخش");
}

QWidget *page(const QString &name, const ScreenHooks::Args &args)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("screenFallback"));
    page->setLayoutDirection(Qt::RightToLeft);
    page->setAttribute(Qt::WA_StyledBackground);
    // The selector goes by object name, so the background isn't inherited by the bar and the texts
    // inside.
    page->setStyleSheet(QStringLiteral("#screenFallback{background:%1;}").arg(MyColors::bg_light().name()));
    page->setFocusPolicy(Qt::StrongFocus);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(56);
    bar->setStyleSheet(QStringLiteral("#appBar{background:%1;}").arg(MyColors::color_primary().name()));
    auto *barRow = new QHBoxLayout(bar);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closeArrow"));
    close->setAutoRaise(true);
    // Clicking the button must not take the focus from the page.
    close->setFocusPolicy(Qt::NoFocus);
    close->setIcon(MyIcons::icon(MyIcons::Kind::Close, MyColors::text_always_white(), 20));
    QObject::connect(close, &QToolButton::clicked, page, [page] { Common::closePage(page); });
    barRow->addWidget(close);
    MyText::Options t;
    t.bold = true;
    t.color = MyColors::text_always_white();
    auto *title = new MyText(titleOf(name, args), t);
    title->setObjectName(QStringLiteral("fallbackTitle"));
    barRow->addWidget(title, 1);
    col->addWidget(bar);

    col->addStretch();
    MyText::Options o;
    o.align = Qt::AlignHCenter;
    auto *line = new MyText(notAvailableText, o);
    line->setObjectName(QStringLiteral("fallbackText"));
    col->addWidget(line);
    col->addStretch();

    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    QObject::connect(esc, &QShortcut::activated, page, [page] { Common::closePage(page); });
    // Waits for the event loop, so that the caller can first place the page in a window; with the
    // page as context, the call is dropped if the page is deleted before.
    QTimer::singleShot(0, page, [page] { page->setFocus(); });
    return page;
}

void install()
{
    ScreenHooks::setFallback([](const QString &name, const ScreenHooks::Args &args, std::function<void()> onClose) {
        Common::openActivity(page(name, args), std::move(onClose));
    });
}

} // namespace ScreenFallback
