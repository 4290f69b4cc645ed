#include "ui/MyScaffold.h"

#include "ui/Boxes.h"
#include "ui/MyImageView.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "core/MyIcons.h"
#include "core/SectionLayout.h"
#include "core/SyncHooks.h"
#include "ui/Intents.h"
#include "ui/FlowLayout.h"
#include "ui/CommonUi.h"
#include "ui/ScreenClose.h"
#include "ui/MyAppBar.h"
#include "ui/MyExpandLayout.h"
#include "ui/MyPopup.h"
#include "ui/PullToRefresh.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

MyScaffold::DocInformation &docInformation()
{
    static MyScaffold::DocInformation b;
    return b;
}

QToolButton *fab(QWidget *parent, const QIcon &icon, const QString &tip)
{
    auto *b = new QToolButton(parent);
    b->setIcon(icon);
    b->setIconSize(QSize(24, 24));
    b->setToolTip(tip);
    b->setFixedSize(56, 56);
    b->setStyleSheet(
        QStringLiteral("QToolButton{background:%1;border-radius:28px;}").arg(MyColors::color_attention().name()));
    return b;
}

// The add/edit form's one column, centred at a width of its own. Its item in the content's
// layout is asked for its height at the whole row's width: measured there, a column of wrapped
// texts comes out too short for the narrower width it is shown at, and its last lines fall
// under its end. The column's layout measures at the column's own width.
class MyScaffoldFormLayout : public QVBoxLayout
{
public:
    using QVBoxLayout::QVBoxLayout;
    int heightForWidth(int width) const override
    {
        const QWidget *column = parentWidget();
        return QVBoxLayout::heightForWidth(column ? std::min(width, column->maximumWidth()) : width);
    }
};

SectionLayout::Child describe(QWidget *w)
{
    auto *s = qobject_cast<MyExpandLayout *>(w);
    return {s != nullptr, s && s->singleViewInRow()};
}

constexpr const char *kFillsWindowWidth = "kestrovaFillsWindowWidth";

QWidget *column(QScrollArea *scroll, bool centred)
{
    auto *content = new QWidget;
    content->setLayoutDirection(Qt::RightToLeft);
    auto *col = Boxes::column(content, {0, 0, 0, 0}, 0);
    col->setAlignment(centred ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignTop);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return content;
}

// The row's picture (fetched from the server when its row has changed), or a camera sign.
QWidget *rowPicture(const QString &table, qint64 id, QWidget *parent)
{
    const QString dir = G::imgDir();
    const QString path =
        dir.isEmpty() ? QStringLiteral("f") : dir + table + u'_' + QString::number(id) + QStringLiteral(".jpg");
    auto *view = new MyImageView(path, {.icon = MyIcons::Kind::Camera, .size = 100}, parent);
    view->setObjectName(QStringLiteral("rowPicture"));
    return view;
}

} // namespace

void MyScaffold::setDocInformationBuilder(DocInformation builder) { docInformation() = std::move(builder); }

void MyScaffold::fillWindowWidth(QWidget *child) { child->setProperty(kFillsWindowWidth, true); }

ScaffoldFrame::ScaffoldFrame(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    // The page follows the focus, however it moved (Tab, a click, a field focused in code):
    // once the field has settled into its focused height it is brought whole into view.
    m_followFocus = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!m_scroll || !now || !m_scroll->widget() || !m_scroll->widget()->isAncestorOf(now))
            return;
        QTimer::singleShot(0, this, [this, field = QPointer<QWidget>(now)] {
            if (!field || !m_scroll || !field->hasFocus() || !m_scroll->widget()->isAncestorOf(field))
                return;
            // The whole field, not only its cursor (ensureWidgetVisible shows a text box's
            // cursor line and leaves the rest of the box under the edge).
            const QRect r(field->mapTo(m_scroll->widget(), QPoint(0, 0)), field->size());
            m_scroll->ensureVisible(r.center().x(), r.center().y(), 0, r.height() / 2 + 24);
        });
    });
}

ScaffoldFrame::~ScaffoldFrame()
{
    // The focus leaves a field as the field is destroyed with the frame, after this destructor
    // and with the scroll area half gone: the frame stops following it first.
    disconnect(m_followFocus);
}

bool ScaffoldFrame::event(QEvent *event)
{
    if (event->type() == QEvent::Show)
        QTimer::singleShot(0, this, [self = QPointer<ScaffoldFrame>(this)] {
            if (self && !self->focusWidget())
                self->setFocus(Qt::OtherFocusReason); // so the shortcuts work at once
        });
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        placeSections();
    return QWidget::event(event);
}

