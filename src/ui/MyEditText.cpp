/*
 * Builds a framed right-to-left input field around a one-line editor, a multi-line editor or a
 * widget supplied by the caller, and keeps its text in step with a TextController. What the user
 * types in the one-line editor passes through the input filters, then into the controller, then to
 * onChanged. Text set on the controller from outside travels the other way into the editor, and
 * m_syncing keeps one direction from setting off the other. Amounts pasted into a price field and
 * results from the calculator are judged before they are accepted. Border, label, icons and clear
 * button are worked out again in updateDecorations() from the focus, the text and m_showClear.
 */
#include "ui/MyEditText.h"
#include "core/Hook.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/InputFormatters.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "core/Markup.h"
#include "core/TextController.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QToolButton>

namespace {

// A required field without a label gets no mark, so an empty label stays empty.
QString shownLabel(const MyEditTextOptions &o)
{
    QString label = o.labelText;
    if (o.required && !label.isEmpty())
        label += QStringLiteral("<red> *<//red>");
    return label;
}

} // namespace

namespace {
// Holds the one factory shared by all fields. As a function-local static it exists from the first
// call on, even if that call comes from static initialisation elsewhere.
MyEditText::CalculatorFactory &calculatorFactory()
{
    static MyEditText::CalculatorFactory f;
    // The comma expression enrols the reset hook once, on the first call, and yields true for the
    // initialiser. The hook empties the factory, after which hasCalculator() is false until a new
    // one is set.
    static const bool enrolled = (Hooks::onReset([] { f = {}; }), true);
    Q_UNUSED(enrolled);
    return f;
}

// Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter.
bool isEnter(const QKeyEvent *k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// The paste entry of a line editor's standard menu: named "edit-paste" by newer Qt versions,
// found by its own (translated) text on older ones.
QAction *pasteAction(QMenu *menu)
{
    // The text may carry its shortcut behind a tab, so only the part before the tab is compared
    // with the translated "&Paste".
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String("edit-paste")
            || (!a->isSeparator() && a->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste")))
            return a;
    // Null tells the caller there is nothing to reroute; the menu is then shown as it is.
    return nullptr;
}
} // namespace

// The one-line editor. It hands Enter to its owner and offers pastes to the owner first, so price
// fields can judge them and other fields can tell when one was cut.
class KitLineEdit : public QLineEdit
{
public:
    explicit KitLineEdit(MyEditText *owner) : m_owner(owner) { }
    // focusNextChild() is protected in QWidget; this opens it to MyEditText::handleEnter().
    void focusNext() { focusNextChild(); }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (isEnter(e)) {
            // Enter stops here: the base class never sees it, so it emits no returnPressed, and
            // the accepted event does not travel on to a dialog's default button.
            e->accept();
            m_owner->handleEnter();
            return;
        }
        if (e->matches(QKeySequence::Paste) && !isReadOnly()) {
            // A price field deals with the paste entirely in pasteAmount(), refusals included.
            // Otherwise the stock paste runs inside pasteText(), and the lambda may hold the event
            // pointer because it is called before this method returns.
            if (m_owner->pasteAmount(QGuiApplication::clipboard()->text()))
                e->accept();
            else
                m_owner->pasteText([this, e] { QLineEdit::keyPressEvent(e); });
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        QMenu *menu = createStandardContextMenu();
        // popup() below returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The menu's paste goes the way Ctrl+V goes.
        if (QAction *paste = pasteAction(menu)) {
            // The stock connection has to go first, otherwise one click would paste twice.
            disconnect(paste, &QAction::triggered, nullptr, nullptr);
            connect(paste, &QAction::triggered, this, [this] {
                if (!m_owner->pasteAmount(QGuiApplication::clipboard()->text()))
                    m_owner->pasteText([this] { QLineEdit::paste(); });
            });
        }
        menu->popup(e->globalPos());
    }

private:
    // Not owned. The layout makes this editor a descendant of that field, so the pointer holds for
    // as long as the editor lives.
    MyEditText *m_owner;
};

// The multi-line editor. Inserted text goes through the owner's pasteText(), while Enter adds a
// line instead of leaving the field, so handleEnter() is not involved.
class KitPlainEdit : public QPlainTextEdit
{
public:
    explicit KitPlainEdit(MyEditText *owner) : m_owner(owner) { }

protected:
    // Ctrl+V, Shift+Insert, the menu's paste and a dropped text all come here.
    void insertFromMimeData(const QMimeData *source) override
    {
        m_owner->pasteText([this, source] { QPlainTextEdit::insertFromMimeData(source); });
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        // A line break replaces the selection; the focus stays.
        if (isEnter(e) && !e->isAutoRepeat()) {
            // textCursor() returns a copy, so the changed cursor must be set back for the editor
            // to follow it. Repeats from a held key skip this branch and go to the base class.
            QTextCursor c = textCursor();
            c.insertText(QStringLiteral("\n"));
            setTextCursor(c);
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }

private:
    MyEditText *m_owner;
};

// Set the factory before fields are built: buildEntry() decides once whether a price field gets a
// calculator button, and a later factory adds none to existing fields.
void MyEditText::setCalculatorFactory(CalculatorFactory factory) { calculatorFactory() = std::move(factory); }
bool MyEditText::hasCalculator() { return bool(calculatorFactory()); }

MyEditText::MyEditText(const Options &options, QWidget *parent) : QWidget(parent), m_opt(options)
{
    setLayoutDirection(Qt::RightToLeft);
    // A limit of 0 means no limit, except that a price field without one of its own gets 15.
    m_maxLength = (m_opt.isPrice && m_opt.max_lenght == 0) ? 15 : m_opt.max_lenght;
    if (m_opt.controller) {
        m_controller = m_opt.controller;
    } else {
        // The field's own controller is its child and dies with it; one passed in by the caller is
        // neither reparented nor deleted here.
        m_controller = new TextController(QString(), this);
        m_ownsController = true;
    }
    connect(m_controller, &TextController::textChanged, this, &MyEditText::onControllerChanged);
    if (m_opt.widget)
        buildFrame();
    else
        buildEntry();
}

// Connections to a caller's holder end with either side; the holder itself stays the caller's.
MyEditText::~MyEditText() = default;

// The flags may be set together, so the order decides: card wins over price, and price over
// numbers only.
InputFilters::FieldKind MyEditText::kind() const
{
    if (m_opt.isCard)
        return InputFilters::FieldKind::Card;
    if (m_opt.isPrice)
        return InputFilters::FieldKind::Price;
    if (m_opt.isOnlyNum)
        return InputFilters::FieldKind::OnlyNum;
    return InputFilters::FieldKind::Text;
}

QColor MyEditText::focusColor() const
{
    // The label takes the border's colour, so a field on a dark dialog can be told apart. On the
    // theme's own panels a focused label takes the darker amber, readable on the light ones; a
    // field given colours of its own sits on a panel of its own and keeps the bright one.
    if (!m_hasFocus)
        return m_opt.border_color_unfoucse.value_or(MyColors::hint());
    const bool ownPanel = m_opt.textColor.has_value() || m_opt.border_color_unfoucse.has_value();
    return ownPanel ? MyColors::color_attention() : MyColors::color_attention_text();
}

// Builds the text field. The editor, icon row and overflow button must all exist before the
// closing updateDecorations(), which reads them.
void MyEditText::buildEntry()
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(int(m_opt.margin), 8, int(m_opt.margin), 8);
    m_frame = new QFrame;
    // The style sheet selects this name, which keeps the border and fill off the widgets inside
    // the frame.
    m_frame->setObjectName(QStringLiteral("fieldFrame"));
    outer->addWidget(m_frame);

    auto *row = new QHBoxLayout(m_frame);
    row->setContentsMargins(int(m_opt.horizontalPadding), 4, int(m_opt.horizontalPadding) / 2, 4);
    row->setSpacing(0);
    if (m_opt.prefixIconAsWidget) {
        row->addWidget(m_opt.prefixIconAsWidget);
    } else if (m_opt.prefixIconData) {
        auto *ic = new QLabel;
        // Left without a picture here: updateDecorations() finds the label by this name and paints
        // the icon in the current focus colour.
        ic->setObjectName(QStringLiteral("prefixIcon"));
        ic->setMinimumSize(24, 24);
        ic->setContentsMargins(8, 0, 8, 0);
        row->addWidget(ic);
    }

    auto *col = new QVBoxLayout;
    col->setSpacing(0);
    MyText::Options lo;
    lo.size = m_opt.fontSize * 0.8;
    lo.color = MyColors::hint();
    m_label = new MyText(shownLabel(m_opt), lo);
    m_label->setObjectName(QStringLiteral("fieldLabel"));
    col->addWidget(m_label);

    const QColor textColor = m_opt.textColor.value_or(MyColors::text_black());
    QFont f = font();
    f.setPixelSize(int(m_opt.fontSize));
    f.setWeight(m_opt.bold ? QFont::DemiBold : QFont::Light);
    // Qt reads eight hex digits with alpha first, so the selection is FAAB1A at 0x54 of 0xFF,
    // about a third opaque.
    const QString editorCss = QStringLiteral("background:transparent;border:none;color:%1;"
                                             "selection-background-color:%2;")
                                  .arg(textColor.name(), QStringLiteral("#54FAAB1A"));
    if (isMultiLine()) {
        m_plain = new KitPlainEdit(this);
        m_plain->setTabChangesFocus(true);
        m_plain->setLayoutDirection(Qt::RightToLeft);
        QTextOption opt = m_plain->document()->defaultTextOption();
        // In a right-to-left layout Qt mirrors AlignRight to the left edge; AlignAbsolute keeps it
        // at the physical right.
        opt.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        opt.setTextDirection(Qt::RightToLeft);
        m_plain->document()->setDefaultTextOption(opt);
        m_plain->setFont(f);
        m_plain->setStyleSheet(QStringLiteral("QPlainTextEdit{") + editorCss + QLatin1Char('}'));
        // Room for max_line lines plus 12 pixels: with a line spacing of 20 and max_line 3 the
        // editor is 72 high.
        m_plain->setFixedHeight(int(QFontMetrics(f).lineSpacing() * m_opt.max_line + 12));
        m_plain->setReadOnly(m_opt.readOnly || m_opt.isDateView);
        // Filled before textChanged is connected, so the starting text does not reach onChanged.
        m_plain->setPlainText(m_controller->text());
        m_plain->installEventFilter(this);
        m_plain->viewport()->installEventFilter(this);
        // Unlike QLineEdit's textEdited, this signal also fires for changes made by code, hence
        // the m_syncing test at the top.
        connect(m_plain, &QPlainTextEdit::textChanged, this, [this] {
            if (m_syncing)
                return;
            QString t = m_plain->toPlainText();
            if (m_maxLength > 0 && t.size() > m_maxLength) {
                // Remembers the cut for pasteText() only when a paste caused it; typing past the
                // limit gives no notice.
                m_pasteCut = m_pasting;
                // The controller is updated further down, so here it still holds the text from
                // before this edit, which lets the limiter compare old and new.
                const EditState kept =
                    InputFilters::limitInserted(EditState::atEnd(m_controller->text()),
                                                EditState::at(t, m_plain->textCursor().position()), m_maxLength);
                t = kept.text;
                // setPlainText() would enter this same handler again, and it puts the cursor at
                // the start, so the kept position is restored before the guard is lifted.
                m_syncing = true;
                m_plain->setPlainText(t);
                QTextCursor c = m_plain->textCursor();
                c.setPosition(kept.cursor());
                m_plain->setTextCursor(c);
                m_syncing = false;
            }
            m_syncing = true;
            m_controller->setText(t);
            m_syncing = false;
            m_showClear = !t.isEmpty();
            updateDecorations();
            if (m_opt.onChanged)
                m_opt.onChanged(t);
        });
        col->addWidget(m_plain);
    } else {
        auto *line = new KitLineEdit(this);
        m_line = line;
        m_line->setFont(f);
        m_line->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        // Character 8226 is U+2022, the bullet shown in place of each hidden character.
        m_line->setStyleSheet(QStringLiteral("QLineEdit{") + editorCss
                              + QStringLiteral("lineedit-password-character:8226;}"));
        m_line->setReadOnly(m_opt.readOnly || m_opt.isDateView);
        if (m_opt.passText)
            m_line->setEchoMode(QLineEdit::Password);
        m_line->setText(m_controller->text());
        m_line->setMinimumHeight(int(m_opt.fontSize) + 14);
        m_line->installEventFilter(this);
        // textEdited reports the user's edits but not setText(), so onLineEdited() can rewrite the
        // line without calling itself.
        connect(m_line, &QLineEdit::textEdited, this, &MyEditText::onLineEdited);
        col->addWidget(m_line);
    }
    // The state the next edit is compared with. Whatever changes the line's text must bring it up
    // to date, or the filter would work from a stale text.
    m_before = EditState::atEnd(m_controller->text());
    row->addLayout(col, 1);

    // Action icons at the field's left end; they never take the focus.
    m_iconRow = new QWidget;
    auto *icons = new QHBoxLayout(m_iconRow);
    icons->setContentsMargins(0, 0, 0, 0);
    icons->setSpacing(0);
    for (QWidget *w : std::as_const(m_opt.left_icons)) {
        w->setFocusPolicy(Qt::NoFocus);
        // Adding the caller's icons to the layout makes them children of this field, which then
        // deletes them.
        icons->addWidget(w);
    }
    // The field's own icons take the text's colour where the caller chose one for the ground
    // the field stands on (a dark dialog panel); the hint colour is for the page's ground.
    const QColor iconColor = m_opt.textColor.value_or(MyColors::hint());
    if (m_opt.isPrice && m_opt.showCalculator && hasCalculator()) {
        m_calcBtn = new QToolButton;
        m_calcBtn->setObjectName(QStringLiteral("calculatorButton"));
        m_calcBtn->setAutoRaise(true);
        m_calcBtn->setFocusPolicy(Qt::NoFocus);
        m_calcBtn->setIcon(MyIcons::icon(MyIcons::Kind::Calculator, iconColor, 20));
        connect(m_calcBtn, &QToolButton::clicked, this, &MyEditText::calculator);
        icons->addWidget(m_calcBtn);
    }
    // Always built, then shown or hidden by updateDecorations(), since it depends on the text as
    // well as on alwaysShowClearBtn.
    m_clearBtn = new QToolButton;
    m_clearBtn->setObjectName(QStringLiteral("clearButton"));
    m_clearBtn->setAutoRaise(true);
    m_clearBtn->setFocusPolicy(Qt::NoFocus);
    m_clearBtn->setIcon(MyIcons::icon(MyIcons::Kind::Clear, iconColor, 18));
    connect(m_clearBtn, &QToolButton::clicked, this, &MyEditText::clearText);
    icons->addWidget(m_clearBtn);
    row->addWidget(m_iconRow);

    // Stands in for the whole icon row when the field is narrow; updateIconRow() shows one or the
    // other.
    m_overflowBtn = new QToolButton;
    m_overflowBtn->setObjectName(QStringLiteral("overflowButton"));
    m_overflowBtn->setAutoRaise(true);
    m_overflowBtn->setFocusPolicy(Qt::NoFocus);
    m_overflowBtn->setIcon(MyIcons::icon(MyIcons::Kind::More, iconColor, 20));
    connect(m_overflowBtn, &QToolButton::clicked, this, &MyEditText::showOverflowMenu);
    row->addWidget(m_overflowBtn);

    m_showClear = !m_controller->text().isEmpty() && !m_opt.readOnly;
    updateDecorations();
}

// The variant around the caller's widget: it creates no editor, icon row or clear button, and the
// shared methods test for those before using them. The label is used as given, without the
// required mark.
void MyEditText::buildFrame()
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(int(m_opt.margin), 8, int(m_opt.margin), 8);
    m_frame = new QFrame;
    m_frame->setObjectName(QStringLiteral("fieldFrame"));
    // Taps on the frame reach onTap through eventFilter().
    m_frame->installEventFilter(this);
    outer->addWidget(m_frame);
    auto *row = new QHBoxLayout(m_frame);
    row->setContentsMargins(int(m_opt.horizontalPadding), 4, int(m_opt.horizontalPadding), 4);
    if (m_opt.prefixIconAsWidget)
        row->addWidget(m_opt.prefixIconAsWidget);
    else if (m_opt.prefixIconData) {
        auto *ic = new QLabel;
        // Painted once in the hint colour. This label is not named prefixIcon, so
        // updateDecorations() leaves it alone.
        ic->setPixmap(MyIcons::icon(*m_opt.prefixIconData, MyColors::hint(), 18).pixmap(18, 18));
        ic->setContentsMargins(8, 0, 8, 0);
        row->addWidget(ic);
    }
    auto *col = new QVBoxLayout;
    MyText::Options lo;
    lo.size = m_opt.fontSize * 0.8;
    lo.color = MyColors::hint();
    m_label = new MyText(m_opt.labelText, lo);
    col->addWidget(m_label);
    col->addWidget(m_opt.widget);
    row->addLayout(col, 1);
    // The caller's action icons at the frame's left end, as on a text field (they were never
    // laid out here, nor deleted).
    for (QWidget *w : std::as_const(m_opt.left_icons)) {
        w->setFocusPolicy(Qt::NoFocus);
        row->addWidget(w);
    }
    m_frame->setStyleSheet(
        QStringLiteral("#fieldFrame{background:transparent;border:1.1px solid %1;border-radius:%2px;}")
            .arg(m_opt.border_color_unfoucse.value_or(MyColors::hint()).name())
            .arg(m_opt.borderRadius));
}

QString MyEditText::text() const { return m_controller ? m_controller->text() : QString(); }

void MyEditText::setText(const QString &text) { m_controller->setText(text); }

// Null when the field wraps the caller's widget, so callers must check.
QWidget *MyEditText::editor() const
{
    if (m_line)
        return m_line;
    return m_plain;
}

// isHidden() tells whether the widget itself was hidden, so the answer is right even before the
// window is shown. The row is asked too, because hiding it leaves the button's own state
// unchanged.
bool MyEditText::clearButtonShown() const { return m_clearBtn && !m_clearBtn->isHidden() && !m_iconRow->isHidden(); }

bool MyEditText::overflowShown() const { return m_overflowBtn && !m_overflowBtn->isHidden(); }

// Counts the icons that want room, not those visible now, so the answer does not flip when
// updateIconRow() hides the row. Two caller icons, a calculator and a wanted clear button give 4.
int MyEditText::iconCount() const
{
    const bool clear = m_showClear && m_opt.alwaysShowClearBtn;
    return int(m_opt.left_icons.size()) + (m_calcBtn ? 1 : 0) + (clear ? 1 : 0);
}

// Takes one user edit: filters it against m_before, corrects the line if needed, stores the result
// as the new m_before, then updates the controller and calls onChanged with the filtered text.
void MyEditText::onLineEdited(const QString &text)
{
    const EditState after = EditState::at(text, m_line->cursorPosition());
    const EditState shown = InputFilters::apply(kind(), m_before, after, m_maxLength, G::minDecimal());
    // A paste that lost characters to the length limit, not to the field's filter.
    if (m_pasting && m_maxLength > 0
        && shown.text.size() < InputFilters::apply(kind(), m_before, after, 0, G::minDecimal()).text.size())
        m_pasteCut = true;
    // Accepted text is not set again, because setText() clears the undo history and moves the
    // cursor to the end. For the same reason the cursor is placed after the text.
    if (!(shown == after)) {
        m_line->setText(shown.text);
        m_line->setCursorPosition(shown.cursor());
    }
    m_before = shown;
    m_syncing = true;
    m_controller->setText(shown.text);
    m_syncing = false;
    m_showClear = !shown.text.isEmpty();
    updateDecorations();
    if (m_opt.onChanged)
        m_opt.onChanged(shown.text);
}

// Carries text set from outside into the editor. It is neither filtered nor cut here, and
// onChanged is not called; code that changes the controller and wants that call must make it
// itself.
void MyEditText::onControllerChanged(const QString &text)
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (m_line && m_line->text() != text) {
        m_line->setText(text);
        // The next edit must be compared with the new text. The multi-line editor needs no such
        // step, as it compares with the controller.
        m_before = EditState::atEnd(text);
    } else if (m_plain && m_plain->toPlainText() != text) {
        m_plain->setPlainText(text);
    }
    m_syncing = false;
    const bool show = !text.isEmpty() && !m_opt.readOnly;
    if (show != m_showClear) {
        m_showClear = show;
        updateDecorations();
    }
}

