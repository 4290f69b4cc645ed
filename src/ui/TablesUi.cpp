/*
 * Draws the round pictures that stand beside records and builds the notice shown after a record is
 * saved. showChangePopup() looks up the record's kind, whose afterSave chooses between the dialogs
 * for a pre-invoice, a receipt or a sale and a plain notice. Their buttons open other screens by
 * name through ScreenHooks, with the record's id in the arguments. The quick print of a sale goes
 * a longer way: it first runs the balance recompute set by setBalanceRecompute() for the parties,
 * one at a time, and opens the print screen when the last has finished.
 */
#include "ui/TablesUi.h"

#include "core/G.h"
#include "core/Hook.h"
#include "core/ImageDecode.h"
#include "core/Login.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/MyPreferences.h"
#include "core/S.h"
#include "core/ScreenHooks.h"
#include "db/RecordKind.h"
#include "db/Tables.h"
#include "ui/Boxes.h"
#include "ui/FilledButton.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QFileInfo>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QApplication>
#include <QFutureWatcher>
#include <QPointer>
#include <QPushButton>

#include <cmath>

namespace {

// The disc's diameter in logical pixels; disc() multiplies it by the device pixel ratio.
constexpr int kDisc = 24;

// A table without a registered kind gets the person icon.
MyIcons::Kind placeholderFor(const QString &table)
{
    const auto kind = RecordKinds::find(table);
    return kind ? kind->picture : MyIcons::Kind::Person;
}

// The table the documents' sides point into: the persons.
QString partyTableOfKinds()
{
    // The first kind that names a party table decides; with none the name is empty.
    for (const auto &kind : RecordKinds::all())
        if (!kind->partyTable.isEmpty())
            return kind->partyTable;
    return {};
}

// The id -1 stands for the store itself and takes the profile picture; another id takes
// "<table>_<id>.jpg", joined to imgDir() without a separator. With no image folder, or no such
// file, the kind's icon is drawn instead.
QPixmap disc(const QString &table, qint64 id, qreal dpr)
{
    const QString file =
        id == -1 ? G::PROFILE()
                 : (G::imgDir().isEmpty() ? QString()
                                          : G::imgDir() + table + u'_' + QString::number(id) + QStringLiteral(".jpg"));
    // Rounded up so the pixmap is never smaller than the disc: a ratio of 1.5 gives 36 pixels, 1.1
    // gives 27 (from 26.4). Once the ratio is set, the painter works in logical units, so the
    // drawing below stays in 0 to 24.
    const int px = int(std::ceil(kDisc * dpr));
    QPixmap out(px, px);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, kDisc, kDisc));
    const QRectF iconRect(kDisc * 0.2, kDisc * 0.2, kDisc * 0.6, kDisc * 0.6);
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        // Painted before decoding, so the white icon has a ground to stand on when the file can't
        // be read as an image.
        p.fillPath(circle, MyColors::color_attention());
        // Decoded straight at the disc's size (it covers the 50-pixel square of a list row).
        const QImage img = ImageDecode::fromFileCovering(file, ImageDecode::Source::Local, QSize(px, px));
        if (!img.isNull()) {
            // The picture is scaled to cover the square and its middle is cut out. At 24 pixels, a
            // 100 by 200 picture becomes 24 by 48, and the part drawn starts at y = (48 - 24) / 2
            // = 12.
            const QImage scaled = img.scaled(px, px, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.setClipPath(circle);
            p.drawImage(QRectF(0, 0, kDisc, kDisc), scaled,
                        QRectF((scaled.width() - px) / 2.0, (scaled.height() - px) / 2.0, px, px));
        } else {
            MyIcons::paint(placeholderFor(table), p, iconRect, MyColors::text_always_white());
        }
    } else {
        const QColor face = MyColors::bg_white();
        p.fillPath(circle, face);
        // The disc sits on pages and on the grey stripes of tables: in the dark theme the deep
        // green is lost on the stripes, the light green stands out on both.
        const bool deep = MyColors::contrast(MyColors::green(), face) >= 3
                          && MyColors::contrast(MyColors::green(), MyColors::bg_gray()) >= 3;
        const QColor mark = deep ? MyColors::green() : MyColors::lightGreen();
        MyIcons::paint(placeholderFor(table), p, iconRect, mark);
    }
    return out;
}

} // namespace

