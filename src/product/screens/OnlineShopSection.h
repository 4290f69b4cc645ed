#pragma once

#include "db/KeyValue.h"
#include <QWidget>

#include <functional>

class FlowLayout;
class MyCheckBox;
class MyEditText;
class MyText;

// The online-shop section "آنلاین شاپ" of the product and variant editors: shown in the shop or
// not, the introduction, the shop's discount with the discounted price line, and the list of
// features. The editor saves what it holds.
class OnlineShopSection : public QWidget
{
    Q_OBJECT
public:
    struct State
    {
        qint64 isOnline = 0;
        QString info;
        QString discount;
        KeyValues features;
        bool unreadable = false; // the stored list could not be read
        bool featuresChanged = false;
    };

    // salePriceText reads the editor's sale price field, for the discounted price line.
    OnlineShopSection(const State &state, std::function<QString()> salePriceText, QWidget *parent = nullptr);

    // What the section holds now, the fields' texts included.
    State state() const;
    // Redraws the discounted price line (the sale price changed).
    void refreshPrice();

    MyCheckBox *showBox() const { return m_show; }
    MyEditText *infoField() const { return m_info; }
    MyEditText *discountField() const { return m_discount; }
    MyEditText *nameField() const { return m_name; }
    MyEditText *valueField() const { return m_value; }
    MyText *priceLine() const { return m_priceLine; }
    MyText *notice() const { return m_notice; }
    QWidget *chips() const { return m_chipHost; }
    // The section as an editor places it: this content under its collapsible title.
    QWidget *section();
    // What the button "افزودن" does.
    void addFeature();

private:
    void build();
    void rebuildChips();

    QWidget *m_body = nullptr;
    QWidget *m_section = nullptr;
    State m_state;
    std::function<QString()> m_salePrice;
    MyCheckBox *m_show = nullptr;
    MyEditText *m_info = nullptr;
    MyEditText *m_discount = nullptr;
    MyEditText *m_name = nullptr;
    MyEditText *m_value = nullptr;
    MyText *m_priceLine = nullptr;
    MyText *m_notice = nullptr;
    QWidget *m_chipHost = nullptr;
    FlowLayout *m_chipFlow = nullptr;
};