// Reached from KitLineEdit alone, so m_line is set and the cast below holds. onEditingComplete
// replaces the focus handling, while onSubmitted runs in either case.
void MyEditText::handleEnter()
{
    if (m_opt.onEditingComplete) {
        m_opt.onEditingComplete();
    } else if (m_opt.textInputAction == EnterAction::Next) {
        static_cast<KitLineEdit *>(m_line)->focusNext();
    } else {
        m_line->clearFocus();
    }
    if (m_opt.onSubmitted)
        m_opt.onSubmitted(m_line->text());
}

// Calls onChanged twice: first while the old text is still in place, and at the end with an empty
// text.
void MyEditText::clearText()
{
    m_showClear = false;
    updateDecorations();
    if (m_opt.onChanged)
        m_opt.onChanged(text());
    if (QWidget *e = editor())
        e->setFocus();
    // Covers the controller and both editors, so neither change handler runs for the clearing and
    // m_before has to be reset by hand.
    m_syncing = true;
    m_controller->setText(QString());
    if (m_line)
        m_line->clear();
    if (m_plain)
        m_plain->clear();
    m_syncing = false;
    m_before = EditState();
    if (m_opt.onChanged)
        m_opt.onChanged(QString());
}

// Returns true when the paste has been dealt with, which includes a refusal, so the caller must
// not paste again. False means this is not a one-line price field and the normal paste should run.
bool MyEditText::pasteAmount(const QString &pasted)
{
    if (!m_opt.isPrice || !m_line)
        return false;
    const int decimals = G::minDecimal();
    const QString label = QStringLiteral("عدد چسبانده\u200cشده");
    // The pasted text on its own must be a plain number; with the field's text around it, it
    // must still fit the field.
    // The rule of typing: a long number pasted is kept whole, as the same number typed is.
    AmountField::Refusal r = AmountField::judgeField(pasted, 0, -1);
    if (r == AmountField::Refusal::None) {
        const QString current = m_line->text();
        // The range the paste replaces: the selection, or an empty range at the cursor when
        // nothing is selected.
        const int from = m_line->hasSelectedText() ? m_line->selectionStart() : m_line->cursorPosition();
        const int to = m_line->hasSelectedText() ? from + int(m_line->selectedText().size()) : from;
        const QString plain = Common::getDoubleString(pasted.trimmed());
        // With 1,250 in the field, the cursor after the comma and 3 to insert, this gives 1,3250.
        // The old separators no longer fit, so they are removed and 13250 is judged and formatted
        // anew.
        QString combined = current.left(from) + plain + current.mid(to);
        combined.remove(QLatin1Char(','));
        r = AmountField::judgeField(combined, m_maxLength, decimals);
        if (r == AmountField::Refusal::None) {
            m_pasteRefusal.clear();
            const QString shown = AmountField::shown(combined);
            m_line->setText(shown);
            m_line->setCursorPosition(int(shown.size()));
            // setText() emits no textEdited, so the handler is called directly to update m_before,
            // the controller and the listener.
            onLineEdited(shown);
            return true;
        }
    }
    // r holds the refusal of whichever check failed, the pasted text alone or the combined amount.
    // The field's text has not been touched.
    m_pasteRefusal = AmountField::message(r, label, m_maxLength, decimals);
    Common::showSnackBar(m_pasteRefusal, MyIcons::Kind::Info);
    return true;
}

