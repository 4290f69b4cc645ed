#pragma once

#include "core/DateParts.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
#include "ui/MyPopup.h"
class MyNumberPicker;

// A date (or date and time) field: shows the stored date text and opens a picker of number
// columns in the Jalali or Gregorian calendar.
class MyDateView : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        bool onlyDate = false;
        std::optional<int> dateType; // none: the preference "selected_lang"
        bool showChanger = false;
        bool showClearBtn = false;
        std::function<void(const QString &text, int dateType)> onSelect;
        bool returnAsPlainText = false;
        QIcon icon;
        QColor textColor;
        QColor fillColor;
        QColor border_color_unfoucse;
        double horizontalPadding = 16;
        double margin = 8;
        QColor hintColor; // the placeholder's colour
    };

    MyDateView(const QString &text, const QString &label, const Options &options, QWidget *parent = nullptr);
    MyDateView(const QString &text, const QString &label, QWidget *parent = nullptr)
        : MyDateView(text, label, Options{}, parent)
    { }
    // The empty from and to dates of a range, named edtFrom and edtTo, side by side in the row's
    // layout (no margins), which the caller's apply button joins.
    static QHBoxLayout *rangeRow(QWidget *row, const Options &options, MyDateView **from, MyDateView **to);

    // The holder's text. A text set later is shown but not read back into the picker.
    QString text() const { return m_text; }
    void setText(const QString &text);

    int getDateType();
    void loadVariabels();
    bool isValid() const;
    QString tString() const;
    QString getDayName() const;
    void openPopup();

    DateParts working() const { return m_parts; }
    MyPopupDialog *picker() const { return m_dialog; }
    QLineEdit *field() const { return m_field; }
    QToolButton *clearButton() const { return m_clear; }
    // The field's name, shown beside a picked date (the placeholder says it while empty).
    QLabel *caption() const { return m_caption; }

signals:
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPickerBody(QWidget *body);
    void refreshPicker();
    void confirm();
    void closedPicker();

    Options m_opt;
    QString m_text;
    std::optional<int> m_type;
    DateParts m_parts;
    QLineEdit *m_field = nullptr;
    QToolButton *m_clear = nullptr;
    QLabel *m_plain = nullptr;
    QLabel *m_caption = nullptr;
    void placeCaption();

    // The open picker.
    QPointer<MyPopupDialog> m_dialog;
    DateParts m_beforeOpen;
    int m_typeBeforeOpen = 0;
    bool m_confirmed = false;
    QList<MyNumberPicker *> m_columns; // day, month, year, hour, minute, second
    QLabel *m_invalid = nullptr;
    QLabel *m_preview = nullptr;
    QWidget *m_todayBtn = nullptr;
    QWidget *m_switchJalali = nullptr;
    QWidget *m_switchGregorian = nullptr;
};