void ScaffoldFrame::placeSections()
{
    const int w = Common::getScreenWidth(this);
    if (!m_forms.isEmpty()) {
        // One column: the fields and every section as wide as each other, centred, so the
        // flow never puts two sections side by side; an editor in a narrower pane than the
        // window keeps its margins inside that pane.
        int column = SectionLayout::formColumnWidth(w);
        const int pane = width() > 0 && width() < w ? width() : w;
        if (pane < w)
            column = std::clamp(pane - 2 * SectionLayout::formMargin, 0, column);
        for (QWidget *f : std::as_const(m_forms))
            f->setFixedWidth(column);
        for (QWidget *s : std::as_const(m_sections))
            s->setFixedWidth(column);
        for (QWidget *wide : std::as_const(m_wide))
            wide->setFixedWidth(std::max(column, pane - 2 * SectionLayout::formMargin));
        return;
    }
    if (w == m_lastWidth)
        return;
    m_lastWidth = w;
    const double limit = SectionLayout::maxSectionWidth(w);
    const int max = std::isinf(limit) ? QWIDGETSIZE_MAX : int(std::floor(limit));
    for (QWidget *s : std::as_const(m_sections))
        s->setMaximumWidth(m_unbounded.contains(s) ? QWIDGETSIZE_MAX : max);
}

void ScaffoldFrame::pullToRefresh()
{
    if (!m_canRefresh || m_refreshing)
        return;
    m_refreshing = true;
    Sync::start(this, nullptr);
    // The run reports no end of its own here: its running flag going down is the end.
    auto *poll = new QTimer(this);
    poll->setInterval(100);
    connect(poll, &QTimer::timeout, this, [this, poll] {
        if (Sync::isRunning())
            return;
        poll->deleteLater();
        m_refreshing = false;
        if (m_onRefresh)
            m_onRefresh();
    });
    poll->start();
}

void MyScaffold::askForClose(QWidget *context, bool askForExit)
{
    if (!askForExit) {
        closeScreenOf(context);
        return;
    }
    QPointer<QWidget> ctx(context);
    MyPopup::AlertOptions o;
    o.desc = QStringLiteral("آیا برای خروج مطمئن هستید؟");
    o.yes = QStringLiteral("بله");
    o.no = QStringLiteral("لغو");
    o.title_icon = MyPopup::Glyph::Exit;
    o.no_work = [] {};
    o.yes_work = [ctx] {
        // After the dialog has gone.
        QTimer::singleShot(0, qApp, [ctx] {
            if (ctx)
                closeScreenOf(ctx);
        });
    };
    MyPopup::dialogAlert(QStringLiteral("خروج"), o);
}

QWidget *MyScaffold::getAddEditUi(std::function<void()> save, const QList<QWidget *> &children, QWidget *context,
                                  const QString &title, const AddEditOptions &options)
{
    auto *frame = new ScaffoldFrame(ScaffoldFrame::Kind::AddEdit, context);
    if (!options.key.isEmpty())
        frame->setObjectName(options.key);
    auto *outer = Boxes::column(frame, {0, 0, 0, 0}, 0);
    MyAppBar::Options bar;
    bar.type = 1;
    bar.desc = title;
    outer->addWidget(new MyAppBar(bar, frame));
    frame->m_scroll = new QScrollArea(frame);
    QWidget *content = column(frame->m_scroll, true);
    auto *col = static_cast<QVBoxLayout *>(content->layout());
    col->addSpacing(16);
    if (options.img) {
        col->addWidget(options.img, 0, Qt::AlignHCenter);
        col->addSpacing(20);
    }
    QList<SectionLayout::Child> kinds;
    for (QWidget *c : children)
        kinds.append(describe(c));
    MyScaffoldFormLayout *formCol = nullptr;
    // A child as wide as the window ends the column it would sit in; the fields after it go on
    // in a column of their own.
    const auto openColumn = [&] {
        auto *form = new QWidget(content);
        form->setObjectName(frame->m_forms.isEmpty() ? QStringLiteral("formColumn") : QStringLiteral("formColumnNext"));
        form->setLayoutDirection(Qt::RightToLeft);
        formCol = new MyScaffoldFormLayout(form);
        formCol->setContentsMargins(0, 0, 0, 0);
        formCol->setSpacing(0);
        col->addWidget(form, 0, Qt::AlignHCenter);
        frame->m_forms.append(form);
    };
    openColumn();
    auto *flowHost = new QWidget;
    flowHost->setLayoutDirection(Qt::RightToLeft);
    auto *flow = new FlowLayout(flowHost, 0, 0);
    for (int i : SectionLayout::addEditOrder(kinds)) {
        if (kinds[i].isSection) {
            flow->addWidget(children[i]);
            frame->m_sections.append(children[i]);
        } else if (children[i]->property(kFillsWindowWidth).toBool()) {
            col->addWidget(children[i], 0, Qt::AlignHCenter);
            frame->m_wide.append(children[i]);
            openColumn();
        } else {
            formCol->addWidget(children[i]);
        }
    }
    formCol->addWidget(flowHost);
    col->addSpacing(100);
    outer->addWidget(frame->m_scroll, 1);

    QToolButton *saveBtn =
        fab(frame, MyIcons::icon(MyIcons::Kind::Save, MyColors::color_primary_dark(), 24), QStringLiteral("ذخیره"));
    saveBtn->setObjectName(QStringLiteral("saveButton"));
    QObject::connect(saveBtn, &QToolButton::clicked, frame, [save] {
        if (save)
            save();
    });
    auto *fabRow = Boxes::row(nullptr, {16, 0, 16, 16});
    fabRow->addStretch();
    fabRow->addWidget(saveBtn);
    outer->addLayout(fabRow);
    bindIntent<SaveIntent>(frame, save);
    const bool ask = options.askForExit;
    QPointer<ScaffoldFrame> f(frame);
    bindIntent<ExitIntent>(frame, [f, ask, askWhen = options.askWhen] {
        if (f)
            MyScaffold::askForClose(f, ask && (!askWhen || askWhen()));
    });
    return frame;
}

