/*
 * Shows a value with a fixed text before it and edits it in a dialog on demand. A left-button
 * release opens the dialog, whose field works on its own buffer filled from the value, so typing
 * leaves the shared value alone. Saving copies the buffer into the value and closes the dialog;
 * closing it in another way drops what was typed.
 */
#include "ui/MyEditTextOnPopup.h"

#include "core/Common.h"
#include "core/G.h"
#include "core/MyColors.h"
#include "core/Test.h"
#include "core/TextController.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyText.h"

#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>

MyEditTextOnPopup::MyEditTextOnPopup(TextController *value, const QString &title, const QString &before,
                                     QWidget *parent)
    : QWidget(parent), m_value(value), m_title(title), m_before(before)
{
    setCursor(Qt::PointingHandCursor);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 4, 0, 4);
    m_line = new MyText(m_before + m_value->text());
    l->addWidget(m_line, 1);
    // The line follows every change of the value, from this dialog or from elsewhere. The value is
    // not owned here and must not be null.
    connect(m_value, &TextController::textChanged, this, [this] { m_line->setText(m_before + m_value->text()); });
}

QString MyEditTextOnPopup::shownText() const { return m_line->sourceText(); }

void MyEditTextOnPopup::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        openPopup();
    QWidget::mouseReleaseEvent(e);
}

void MyEditTextOnPopup::openPopup()
{
    // A second call while a dialog exists does nothing. The guarded pointer empties itself when
    // the closed dialog is deleted, which lets the next tap open a fresh one.
    if (m_dialog)
        return;
    auto *dlg = new QDialog(window());
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setObjectName(QStringLiteral("valueDialog"));
    dlg->setLayoutDirection(Qt::RightToLeft);
    dlg->setStyleSheet(
        QStringLiteral("QDialog{background:%1;border-radius:20px;}").arg(MyColors::color_primary_dark().name()));
    // The dialog owns the buffer, so each opening starts again from the current value.
    m_buffer = new TextController(m_value->text(), dlg);
    auto *col = new QVBoxLayout(dlg);
    MyText::Options t;
    t.size = 16;
    t.bold = true;
    t.color = MyColors::text_always_white();
    col->addWidget(new MyText(m_title, t));
    col->addSpacing(12);
    MyEditText::Options fo;
    fo.controller = m_buffer;
    fo.fillColor = QColor(Qt::transparent);
    fo.textColor = MyColors::text_always_white();
    fo.isOnlyNum = true;
    fo.onSubmitted = [this](const QString &) { save(); };
    fo.textInputAction = MyEditText::EnterAction::Done;
    m_field = new MyEditText(fo);
    m_field->setFixedWidth(300);
    col->addWidget(m_field);
    col->addSpacing(16);
    col->addWidget(new MyBtn([this] { save(); }, QStringLiteral("ذخیره"), {.type = 3}), 0, Qt::AlignHCenter);
    m_dialog = dlg;
    dlg->open();
    QPointer<MyEditText> f(m_field);
    // Focus waits until the dialog's opening has been handled. Selecting the whole text lets the
    // first typed digit replace the old value.
    QTimer::singleShot(0, dlg, [f] {
        if (f && f->editor()) {
            f->editor()->setFocus();
            if (auto *le = qobject_cast<QLineEdit *>(f->editor()))
                le->selectAll();
        }
    });
}

void MyEditTextOnPopup::save()
{
    if (!m_dialog || !m_buffer)
        return;
    m_value->setText(m_buffer->text());
    m_dialog->close();
}