// Runs the given paste with m_pasting on, during which the edit handlers may set m_pasteCut. The
// paste must do its work before it returns, or the cut would go unnoticed.
void MyEditText::pasteText(const std::function<void()> &paste)
{
    m_pasteCut = false;
    m_pasting = true;
    paste();
    m_pasting = false;
    if (m_pasteCut)
        Common::showSnackBar(pasteCutNotice(m_maxLength), MyIcons::Kind::Info);
}

QString MyEditText::pasteCutNotice(int maxLength)
{
    return QStringLiteral("متن چسبانده\u200cشده بلندتر از حد این خانه بود و به %1 کاراکتر کوتاه شد.").arg(maxLength);
}

void MyEditText::calculator()
{
    const CalculatorFactory &make = calculatorFactory();
    if (!make)
        return;
    // Taken before a zero is blanked below, so a refused result brings back exactly what the user
    // had, a 0 included.
    const QString before = text();
    if (Test::tDouble(text()) == 0)
        m_controller->setText(QString());
    // The dialog closes with Esc or a tap outside, leaving the field as the opener left it.
    QWidget *content = make(m_controller, [this, guard = QPointer<MyEditText>(this), before] {
        if (!guard)
            return;
        // The result goes through the field's own filter and limit: one the field cannot hold
        // as it is (too long, negative) leaves the field as it was, with a notice.
        const QString result = text();
        const int decimals = G::minDecimal();
        const AmountField::Refusal r = AmountField::judgeField(result, m_maxLength, decimals);
        if (r != AmountField::Refusal::None) {
            m_controller->setText(before);
            if (m_calcDialog)
                m_calcDialog->dismiss();
            Common::showSnackBar(AmountField::message(r, QStringLiteral("نتیجه محاسبه"), m_maxLength, decimals),
                                 MyIcons::Kind::Info);
            return;
        }
        // An empty earlier state makes the filter treat the whole result as newly entered text.
        const EditState shown =
            InputFilters::apply(kind(), EditState(), EditState::atEnd(result), m_maxLength, decimals);
        if (shown.text != result)
            m_controller->setText(shown.text);
        if (m_opt.afterCalculate)
            m_opt.afterCalculate();
        // A change made through the controller does not reach onChanged, so it is called here,
        // after the filtered text is in place and afterCalculate has run.
        if (m_opt.onChanged)
            m_opt.onChanged(text());
        m_showClear = !text().isEmpty();
        updateDecorations();
        if (m_calcDialog)
            m_calcDialog->dismiss();
    });
    m_calcDialog = MyPopup::panel(QString(), content, 300, true);
    content->setFocus(Qt::PopupFocusReason);
}

