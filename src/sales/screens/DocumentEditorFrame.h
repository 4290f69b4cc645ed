#pragma once

#include "sales/ActivityAddOrEditBuySellState.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "core/MyIcons.h"
#include "lineitems/screens/ListMakerView.h"
#include "ui/MyAppBar.h"
#include "ui/UnsavedWork.h"

#include <QWidget>

#include <memory>

class ListMaker;
class MyText;
class QKeyEvent;
class MyEditText;
class TextController;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The answers of the document editors' states: the notes, questions and snack bars of the
// sale and purchase, return and pre-invoice editors, in the program's dialogs.
class DocumentEditorPrompts : public BuySellPrompts
{
public:
    struct Options
    {
        // The icon of a question's title, if any.
        std::optional<MyIcons::Kind> askIcon{};
        // A question whose second button runs its own action; else the second button only closes.
        bool ownNoAction = false;
    };
    DocumentEditorPrompts() = default;
    explicit DocumentEditorPrompts(Options options) : m_opt(options) { }
    void message(const QString &text) override;
    void ask(const QString &title, const QString &text, const QString &yes, const QString &no,
             std::function<void()> onYes) override;
    void snack(const QString &text) override;
    void choose(const QString &title, const QString &text, const QString &yes, const QString &no,
                std::function<void()> onYes, std::function<void()> onNo) override;

private:
    Options m_opt;
};

// The frame of the document editors (sale and purchase, return, pre-invoice): the page's
// column, the form laid out again for a new state (after the current event, so that no field
// deletes itself while it reports, and only when what the layout depends on has changed), the
// parts kept across layouts, the page's close with a follow-up, the width the layout follows,
// and the parts the editors share: the scrolled body, the overall discount row, the bottom
// bar and the row or flow of the save buttons. Each editor keeps only what its form makes
// different.
class DocumentEditorFrame : public QObject
{
    Q_OBJECT
public:
    // Lays `page` out in a column of its own; `build` lays the form out anew.
    DocumentEditorFrame(QWidget *page, std::function<void()> build);

    // The state's rebuild: queued after the current event, and dropped while `signature` (if
    // given) is the one last built.
    std::function<void()> rebuilder(std::function<QString()> signature = {});
    // The state's popPage: closes the page, then runs the follow-up after the current event.
    std::function<void(std::function<void()>)> closer();

    // Before a new layout: the kept parts hide and go back to the page, out of the old form,
    // and the old form goes after the current event. The new form (setForm) opens scrolled
    // where the old one was.
    void dropForm(const QList<QWidget *> &kept);
    // The new form, at the column's end; built for `signature`, at `screenWidth()`.
    void setForm(QWidget *form);
    void builtFor(const QString &signature);
    QWidget *form() const { return m_form; }
    // The page's destructor deletes the form before the parts the form refers to.
    void deleteForm() { delete m_form; }

    // The width the layout follows: the window's, or the one set by the gallery or a test.
    int screenWidth() const;
    int forcedWidth() const { return m_forcedWidth; }
    void setForcedWidth(int width) { m_forcedWidth = width; }
    int builtWidth() const { return m_builtWidth; }

    // The form's page: a column with no margins, named, the app bar of `bar` at its top.
    static QWidget *formPage(const QString &name, const MyAppBar::Options &bar, QVBoxLayout **column);
    // The scrolled body of the form: its widget (named) with 8 pixels of margin and spacing;
    // the editor fills the column, then sets the widget into the scroll area.
    struct Body
    {
        QScrollArea *scroll = nullptr;
        QWidget *widget = nullptr;
        QVBoxLayout *column = nullptr;
    };
    static Body scrolledBody(const QString &name);

    // "تخفیف کلی": the help, the label and the discount field with its percent or amount switch.
    struct Discount
    {
        TextController *controller = nullptr;
        int offType = 0;
        std::function<void()> flipType{};
        std::function<void()> changed{};
        std::optional<MyIcons::Kind> fieldIcon{};
        QString helpName{};
    };
    static QWidget *discountRow(const Discount &discount);

    // The bottom bar in the dark primary colour: `text` and, on wide screens, `buttons`; a narrow
    // one is 60 pixels high.
    static QWidget *bottomBar(QWidget *text, QWidget *buttons);
    // The save buttons in a row (in the bottom bar) or flowing (in the form), with the name.
    static QWidget *buttonBox(const QList<QWidget *> &buttons, bool inBar, const QString &name);
    // Ctrl+S saves, Esc asks before leaving; false for any other key.
    static bool answerKey(QKeyEvent *event, const std::function<void()> &save, const std::function<void()> &close);
    // A text field of the form on `controller`, named `name`, up to `max` characters on `lines`
    // lines, with an icon before the text when given.
    static MyEditText *textField(TextController *controller, const QString &label, const QString &name,
                                 std::optional<MyIcons::Kind> icon = std::nullopt, int max = 100, int lines = 1);
    // A row of widgets, no margins, 8 pixels apart.
    static QWidget *row(const QList<QWidget *> &children, int spacing = 8);
    // Whether the lines hold one that is not removed.
    static bool anyLiveLine(const ListMaker *lines);
    // The question before the program quits, for an editor that keeps no draft: «خروج بدون ثبت»
    // runs `quit`; «لغو», Esc or the close button stay.
    static void askQuitWithoutSaving(const QString &documentTitle, std::function<void()> quit);

private:
    QWidget *m_page;
    std::function<void()> m_build;
    QVBoxLayout *m_col = nullptr;
    QPointer<QWidget> m_form;
    int m_forcedWidth = 0;
    int m_builtWidth = 0;
    QString m_builtSignature;
    bool m_rebuildQueued = false;
    // The scrolled place of the form last dropped, while the new form is brought back to it.
    int m_scrolledTo = 0;
    QPointer<QObject> m_scrollRestore;
};

// The page of a document editor (sale and purchase, return, pre-invoice): the prompts its
// state answers through, the frame it lays out in, the state's wiring to that frame and the
// line editor kept across layouts. Each editor builds its state on prompts(), wires it, and lays
// its own form out in build().
class DocumentEditorPage : public QWidget, public UnsavedWork
{
    Q_OBJECT
public:
    // Lays the page out again for the current state and width.
    virtual void build() = 0;
    // The width the layout follows (the window's; the gallery and tests may set it).
    int screenWidth() const;
    void setScreenWidth(int width);

    // Parts the tests look at.
    ListMakerView *lineEditor() const { return m_lines; }

protected:
    // The page named `name`, right to left on the light background, taking the keyboard.
    DocumentEditorPage(const QString &name, DocumentEditorPrompts::Options prompts, QWidget *parent);
    ~DocumentEditorPage() override;

    DocumentEditorPrompts *prompts() const { return m_prompts.get(); }
    // The state's rebuild (dropped while `signature`, if given, is the one last built) and
    // popPage on the frame, and its change popup on the record's `table`.
    template <class State>
    void wire(State &state, const QString &table, std::function<QString()> signature = {})
    {
        state.rebuild = m_editor->rebuilder(std::move(signature));
        state.popPage = m_editor->closer();
        state.showChangePopup = changePopup(table);
    }
    // The line editor on the state's lines, hidden until a form takes it.
    void makeLineEditor(ListMaker &lines);
    // The form and the line editor refer to the state's lines: they go before the state.
    void dropFormAndLines();

    DocumentEditorFrame *m_editor = nullptr;
    QPointer<ListMakerView> m_lines;

private:
    static std::function<void(qint64)> changePopup(const QString &table);

    std::unique_ptr<DocumentEditorPrompts> m_prompts;
};
