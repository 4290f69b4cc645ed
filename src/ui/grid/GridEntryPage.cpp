/*
 * Fills a GridPage with an entry grid. buildGrid makes the body, the view and the model's columns,
 * and the other methods work on what it made, so it has to come first. The overlays are children
 * of the body outside its layout, so they must be placed again when the body changes size and
 * shown or hidden again when the rows or the selection change.
 */
#include "ui/grid/GridEntryPage.h"

#include "core/grid/GridModel.h"
#include "ui/grid/GridView.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

void GridEntryPage::buildGrid(const QString &bodyName, GridModel *model, const QStringList &columns)
{
    m_body = new QWidget;
    m_body->setObjectName(bodyName);
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    m_model = model;
    // Set before the view exists, so GridView is built on a model that already has its columns.
    m_model->setColumns(columns);
    m_view = new GridView(m_model, nullptr);
    bodyLayout->addWidget(m_view, 1);
    setBody(m_body);
    setHasColumns(true);
}

void GridEntryPage::standDownKeys(std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (QAction *a = m_view->keyAction(QString::fromLatin1(name)))
            a->setEnabled(false);
}

void GridEntryPage::watchTables()
{
    m_view->body()->installEventFilter(this);
    m_view->body()->viewport()->installEventFilter(this);
    m_view->names()->viewport()->installEventFilter(this);
}

void GridEntryPage::watchNames() { m_view->names()->installEventFilter(this); }

void GridEntryPage::releaseTables(QObject *state)
{
    // A denied page never built its grid, so there is no view to let go of.
    if (!m_view)
        return;
    if (state)
        for (QLineEdit *editor : m_view->findChildren<QLineEdit *>())
            QObject::disconnect(editor, nullptr, state, nullptr);
    m_view->body()->removeEventFilter(this);
    m_view->body()->viewport()->removeEventFilter(this);
    m_view->names()->viewport()->removeEventFilter(this);
    m_view->names()->removeEventFilter(this);
}

void GridEntryPage::addEmptyNote(const QString &text, const QString &name)
{
    m_empty = makeEmptyNote(text, m_body);
    m_empty->setObjectName(name);
}

void GridEntryPage::addAddRowButton(std::function<void()> add)
{
    m_addRow = makeAddRowButton(m_body);
    connect(m_addRow, &QToolButton::clicked, this, std::move(add));
}

void GridEntryPage::placeEntryOverlays(QWidget *tint)
{
    if (!m_body)
        return;
    const int header = 44;
    // In a body 600 high the note starts at 44 and is 556 high; a body lower than the header gives
    // height 0 instead of a negative one.
    m_empty->setGeometry(0, header, m_body->width(), qMax(0, m_body->height() - header));
    if (tint)
        tint->setGeometry(m_body->rect());
    m_empty->raise();
    if (m_addRow) {
        // In the same body the button, 44 high, lands at 600 - 44 - 22 = 534. It is raised after
        // the note, so the note does not cover it.
        m_addRow->move(18, m_body->height() - m_addRow->height() - 22);
        m_addRow->raise();
    }
}

void GridEntryPage::showEntryOverlays(bool noneSelected)
{
    if (m_addRow)
        m_addRow->setVisible(noneSelected);
    if (m_empty)
        m_empty->setVisible(m_model->rowCount() == 0);
}

void GridEntryPage::repaintTables()
{
    m_view->body()->viewport()->update();
    m_view->names()->viewport()->update();
}
