/*
 * Shows the user's message wordings in a form, fills it from DraftMessages and writes it back in
 * one transaction. The constructor builds a help box and a row of cards with field(), card() and
 * operationCard(), loads the stored values into the inputs and hands everything to the add/edit
 * form, whose save action calls save(). The inputs themselves hold the edited values; no copy is
 * kept beside them. A further draft therefore needs three places: an input in a card, a load in
 * the constructor and a setter inside the transaction.
 */
#include "shop/screens/ActivityEditDraftMessages.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/S.h"
#include "db/DB.h"
#include "shop/DraftMessages.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyScaffold.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <exception>

namespace {

// Applied by field() to all seven text inputs, the one-line extension included.
constexpr int kDraftFieldMax = 1000;

// A card of the editor: rounded, on the theme's white.
class DraftMessagesCard : public QFrame
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Half a pixel in on each side keeps the smoothed edge inside the widget: at 200 by 80 the
        // path runs from 0.5 to 199.5 across and from 0.5 to 79.5 down.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.fillPath(path, MyColors::bg_white());
    }
};

// The balance switch's tinted box.
class DraftMessagesTint : public QFrame
{
public:
    explicit DraftMessagesTint(const QColor &tone) : m_tone(tone) { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor tint = m_tone;
        // The tone at 8 percent opacity, set on a copy so that m_tone stays as it was given for
        // the next paint.
        tint.setAlphaF(0.08f);
        PageLook::paintRoundedCard(this, tint);
    }

private:
    QColor m_tone;
};

// Wrapping is on for each text made here, so a long subtitle breaks into lines instead of forcing
// the card wider. An absent size or colour is passed on as absent and left to MyText.
MyText *draftMessagesText(const QString &text, bool bold, std::optional<double> size = std::nullopt,
                          std::optional<QColor> color = std::nullopt)
{
    MyText::Options o;
    o.bold = bold;
    o.size = size;
    o.color = color;
    auto *t = new MyText(text, o);
    t->setWordWrap(true);
    return t;
}

} // namespace

