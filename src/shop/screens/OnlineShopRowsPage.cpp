#include "shop/screens/OnlineShopRowsPage.h"

#include "account/Access.h"
#include "core/MyColors.h"
#include "shop/screens/OnlineShopViews.h"
#include "ui/CommonUi.h"
#include "ui/MyEditText.h"
#include "ui/MyScaffold.h"
#include "ui/StackedViews.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
// Two fields side by side read well up to this width; wider windows centre the form.
constexpr int kFormWidth = 900;
} // namespace

OnlineShopRowsPage::OnlineShopRowsPage(const QString &name, const Labels &labels, QWidget *parent)
    : QWidget(parent), m_labels(labels)
{
    m_stack = StackedViews::stack(this, name);
}

void OnlineShopRowsPage::start(const std::optional<QList<Row>> &shown)
{
    m_allowed = Access::isONLINE_SHOP();
    if (!m_allowed) {
        // Nothing is asked of the server for a user who may not see the shop.
        showView(StackedViews::refused());
        return;
    }
    // The progress view has no bar of its own: Esc leaves it.
    m_loading = StackedViews::loading(this, QString());
    showView(m_loading);
    if (shown)
        showForm(*shown);
    else
        sendRead();
}

void OnlineShopRowsPage::leave() { Common::closePage(this); }

void OnlineShopRowsPage::showView(QWidget *view)
{
    StackedViews::show(m_stack, view);
    view->setFocus();
}

QString OnlineShopRowsPage::shownView() const { return StackedViews::shown(m_stack); }

void OnlineShopRowsPage::readDone(OnlineShop::Kind kind, const QList<Row> &values)
{
    using OnlineShop::Kind;
    switch (kind) {
    case Kind::NotFound:
        showForm({});
        break;
    case Kind::Value:
        showForm(values);
        break;
    case Kind::Error:
        // The progress view stays; the user may leave with Esc.
        OnlineShopViews::errorSnack();
        break;
    case Kind::NoReply: {
        QWidget *retry = Common::tryAgain(
            OnlineShopViews::noConnectionText(),
            [this] {
                showView(m_loading);
                sendRead();
            },
            MyIcons::Kind::WifiOff, OnlineShopViews::pageTitle(), [this] { leave(); });
        retry->setObjectName(QStringLiteral("retry"));
        OnlineShopViews::replaceView(m_stack, m_retry, retry, [this](QWidget *view) { showView(view); });
        break;
    }
    default:
        // A failed status, the time-out, and a reply that is no list at all.
        OnlineShopViews::closeWithError(this);
        break;
    }
}

void OnlineShopRowsPage::showForm(const QList<Row> &values)
{
    m_loaded = true;
    QList<QWidget *> children = helpViews();
    auto *rowsBox = new QWidget;
    rowsBox->setObjectName(QStringLiteral("rows"));
    rowsBox->setMaximumWidth(kFormWidth);
    rowsBox->setMinimumWidth(qMin(kFormWidth, 560));
    auto *col = new QVBoxLayout(rowsBox);
    col->setContentsMargins(8, 8, 8, 8);
    m_fields.clear();
    for (int i = 0; i < OnlineShop::kMaxRows; ++i) {
        auto *line = new QWidget(rowsBox);
        line->setObjectName(QStringLiteral("row%1").arg(i + 1));
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        for (int c = 0; c < 2; ++c) {
            MyEditText::Options o;
            o.labelText = (c == 0 ? m_labels.first : m_labels.second) + QStringLiteral(" %1").arg(i + 1);
            o.max_lenght = 100;
            auto *f = new MyEditText(o, line);
            f->setObjectName(QStringLiteral("field%1_%2").arg(i + 1).arg(c + 1));
            if (i < values.size()) {
                f->setText(c == 0 ? values[i].first : values[i].second);
                // A long address shows its beginning, where it says what it is.
                if (auto *line = qobject_cast<QLineEdit *>(f->editor()))
                    line->setCursorPosition(0);
            }
            h->addWidget(f, 1);
            m_fields.append(f);
        }
        col->addWidget(line);
    }
    children.append(rowsBox);
    QWidget *form = MyScaffold::getAddEditUi([this] { save(); }, children, this, m_labels.title);
    form->setObjectName(QStringLiteral("form"));
    // Tab walks the rows in order, each row's first field before its second.
    for (int i = 1; i < m_fields.size(); ++i)
        if (m_fields[i - 1]->editor() && m_fields[i]->editor())
            QWidget::setTabOrder(m_fields[i - 1]->editor(), m_fields[i]->editor());
    OnlineShopViews::replaceView(m_stack, m_form, form, [this](QWidget *view) { showView(view); });
    if (!m_fields.isEmpty() && m_fields.first()->editor())
        m_fields.first()->editor()->setFocus();
}

QList<OnlineShopRowsPage::Row> OnlineShopRowsPage::rows() const
{
    QList<Row> out;
    for (int i = 0; i + 1 < m_fields.size(); i += 2)
        out.append({m_fields[i]->text(), m_fields[i + 1]->text()});
    return out;
}

MyEditText *OnlineShopRowsPage::field(int row, int column) const
{
    const int i = row * 2 + column;
    return i >= 0 && i < m_fields.size() ? m_fields[i] : nullptr;
}
