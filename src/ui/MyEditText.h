#pragma once

#include "core/InputFormatters.h"
#include "core/MyIcons.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QFrame;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class MyText;
class MyPopupDialog;
#include "core/TextController.h"

enum class MyEditTextEnterAction { Next, Done };

struct MyEditTextOptions
{
    TextController *controller = nullptr;
    QString labelText{};
    bool required = false;
    std::optional<MyIcons::Kind> prefixIconData{};
    QWidget *prefixIconAsWidget = nullptr;
    QList<QWidget *> left_icons{};
    QWidget *widget = nullptr;
    bool readOnly = false;
    bool isDateView = false;
    bool isPrice = false;
    bool showCalculator = true;
    std::function<void()> afterCalculate{};
    bool isCard = false;
    bool isOnlyNum = false;
    bool passText = false;
    int max_lenght = 100;
    int max_line = 1;
    MyEditTextEnterAction textInputAction = MyEditTextEnterAction::Next;
    std::optional<bool> autoFocus{};
    bool alwaysShowClearBtn = true;
    bool bold = false;
    double fontSize = 15;
    std::optional<QColor> textColor{};
    std::optional<QColor> fillColor{};
    std::optional<QColor> border_color_unfoucse{};
    double borderRadius = 8;
    double horizontalPadding = 16;
    double margin = 8;
    std::function<void(const QString &)> onChanged{};
    std::function<void()> onEditingComplete{};
    std::function<void(const QString &)> onSubmitted{};
    std::function<void()> onTap{};
};

// The program's one text-entry control: single- or multi-line, with a floating label, an
// optional prefix icon and a row of small action icons; or, with `widget`, a labelled frame.
class MyEditText : public QWidget
{
    Q_OBJECT
public:
    using EnterAction = MyEditTextEnterAction;

    using Options = MyEditTextOptions;

    explicit MyEditText(const Options &options = Options{}, QWidget *parent = nullptr);
    ~MyEditText() override;

    TextController *controller() const { return m_controller.data(); }
    QString text() const;
    void setText(const QString &text);
    // A label that follows other fields (a unit's name in a price label).
    void setLabelText(const QString &label);
    QString labelText() const { return m_opt.labelText; }
    QWidget *editor() const; // the line or multi-line editor; null in frame mode
    bool isMultiLine() const { return m_opt.max_line >= 2; }
    bool clearButtonShown() const;
    bool overflowShown() const;
    int iconCount() const;
    int maxLength() const { return m_maxLength; }
    void clearText(); // what the clear button does
    void showOverflowMenu(); // what the overflow icon does
    QToolButton *calculatorButton() const { return m_calcBtn; }

    // The calculator content bound to a text holder; `submit` writes nothing itself, it tells
    // the field that the holder has the result. Until one is registered no calculator icon shows.
    using CalculatorFactory = std::function<QWidget *(TextController *holder, std::function<void()> submit)>;
    static void setCalculatorFactory(CalculatorFactory factory);
    static bool hasCalculator();
    void calculator();
    // Paste into an amount field: a text the field can take as written is taken whole (in the
    // field's grouped form); any other is refused with a short notice saying why, and the
    // field keeps its text. Other fields paste as usual. False when the field is not an
    // amount field.
    bool pasteAmount(const QString &pasted);
    // The notice of the last refused paste (for tests); empty after one that was taken.
    QString lastPasteRefusal() const { return m_pasteRefusal; }
    // The notice shown when a paste into a field of at most `maxLength` characters was cut.
    static QString pasteCutNotice(int maxLength);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    friend class KitLineEdit;
    friend class KitPlainEdit;
    void buildEntry();
    void buildFrame();
    void onLineEdited(const QString &text);
    // Runs the editor's own paste; when the length limit cut it, a snack bar says so.
    void pasteText(const std::function<void()> &paste);
    void onControllerChanged(const QString &text);
    void handleEnter();
    void updateDecorations();
    void updateIconRow();
    InputFilters::FieldKind kind() const;
    QColor focusColor() const;

    Options m_opt;
    QPointer<TextController> m_controller;
    bool m_ownsController = false;
    int m_maxLength = 100;
    bool m_hasFocus = false;
    bool m_showClear = false;
    bool m_syncing = false;
    bool m_pasting = false;
    bool m_pasteCut = false;
    bool m_autoFocusDone = false;
    EditState m_before;
    // The colour the prefix icon was last drawn in.
    std::optional<QColor> m_prefixIconColor;

    QFrame *m_frame = nullptr;
    MyText *m_label = nullptr;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_plain = nullptr;
    QWidget *m_iconRow = nullptr;
    QToolButton *m_clearBtn = nullptr;
    QToolButton *m_calcBtn = nullptr;
    QToolButton *m_overflowBtn = nullptr;
    QPointer<MyPopupDialog> m_calcDialog;
    QString m_pasteRefusal;
};
