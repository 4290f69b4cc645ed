/*
 * Builds a page that shows the words of the amount in its field and copies them on request. A
 * change of the field runs showWords, which fills the result label and shows the copy button only
 * when there are words. The button and both Ctrl+C paths, the event filter in the field and the
 * shortcut elsewhere, end in copyResult, which reads the label.
 */
#include "tools/screens/ActivityDigitToWord.h"

#include "core/Common.h"
#include "core/MyColors.h"
#include "tools/DigitToWord.h"
#include "ui/CommonUi.h"
#include "ui/MyBtn.h"
#include "ui/MyEditText.h"
#include "ui/MyScaffold.h"
#include "ui/MyText.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Wide enough for the longest words of a 15-digit amount on two or three lines.
constexpr int kDigitToWordReadingWidth = 560;

// The "123" mark in front of the field.
QLabel *digitToWordNumbersMark()
{
    auto *mark = new QLabel(QStringLiteral("123"));
    mark->setObjectName(QStringLiteral("numbersMark"));
    mark->setLayoutDirection(Qt::LeftToRight);
    mark->setContentsMargins(4, 0, 4, 0);
    QFont f = mark->font();
    f.setBold(true);
    f.setPixelSize(13);
    mark->setFont(f);
    QPalette pal = mark->palette();
    pal.setColor(QPalette::WindowText, MyColors::hint());
    mark->setPalette(pal);
    return mark;
}

} // namespace

ActivityDigitToWord::ActivityDigitToWord(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ActivityDigitToWord"));
    MyEditText::Options fo;
    fo.labelText = QStringLiteral("رقم مورد نظر را وارد کنید");
    fo.prefixIconAsWidget = digitToWordNumbersMark();
    fo.bold = true;
    fo.max_lenght = 18;
    fo.autoFocus = true;
    fo.isPrice = true;
    // showWords uses m_result and m_copy, created further down, so this must not fire before the
    // constructor has made them.
    fo.onChanged = [this](const QString &text) { showWords(text); };
    m_field = new MyEditText(fo);

    MyText::Options ro;
    ro.bold = true;
    ro.size = 17;
    ro.align = Qt::AlignHCenter;
    ro.selectable = true;
    m_result = new MyText(QString(), ro);
    m_result->setObjectName(QStringLiteral("digitToWordResult"));
    m_result->setWordWrap(true);

    MyBtn::Options bo;
    bo.icon = MyIcons::Kind::Copy;
    m_copy = new MyBtn([this] { copyResult(); }, QStringLiteral("کپی"), bo);
    m_copy->setObjectName(QStringLiteral("digitToWordCopy"));
    // Nothing to copy yet; showWords brings it back.
    m_copy->hide();

    // One column of a reading width, centred, as wide as the window when that is narrower.
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("digitToWordColumn"));
    // The maximum stops the growth at 560 pixels, while the Expanding policy fills a narrower
    // window.
    column->setMaximumWidth(kDigitToWordReadingWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *cl = new QVBoxLayout(column);
    cl->setContentsMargins(16, 0, 16, 16);
    cl->setSpacing(0);
    cl->addWidget(m_field);
    cl->addWidget(MyPadding::padding_all(m_result, 20));
    auto *copyRow = new QHBoxLayout;
    // Equal stretches on both sides keep the button in the middle.
    copyRow->addStretch(1);
    copyRow->addWidget(m_copy);
    copyRow->addStretch(1);
    cl->addLayout(copyRow);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(MyScaffold::getSimpleUi({column}, this));

    if (QWidget *editor = m_field->editor())
        editor->installEventFilter(this);
    // Ctrl+C while the focus is elsewhere on the page (in the field the filter above decides).
    auto *copyKeys = new QShortcut(QKeySequence::Copy, this);
    // Limits the shortcut to this page: it works only while the page or a child of it has the
    // focus.
    copyKeys->setContext(Qt::WidgetWithChildrenShortcut);
    connect(copyKeys, &QShortcut::activated, this, [this] { copyResult(); });
}

void ActivityDigitToWord::showWords(const QString &text)
{
    const QString words = DigitToWord::toWord(Common::getDoubleString(text));
    m_result->setText(words);
    m_copy->setVisible(!words.isEmpty());
}

void ActivityDigitToWord::copyResult()
{
    const QString words = m_result->sourceText();
    if (!words.isEmpty())
        Common::copyToClipboard(words);
}

bool ActivityDigitToWord::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends ShortcutOverride before the key press. Accepting it keeps the page's shortcut from
    // taking the key, which then arrives as a KeyPress; both types are handled, but only the
    // second copies, so one press copies once.
    if (watched == m_field->editor()
        && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *line = qobject_cast<QLineEdit *>(m_field->editor());
        // With text selected the event goes on to the line edit, which copies its own selection.
        if (key->matches(QKeySequence::Copy) && line && !line->hasSelectedText()) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                copyResult();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
