#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

class MyText;
class QPainter;
class QRectF;

struct MyCheckBoxOptions
{
    QString text{};
    bool value = false;
    bool enable = true;
    bool bold = false;
    std::optional<QColor> color{};
    std::optional<QColor> checkColor{};
    std::function<void(bool)> onChanged{};
};

// A check box with an optional text beside it; the whole row is tappable.
class MyCheckBox : public QWidget
{
    Q_OBJECT
public:
    using Options = MyCheckBoxOptions;

    explicit MyCheckBox(const Options &options, QWidget *parent = nullptr);

    bool value() const { return m_opt.value; }
    void setValue(bool v);
    const Options &options() const { return m_opt; }
    void setOptions(const Options &options);
    QWidget *box() const { return m_box; }
    // The box as the check box draws it, into a square of a painter (grid cells draw their
    // switches so).
    static void paintSquare(QPainter &p, const QRectF &square, const Options &options);
    MyText *label() const { return m_text; }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    friend class CheckSquare;
    void toggle();
    void rebuild();

    Options m_opt;
    QWidget *m_box = nullptr;
    MyText *m_text = nullptr;
};

struct MyTextViewOptions
{
    QString value{};
    QString label{};
    QWidget *prefixIcon = nullptr;
    QWidget *suffixIcon = nullptr;
    std::function<void()> onTap{};
};

// A read-only value in the look of a filled text field.
class MyTextView : public QWidget
{
    Q_OBJECT
public:
    using Options = MyTextViewOptions;
    explicit MyTextView(const Options &options, QWidget *parent = nullptr);
    MyText *valueView() const { return m_value; }
    MyText *labelView() const { return m_label; }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    Options m_opt;
    MyText *m_value = nullptr;
    MyText *m_label = nullptr;
};

// A lightly green box that explains a screen or a field, each line led by an icon.
class MyHelpBox : public QWidget
{
    Q_OBJECT
public:
    MyHelpBox(const QString &text, const QStringList &lines = {}, QWidget *parent = nullptr);
    int rowCount() const { return m_rows; }

private:
    int m_rows = 0;
};
