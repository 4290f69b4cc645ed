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
#include "db/Tables.h"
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

constexpr int kDisc = 24;

MyIcons::Kind placeholderFor(const QString &table)
{
    if (table == QLatin1String("product"))
        return MyIcons::Kind::Cart;
    if (table == QLatin1String("fund_acc"))
        return MyIcons::Kind::Bank;
    return MyIcons::Kind::Person;
}

QPixmap disc(const QString &table, qint64 id, qreal dpr)
{
    const QString file = id == -1 ? G::PROFILE()
                                  : (G::imgDir().isEmpty() ? QString()
                                                           : G::imgDir() + table + u'_' + QString::number(id) + QStringLiteral(".jpg"));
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
        p.fillPath(circle, MyColors::color_attention());
        // Decoded straight at the disc's size (it covers the 50-pixel square of a list row).
        const QImage img = ImageDecode::fromFileCovering(file, ImageDecode::Source::Local, QSize(px, px));
        if (!img.isNull()) {
            const QImage scaled = img.scaled(px, px, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            p.setClipPath(circle);
            p.drawImage(QRectF(0, 0, kDisc, kDisc), scaled,
                        QRectF((scaled.width() - px) / 2.0, (scaled.height() - px) / 2.0, px, px));
        } else {
            MyIcons::paint(placeholderFor(table), p, iconRect, MyColors::text_always_white());
        }
    } else {
        p.fillPath(circle, MyColors::bg_white());
        MyIcons::paint(placeholderFor(table), p, iconRect, MyColors::green());
    }
    return out;
}

} // namespace

