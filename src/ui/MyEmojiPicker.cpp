#include "ui/MyEmojiPicker.h"

#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/MyPreferences.h"
#include "ui/CommonUi.h"
#include "ui/ScreenClose.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

namespace {
const QString recentsKey = QStringLiteral("emoji_recents");
}

QStringList MyEmojiPicker::recents()
{
    return (MyPreferences::isLoaded() ? MyPreferences::getPrefrences().getStringList(recentsKey) : std::nullopt).value_or(QStringList());
}

MyEmojiPicker::MyEmojiPicker(std::function<void(const QString &)> onEmojiSelected, QWidget *parent)
    : QWidget(parent), m_onSelected(std::move(onEmojiSelected)), m_all(EmojiList::load())
{
    setLayoutDirection(Qt::RightToLeft);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, MyColors::bg_light());
    setPalette(p);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QHBoxLayout;
    auto *back = new QToolButton(this);
    back->setIcon(MyIcons::icon(MyIcons::Kind::ArrowBack, MyColors::text_black(), 22));
    back->setToolTip(QStringLiteral("بستن"));
    connect(back, &QToolButton::clicked, this, [this] { closeScreenOf(this); });
    bar->addWidget(back);
    auto *title = new QLabel(QStringLiteral("انتخاب ایموجی"), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSize(17);
    title->setFont(tf);
    bar->addWidget(title, 1);
    col->addLayout(bar);

    m_tabs = new QTabBar(this);
    m_tabs->setLayoutDirection(Qt::LeftToRight);
    m_tabs->addTab(QStringLiteral("Recents"));
    for (const EmojiEntry &e : std::as_const(m_all))
        if (!m_groups.contains(e.group))
            m_groups.append(e.group);
    for (const QString &g : std::as_const(m_groups))
        m_tabs->addTab(g);
    col->addWidget(m_tabs);

    m_grid = new QListWidget(this);
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setLayoutDirection(Qt::LeftToRight);
    m_grid->setUniformItemSizes(true);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setSpacing(0);
    m_grid->setGridSize(QSize(44, 44));
    QFont ef = m_grid->font();
    ef.setPixelSize(35);
    m_grid->setFont(ef);
    m_grid->setStyleSheet(QStringLiteral("QListWidget{background:#EBEFF2;border:none;}"));
    connect(m_grid, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(item->text()); });
    col->addWidget(m_grid, 1);

    auto *bottom = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setLayoutDirection(Qt::LeftToRight);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) {
        t.trimmed().isEmpty() ? showCategory(m_tabs->currentIndex()) : showSearch(t);
    });
    auto *backspace = new QToolButton(this);
    backspace->setIcon(MyIcons::icon(MyIcons::Kind::Backspace, MyColors::text_black(), 22));
    backspace->setToolTip(QStringLiteral("پاک کردن"));
    connect(backspace, &QToolButton::clicked, this, [this] { m_search->backspace(); });
    bottom->addWidget(m_search, 1);
    bottom->addWidget(backspace);
    col->addLayout(bottom);

    connect(m_tabs, &QTabBar::currentChanged, this, &MyEmojiPicker::showCategory);
    m_tabs->setCurrentIndex(0);
    showCategory(0);
}

void MyEmojiPicker::showCategory(int tab)
{
    m_grid->clear();
    if (tab == 0) {
        const QStringList r = recents();
        if (r.isEmpty()) {
            auto *none = new QListWidgetItem(QStringLiteral("No Recents"), m_grid);
            none->setFlags(Qt::NoItemFlags);
            QFont f = m_grid->font();
            f.setPixelSize(14);
            none->setFont(f);
            none->setSizeHint(QSize(200, 44));
        }
        for (const QString &e : r)
            new QListWidgetItem(e, m_grid);
        return;
    }
    const QString group = m_groups.value(tab - 1);
    for (const EmojiEntry &e : std::as_const(m_all))
        if (e.group == group && !e.skinTone)
            new QListWidgetItem(e.emoji, m_grid);
}

void MyEmojiPicker::showSearch(const QString &text)
{
    m_grid->clear();
    const QString t = text.trimmed();
    for (const EmojiEntry &e : std::as_const(m_all))
        if (!e.skinTone && e.name.contains(t, Qt::CaseInsensitive))
            new QListWidgetItem(e.emoji, m_grid);
}

void MyEmojiPicker::choose(const QString &emoji)
{
    if (emoji.isEmpty() || emoji == QLatin1String("No Recents"))
        return;
    QStringList r = recents();
    r.removeAll(emoji);
    r.prepend(emoji);
    if (MyPreferences::isLoaded())
        MyPreferences::getPrefrences().setStringList(recentsKey, r.mid(0, maxRecents));
    if (m_onSelected)
        m_onSelected(emoji);
    closeScreenOf(this);
}
