#pragma once

#include "core/MyIcons.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QColor>

#include <functional>
#include <optional>

class QFrame;
class QScrollArea;
struct BottomSheetStruct;

// One open dialog: a dark panel over a dimmed window. It never blocks: the routine that
// opened it has returned long before the user answers, and the answer runs the caller's
// actions.
class MyPopupDialog : public QWidget
{
    Q_OBJECT
public:
    // host: the widget the dialog covers; none makes the dialog a window of its own.
    explicit MyPopupDialog(QWidget *host);
    ~MyPopupDialog() override;

    // Closes the dialog (once); onDismiss runs after the current event has been handled.
    void dismiss();
    bool isDismissed() const { return m_dismissed; }

    QFrame *panel() const { return m_panel; }

    // Parts filled by the MyPopup routines.
    void setContent(QWidget *title, QWidget *body, int minBodyWidth, int maxBodyWidth);
    void setOutsideClickCloses(bool closes) { m_outsideCloses = closes; }
    void setEnterHandler(std::function<void()> handler) { m_onEnter = std::move(handler); }
    void setOnDismiss(std::function<void()> handler) { m_onDismiss = std::move(handler); }
    void open();
    // Fits the panel to its content again, after the body changed its size.
    void relayout();
    // The panel at its body's natural width under the given button, instead of centred.
    void setAnchor(QWidget *anchor);
    // Places the panel beside a rectangle of the screen (a cell it belongs to) instead of in the
    // middle; it stays inside the window.
    void setAnchorRect(const QRect &globalRect);

    // Runs a button's work unless an earlier run is still going. Sync work ends when it
    // returns; async work ends when it calls the routine it was given.
    void runWork(const std::function<void()> &work, const std::function<void(std::function<void()>)> &asyncWork);
    bool isWorking() const { return m_working; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_previousFocus;
    QPointer<QWidget> m_anchor;
    QFrame *m_panel = nullptr;
    QWidget *m_title = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
    int m_minBodyWidth = 280;
    int m_maxBodyWidth = 420;
    std::optional<QRect> m_anchorRect; // global
    bool m_outsideCloses = true;
    bool m_pressedOutside = false;
    bool m_dismissed = false;
    bool m_working = false;
    std::function<void()> m_onEnter;
    std::function<void()> m_onDismiss;
};

// The program's standard dialogs, opened above the root navigator from anywhere.
namespace MyPopup {

using Glyph = MyIcons::Kind;

// The icon before a dialog's title: the default glyph, a given icon, or none (an empty circle).
class TitleIcon
{
public:
    TitleIcon() = default;
    TitleIcon(std::nullopt_t) : m_none(true) { }
    TitleIcon(Glyph which) : m_glyph(which) { }
    TitleIcon(const QIcon &icon) : m_icon(icon) { }

    QIcon resolve(Glyph fallback) const;
    // Whether the caller chose the icon, or its absence.
    bool given() const { return m_none || m_glyph || m_icon; }
    // The glyph a dialog of this title carries when it is given none: the warning sign for a
    // notice ("توجه", "هشدار", "خطا"), else `otherwise`.
    static Glyph forTitle(const QString &title, Glyph otherwise);

private:
    bool m_none = false;
    std::optional<Glyph> m_glyph;
    std::optional<QIcon> m_icon;
};

struct AlertOptions
{
    QString desc{};
    QString yes{}; // empty: "بله"
    QString no{}; // empty: "نه"
    std::function<void()> yes_work{};
    std::function<void()> no_work{}; // the second button exists only with this
    // Work that ends later: it calls the routine it is given when it has finished. Used in
    // place of yes_work when set; until it finishes the dialog does not start it again.
    std::function<void(std::function<void()> done)> yes_work_async{};
    TitleIcon title_icon{}; // default: a check mark
    bool canselable = true;
    bool closePopupAfterClick = true;
    QWidget *extraWidget = nullptr; // above the text; the dialog takes it over
    QWidget *extraBtns = nullptr; // under the buttons; the dialog takes it over
    std::function<void()> onDismiss{};
    // A warning action (signing a device out) fills its button with this colour.
    std::optional<QColor> yes_color{};
    // The text is shown as it stands, without the program's markup (a server's words).
    bool plainDesc = false;
};

MyPopupDialog *dialogAlert(const QString &title, AlertOptions options = {});

struct MessageOptions
{
    QString desc{};
    QString yes{}; // empty: "باشه"
    std::function<void()> onClick{};
    std::function<void()> onDismiss{};
    TitleIcon title_icon{}; // default: the warning sign for a notice, else the information sign
    bool canselable = true;
    bool plainDesc = false; // as in AlertOptions
};

MyPopupDialog *message(const QString &title, MessageOptions options = {});

MyPopupDialog *noIntenet();
MyPopupDialog *noPermision();

struct ListOptions
{
    QString title{};
    QString desc{};
    TitleIcon title_icon{}; // default: the warning sign for a notice, else the list's lines
};

// The rows are ready-made controls (each runs its own action when tapped; an action that
// should close the dialog does so itself, e.g. with closeTopmost()). The dialog takes them over.
MyPopupDialog *listAlert(const QList<QWidget *> &rows, ListOptions options = {});
// The rows built from their descriptions, as the action menu builds them.
MyPopupDialog *listAlert(const QList<BottomSheetStruct> &rows, ListOptions options = {});

// A dialog of the same look around a body of the caller's own (the input dialogs): the title
// without an icon unless one is given (no title row for an empty title), the body `width`
// pixels wide. The dialog takes the body over.
MyPopupDialog *panel(const QString &title, QWidget *body, int width, bool canselable,
                     std::optional<Glyph> titleIcon = std::nullopt);
// The open dialog that holds the widget, if any.
MyPopupDialog *dialogOf(QWidget *inside);

QList<MyPopupDialog *> openDialogs(); // oldest first
MyPopupDialog *topmost();
bool closeTopmost();
// The window a dialog opens over: the navigator's, else the program's host window, else the
// active one.
QWidget *dialogHost();

} // namespace MyPopup