ActivityEditDraftMessages::ActivityEditDraftMessages(QWidget *parent) : QWidget(parent)
{
    PageLook::prepare(this, QStringLiteral("ActivityEditDraftMessages"));
    auto *outer = Boxes::column(this, {0, 0, 0, 0});

    QList<QWidget *> children;
    // One row a line: a single label of five lines is laid out too short inside the box.
    auto *help = new MyHelpBox(QString(), S::draft_desc().split(u'\n'));
    help->setObjectName(QStringLiteral("draftDesc"));
    children << help;

    // Made before the check box but shown below it: the list given to card() sets the order on the
    // screen.
    edtExtention = field(QStringLiteral("متن پس از نام شخص؛ مانند «گرامی»"), int(MyIcons::Kind::Emoji), 1,
                         QStringLiteral("edtExtention"));
    m_insertPersonName = new MyCheckBox({.text = QStringLiteral("درج نام شخص و پسوند در متن ارسالی")});
    m_insertPersonName->setObjectName(QStringLiteral("insertPersonName"));
    children << card(
        QStringLiteral("شخصی‌سازی پیام‌ها"),
        QStringLiteral(
            "نام شخص را در ابتدای پیام قرار دهید تا پیام صمیمی‌تر باشد."),
        int(MyIcons::Kind::Person), MyColors::color_attention(), {m_insertPersonName, edtExtention});

    // operationCard fills the two members through its reference parameters. These four calls must
    // therefore stay above the lines that set texts and switches, which would otherwise use inputs
    // that do not exist yet.
    children << operationCard(
        QStringLiteral("فروش"),
        QStringLiteral("متنی که پیش از جزئیات فروش برای مشتری ارسال می‌شود."),
        int(MyIcons::Kind::Tag), MyColors::sell_color(), edtSell, m_balanceForSell, QStringLiteral("Sell"));
    children << operationCard(
        QStringLiteral("خرید"),
        QStringLiteral(
            "متنی که پیش از جزئیات خرید برای طرف حساب ارسال می‌شود."),
        int(MyIcons::Kind::Cart), MyColors::buy_color(), edtBuy, m_balanceForBuy, QStringLiteral("Buy"));
    children << operationCard(
        QStringLiteral("دریافت"),
        QStringLiteral("متنی که پس از ثبت دریافت وجه برای شخص ارسال می‌شود."),
        int(MyIcons::Kind::ArrowDown), MyColors::recive_color(), edtRecive, m_balanceForRecive,
        QStringLiteral("Recive"));
    children << operationCard(
        QStringLiteral("پرداخت"),
        QStringLiteral("متنی که پس از ثبت پرداخت وجه برای شخص ارسال می‌شود."),
        int(MyIcons::Kind::ArrowUp), MyColors::pay_color(), edtPay, m_balanceForPay, QStringLiteral("Pay"));

    edtDebt = field(QStringLiteral("متن ابتدای پیام"), int(MyIcons::Kind::Payments), 3, QStringLiteral("edtDebt"));
    children << card(QStringLiteral("مانده حساب"), QStringLiteral("متن مخصوص ارسال گزارش مانده حساب شخص."),
                     int(MyIcons::Kind::Wallet), MyColors::color_attention(), {edtDebt});
    // The -1 asks field() for an input without an icon.
    edtTrackingCode = field(QStringLiteral("متن پیام کد رهگیری"), -1, 3, QStringLiteral("edtTrackingCode"));
    children << card(QStringLiteral("کد رهگیری"), QStringLiteral("برای درج کد رهگیری در متن، از نشانهٔ # استفاده کنید."),
                     int(MyIcons::Kind::Box), MyColors::color_attention(), {edtTrackingCode});

    // Every value as it reads now: one never set shows its default.
    edtExtention->setText(DraftMessages::getExtensionName());
    edtSell->setText(DraftMessages::getSellDraft());
    edtBuy->setText(DraftMessages::getBuyDraft());
    edtRecive->setText(DraftMessages::getReciveDraft());
    edtPay->setText(DraftMessages::getPayDraft());
    edtDebt->setText(DraftMessages::getDebitDraft());
    edtTrackingCode->setText(DraftMessages::getTrackingCodeDraft());
    m_insertPersonName->setValue(DraftMessages::getInsertPersonName());
    m_balanceForSell->setValue(DraftMessages::getIncludeBalanceForSell());
    m_balanceForBuy->setValue(DraftMessages::getIncludeBalanceForBuy());
    m_balanceForRecive->setValue(DraftMessages::getIncludeBalanceForRecive());
    m_balanceForPay->setValue(DraftMessages::getIncludeBalanceForPay());

    // The result of save() can be dropped here because save() tells the user itself, on success
    // and on failure.
    m_form = MyScaffold::getAddEditUi([this] { save(); }, children, this,
                                      QStringLiteral("متن‌های پیش‌نویس"));
    m_form->setObjectName(QStringLiteral("form"));
    outer->addWidget(m_form);
}

// The icon travels as an int so that a negative number can mean none; the cast to Kind is made
// only from 0 up.
MyEditText *ActivityEditDraftMessages::field(const QString &label, int icon, int lines, const QString &name)
{
    MyEditText::Options o;
    o.labelText = label;
    if (icon >= 0)
        o.prefixIconData = MyIcons::Kind(icon);
    o.max_lenght = kDraftFieldMax;
    o.max_line = lines;
    auto *f = new MyEditText(o);
    f->setObjectName(name);
    return f;
}

