/*
 * Shows a caller-owned list of tags as chips and rebuilds the chips from that list after each
 * change. A press flips the tick in the caller's record and queues a redraw; a long press offers
 * an edit button that leads to the editor screen, whose callback refreshes the caller's data and
 * then redraws. The list is held by pointer, so it must outlive the widget, and changes made to it
 * elsewhere appear only after redraw().
 */
#include "ui/MyTagSelector.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/Hook.h"

#include "ui/FlowLayout.h"
#include "ui/CommonUi.h"
#include "ui/ScreenClose.h"
#include "ui/MyBtn.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

namespace {
// Holds the one factory shared by all selectors, created on first use. The second static exists
// for its side effect: its initialiser runs once and registers a hook that empties the factory.
MyTagSelector::EditorFactory &editorFactory()
{
    static MyTagSelector::EditorFactory f;
    static const bool enrolled = (Hooks::onReset([] { f = {}; }), true);
    Q_UNUSED(enrolled);
    return f;
}
} // namespace

void MyTagSelector::setTagEditorFactory(EditorFactory factory) { editorFactory() = std::move(factory); }

MyTagSelector::MyTagSelector(QList<Tags> *tags, std::function<void()> onRefresh, bool selectMode, bool isSearch,
                             QWidget *parent)
    : QWidget(parent), m_tags(tags), m_onRefresh(std::move(onRefresh)), m_selectMode(selectMode), m_isSearch(isSearch)
{
    setLayoutDirection(Qt::RightToLeft);
    auto *inner = new QWidget;
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    m_flowHost = new QWidget(inner);
    m_flowHost->setLayoutDirection(Qt::RightToLeft);
    auto *flow = new FlowLayout(m_flowHost, 3, 3);
    flow->setContentsMargins(3, 3, 3, 3);
    col->addWidget(m_flowHost);

    m_notFound = new QWidget(inner);
    auto *nl = new QHBoxLayout(m_notFound);
    nl->setContentsMargins(0, 10, 0, 10);
    auto *icon = new QLabel(m_notFound);
    icon->setPixmap(MyIcons::icon(MyIcons::Kind::Warning, MyColors::color_attention(), 22).pixmap(22, 22));
    auto *text = new QLabel(QStringLiteral("یافت نشد"), m_notFound);
    QFont f = text->font();
    f.setPointSize(12);
    text->setFont(f);
    nl->addStretch();
    nl->addWidget(icon);
    nl->addWidget(text);
    nl->addStretch();
    col->addWidget(m_notFound);

    // Select mode has no add button, so addButton() returns null there; the long press still
    // offers editing.
    if (!m_selectMode) {
        auto *add = new MyBtn([this] { openEditor(0); }, QStringLiteral("افزودن تگ جدید"),
                              MyBtn::Options{.icon = MyIcons::Kind::Add, .type = 6}, inner);
        add->setObjectName(QStringLiteral("addTag"));
        col->addSpacing(8);
        col->addWidget(add, 0, Qt::AlignLeading); // as wide as its text, at the start of the line
        m_add = add;
    }
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new MyExpandLayout({inner}, QStringLiteral("تگها"), this));
    // Comes last because it needs the flow host and the not-found line, and it reads the list at
    // once, so `tags` must already be valid.
    redraw();
}

void MyTagSelector::redraw()
{
    QLayout *flow = m_flowHost->layout();
    for (MyTag *chip : std::as_const(m_chips)) {
        flow->removeWidget(chip);
        // Deletion is deferred because a chip may still have events in progress. Pointers obtained
        // earlier from chips() must not be used after a redraw.
        chip->deleteLater();
    }
    m_chips.clear();
    for (int i = 0; i < m_tags->size(); ++i) {
        const Tags &t = m_tags->at(i);
        MyTag::Options o;
        o.showCloseIcon = false;
        o.isSelected = t.isSelected;
        o.icon_as_widget = t.emoji;
        // The handlers keep the tag's index, not a reference, so a caller that reorders or
        // shortens the list has to redraw before the next press.
        o.onTagPressed = [this, i] {
            (*m_tags)[i].isSelected = !(*m_tags)[i].isSelected;
            // Queued, so the pressed chip's handler returns before redraw() replaces that chip.
            QMetaObject::invokeMethod(this, &MyTagSelector::redraw, Qt::QueuedConnection);
        };
        o.onTagLongPressed = [this, i] {
            // A copy, so the edit button keeps the right id even if the list changes while the
            // menu is open.
            const Tags tag = m_tags->at(i);
            auto *edit = new QPushButton(QStringLiteral("ویرایش"));
            edit->setFlat(true);
            connect(edit, &QPushButton::clicked, this, [this, id = tag.id] {
                // The menu is closed first, while it is still the topmost popup.
                MyPopup::closeTopmost();
                openEditor(id);
            });
            MyPopup::ListOptions lo;
            lo.title = tag.name;
            MyPopup::listAlert({edit}, lo);
        };
        auto *chip = new MyTag(t.name, o, m_flowHost);
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    // An empty list shows the not-found line only in a search; otherwise the chip area is simply
    // hidden.
    m_notFound->setVisible(m_isSearch && m_tags->isEmpty());
    m_flowHost->setVisible(!m_tags->isEmpty());
}

void MyTagSelector::openEditor(qint64 id)
{
    // Looked up on each call, so a factory installed later also serves existing selectors; with
    // none installed, adding and editing do nothing.
    const EditorFactory &make = editorFactory();
    if (!make)
        return;
    // The selector may be destroyed before the callback runs; the guarded pointer then reads null
    // and the callback does nothing.
    QPointer<MyTagSelector> self(this);
    Common::openActivity(make(id), [self] {
        if (!self)
            return;
        // The refresh runs before the redraw so that the new chips are built from the list as the
        // caller has updated it.
        if (self->m_onRefresh)
            self->m_onRefresh();
        self->redraw();
    });
}