// Offers the actions of the hidden icon row as a menu of icons without text, built anew each time
// so that it matches the current state.
void MyEditText::showOverflowMenu()
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("fieldMenu"));
    menu->setStyleSheet(
        QStringLiteral("QMenu{background:%1;margin:0;}QMenu::item{min-height:48px;}").arg(MyColors::bg_white().name()));
    for (QWidget *w : std::as_const(m_opt.left_icons)) {
        if (auto *btn = qobject_cast<MyBtn *>(w)) {
            const QIcon ic = btn->glyph() ? MyIcons::icon(*btn->glyph(), MyColors::hint()) : btn->icon();
            // The handler is copied, so the entry does not need the button itself. Other buttons
            // are clicked through a guarded pointer, and widgets that are not buttons get no
            // entry.
            auto fn = btn->onClick();
            menu->addAction(ic, QString(), [fn] {
                if (fn)
                    fn();
            });
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            QPointer<QAbstractButton> p(b);
            menu->addAction(b->icon(), QString(), [p] {
                if (p)
                    p->click();
            });
        }
    }
    if (m_calcBtn)
        menu->addAction(m_calcBtn->icon(), QString(), this, &MyEditText::calculator);
    if (m_showClear && m_opt.alwaysShowClearBtn)
        menu->addAction(m_clearBtn->icon(), QString(), this, &MyEditText::clearText);
    menu->popup(m_overflowBtn->mapToGlobal(QPoint(0, m_overflowBtn->height())));
}