namespace TablesUi {

QWidget *getCircleImage(const QString &table, qint64 id, int padding)
{
    auto *l = new QLabel;
    l->setObjectName(QStringLiteral("circleImage"));
    l->setFixedSize(kDisc + 2 * padding, kDisc + 2 * padding);
    l->setAlignment(Qt::AlignCenter);
    l->setPixmap(disc(table, id, qApp ? qApp->devicePixelRatio() : 1.0));
    return l;
}

QWidget *getCircleImageByName(qint64 personId)
{
    const QString name = personId == -1 ? Login::getLoginStoreName()
                                        : Tables::getStringValue(QStringLiteral("person"), QStringLiteral("name"), personId);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("circleImageByName"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    auto *picture = getCircleImage(QStringLiteral("person"), personId, 0);
    picture->setContentsMargins(0, 2, 0, 2);
    picture->setFixedHeight(kDisc + 4);
    h->addWidget(picture);
    MyText::Options bold;
    bold.bold = true;
    auto *text = new MyText(name, bold);
    text->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    h->addWidget(text);
    row->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return row;
}

} // namespace TablesUi


namespace {

Hook<QFuture<bool>(qint64)> &balanceRecompute()
{
    static Hook<QFuture<bool>(qint64)> f;
    return f;
}

// Recomputes the balances of the given persons one after the other, then runs `then`. A
// failed worker leaves that balance as it was; printing goes on regardless.
void recomputeInTurn(QList<qint64> persons, std::function<void()> then)
{
    if (persons.isEmpty() || !balanceRecompute()) {
        then();
        return;
    }
    const qint64 person = persons.takeFirst();
    auto *watcher = new QFutureWatcher<bool>(QCoreApplication::instance());
    QObject::connect(watcher, &QFutureWatcher<bool>::finished, watcher, [watcher, persons, then] {
        watcher->deleteLater();
        recomputeInTurn(persons, then);
    });
    watcher->setFuture(balanceRecompute()(person));
}

ScreenHooks::Args invoiceA4Args(const QString &idColumn, qint64 id, bool printAtOnce)
{
    return {{QStringLiteral("buy_sell_id"), qint64(0)},
            {QStringLiteral("back_buy_sell_id"), qint64(0)},
            {QStringLiteral("pre_invoice_id"), qint64(0)},
            {idColumn, id},
            {QStringLiteral("print_at_once"), printAtOnce},
            {QStringLiteral("delivery_note"), false}};
}

QPushButton *extraButton(const QString &text, MyIcons::Kind icon, const QColor &fill, const QString &name)
{
    auto *b = new FilledButton(text, icon, fill, MyColors::text_always_white());
    b->setObjectName(name);
    b->setMinimumHeight(40);
    return b;
}

// A simple kind: its sentence and the screen "مشاهده" opens with the record's id.
struct Simple
{
    QString prefix;
    QString view;
};

std::optional<Simple> simpleKind(const QString &table, qint64 id)
{
    if (table == QLatin1String("cheque"))
        return Simple{QStringLiteral("چک با موفقیت"), QStringLiteral("ActivityViewCheque")};
    if (table == QLatin1String("cost"))
        return Simple{QStringLiteral("هزینه با موفقیت"), QStringLiteral("ActivityViewCost")};
    if (table == QLatin1String("deposit"))
        return Simple{QStringLiteral("واریز با موفقیت"), QStringLiteral("ActivityViewDeposit")};
    if (table == QLatin1String("withdrawal"))
        return Simple{QStringLiteral("برداشت با موفقیت"), QStringLiteral("ActivityViewWithdrawal")};
    if (table == QLatin1String("back_buy_sell"))
        return Simple{QStringLiteral("برگشت از فروش با موفقیت"), QStringLiteral("ActivityViewBackFromBuySell")};
    if (table == QLatin1String("store"))
        return Simple{QStringLiteral("انبار با موفقیت"), QStringLiteral("ActivityViewStore")};
    if (table == QLatin1String("catalog"))
        return Simple{QStringLiteral("کاتالوگ با موفقیت"), QStringLiteral("ActivityViewCatalog")};
    if (table == QLatin1String("pay_recive"))
        return Simple{QStringLiteral("پرداخت با موفقیت"), QStringLiteral("ActivityViewPayResive")};
    if (table == QLatin1String("fund_acc")) {
        // A cash box is type 1; anything else is shown as a bank account.
        const bool cash = Tables::getIntValue(table, QStringLiteral("type"), id) == 1;
        return Simple{cash ? QStringLiteral("صندوق با موفقیت") : QStringLiteral("حساب بانکی با موفقیت"),
                      cash ? QStringLiteral("ActivityViewFund") : QStringLiteral("ActivityViewAcc")};
    }
    if (table == QLatin1String("buy_sell"))
        return Simple{QStringLiteral("خرید با موفقیت"), QStringLiteral("ActivityViewBuySell")};
    if (table == QLatin1String("in_out")) {
        // A movement with a source store is a transfer, whatever its quantities.
        if (Tables::getIntValue(table, QStringLiteral("from_store_id"), id) >= 1)
            return Simple{QStringLiteral("انتقال کالا با موفقیت"), QStringLiteral("ActivityViewTransfer")};
        return Simple{Tables::getDoubleValue(table, QStringLiteral("input"), id) > 0 ? QStringLiteral("ورودی با موفقیت")
                                                                                    : QStringLiteral("خروجی با موفقیت"),
                      QStringLiteral("ActivityViewInOut")};
    }
    return std::nullopt;
}

void openView(const QString &screen, const QString &idColumn, qint64 id)
{
    ScreenHooks::open(screen, {{idColumn, id}});
}

MyPopupDialog *preInvoiceDialog(qint64 id)
{
    const QString key = QStringLiteral("pre_invoice_id");
    auto *quick = extraButton(QStringLiteral("چاپ سریع"), MyIcons::Kind::Print, MyColors::main_group(),
                              QStringLiteral("quickPrint"));
    auto *extra = new QWidget;
    auto *col = new QVBoxLayout(extra);
    col->setContentsMargins(0, 12, 0, 0);
    col->addWidget(quick);
    // Over the dialog, which stays open.
    QObject::connect(quick, &QPushButton::clicked, [key, id] {
        ScreenHooks::open(QStringLiteral("ActivityInvoiceA4"), invoiceA4Args(key, id, true));
    });
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("پیش‌فاکتور با موفقیت ثبت شد.");
    o.yes = QStringLiteral("مشاهده");
    o.yes_work = [key, id] { openView(QStringLiteral("ActivityAddOrEditPreInvoice"), key, id); };
    o.no = QStringLiteral("چاپ پیش‌فاکتور");
    o.no_work = [key, id] { ScreenHooks::open(QStringLiteral("ActivityInvoiceA4"), invoiceA4Args(key, id, false)); };
    o.extraBtns = extra;
    return MyPopup::dialogAlert(S::attention(), o);
}

MyPopupDialog *receiptDialog(qint64 id)
{
    const QString key = QStringLiteral("pay_recive_id");
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("دریافت با موفقیت ثبت شد.");
    o.yes = QStringLiteral("ارسال پیامک");
    o.yes_work = [key, id] { ScreenHooks::open(QStringLiteral("SmsPanel.sendReciveSms"), {{key, id}}); };
    o.no = QStringLiteral("مشاهده");
    o.no_work = [key, id] { openView(QStringLiteral("ActivityViewPayResive"), key, id); };
    return MyPopup::dialogAlert(S::attention(), o);
}

MyPopupDialog *saleDialog(qint64 id)
{
    const QString key = QStringLiteral("buy_sell_id");
    const QString paper = MyPreferences::getPrefrences()
                              .getString(Login::getLoginUserName() + QStringLiteral("__selectedPaperSize"))
                              .value_or(QString());
    auto *quick = extraButton(QStringLiteral("چاپ سریع") + QStringLiteral(" (") + (paper.isEmpty() ? TablesUi::defaultPaperSize() : paper)
                                  + QStringLiteral(") "),
                              MyIcons::Kind::Print, MyColors::main_group(), QStringLiteral("quickPrint"));
    auto *sms = extraButton(QStringLiteral("ارسال پیامک"), MyIcons::Kind::Sms, MyColors::green(), QStringLiteral("sendSms"));
    auto *extra = new QWidget;
    auto *row = new QHBoxLayout(extra);
    row->setContentsMargins(0, 12, 0, 0);
    row->setSpacing(8);
    row->addWidget(quick, 1);
    row->addWidget(sms, 1);
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("فروش با موفقیت ثبت شد.");
    o.yes = QStringLiteral("مشاهده");
    o.yes_work = [key, id] { openView(QStringLiteral("ActivityViewBuySell"), key, id); };
    o.no = QStringLiteral("بازبینی فاکتور");
    o.no_work = [key, id] { ScreenHooks::open(QStringLiteral("ActivityInvoiceA4"), invoiceA4Args(key, id, false)); };
    o.extraBtns = extra;
    MyPopupDialog *dialog = MyPopup::dialogAlert(S::attention(), o);
    QPointer<MyPopupDialog> self(dialog);
    QObject::connect(quick, &QPushButton::clicked, [self, key, id] {
        if (self)
            self->dismiss();
        // The printed balances are those of this invoice: buyer first, then seller.
        const QList<qint64> persons{Tables::getIntValue(QStringLiteral("buy_sell"), QStringLiteral("buyer_id"), id),
                                    Tables::getIntValue(QStringLiteral("buy_sell"), QStringLiteral("seller_id"), id)};
        recomputeInTurn(persons, [key, id] {
            ScreenHooks::open(QStringLiteral("ActivityInvoiceA4"), invoiceA4Args(key, id, true));
        });
    });
    // The dialog stays open beneath the message.
    QObject::connect(sms, &QPushButton::clicked, [key, id] {
        ScreenHooks::open(QStringLiteral("SmsPanel.sendSellSms"), {{key, id}});
    });
    return dialog;
}

} // namespace

void TablesUi::setBalanceRecompute(BalanceRecompute recompute) { balanceRecompute() = std::move(recompute); }

MyPopupDialog *TablesUi::showChangePopup(const QString &table, qint64 id)
{
    if (table == QLatin1String("pre_invoice"))
        return preInvoiceDialog(id);
    if (table == QLatin1String("pay_recive") && Tables::getIntValue(table, QStringLiteral("receiver_id"), id) == -1)
        return receiptDialog(id);
    if (table == QLatin1String("buy_sell") && Tables::getIntValue(table, QStringLiteral("buyer_id"), id) != -1)
        return saleDialog(id);
    const std::optional<Simple> kind = simpleKind(table, id);
    if (!kind)
        return nullptr;
    const QString idColumn = table + QStringLiteral("_id");
    MyPopup::AlertOptions o;
    o.desc = kind->prefix + QStringLiteral(" ثبت شد.");
    o.yes = QStringLiteral("مشاهده");
    o.yes_work = [view = kind->view, idColumn, id] { openView(view, idColumn, id); };
    return MyPopup::dialogAlert(S::attention(), o);
}
