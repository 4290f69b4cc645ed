/*
 * Checks the dialog that asks where to save a file: the filter made from an extension, the
 * suggested name, the path returned and the Persian texts. Some tests build the dialog through
 * make and inspect it unshown or shown, while the blocking ask is answered by answerWith, which
 * must be called first. The translations are installed once, before all tests, because the last
 * one reads Qt's own labels.
 */
#include "ui/AppTranslations.h"
#include "ui/SaveDialog.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestSaveDialog : public QObject
{
    Q_OBJECT

    static QFileDialog *shownDialog()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                return d;
        return nullptr;
    }
    // Answers the dialog ask() opens: a typed name is accepted, an empty one cancels.
    static void answerWith(const QString &name)
    {
        // ask blocks until the dialog closes, so the answer is queued beforehand and runs inside
        // the dialog's own event loop.
        QTimer::singleShot(0, [name] {
            QTRY_VERIFY(shownDialog());
            QFileDialog *d = shownDialog();
            if (name.isEmpty()) {
                d->reject();
                return;
            }
            // The name under which Qt's own, non-native file dialog keeps its name field; a native
            // dialog would have no such child.
            auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            edit->setText(name);
            // accept is protected in QFileDialog, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(d, "accept");
        });
    }

private slots:
    // A failure here makes Qt Test skip all the tests of the class.
    void initTestCase() { QVERIFY2(AppTranslations::install(), "qtbase_fa.qm is missing: tools/setup installs it"); }

    void filters_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("filter");
        QTest::newRow("pdf") << "pdf"
                             << "PDF (*.pdf)";
        // The leading dot is dropped before the extension is looked up.
        QTest::newRow("with its dot") << ".xlsx"
                                      << "Excel (*.xlsx)";
        QTest::newRow("picture") << "jpg"
                                 << "JPEG (*.jpg)";
        QTest::newRow("backup") << "kvx" << QStringLiteral("پشتیبان (*.kvx)");
        // An extension without a label of its own uses itself in capitals, while the pattern is in
        // lower case: Csv gives CSV and *.csv.
        QTest::newRow("other") << "Csv"
                               << "CSV (*.csv)";
    }
    void filters()
    {
        QFETCH(QString, extension);
        QFETCH(QString, filter);
        QCOMPARE(SaveDialog::filterOf(extension), filter);
    }

    // The dialog lists one kind of file and suggests the name with its extension, never twice.
    void suggestsTheNameWithItsExtension_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("shown");
        QTest::newRow("bare name") << QStringLiteral("فاکتور_۱۲") << QStringLiteral("فاکتور_۱۲.pdf");
        // The ending is compared without regard to case, so PDF counts as pdf and nothing is
        // appended.
        QTest::newRow("already has it") << "invoice.PDF"
                                        << "invoice.PDF";
    }
    void suggestsTheNameWithItsExtension()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        std::unique_ptr<QFileDialog> d(SaveDialog::make(nullptr, dir.filePath(suggested), QStringLiteral("pdf")));
        // Qt's own widgets are needed, since the name field is looked up as a child below.
        d->setOption(QFileDialog::DontUseNativeDialog);
        QCOMPARE(d->nameFilters(), QStringList{QStringLiteral("PDF (*.pdf)")});
        QCOMPARE(d->defaultSuffix(), QStringLiteral("pdf"));
        QCOMPARE(d->acceptMode(), QFileDialog::AcceptSave);
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        QCOMPARE(edit->text(), shown);
    }

    void askAddsTheExtensionOrCancels()
    {
        QTemporaryDir dir;
        answerWith(QStringLiteral("report"));
        // The typed name replaces the suggested x and gets the ending once, although the extension
        // is passed with its dot.
        const QString chosen = SaveDialog::ask(nullptr, dir.filePath(QStringLiteral("x")), QStringLiteral(".xlsx"));
        QCOMPARE(QFileInfo(chosen).fileName(), QStringLiteral("report.xlsx"));
        QCOMPARE(QFileInfo(chosen).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        answerWith(QString());
        QCOMPARE(SaveDialog::ask(nullptr, dir.filePath(QStringLiteral("x")), QStringLiteral("pdf")), QString());
    }

    // Qt's own texts in the dialog are Persian: no English label or button is left.
    void speaksPersian()
    {
        std::unique_ptr<QFileDialog> d(SaveDialog::make(nullptr, QStringLiteral("a"), QStringLiteral("pdf")));
        d->setOption(QFileDialog::DontUseNativeDialog);
        d->show();
        QStringList texts;
        for (QLabel *l : d->findChildren<QLabel *>())
            texts << l->text();
        for (QAbstractButton *b : d->findChildren<QDialogButtonBox *>().value(0)->buttons())
            texts << b->text();
        QVERIFY(!texts.isEmpty());
        for (const QString &t : texts) {
            // Removes the shortcut mark and the colon, so that a label such as "&File name:" would
            // be recognised as "File name".
            const QString plain = QString(t).remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed();
            QVERIFY2(!QStringList({"Save", "Cancel", "File name", "Look in", "Files of type"}).contains(plain),
                     qPrintable(t));
        }
    }
};

QTEST_MAIN(TestSaveDialog)
#include "tst_save_dialog.moc"