namespace TablesUi {

QWidget *getCircleImage(const QString &table, qint64 id, int padding)
{
    auto *l = new QLabel;
    l->setObjectName(QStringLiteral("circleImage"));
    // The padding counts on both sides: with 3 the label is 30 wide and high.
    l->setFixedSize(kDisc + 2 * padding, kDisc + 2 * padding);
    l->setAlignment(Qt::AlignCenter);
    l->setPixmap(disc(table, id, qApp ? qApp->devicePixelRatio() : 1.0));
    return l;
}

QWidget *getCircleImageByName(qint64 personId)
{
    const QString persons = partyTableOfKinds();
    // For -1 the name comes from the login, matching the profile picture that disc() picks for the
    // same id.
    const QString name =
        personId == -1 ? Login::getLoginStoreName() : Tables::getStringValue(persons, QStringLiteral("name"), personId);
    auto [row, h] = Boxes::namedRow(QStringLiteral("circleImageByName"), {0, 0, 0, 0}, 4);
    auto *picture = getCircleImage(persons, personId, 0);
    picture->setContentsMargins(0, 2, 0, 2);
    // Replaces the fixed height of 24 set by getCircleImage(): the margins of 2 above and below
    // need 28, or they would cut into the disc.
    picture->setFixedHeight(kDisc + 4);
    h->addWidget(picture);
    MyText::Options bold;
    bold.bold = true;
    auto *text = new MyText(name, bold);
    // Keeps the name, and below it the row, from growing beyond its content.
    text->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    h->addWidget(text);
    row->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return row;
}

} // namespace TablesUi

namespace {

// Empty until setBalanceRecompute() is called; recomputeInTurn() then skips straight to its
// follow-up.
Hook<QFuture<bool>(qint64)> &balanceRecompute()
{
    static Hook<QFuture<bool>(qint64)> f;
    return f;
}

// Recomputes the balances of the given persons one after the other, then runs `then`. A
// failed worker leaves that balance as it was; printing goes on regardless.
void recomputeInTurn(QList<qint64> persons, std::function<void()> then)
{
    // Checked again before each person, so the follow-up also runs if the hook is emptied on the
    // way.
    if (persons.isEmpty() || !balanceRecompute()) {
        then();
        return;
    }
    // Shortens this call's own copy, which the next step receives: [7, 9] starts 7, then [9]
    // starts 9, then the empty list runs `then`.
    const qint64 person = persons.takeFirst();
    // Parented to the application and not to the dialog, which is dismissed before the work starts
    // and would take the watcher with it.
    auto *watcher = new QFutureWatcher<bool>(QCoreApplication::instance());
    // Connected before setFuture(), since a future that has already finished could otherwise
    // signal before anyone listens. The result isn't read, so a false goes on to the next person
    // too.
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, watcher, [watcher, persons, then] {
        // The watcher is still emitting this signal, so it can't be deleted on the spot.
        watcher->deleteLater();
        recomputeInTurn(persons, then);
    });
    watcher->setFuture(balanceRecompute()(person));
}

// The printed invoice's arguments: the id of every kind it prints, all 0 but this one's.
ScreenHooks::Args invoicePrintArgs(const RecordKind &kind, qint64 id, bool printAtOnce)
{
    ScreenHooks::Args args;
    for (const auto &other : RecordKinds::all())
        if (other->printScreen == kind.printScreen)
            args.insert(other->table + QStringLiteral("_id"), qint64(0));
    // Has to follow the loop, which also set this kind's own id to 0. If tables a and b share a
    // print screen, record 5 of b gives a_id = 0 and b_id = 5.
    args.insert(kind.table + QStringLiteral("_id"), id);
    args.insert(QStringLiteral("print_at_once"), printAtOnce);
    args.insert(QStringLiteral("delivery_note"), false);
    return args;
}

QPushButton *extraButton(const QString &text, MyIcons::Kind icon, const QColor &fill, const QString &name)
{
    auto *b = new FilledButton(text, icon, fill, MyColors::text_always_white());
    b->setObjectName(name);
    b->setMinimumHeight(40);
    return b;
}

void openView(const QString &screen, const QString &idColumn, qint64 id)
{
    ScreenHooks::open(screen, {{idColumn, id}});
}

// The saved notice of a printed document: "مشاهده" opens its view, `review` its print screen to
// look the paper over first; `extra` holds the buttons under them.
MyPopup::AlertOptions printedSaved(const RecordKind &kind, qint64 id, const QString &review, QWidget *extra)
{
    const QString key = kind.table + QStringLiteral("_id");
    const RecordKind::View view = kind.viewFor(id);
    MyPopup::AlertOptions o;
    o.desc = view.saved + QStringLiteral(" ثبت شد.");
    o.yes = QStringLiteral("مشاهده");
    // The handlers run long after this function returns, so they capture copies of the names and
    // the id and not the reference to the kind.
    o.yes_work = [screen = view.screen, key, id] { openView(screen, key, id); };
    o.no = review;
    // These arguments carry print_at_once as false, unlike those of the quick print buttons.
    o.no_work = [print = kind.printScreen, args = invoicePrintArgs(kind, id, false)] {
        ScreenHooks::open(print, args);
    };
    o.extraBtns = extra;
    return o;
}

MyPopupDialog *preInvoiceDialog(const RecordKind &kind, qint64 id)
{
    const QString print = kind.printScreen;
    auto *quick = extraButton(QStringLiteral("چاپ سریع"), MyIcons::Kind::Print, MyColors::main_group(),
                              QStringLiteral("quickPrint"));
    auto *extra = new QWidget;
    auto *col = Boxes::column(extra, {0, 12, 0, 0});
    col->addWidget(quick);
    // Over the dialog, which stays open.
    const ScreenHooks::Args atOnce = invoicePrintArgs(kind, id, true);
    QObject::connect(quick, &QPushButton::clicked, [print, atOnce] { ScreenHooks::open(print, atOnce); });
    return MyPopup::dialogAlert(S::attention(),
                                printedSaved(kind, id, QStringLiteral("چاپ پیش‌فاکتور"), extra));
}

