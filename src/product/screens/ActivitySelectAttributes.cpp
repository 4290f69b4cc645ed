/*
 * Lists the attributes with a tick each and changes the caller's list of ids as they are ticked.
 * loadAttributes() fills m_all, filter() narrows it to m_shown, and redraw() builds the rows anew
 * from m_shown and m_chosen. A tick goes through toggle() and redraw(), so a row keeps no state of
 * its own. m_chosen is a reference: it has changed before apply() runs, which only reports it and
 * closes the page.
 */
#include "product/screens/ActivitySelectAttributes.h"

#include "core/MyColors.h"
#include "core/S.h"
#include "product/screens/ActivityAddOrEditAttribute.h"
#include "product/screens/EditorParts.h"
#include "ui/CommonUi.h"
#include "ui/MyAppBar.h"
#include "ui/MyCheckBox.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"
#include "ui/PageLook.h"

#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

ActivitySelectAttributes::ActivitySelectAttributes(Callback onApply, QList<qint64> &selectedVariableArray,
                                                   QWidget *parent)
    : QWidget(parent), m_onApply(std::move(onApply)), m_chosen(selectedVariableArray)
{
    PageLook::prepare(this, QStringLiteral("ActivitySelectAttributes"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The app bar keeps its callback on its own, so the callback asks the QPointer whether the
    // page is still there before it touches it.
    QPointer<ActivitySelectAttributes> self(this);
    MyAppBar::Options bar;
    bar.title = QStringLiteral("انتخاب ویژگی");
    bar.hintText = S::search();
    bar.mChange = [self] {
        if (self)
            self->filter();
    };
    auto *add = new QToolButton;
    add->setObjectName(QStringLiteral("newAttributeButton"));
    add->setAutoRaise(true);
    add->setIcon(MyIcons::icon(MyIcons::Kind::Add, MyColors::text_black(), 22));
    add->setIconSize(QSize(22, 22));
    add->setToolTip(QStringLiteral("افزودن ویژگی"));
    connect(add, &QToolButton::clicked, this, [this] { newAttribute(); });
    bar.btns = {add};
    m_bar = new MyAppBar(bar);
    col->addWidget(m_bar);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_listHost = new QWidget;
    m_listHost->setAutoFillBackground(false);
    m_rows = new QVBoxLayout(m_listHost);
    // The 100 pixels at the bottom let the last row scroll clear of the floating apply button.
    m_rows->setContentsMargins(8, 8, 8, 100);
    m_rows->setSpacing(4);
    scroll->setWidget(m_listHost);
    scroll->viewport()->setAutoFillBackground(false);
    col->addWidget(scroll, 1);

    m_apply = EditorParts::floatingButton(this, MyIcons::Kind::Check, QString());
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
    // Comes last because redraw() writes to both m_rows and m_apply, which must exist by then.
    loadAttributes();
}

void ActivitySelectAttributes::select(Callback onApply, QList<qint64> &selectedVariableArray)
{
    Common::openActivity(new ActivitySelectAttributes(std::move(onApply), selectedVariableArray));
}

void ActivitySelectAttributes::loadAttributes()
{
    // Only the attributes are read again. m_chosen is left alone, so the ticks survive a reload
    // after an edit.
    m_all = AttributeEditing::loadAttributes();
    // Everything is listed again; the search text applies from its next change.
    m_shown = m_all;
    redraw();
}

// Filters from the full m_all each time, not from what is shown, so shortening the search text
// brings rows back without another load.
void ActivitySelectAttributes::filter()
{
    m_shown = AttributeEditing::filter(m_all, m_bar->text());
    redraw();
}

void ActivitySelectAttributes::toggle(qint64 id)
{
    AttributeEditing::toggle(m_chosen, id);
    redraw();
}

// The callback runs while the page still exists and gets the live list by reference; a receiver
// that wants to keep the ids must copy them.
void ActivitySelectAttributes::apply()
{
    if (m_onApply)
        m_onApply(m_chosen);
    Common::closePage(this);
}

// Asks for the kind before the editor opens. Both answers open it with id 0 for a new attribute
// and differ only in the colour flag.
void ActivitySelectAttributes::newAttribute()
{
    QPointer<ActivitySelectAttributes> self(this);
    MyPopup::AlertOptions o;
    o.desc =
        QStringLiteral(
            "برای ویژگی‌هایی که از نوع رنگ می‌باشد گزینه رنگ را انتخاب کنید. مثل رنگ بدنه، رنگ حاشیه و ...")
        + QLatin1Char('\n')
        + QStringLiteral(
            "برای سایر ویژگی‌ها مثل سایز، حجم و ... گزینه دوم را انتخاب کنید.");
    o.yes = QStringLiteral("رنگ");
    o.no = QStringLiteral("سایر موارد");
    o.yes_work = [self] {
        if (self)
            self->openEditor(0, true);
    };
    o.no_work = [self] {
        if (self)
            self->openEditor(0, false);
    };
    MyPopup::dialogAlert(QStringLiteral("نوع ویژگی"), o);
}

void ActivitySelectAttributes::openEditor(qint64 id, bool isColor)
{
    QPointer<ActivitySelectAttributes> self(this);
    // The editor is a page of its own and this call does not wait for it, so the reload is handed
    // over as a callback and skipped if this page has gone.
    Common::openActivity(new ActivityAddOrEditAttribute(id, isColor), [self] {
        if (self)
            self->loadAttributes();
    });
}

// Throws the rows away and builds them again. It runs on every tick, often from inside a handler
// of one of those rows, so the old widgets go through deleteLater() and live until control is back
// in the event loop.
void ActivitySelectAttributes::redraw()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        // takeAt() hands over the layout item but not its widget, so both are released here. The
        // stretch at the end has no widget, hence the check.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Counts m_chosen and not the visible rows: with 5 chosen and a search that shows 2 of them,
    // the button still says 5.
    m_apply->setText(QStringLiteral("اعمال موارد انتخابی") + QStringLiteral(" (") + QString::number(m_chosen.size())
                     + QStringLiteral(" مورد)"));
    m_apply->adjustSize();
    if (m_shown.isEmpty()) {
        m_rows->addWidget(Common::emptyUi());
        return;
    }
    QPointer<ActivitySelectAttributes> self(this);
    for (const AttributeEditing::Item &item : std::as_const(m_shown)) {
        const qint64 id = item.id;
        const bool chosen = m_chosen.contains(id);
        auto *row = new EditorParts::TapRow;
        row->setObjectName(QStringLiteral("attributeRow"));
        // The id and the chosen state are also set as properties, so a row can be identified from
        // outside without reading its labels.
        row->setProperty("attributeId", id);
        row->setProperty("chosen", chosen);
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(QStringLiteral("#attributeRow{background:%1;border-radius:10px;}")
                               .arg((chosen ? MyColors::bg_gray() : MyColors::bg_white()).name()));
        row->onTap = [self, id] {
            if (self)
                self->toggle(id);
        };
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(8, 6, 8, 6);
        // toggle() discards this very check box with its row, so the call is queued and runs after
        // the box has finished handling its click. The page is checked twice because it may go
        // away while the call waits.
        auto *box = new MyCheckBox({.value = chosen, .onChanged = [self, id](bool) {
                                        if (self)
                                            QMetaObject::invokeMethod(
                                                self,
                                                [self, id] {
                                                    if (self)
                                                        self->toggle(id);
                                                },
                                                Qt::QueuedConnection);
                                    }});
        box->setObjectName(QStringLiteral("attributeCheck"));
        rl->addWidget(box);
        auto *texts = new QVBoxLayout;
        const QColor fg = chosen ? MyColors::red() : MyColors::text_black();
        auto *name = new MyText(item.name, {.bold = true, .color = fg});
        name->setObjectName(QStringLiteral("attributeName"));
        texts->addWidget(name);
        auto *summary = new MyText(item.summary, {.color = chosen ? fg : MyColors::text_gray(), .size = 12});
        summary->setObjectName(QStringLiteral("attributeSummary"));
        texts->addWidget(summary);
        rl->addLayout(texts, 1);
        auto *edit = new QToolButton;
        edit->setObjectName(QStringLiteral("editAttributeButton"));
        edit->setText(QStringLiteral("ویرایش"));
        // The edit colour is fitted to the row's background, which is gray for a chosen row and
        // white for the others.
        const QColor editColor =
            MyColors::legibleOn(MyColors::color_attention(), chosen ? MyColors::bg_gray() : MyColors::bg_white());
        edit->setIcon(MyIcons::icon(MyIcons::Kind::Edit, editColor, 16));
        edit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        edit->setAutoRaise(true);
        edit->setStyleSheet(QStringLiteral("QToolButton{color:%1;border:none;}").arg(editColor.name()));
        connect(edit, &QToolButton::clicked, this, [this, id] { openEditor(id, false); });
        rl->addWidget(edit);
        m_rows->addWidget(row);
    }
    m_rows->addStretch();
}

// The apply button floats over the page, so it has to be placed again whenever the page changes
// size.
void ActivitySelectAttributes::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    EditorParts::placeFloating(m_apply);
}
