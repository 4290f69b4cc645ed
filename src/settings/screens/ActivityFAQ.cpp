/*
 * Lists questions as tiles that unfold their answers, with a search field in the bar above them.
 * readData() fetches and parses the list, setQuestions() stores it and selects every question, and
 * build() makes the page. Typing runs filter(), which changes only the index list arrayToShow, and
 * showRows() then makes new tiles from it. Those indexes point into arrayAll, so the two lists
 * must be replaced together. Until the first build there is no bar, which the event handlers test
 * for.
 */
#include "settings/screens/ActivityFAQ.h"

#include "account/ServerMessages.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "settings/screens/HelpPages.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

FaqTile::FaqTile(const HelpRequests::Question &question, QWidget *parent)
    : HelpTile(parent), m_question(question.question)
{
    setObjectName(QStringLiteral("faqTile"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 10, 14, 10);
    col->setSpacing(8);
    // The head is a widget of its own so that its geometry can tell a click on the question from
    // one on the answer.
    m_head = new QWidget;
    auto *head = new QHBoxLayout(m_head);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(
        MyIcons::icon(MyIcons::Kind::Help, MyColors::legibleOn(MyColors::color_attention(), MyColors::bg_white()), 22)
            .pixmap(22, 22));
    icon->setFixedSize(24, 24);
    head->addWidget(icon, 0, Qt::AlignTop);
    MyText::Options to;
    to.bold = true;
    to.align = Qt::AlignLeading | Qt::AlignVCenter;
    auto *title = new MyText(question.question, to);
    title->setObjectName(QStringLiteral("faqQuestion"));
    title->setWordWrap(true);
    head->addWidget(title, 1);
    col->addWidget(m_head);

    // The answer comes from the service: plain text, only its addresses are links.
    m_answer = new QLabel;
    m_answer->setObjectName(QStringLiteral("faqAnswer"));
    m_answer->setTextFormat(Qt::RichText);
    const QColor link = MyColors::legibleOn(QColor(0x1e, 0x88, 0xe5), MyColors::bg_white());
    // The link colour is written into the anchors themselves. This relies on messageHtml()
    // beginning them with exactly this text; an anchor spelled otherwise would keep the default
    // colour.
    const QString html =
        ServerMessages::messageHtml(question.answer)
            .replace(QStringLiteral("<a href="), QStringLiteral("<a style=\"color:%1\" href=").arg(link.name()));
    m_answer->setText(QStringLiteral("<div style=\"line-height:180%\">") + html + QStringLiteral("</div>"));
    m_answer->setWordWrap(true);
    m_answer->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_answer->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // With external links on, QLabel would open the address itself and not emit linkActivated, and
    // HelpPages::openLink would be bypassed.
    m_answer->setOpenExternalLinks(false);
    QFont light = m_answer->font();
    light.setWeight(QFont::Light);
    m_answer->setFont(light);
    QPalette pal = m_answer->palette();
    pal.setColor(QPalette::WindowText, MyColors::text_black());
    m_answer->setPalette(pal);
    connect(m_answer, &QLabel::linkActivated, m_answer, [](const QString &address) { HelpPages::openLink(address); });
    m_answer->hide();
    col->addWidget(m_answer);
}

// isHidden() tells whether the answer itself was hidden, whereas isVisible() is also false while
// the page is not on screen and would report an open tile as closed.
bool FaqTile::isOpen() const { return !m_answer->isHidden(); }

void FaqTile::toggle() { m_answer->setVisible(!isOpen()); }

// A closed tile reacts over its whole area, an open one over its head alone. The head starts at
// (14, 10) inside the margins, so a click at (5, 5) opens a closed tile but does not close an open
// one.
void FaqTile::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap on the answer selects or follows a link; the head opens and closes.
    if (m_head->geometry().contains(event->position().toPoint()) || !isOpen())
        toggle();
    QWidget::mouseReleaseEvent(event);
}

void FaqTile::activate() { toggle(); }

ActivityFAQ::ActivityFAQ(bool load, QWidget *parent) : ServerPage(parent)
{
    setObjectName(QStringLiteral("ActivityFAQ"));
    if (load)
        readData();
}

