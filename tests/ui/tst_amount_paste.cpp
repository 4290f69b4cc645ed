#include "TempEnv.h"
#include "core/MyPreferences.h"
#include "core/TextController.h"
#include "ui/CommonUi.h"
#include "ui/MyEditText.h"
#include "ui/PageNavigator.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

// What an amount field does with a pasted text and with the keypad calculator's result: a text
// it can hold as written is taken whole, anything else is refused with a notice saying why and
// the field keeps what it had.
class TestAmountPaste : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempEnv> env;
    std::unique_ptr<QWidget> window;
    QStackedWidget *stack = nullptr;
    std::unique_ptr<StackedPageNavigator> nav;

    MyEditText *field(TextController *holder, int maxLength = 0)
    {
        auto *f = new MyEditText({.controller = holder, .isPrice = true, .max_lenght = maxLength});
        nav->push(f);
        f->editor()->setFocus();
        return f;
    }

private slots:
    void initTestCase()
    {
        env = std::make_unique<TempEnv>();
        MyPreferences::loadPref(false);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        auto *l = new QVBoxLayout(window.get());
        stack = new QStackedWidget;
        l->addWidget(stack);
        nav = std::make_unique<StackedPageNavigator>(stack);
        Common::setHost(window.get(), nav.get());
        nav->push(new QWidget);
        window->show();
    }
    void cleanup()
    {
        Common::setHost(nullptr, nullptr);
        nav.reset();
        window.reset();
        MyEditText::setCalculatorFactory({});
    }

    void pasteIsTakenWholeOrRefused_data();
    void pasteIsTakenWholeOrRefused();
    void calculatorResultGoesThroughTheFieldsFilter_data();
    void calculatorResultGoesThroughTheFieldsFilter();
};

void TestAmountPaste::pasteIsTakenWholeOrRefused_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after"); // the field's text afterwards
    QTest::addColumn<QString>("because"); // a word of the notice; empty: taken
    QTest::newRow("twenty digits") << ""
                                   << "12345678901234567890"
                                   << ""
                                   << "رقم";
    QTest::newRow("comma as the point") << ""
                                        << "1.234,5"
                                        << ""
                                        << "عدد";
    QTest::newRow("exponent") << ""
                              << "1e5"
                              << ""
                              << "عدد";
    QTest::newRow("negative") << ""
                              << "-5"
                              << ""
                              << "منفی";
    QTest::newRow("too many decimals") << ""
                                       << "1.2345"
                                       << ""
                                       << "اعشار";
    QTest::newRow("past the field's length") << ""
                                             << "123456789012"
                                             << ""
                                             << "نویسه";
    QTest::newRow("a refused paste keeps the text") << "1,234"
                                                    << "abc"
                                                    << "1,234"
                                                    << "عدد";
    QTest::newRow("plain") << ""
                           << "1234567"
                           << "1,234,567"
                           << "";
    QTest::newRow("grouped, Persian digits") << ""
                                             << "۱٬۲۳۴٫۵"
                                             << "1,234.5"
                                             << "";
    QTest::newRow("spaces around") << ""
                                   << " 250 "
                                   << "250"
                                   << "";
    QTest::newRow("appended to the text") << "12"
                                          << "345"
                                          << "12,345"
                                          << "";
}

void TestAmountPaste::pasteIsTakenWholeOrRefused()
{
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(QString, because);
    TextController holder(before);
    MyEditText *f = field(&holder, 14);
    auto *line = qobject_cast<QLineEdit *>(f->editor());
    QVERIFY(line);
    line->setCursorPosition(int(line->text().size()));
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keySequence(line, QKeySequence::Paste);
    QCOMPARE(holder.text(), after);
    QCOMPARE(line->text(), after);
    if (because.isEmpty()) {
        QVERIFY(f->lastPasteRefusal().isEmpty());
    } else {
        QVERIFY2(f->lastPasteRefusal().contains(because), qPrintable(f->lastPasteRefusal()));
    }
}

void TestAmountPaste::calculatorResultGoesThroughTheFieldsFilter_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("after");
    QTest::newRow("45 digits") << QString(45, QLatin1Char('9')) << "7";
    QTest::newRow("negative") << "-12"
                              << "7";
    QTest::newRow("ungrouped") << "1234567"
                               << "1,234,567";
    QTest::newRow("grouped") << "12,500.5"
                             << "12,500.5";
}

void TestAmountPaste::calculatorResultGoesThroughTheFieldsFilter()
{
    QFETCH(QString, result);
    QFETCH(QString, after);
    MyEditText::setCalculatorFactory([result](TextController *holder, std::function<void()> submit) {
        auto *b = new QPushButton(QStringLiteral("="));
        QObject::connect(b, &QPushButton::clicked, b, [holder, submit, result] {
            holder->setText(result);
            submit();
        });
        b->setObjectName(QStringLiteral("calcSubmit"));
        return b;
    });
    TextController holder(QStringLiteral("7"));
    MyEditText *f = field(&holder);
    QVERIFY(f->calculatorButton());
    f->calculatorButton()->click();
    auto *submit = window->findChild<QPushButton *>(QStringLiteral("calcSubmit"));
    QVERIFY(submit);
    submit->click();
    QCOMPARE(holder.text(), after);
    QCOMPARE(qobject_cast<QLineEdit *>(f->editor())->text(), after);
}

QTEST_MAIN(TestAmountPaste)
#include "tst_amount_paste.moc"
