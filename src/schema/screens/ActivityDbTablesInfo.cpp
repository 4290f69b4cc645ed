/*
 * Shows the record counts of the account's database as a two-column page. The constructor builds
 * the titled page once, and each load, at opening or on a pull, reads the counts and rebuilds the
 * rows from them. Reading and drawing share only the stored list, so an empty list gives an empty
 * page.
 */
#include "schema/screens/ActivityDbTablesInfo.h"

#include "core/Formater.h"
#include "core/MyColors.h"
#include "core/S.h"
#include "core/Test.h"
#include "db/DbError.h"
#include "schema/screens/TitledPage.h"
#include "ui/MyText.h"
#include "ui/PullToRefresh.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

ActivityDbTablesInfo::ActivityDbTablesInfo(QWidget *parent) : QWidget(parent)
{
    QPointer<ActivityDbTablesInfo> self(this);
    m_scroll = makeTitledPage(this, QStringLiteral("ActivityDbTablesInfo"), QStringLiteral("آمار دیتابیس"));
    m_scroll->setObjectName(QStringLiteral("dbTablesPage"));
    PullToRefresh::watch(m_scroll, [self] {
        if (self)
            self->load();
    });
    load();
}

void ActivityDbTablesInfo::load()
{
    try {
        // The list is replaced only when the whole read succeeds. A DbError skips the assignment,
        // and the handler then empties the list so that figures from an earlier load don't pass
        // for current ones.
        m_counts = DbTablesInfo::load();
    } catch (const DbError &e) {
        qWarning() << "database statistics:" << e.what();
        m_counts.clear();
    }
    build();
}

void ActivityDbTablesInfo::build()
{
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(8, 8, 8, 8);
    rows->setSpacing(0);
    rows->setAlignment(Qt::AlignTop);
    // The usual 22 counts give rows 0 to 21, of which 0, 2 and so on up to 20 are grey: 11 bands.
    for (int i = 0; i < m_counts.size(); ++i) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("countRow"));
        // Every other row, from the first, on a grey band.
        if (i % 2 == 0) {
            row->setAttribute(Qt::WA_StyledBackground);
            row->setStyleSheet(
                QStringLiteral("#countRow{background:%1;border-radius:8px;}").arg(MyColors::bg_gray().name()));
        }
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(12, 8, 12, 8);
        MyText::Options o;
        o.align = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
        auto *label = new MyText(m_counts[i].label, o);
        label->setObjectName(QStringLiteral("countLabel"));
        auto *value = new MyText(Test::bold(Formater::formater_int(m_counts[i].value)), o);
        value->setObjectName(QStringLiteral("countValue"));
        h->addWidget(label, 1, Qt::AlignVCenter);
        h->addWidget(value, 1, Qt::AlignVCenter);
        rows->addWidget(row);
    }
    replaceContent(m_scroll, content);
}