MyPopupDialog *receiptDialog(const RecordKind &kind, qint64 id)
{
    const QString key = kind.table + QStringLiteral("_id");
    const RecordKind::View view = kind.viewFor(id);
    MyPopup::AlertOptions o;
    o.desc = view.saved + QStringLiteral(" ثبت شد.");
    o.yes = QStringLiteral("ارسال پیامک");
    // Here the first button sends the message and the second opens the view, whereas in the other
    // notices the first one opens the view.
    o.yes_work = [message = kind.messageScreen, key, id] { ScreenHooks::open(message, {{key, id}}); };
    o.no = QStringLiteral("مشاهده");
    o.no_work = [screen = view.screen, key, id] { openView(screen, key, id); };
    return MyPopup::dialogAlert(S::attention(), o);
}

MyPopupDialog *saleDialog(const RecordKind &kind, qint64 id)
{
    const QString key = kind.table + QStringLiteral("_id");
    const QString print = kind.printScreen;
    // The paper size is stored under the login name, so each user has their own; a missing or
    // empty value shows the default size on the button.
    const QString paper = MyPreferences::getPrefrences()
                              .getString(Login::getLoginUserName() + QStringLiteral("__selectedPaperSize"))
                              .value_or(QString());
    auto *quick = extraButton(QStringLiteral("چاپ سریع") + QStringLiteral(" (")
                                  + (paper.isEmpty() ? TablesUi::defaultPaperSize() : paper) + QStringLiteral(") "),
                              MyIcons::Kind::Print, MyColors::main_group(), QStringLiteral("quickPrint"));
    auto *sms =
        extraButton(QStringLiteral("ارسال پیامک"), MyIcons::Kind::Sms, MyColors::green(), QStringLiteral("sendSms"));
    auto *extra = new QWidget;
    auto *row = Boxes::row(extra, {0, 12, 0, 0}, 8);
    row->addWidget(quick, 1);
    row->addWidget(sms, 1);
    const ScreenHooks::Args atOnce = invoicePrintArgs(kind, id, true);
    // The dialog has to exist before the quick button is connected, because that handler dismisses
    // it.
    MyPopupDialog *dialog =
        MyPopup::dialogAlert(S::attention(), printedSaved(kind, id, QStringLiteral("بازبینی فاکتور"), extra));
    // Tells the handler whether the dialog still exists, so dismiss() isn't called on a deleted
    // one.
    QPointer<MyPopupDialog> self(dialog);
    QObject::connect(quick, &QPushButton::clicked,
                     [self, table = kind.table, sides = kind.partyColumns, print, atOnce, id] {
                         if (self)
                             self->dismiss();
                         // The printed balances are those of this invoice: buyer first, then seller.
                         QList<qint64> persons;
                         // The party ids are read from the saved row at the moment of the click,
                         // in the order of the kind's party columns.
                         for (const QString &side : sides)
                             persons << Tables::getIntValue(table, side, id);
                         // Printing waits in the follow-up; opened directly, it could show
                         // balances from before the recompute.
                         recomputeInTurn(persons, [print, atOnce] { ScreenHooks::open(print, atOnce); });
                     });
    // The dialog stays open beneath the message.
    QObject::connect(sms, &QPushButton::clicked, [message = kind.messageScreen, key, id] {
        ScreenHooks::open(message, {{key, id}});
    });
    return dialog;
}

} // namespace

void TablesUi::setBalanceRecompute(BalanceRecompute recompute) { balanceRecompute() = std::move(recompute); }

// Returns null when the table has no kind or a plain notice has no text, so the caller must be
// ready for no dialog.
MyPopupDialog *TablesUi::showChangePopup(const QString &table, qint64 id)
{
    const auto kind = RecordKinds::find(table);
    if (!kind)
        return nullptr;
    // A kind without an afterSave function is treated as View, the plain notice built after the
    // switch.
    switch (kind->afterSave ? kind->afterSave(id) : RecordKind::AfterSave::View) {
    case RecordKind::AfterSave::PreInvoice:
        return preInvoiceDialog(*kind, id);
    case RecordKind::AfterSave::Receipt:
        return receiptDialog(*kind, id);
    case RecordKind::AfterSave::Sale:
        return saleDialog(*kind, id);
    case RecordKind::AfterSave::View:
        break;
    }
    const RecordKind::View view = kind->viewFor(id);
    // An empty saved text means that this kind announces nothing after a save.
    if (view.saved.isEmpty())
        return nullptr;
    const QString idColumn = table + QStringLiteral("_id");
    MyPopup::AlertOptions o;
    o.desc = view.saved + QStringLiteral(" ثبت شد.");
    o.yes = QStringLiteral("مشاهده");
    o.yes_work = [screen = view.screen, idColumn, id] { openView(screen, idColumn, id); };
    return MyPopup::dialogAlert(S::attention(), o);
}
