#pragma once

#include <QColor>
#include <QWidget>

class MyCheckBox;

// The three shipping boxes of the sales, centred on one line and ticked at the start:
// "ارسال نشده" (state 0), "آماده‌سازی" (3) and "ارسال شده" (7), each in the colour that
// marks that state on the rows.
class ShippingBoxes : public QWidget
{
    Q_OBJECT
public:
    explicit ShippingBoxes(QWidget *parent = nullptr);

    // 0 in the purchase colour, 3 in the sale colour, any other state as sent.
    static QColor color(qint64 state);
    MyCheckBox *box(int state) const;
    bool notSent() const;
    bool preparing() const;
    bool sent() const;

signals:
    void changed(int state, bool ticked);

private:
    MyCheckBox *m_notSent = nullptr;
    MyCheckBox *m_preparing = nullptr;
    MyCheckBox *m_sent = nullptr;
};
