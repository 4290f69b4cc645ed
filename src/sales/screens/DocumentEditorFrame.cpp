/*
 * Gives the document editors a shared shell: popups for questions, a page column that holds one
 * form at a time, and factories for the parts of a form. A state asks for a new layout through the
 * closure from rebuilder(), which queues m_build; during a layout, dropForm() retires the old form
 * and notes its scroll position, and setForm() adds the new one and scrolls back, so they must run
 * in that order. builtFor() stores the signature that later requests are compared with.
 * DocumentEditorPage ties this to its own build() and keeps the line editor alive between forms.
 */
#include "sales/screens/DocumentEditorFrame.h"

#include "core/MyColors.h"
#include "lineitems/ListMaker.h"
#include "ui/Boxes.h"
#include "ui/CommonUi.h"
#include "ui/FlowLayout.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"
#include "ui/TablesUi.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

void DocumentEditorPrompts::message(const QString &text)
{
    MyPopup::MessageOptions o;
    o.desc = text;
    MyPopup::message(QStringLiteral("توجه"), o);
}

void DocumentEditorPrompts::ask(const QString &title, const QString &text, const QString &yes, const QString &no,
                                std::function<void()> onYes)
{
    MyPopup::AlertOptions o;
    o.desc = text;
    o.yes = yes;
    o.no = no;
    o.yes_work = std::move(onYes);
    // The second button gets an action that does nothing, since ask() has no callback for a
    // refusal: the caller hears only of a yes.
    o.no_work = [] {};
    if (m_opt.askIcon)
        o.title_icon = *m_opt.askIcon;
    MyPopup::dialogAlert(title, o);
}

void DocumentEditorPrompts::snack(const QString &text) { Common::showSnackBar(text); }

void DocumentEditorPrompts::choose(const QString &title, const QString &text, const QString &yes, const QString &no,
                                   std::function<void()> onYes, std::function<void()> onNo)
{
    // Without ownNoAction the base class handles the question; with it, onNo is wired to the
    // second button here.
    if (!m_opt.ownNoAction) {
        BuySellPrompts::choose(title, text, yes, no, std::move(onYes), std::move(onNo));
        return;
    }
    MyPopup::AlertOptions o;
    o.desc = text;
    o.yes = yes;
    o.no = no;
    o.yes_work = std::move(onYes);
    o.no_work = std::move(onNo);
    MyPopup::dialogAlert(title, o);
}

// The page is the QObject parent, so the frame is destroyed with it. m_build is only stored here;
// the first layout is for the owner to start.
DocumentEditorFrame::DocumentEditorFrame(QWidget *page, std::function<void()> build)
    : QObject(page), m_page(page), m_build(std::move(build))
{
    m_col = Boxes::column(page, {0, 0, 0, 0}, 0);
}

std::function<void()> DocumentEditorFrame::rebuilder(std::function<QString()> signature)
{
    QPointer<DocumentEditorFrame> self(this);
    return [self, signature = std::move(signature)] {
        // Several requests within one event give one build. The signature is compared when the
        // request is made, not when the timer fires, so a queued build still runs if the state has
        // meanwhile returned to the signature last built.
        if (!self || self->m_rebuildQueued || (signature && signature() == self->m_builtSignature))
            return;
        self->m_rebuildQueued = true;
        QTimer::singleShot(0, self, [self] {
            if (!self)
                return;
            // Cleared before the build, so that a request made while m_build runs queues another
            // layout instead of being lost.
            self->m_rebuildQueued = false;
            self->m_build();
        });
    };
}

// The closure may outlive the page: closing is then skipped, but afterPop still runs. Its timer
// has no context object, so destroying the page does not cancel the follow-up.
std::function<void(std::function<void()>)> DocumentEditorFrame::closer()
{
    QPointer<QWidget> page(m_page);
    return [page](std::function<void()> afterPop) {
        if (page)
            Common::closePage(page);
        if (afterPop)
            QTimer::singleShot(0, [afterPop] { afterPop(); });
    };
}

void DocumentEditorFrame::dropForm(const QList<QWidget *> &kept)
{
    // Must come before the old form's deletion, because a QWidget deletes its children.
    // Reparenting leaves a part hidden, so the next form has to show it again.
    for (QWidget *part : kept) {
        if (!part)
            continue;
        part->hide();
        part->setParent(m_page);
    }
    if (m_form) {
        // The form is made anew on a change of its layout (the discount's kind, a payment row):
        // the new one opens where the user was, not at its top.
        if (!m_scrollRestore) {
            // Reset first, so that a form without a documentScroll area does not pass on the
            // offset of an earlier one.
            m_scrolledTo = 0;
            if (auto *old = m_form->findChild<QScrollArea *>(QStringLiteral("documentScroll")))
                m_scrolledTo = old->verticalScrollBar()->value();
        } // else made again before it was back in place: the same place
        // deleteLater() waits for the event loop; hiding at once keeps the old form from sharing
        // the column with the new one until then.
        m_form->hide();
        m_form->deleteLater();
    }
}

