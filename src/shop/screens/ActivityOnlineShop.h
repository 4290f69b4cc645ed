#pragma once

#include "shop/OnlineShop.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class MyCheckBox;
class MyEditText;
class MyImageView;
class QComboBox;
class QStackedLayout;
class QTabWidget;
class QToolButton;
class SegmentedControl;

// The online shop's settings: eight tabs (the shop's other screens, its public information,
// payment, shipping, other settings, featured goods, the goods on line and the shop's look),
// read from the account's server when the screen opens and sent back on saving. Without the
// online-shop right only the no-permission view shows and nothing is asked.
class ActivityOnlineShop : public QWidget
{
    Q_OBJECT
public:
    // With `shown`, that record without asking the server (the gallery).
    explicit ActivityOnlineShop(const std::optional<ShopSettings> &shown = std::nullopt, QWidget *parent = nullptr);

    bool loaded() const { return m_loaded; }
    // "noPermission", "loading", "form" or "retry".
    QString shownView() const;

    // The floating button and Ctrl+S.
    void save();
    // The record as the form holds it, in the form it is sent.
    ShopSettings typed() const;

    // The featured goods' keys in order.
    QStringList featured() const { return m_featured; }
    void setFeatured(const QStringList &keys);
    // "انتخاب کالا": the picker with the goods on line ticked; then applyOnlineSwitch.
    void chooseOnlineGoods();
    // Steps 3 to 7 of the switch for the chosen keys; true when the writes went through.
    bool applyOnlineSwitch(const QStringList &chosen);
    // "افزودن کالا".
    void addFeatured();

    QTabWidget *tabs() const { return m_tabs; }
    MyEditText *field(const QString &key) const { return m_fields.value(key); }
    MyImageView *logoView() const { return m_logo; }
    QComboBox *shippingBox() const { return m_shipping; }
    QComboBox *priceBox() const { return m_price; }
    SegmentedControl *noPaymentControl() const { return m_noPayment; }
    SegmentedControl *currencyControl() const { return m_currency; }
    SegmentedControl *themeControl() const { return m_theme; }
    MyCheckBox *check(const QString &key) const { return m_checks.value(key); }
    QWidget *siteAddressLine() const { return m_siteLine; }
    QString siteAddressText() const;
    QToolButton *colorButton() const { return m_colorButton; }
    QWidget *featuredTags() const { return m_tagsBox; }
    QWidget *weightNote() const { return m_weightNote; }

private:
    void sendRead();
    void readDone(const OnlineShop::Result<ShopSettings> &r);
    void showForm(const ShopSettings &values);
    void showView(QWidget *view);
    void showRetry(OnlineShop::Kind kind, std::function<void()> again);
    void leave();
    void send();

    QWidget *tabActions();
    QWidget *tabShop(const ShopSettings &v);
    QWidget *tabPayment(const ShopSettings &v);
    QWidget *tabShipping(const ShopSettings &v);
    QWidget *tabOther(const ShopSettings &v);
    QWidget *tabFeatured();
    QWidget *tabOnline();
    QWidget *tabLook();
    MyEditText *addField(const QString &key, const QString &label, int maxLines, const ShopSettings &v,
                         bool amount = false);
    void shopIdChanged();
    void shippingChanged();
    void rebuildTags();
    void refreshLook();
    int shippingRule() const;

    QStackedLayout *m_stack = nullptr;
    QPointer<QWidget> m_loading;
    QPointer<QWidget> m_form;
    QPointer<QWidget> m_retry;
    bool m_loaded = false;
    bool m_allowed = false;

    QHash<QString, MyEditText *> m_fields;
    QHash<QString, MyCheckBox *> m_checks;
    QStringList m_featured;
    MyImageView *m_logo = nullptr;
    QTabWidget *m_tabs = nullptr;
    QComboBox *m_shipping = nullptr;
    QComboBox *m_price = nullptr;
    SegmentedControl *m_noPayment = nullptr;
    SegmentedControl *m_currency = nullptr;
    SegmentedControl *m_theme = nullptr;
    QWidget *m_siteLine = nullptr;
    QWidget *m_siteText = nullptr;
    QWidget *m_weightNote = nullptr;
    QWidget *m_tagsBox = nullptr;
    QToolButton *m_colorButton = nullptr;
};
