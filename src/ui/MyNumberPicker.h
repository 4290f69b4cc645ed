#pragma once

#include "core/KitRules.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

// A whole number between a minimum and a maximum: up arrow, value, caption, down arrow. Taps,
// hold-to-repeat, the wheel while it has the focus, Up/Down in the field and typing change it.
class MyNumberPicker : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        int step = 1;
        bool isHorizontal = false;
        QString hint;
        bool always2Digit = false;
        bool typeable = false;
    };

    MyNumberPicker(int value, int max, int min, std::function<void(int)> onChange, const Options &options,
                   QWidget *parent = nullptr);
    MyNumberPicker(int value, int max, int min, std::function<void(int)> onChange, QWidget *parent = nullptr)
        : MyNumberPicker(value, max, min, std::move(onChange), Options{}, parent)
    { }
    ~MyNumberPicker() override;

    int value() const { return m_value; }
    // A value from the owner (a new maximum or a corrected day); no change is reported.
    void setValue(int value);
    void setMax(int max);
    int max() const { return m_range.max; }

    QString getStringByStyle() const;
    void increase();
    void decrease();
    void cancelIncrease();

    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }
    QLineEdit *field() const { return m_field; }
    QString shownText() const;

protected:
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool hasFocusWithin() const;
    void changed();
    void startRepeat(bool up, QPoint at);
    void onTyped(const QString &text);
    void refreshText();

    int m_value;
    KitRules::NumberRange m_range;
    std::function<void(int)> m_onChange;
    Options m_opt;
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_label = nullptr;
    QTimer *m_delay = nullptr;
    QTimer *m_repeat = nullptr;
    bool m_repeatCancelled = false;
    bool m_repeatUp = true;
    bool m_repeated = false;
    QPoint m_pressAt;
    quint64 m_pressCount = 0;
    bool m_settingText = false;
};