void MyEditText::updateDecorations()
{
    if (!m_frame)
        return;
    const QColor fill =
        m_opt.fillColor.value_or((G::selected_theme_id == 0 ? QColor(0xF5, 0xF5, 0xF5) : QColor(0x21, 0x21, 0x21)));
    const QColor border =
        m_hasFocus ? MyColors::color_attention() : m_opt.border_color_unfoucse.value_or(MyColors::hint());
    // Called on every keystroke: what did not change is left alone, since a new style sheet
    // polishes the whole field again and a label set anew lays the page out again.
    const QString css = QStringLiteral("#fieldFrame{background:%1;border:%2px solid %3;border-radius:%4px;}")
                            .arg(fill.name(QColor::HexArgb))
                            .arg(m_hasFocus ? 1.25 : 1.1)
                            .arg(border.name())
                            .arg(m_opt.borderRadius);
    if (m_frame->styleSheet() != css)
        m_frame->setStyleSheet(css);
    if (m_label) {
        MyText::Options lo = m_label->options();
        // With focus or text the label shrinks to make way: at font size 20 it is drawn at 16, and
        // at 20 again when the field is empty and unfocused.
        const bool floating = m_hasFocus || !text().isEmpty();
        const QColor color = focusColor();
        const double size = floating ? m_opt.fontSize * 0.8 : m_opt.fontSize;
        if (lo.color != color || lo.size != size) {
            lo.color = color;
            lo.size = size;
            m_label->setOptions(lo);
        }
        m_label->setVisible(!m_opt.labelText.isEmpty());
    }
    if (auto *ic = m_frame->findChild<QLabel *>(QStringLiteral("prefixIcon")); ic && m_opt.prefixIconData) {
        const QColor color = focusColor();
        // No colour is stored at first, so the first call always paints the icon; after that it is
        // redrawn only when the colour changes.
        if (!m_prefixIconColor || *m_prefixIconColor != color) {
            ic->setPixmap(MyIcons::icon(*m_opt.prefixIconData, color, 18).pixmap(18, 18));
            m_prefixIconColor = color;
        }
    }
    if (m_clearBtn)
        m_clearBtn->setVisible(m_showClear && m_opt.alwaysShowClearBtn);
    updateIconRow();
}