// Sets a head of icon, title and subtitle over the given widgets, in the order of the list. The
// widgets come in without a parent, and adding them to the card's layout puts them under the card.
QWidget *ActivityEditDraftMessages::card(const QString &title, const QString &subtitle, int icon, const QColor &tone,
                                         const QList<QWidget *> &contents)
{
    auto *c = new DraftMessagesCard;
    c->setObjectName(QStringLiteral("card"));
    // The cards share one object name; this property is what tells them apart.
    c->setProperty("cardTitle", title);
    auto *col = Boxes::column(c, {14, 12, 14, 12}, 8);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *tile = new QLabel;
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    // A pale tone could vanish on white, so the glyph takes a legible variant of it, while the
    // tile behind keeps the tone itself at 12 percent.
    const QColor glyph = MyColors::legibleOn(tone, MyColors::bg_white());
    tile->setPixmap(MyIcons::icon(MyIcons::Kind(icon), glyph, 22).pixmap(22, 22));
    QColor tint = tone;
    tint.setAlphaF(0.12f);
    // HexArgb keeps the opacity in the colour's text. The default form of name() drops it, and the
    // tile would be painted in the full tone.
    tile->setStyleSheet(QStringLiteral("background:%1;border-radius:7px;").arg(tint.name(QColor::HexArgb)));
    head->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(draftMessagesText(title, true));
    texts->addWidget(draftMessagesText(subtitle, false, 12, MyColors::text_gray()));
    // The stretch of 1 gives the texts all the width the fixed tile leaves, and they wrap within
    // that.
    head->addLayout(texts, 1);
    col->addLayout(head);
    for (QWidget *w : contents)
        col->addWidget(w);
    return c;
}

// Builds the card that sale, purchase, receipt and payment share, and hands its two inputs back
// through `field_` and `balance`. `name` ends their object names: "Sell" gives edtSell and
// balanceSell.
QWidget *ActivityEditDraftMessages::operationCard(const QString &title, const QString &subtitle, int icon,
                                                  const QColor &tone, MyEditText *&field_, MyCheckBox *&balance,
                                                  const QString &name)
{
    // The underscore keeps the parameter from hiding the method field(), which is called on this
    // very line.
    field_ = field(QStringLiteral("متن ابتدای پیام"), int(MyIcons::Kind::Edit), 3, QStringLiteral("edt") + name);
    auto *box = new DraftMessagesTint(tone);
    auto *v = Boxes::column(box, {10, 6, 10, 8}, 2);
    balance = new MyCheckBox({.text = QStringLiteral("مانده کل در پیام درج شود؟")});
    balance->setObjectName(QStringLiteral("balance") + name);
    v->addWidget(balance);
    v->addWidget(draftMessagesText(
        QStringLiteral(
            "مانده حساب فعلی شخص همراه با متن برای مشتری ارسال می‌شود."),
        false, 12, MyColors::text_gray()));
    return card(title, subtitle, icon, tone, {field_, box});
}

// Writes all the values whether or not they changed, empty texts included. The inputs are not
// touched, so after a failure what was typed is still there and saving can be tried again.
bool ActivityEditDraftMessages::save()
{
    try {
        // All or nothing, and one synchronisation run for the twelve rows.
        Transaction t;
        DraftMessages::setDebitDraft(edtDebt->text());
        DraftMessages::setBuyDraft(edtBuy->text());
        DraftMessages::setSellDraft(edtSell->text());
        DraftMessages::setPayDraft(edtPay->text());
        DraftMessages::setReciveDraft(edtRecive->text());
        DraftMessages::setTrackingCodeDraft(edtTrackingCode->text());
        DraftMessages::setExtensionName(edtExtention->text());
        DraftMessages::setInsertPersonName(m_insertPersonName->value());
        DraftMessages::setIncludeBalanceForBuy(m_balanceForBuy->value());
        DraftMessages::setIncludeBalanceForSell(m_balanceForSell->value());
        DraftMessages::setIncludeBalanceForPay(m_balanceForPay->value());
        DraftMessages::setIncludeBalanceForRecive(m_balanceForRecive->value());
        // Stands last in the try block: an exception from a setter skips it, and one from the
        // commit itself lands in the same catch. The success note below is therefore reached only
        // after a finished commit.
        t.commit();
    } catch (const std::exception &e) {
        // The technical cause goes to the log only; the user gets a general text.
        qWarning("message drafts: %s", e.what());
        MyPopup::message(S::error(), {.desc = S::error_try_again_later()});
        return false;
    }
    Common::showSnackBar(QStringLiteral("ذخیره شد."), MyIcons::Kind::Save);
    return true;
}