void ActivityFAQ::setQuestions(const QList<HelpRequests::Question> &questions)
{
    arrayAll = questions;
    arrayToShow.clear();
    // Selects everything: three questions give the indexes 0, 1, 2.
    for (int i = 0; i < arrayAll.size(); ++i)
        arrayToShow << i;
    m_loaded = true;
    build();
}

void ActivityFAQ::readData()
{
    QPointer<ActivityFAQ> self(this);
    HelpPages::load(
        this, QString(),
        [](QObject *context, std::function<void(const HttpReply &)> done) {
            HelpRequests::postInfo(QStringLiteral("faq"), {}, context, std::move(done));
        },
        [self](const QByteArray &body) {
            // False reports a body that could not be parsed. A good body answers true even if the
            // page has gone meanwhile.
            const auto list = HelpRequests::parseQuestions(body);
            if (!list)
                return false;
            if (self)
                self->setQuestions(*list);
            return true;
        },
        PageLook::call(this, &ActivityFAQ::readData));
}

void ActivityFAQ::build()
{
    QVBoxLayout *col = nullptr;
    QWidget *page = HelpPages::page(QStringLiteral("faqPage"), &col);
    MyAppBar::Options bar;
    bar.title = QStringLiteral("سوالات متداول");
    bar.hintText = QStringLiteral("جستجو در سوالات متداول");
    bar.onClose = PageLook::closer(this);
    m_bar = new MyAppBar(bar);
    connect(m_bar->searchField(), &QLineEdit::textChanged, this, [this] { filter(); });
    col->addWidget(m_bar);
    if (arrayAll.isEmpty()) {
        col->addWidget(Common::emptyUi(), 1);
        // A null layout marks the empty page; showRows() and tiles() test for it, so typing in the
        // search field has no effect there.
        m_rows = nullptr;
    } else {
        col->addWidget(HelpPages::listArea(QStringLiteral("faqList"), QStringLiteral("faqListInner"),
                                           QMargins(12, 8, 12, 8), &m_rows),
                       1);
        showRows();
    }
    showContent(page);
    // The show event of a page already on screen came before this bar existed, so its work is
    // repeated by hand. The null event marks that call and keeps it from the base class.
    if (isVisible())
        showEvent(nullptr);
}

void ActivityFAQ::filter()
{
    arrayToShow = HelpRequests::filter(arrayAll, arrayToShow, m_bar->text());
    showRows();
}

void ActivityFAQ::showRows()
{
    if (!m_rows)
        return;
    // takeAt() hands over the layout item but leaves its widget alive, so both are deleted. The
    // stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i : std::as_const(arrayToShow))
        m_rows->addWidget(new FaqTile(arrayAll.at(i)));
    m_rows->addStretch(1);
}

QList<FaqTile *> ActivityFAQ::tiles() const
{
    QList<FaqTile *> out;
    if (!m_rows)
        return out;
    // The closing stretch has a null widget, which the cast turns into null and the loop skips.
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto *t = qobject_cast<FaqTile *>(m_rows->itemAt(i)->widget()))
            out << t;
    return out;
}

void ActivityFAQ::showEvent(QShowEvent *event)
{
    if (event)
        ServerPage::showEvent(event);
    if (!m_bar)
        return;
    m_bar->openSearchFocused();
}

void ActivityFAQ::keyPressEvent(QKeyEvent *event)
{
    if (m_bar && event->matches(QKeySequence::Find)) {
        // toggleSearch() would close a search that is already open, so it is called only when
        // closed.
        if (!m_bar->isSearchOpen())
            m_bar->toggleSearch();
        m_bar->searchField()->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    // Down leaves the search field for the first tile. The key is used up even when the search has
    // left no tiles.
    if (m_bar && event->key() == Qt::Key_Down && m_bar->searchField()->hasFocus()) {
        const QList<FaqTile *> all = tiles();
        if (!all.isEmpty())
            all.first()->setFocus(Qt::TabFocusReason);
        return;
    }
    ServerPage::keyPressEvent(event);
}