// Swaps the icon row for the overflow button when at least two icons share a field narrower than
// 180. Two icons at 179 collapse; at 180, or with a single icon, the row stays. Both width and
// icon count matter, so resizing and updateDecorations() each call this.
void MyEditText::updateIconRow()
{
    if (!m_iconRow)
        return;
    const bool overflow = iconCount() >= 2 && width() < 180;
    m_iconRow->setVisible(!overflow);
    m_overflowBtn->setVisible(overflow);
}

bool MyEditText::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_line || o == m_plain) {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
            m_hasFocus = e->type() == QEvent::FocusIn;
            updateDecorations();
        }
    }
    // A multi-line editor gets its mouse events on the viewport, which is why that is watched as
    // well. The event is not consumed, so the editor still handles the click.
    if (e->type() == QEvent::MouseButtonRelease && m_opt.onTap
        && (o == m_line || o == m_frame || (m_plain && o == m_plain->viewport())))
        m_opt.onTap();
    return QWidget::eventFilter(o, e);
}

void MyEditText::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    updateIconRow();
}

// Tries for the focus once, on the first showing; an unset autoFocus counts as true.
void MyEditText::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_autoFocusDone || !m_opt.autoFocus.value_or(true) || !editor())
        return;
    m_autoFocusDone = true;
    QPointer<QWidget> ed(editor());
    // Waits for the event loop, so the fields shown together are all in place. Their timers run in
    // turn: the first field takes the focus, and the second finds a visible editor holding it and
    // returns. The editor may be deleted or hidden meanwhile, hence the checks.
    QTimer::singleShot(0, this, [ed] {
        if (!ed || !ed->isVisible())
            return;
        QWidget *current = ed->window()->focusWidget();
        // The first field of a screen takes the focus; later ones leave it there.
        if (current && current->isVisible()
            && (qobject_cast<QLineEdit *>(current) || qobject_cast<QPlainTextEdit *>(current)))
            return;
        ed->setFocus();
    });
}

void MyEditText::setLabelText(const QString &label)
{
    if (m_opt.labelText == label)
        return;
    m_opt.labelText = label;
    if (m_label) {
        // A frame without an editor wraps the caller's widget and shows the plain label, as
        // buildFrame() does; text fields get the required mark again.
        m_label->setText(m_frame && !m_line && !m_plain ? label : shownLabel(m_opt));
        m_label->setVisible(!label.isEmpty());
    }
}