QWidget *MyScaffold::getViewUi(std::function<void()> edit, const QList<QWidget *> &children, QWidget *context,
                               const QString &title, const ViewOptions &options)
{
    auto *frame = new ScaffoldFrame(ScaffoldFrame::Kind::View, context);
    auto *outer = Boxes::column(frame, {0, 0, 0, 0}, 0);

    auto *bar = new QWidget(frame);
    bar->setFixedHeight(56);
    auto *bl = new QHBoxLayout(bar);
    auto *back = new QToolButton(bar);
    back->setIcon(MyIcons::icon(MyIcons::Kind::ArrowBack, MyColors::text_black(), 22));
    back->setIconSize(QSize(22, 22));
    back->setToolTip(QStringLiteral("بستن"));
    back->setAutoRaise(true);
    QObject::connect(back, &QToolButton::clicked, frame, [frame] { closeScreenOf(frame); });
    bl->addWidget(back);
    auto *t = new QLabel(title, bar);
    t->setObjectName(QStringLiteral("viewTitle"));
    QFont tf = t->font();
    tf.setBold(true);
    tf.setPointSize(18);
    t->setFont(tf);
    // The frame lies on the theme's background: its title takes the theme's text colour.
    QPalette tp = t->palette();
    tp.setColor(QPalette::WindowText, MyColors::text_black());
    t->setPalette(tp);
    bl->addWidget(t, 1);
    outer->addWidget(bar);

    const bool bodyAsIs = !children.isEmpty()
                          && ((children.size() == 1 && qobject_cast<QAbstractScrollArea *>(children.first()))
                              || qobject_cast<QTabWidget *>(children.first()));
    if (bodyAsIs) {
        outer->addWidget(children.first(), 1);
        for (int i = 1; i < children.size(); ++i)
            outer->addWidget(children[i]);
    } else {
        frame->m_scroll = new QScrollArea(frame);
        QWidget *content = column(frame->m_scroll, true);
        auto *col = static_cast<QVBoxLayout *>(content->layout());
        if (options.top_padding > 0)
            col->addSpacing(int(options.top_padding));
        const bool withRow = !options.table_name.isEmpty() && options.id;
        if (withRow) {
            col->addWidget(rowPicture(options.table_name, *options.id, content), 0, Qt::AlignHCenter);
            col->addSpacing(20);
        }
        QList<SectionLayout::Child> kinds;
        for (QWidget *c : children)
            kinds.append(describe(c));
        for (const SectionLayout::Placement &p : SectionLayout::recordViewOrder(kinds)) {
            if (!p.isRow) {
                col->addWidget(children[p.indexes.first()]);
                continue;
            }
            auto *rowW = new QWidget(content);
            rowW->setObjectName(QStringLiteral("sectionRow"));
            auto *rl = Boxes::row(rowW, {0, 0, 0, 0}, 0);
            // The row spans the column, so its height is worked out for the width its sections
            // really get (a row as narrow as its hint was measured at the column's width, and its
            // wrapped lines ran under what follows); the sections share it up to their limit and
            // the empty ends keep them centred.
            rl->addStretch(0);
            for (int i : p.indexes) {
                rl->addWidget(children[i], 1, Qt::AlignTop);
                frame->m_sections.append(children[i]);
                if (p.unbounded)
                    frame->m_unbounded.append(children[i]);
            }
            rl->addStretch(0);
            col->addWidget(rowW);
            rowW->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        }
        if (withRow && docInformation()) {
            if (QWidget *info = docInformation()(options.table_name, *options.id))
                col->addWidget(info);
        }
        col->addSpacing(100);
        outer->addWidget(frame->m_scroll, 1);
        frame->m_canRefresh = true;
        frame->m_onRefresh = options.onRefresh;
        // Pulling past the top (wheel up at offset 0) refreshes, as the pull-down does.
        PullToRefresh::watch(frame->m_scroll, [frame] { frame->pullToRefresh(); });
    }

    QToolButton *editBtn = nullptr;
    if (edit) {
        editBtn = fab(frame, MyIcons::icon(MyIcons::Kind::Edit, MyColors::color_primary_dark(), 24),
                      QStringLiteral("ویرایش"));
        editBtn->setObjectName(QStringLiteral("editButton"));
        QObject::connect(editBtn, &QToolButton::clicked, frame, [edit] { edit(); });
    }
    if (options.right_fun) {
        auto *bottom = new QWidget(frame);
        bottom->setObjectName(QStringLiteral("bottomBar"));
        bottom->setFixedHeight(60);
        bottom->setAutoFillBackground(true);
        QPalette p = bottom->palette();
        p.setColor(QPalette::Window, MyColors::bg_white());
        bottom->setPalette(p);
        auto *bb = new QHBoxLayout(bottom);
        // The 56-pixel edit button docks in the 60-pixel bar: whole, clear of the window's edge.
        bb->setContentsMargins(8, 2, 8, 2);
        auto *more = new QToolButton(bottom);
        more->setIcon(MyIcons::icon(MyIcons::Kind::More, MyColors::text_black(), 22));
        more->setToolTip(QStringLiteral("بیشتر"));
        more->setObjectName(QStringLiteral("moreButton"));
        more->setAutoRaise(true);
        QObject::connect(more, &QToolButton::clicked, frame, [f = options.right_fun] { f(); });
        bb->addWidget(more);
        bb->addStretch();
        if (options.center_widget)
            bb->addWidget(options.center_widget);
        if (!options.center_string.isEmpty()) {
            auto *cs = new QLabel(options.center_string, bottom);
            QFont cf = cs->font();
            cf.setPointSize(13);
            cs->setFont(cf);
            bb->addWidget(cs);
        }
        if (editBtn)
            bb->addWidget(editBtn); // docked in the middle
        bb->addStretch();
        outer->addWidget(bottom);
    } else if (editBtn) {
        auto *fabRow = Boxes::row(nullptr, {16, 0, 16, 16});
        fabRow->addStretch();
        fabRow->addWidget(editBtn);
        outer->addLayout(fabRow);
    }
    QPointer<ScaffoldFrame> f(frame);
    bindIntent<ExitIntent>(frame, [f] {
        if (f)
            closeScreenOf(f);
    });
    return frame;
}

QWidget *MyScaffold::getSimpleUi(const QList<QWidget *> &children, QWidget *context)
{
    auto *frame = new ScaffoldFrame(ScaffoldFrame::Kind::Simple, context);
    auto *outer = Boxes::column(frame, {0, 0, 0, 0});
    MyAppBar::Options bar;
    bar.type = 1;
    bar.desc = QStringLiteral("تبدیل رقم به متن");
    outer->addWidget(new MyAppBar(bar, frame));
    frame->m_scroll = new QScrollArea(frame);
    QWidget *content = column(frame->m_scroll, true);
    auto *col = static_cast<QVBoxLayout *>(content->layout());
    col->addSpacing(10);
    col->addSpacing(30);
    for (QWidget *c : children)
        col->addWidget(c);
    outer->addWidget(frame->m_scroll, 1);
    QPointer<ScaffoldFrame> f(frame);
    bindIntent<ExitIntent>(frame, [f] {
        if (f)
            closeScreenOf(f);
    });
    return frame;
}