void DocumentEditorFrame::builtFor(const QString &signature)
{
    m_builtWidth = screenWidth();
    m_builtSignature = signature;
}

void DocumentEditorFrame::setForm(QWidget *form)
{
    m_form = form;
    m_col->addWidget(form);
    auto *scroll = form->findChild<QScrollArea *>(QStringLiteral("documentScroll"));
    const int to = m_scrolledTo;
    // Nothing to restore on the first form, on one that was at its top, or on one without the
    // scroll area.
    if (!scroll || to <= 0)
        return;
    QScrollBar *bar = scroll->verticalScrollBar();
    // The range comes with the new form's layout, in steps.
    auto *once = new QObject(scroll);
    m_scrollRestore = once;
    // The connection lives as long as `once`. With to = 600, a first range of 250 scrolls to 250;
    // when the range grows to 900 the bar goes to 600 and `once` is released.
    connect(bar, &QScrollBar::rangeChanged, once, [bar, once, to](int, int max) {
        bar->setValue(std::min(to, max));
        if (max >= to)
            once->deleteLater();
    });
    // A shorter new form may never reach the old offset. The time limit ends the restoring then,
    // so that later range changes no longer move the user's place. It also clears m_scrollRestore,
    // after which dropForm() reads the bar again.
    QTimer::singleShot(500, once, &QObject::deleteLater);
}

int DocumentEditorFrame::screenWidth() const
{
    // A forced width of zero or less means none is set, and the window decides.
    if (m_forcedWidth > 0)
        return m_forcedWidth;
    const QWidget *w = m_page->window();
    return w ? w->width() : m_page->width();
}

// `column` is written without a test, so the caller must pass a valid pointer.
QWidget *DocumentEditorFrame::formPage(const QString &name, const MyAppBar::Options &bar, QVBoxLayout **column)
{
    auto [page, col] = Boxes::namedColumn(name, {0, 0, 0, 0}, 0);
    col->addWidget(new MyAppBar(bar));
    *column = col;
    return page;
}

DocumentEditorFrame::Body DocumentEditorFrame::scrolledBody(const QString &name)
{
    Body b;
    b.scroll = new QScrollArea;
    // dropForm() and setForm() find the scroll area by this exact name; with another one the
    // position would not be kept.
    b.scroll->setObjectName(QStringLiteral("documentScroll"));
    b.scroll->setWidgetResizable(true);
    b.scroll->setFrameShape(QFrame::NoFrame);
    b.widget = new QWidget;
    b.widget->setObjectName(name);
    b.column = Boxes::column(b.widget, {8, 8, 8, 8}, 8);
    return b;
}

QWidget *DocumentEditorFrame::discountRow(const Discount &d)
{
    auto *help = new MyIconButtonSmall(
        [] {
            MyPopup::MessageOptions o;
            o.desc = QStringLiteral(
                "فیلد تخفیف کلی برای کل کالاها یا خدمات لیست اعمال می‌شود. این تخفیف از تخفیف "
                "سطری (تخفیفی که برای هر کالا اعمال می‌شود) مجزا می‌باشد.");
            o.yes = QStringLiteral("باشه");
            MyPopup::message(QStringLiteral("تخفیف کلی"), o);
        },
        MyIcons::icon(MyIcons::Kind::Help, MyColors::text_gray()));
    if (!d.helpName.isEmpty())
        help->setObjectName(d.helpName);
    // The callback is copied into the lambda because `d` is only a reference and a click comes
    // long after the call. The icon shows the kind not in use: offType 1 is a percentage and gets
    // the numbered list, any other value is an amount and gets the percent sign.
    auto *kind = new MyIconButtonSmall(
        [flip = d.flipType] {
            if (flip)
                flip();
        },
        MyIcons::icon(d.offType == 1 ? MyIcons::Kind::ListNumbered : MyIcons::Kind::Percent, MyColors::text_gray()));
    kind->setObjectName(QStringLiteral("offKind"));
    MyEditText::Options oo;
    oo.controller = d.controller;
    oo.labelText = d.offType == 1 ? QStringLiteral("درصد تخفیف کلی") : QStringLiteral("مبلغ تخفیف کلی");
    // A percentage has room for five characters, such as 12.75, an amount for twenty.
    oo.max_lenght = d.offType == 1 ? 5 : 20;
    oo.isPrice = true;
    oo.prefixIconData = d.fieldIcon;
    oo.left_icons << kind;
    oo.onChanged = [changed = d.changed](const QString &) {
        if (changed)
            changed();
    };
    auto *off = new MyEditText(oo);
    off->setObjectName(QStringLiteral("edtOff"));
    auto *r = row({help, new MyText(QStringLiteral("تخفیف کلی: "), {.bold = true}), off});
    // Index 2 is the field, after the help button and the label, and takes the spare width;
    // reordering the row means changing this index. The cast relies on row() using a horizontal
    // layout.
    static_cast<QHBoxLayout *>(r->layout())->setStretch(2, 1);
    return r;
}

QWidget *DocumentEditorFrame::bottomBar(QWidget *text, QWidget *buttons)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("bottomBar"));
    // A plain QWidget does not paint its palette's Window colour unless this is set.
    bar->setAutoFillBackground(true);
    QPalette bp = bar->palette();
    bp.setColor(QPalette::Window, MyColors::color_primary_dark());
    bar->setPalette(bp);
    auto *bl = Boxes::row(bar, {12, 6, 12, 6});
    bl->addWidget(text, 1);
    if (buttons)
        bl->addWidget(buttons);
    else
        bar->setFixedHeight(60);
    return bar;
}

QWidget *DocumentEditorFrame::buttonBox(const QList<QWidget *> &buttons, bool inBar, const QString &name)
{
    QWidget *w = nullptr;
    if (inBar) {
        w = row(buttons);
    } else {
        w = new QWidget;
        auto *flow = new FlowLayout(w);
        for (QWidget *b : buttons)
            flow->addWidget(b);
    }
    w->setObjectName(name);
    return w;
}

// Both callbacks are called untested, so they must be set. True tells the caller that the key has
// been dealt with.
bool DocumentEditorFrame::answerKey(QKeyEvent *event, const std::function<void()> &save,
                                    const std::function<void()> &close)
{
    if (event->matches(QKeySequence::Save)) {
        save();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return false;
}

MyEditText *DocumentEditorFrame::textField(TextController *controller, const QString &label, const QString &name,
                                           std::optional<MyIcons::Kind> icon, int max, int lines)
{
    MyEditText::Options o;
    o.controller = controller;
    o.labelText = label;
    o.prefixIconData = icon;
    o.max_lenght = max;
    o.max_line = lines;
    auto *e = new MyEditText(o);
    e->setObjectName(name);
    return e;
}

QWidget *DocumentEditorFrame::row(const QList<QWidget *> &children, int spacing)
{
    auto *w = new QWidget;
    auto *l = Boxes::row(w, {0, 0, 0, 0}, spacing);
    for (QWidget *c : children)
        l->addWidget(c);
    return w;
}

// A null list gives false and null entries are skipped, so a list holding only removed lines
// counts as empty.
bool DocumentEditorFrame::anyLiveLine(const ListMaker *lines)
{
    return lines
           && std::any_of(lines->lines.cbegin(), lines->lines.cend(), [](const auto &l) { return l && !l->is_remove; });
}

void DocumentEditorFrame::askQuitWithoutSaving(const QString &documentTitle, std::function<void()> quit)
{
    MyPopup::AlertOptions o;
    o.desc =
        QStringLiteral(
            "«%1» ثبت نشده است و با خروج از بین می‌رود. از برنامه خارج می‌شوید؟")
            .arg(documentTitle);
    o.yes = QStringLiteral("خروج بدون ثبت");
    o.no = QStringLiteral("لغو");
    o.yes_work = std::move(quit);
    o.no_work = [] {};
    o.title_icon = MyPopup::Glyph::Exit;
    MyPopup::dialogAlert(QStringLiteral("خروج از برنامه"), o);
}

DocumentEditorPage::DocumentEditorPage(const QString &name, DocumentEditorPrompts::Options prompts, QWidget *parent)
    : QWidget(parent), m_prompts(std::make_unique<DocumentEditorPrompts>(prompts))
{
    PageLook::prepare(this, name);
    setFocusPolicy(Qt::StrongFocus);
    // The lambda calls a pure virtual, so it must not run before the derived editor is
    // constructed; the frame's constructor only stores it.
    m_editor = new DocumentEditorFrame(this, [this] { build(); });
}

DocumentEditorPage::~DocumentEditorPage() = default;

int DocumentEditorPage::screenWidth() const { return m_editor->screenWidth(); }

// Builds immediately, past the queue and the signature test. Zero returns to the window's width.
void DocumentEditorPage::setScreenWidth(int width)
{
    m_editor->setForcedWidth(width);
    build();
}

void DocumentEditorPage::makeLineEditor(ListMaker &lines)
{
    m_lines = new ListMakerView(lines, this);
    m_lines->hide();
}

// If the form holds the line editor, deleting the form deletes it too; m_lines is a QPointer and
// is then null, which makes the second delete harmless.
void DocumentEditorPage::dropFormAndLines()
{
    m_editor->deleteForm();
    delete m_lines;
}

std::function<void(qint64)> DocumentEditorPage::changePopup(const QString &table)
{
    return [table](qint64 id) { TablesUi::showChangePopup(table, id); };
}
