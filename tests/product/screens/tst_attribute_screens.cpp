// The attribute picker and the attribute editor, driven on screen.
#include "../CatalogFixture.h"
#include "screens/ScreenHost.h"

#include "core/G.h"
#include "core/MyColors.h"
#include "ui/CommonUi.h"
#include "ui/MyBottomSheet.h"
#include "ui/MyPopup.h"
#include "ui/MyText.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include "TempEnv.h"

#include "core/TextController.h"
#include "product/SKU_Attribute.h"
#include "product/SKU_Value.h"
#include "product/screens/ActivityAddOrEditAttribute.h"
#include "product/screens/ActivitySelectAttributes.h"
#include "ui/ColorPickerDialog.h"
#include "ui/MyAppBar.h"
#include "ui/MyCheckBox.h"
#include "ui/MyEditText.h"
#include "ui/PageNavigator.h"

#include <QToolButton>
#include <QtTest>

#include <optional>

namespace {

void attribute(qint64 id, const QString &name, qint64 type, const QList<std::pair<qint64, QString>> &values = {})
{
    catalogtest::put(SKU_Attribute::TABLE,
                     {{SKU_Attribute::ID, id}, {SKU_Attribute::NAME, name}, {SKU_Attribute::TYPE, type}});
    for (const auto &[vid, vname] : values)
        catalogtest::put(SKU_Value::TABLE, {{SKU_Value::ID, vid},
                                            {SKU_Value::ATTRIBUTE_ID, id},
                                            {SKU_Value::NAME, vname},
                                            {SKU_Value::COLOR_CODE, QStringLiteral("ff0000")}});
}

// Size (S, M, removed L), Colour (Red), material.
void fixture()
{
    DB::db().exec(QStringLiteral("DELETE FROM sku_attribute"));
    DB::db().exec(QStringLiteral("DELETE FROM sku_value"));
    attribute(5, QStringLiteral("Size"), 0,
              {{51, QStringLiteral("S")}, {52, QStringLiteral("M")}, {53, QStringLiteral("L")}});
    DB::update(SKU_Value::TABLE, {{QStringLiteral("remove"), 1}}, {{SKU_Value::ID, qint64(53)}}, false);
    attribute(6, QStringLiteral("Colour"), 1, {{61, QStringLiteral("Red")}});
    attribute(7, QStringLiteral("material"), 0);
}

QStringList values(qint64 attributeId)
{
    QStringList out;
    SqlStatement st = DB::db().prepare(QStringLiteral(
        "SELECT name || '=' || color_code FROM sku_value WHERE sku_attribute_id = ? AND remove = 0 ORDER BY id"));
    st.bind(1, attributeId);
    while (st.step())
        out << st.text(0);
    return out;
}

} // namespace

class tst_AttributeScreens : public QObject
{
    Q_OBJECT
    TempEnv env;
    ScreenHost host;
    bool onStack(QWidget *page) const { return host.navigator()->stack()->indexOf(page) >= 0; }
    std::unique_ptr<TestAccount> m_account;
    int m_accounts = 0;
    void signIn(const QString &name)
    {
        m_account.reset();
        m_account = std::make_unique<TestAccount>(name + QString::number(++m_accounts));
    }

    static QStringList shownNames(ActivitySelectAttributes *p)
    {
        QStringList names;
        for (const AttributeEditing::Item &i : p->shown())
            names << i.name;
        return names;
    }
    static QWidget *row(ActivitySelectAttributes *p, qint64 id)
    {
        for (QWidget *r : p->listHost()->findChildren<QWidget *>(QStringLiteral("attributeRow")))
            if (r->property("attributeId").toLongLong() == id)
                return r;
        return nullptr;
    }
    ActivityAddOrEditAttribute *openEditor(qint64 id, bool isColor)
    {
        auto *e = new ActivityAddOrEditAttribute(id, isColor);
        Common::openActivity(e);
        ScreenHost::settle();
        return e;
    }

private slots:
    void init() { QVERIFY(host.open(800, 700)); }
    void cleanup()
    {
        ScreenHost::closeDialogs();
        host.close();
        m_account.reset();
        G::selected_theme_id = 0;
    }

    void pickerListsAndToggles()
    {
        signIn(QStringLiteral("a_toggle"));
        fixture();
        QList<qint64> chosen{5, 999, 5};
        std::optional<QList<qint64>> answer;
        ActivitySelectAttributes::select([&](const QList<qint64> &ids) { answer = ids; }, chosen);
        ScreenHost::settle();
        auto *p = qobject_cast<ActivitySelectAttributes *>(host.navigator()->top());
        QVERIFY(p);
        QCOMPARE(shownNames(p), (QStringList{"Size", "Colour", "material"}));
        QCOMPARE(p->shown().at(0).summary, QStringLiteral("S - M"));
        QVERIFY(row(p, 5)->property("chosen").toBool());
        // Ids no longer listed count too.
        QVERIFY(p->applyButton()->text().contains(QStringLiteral("(3 مورد)")));
        QTest::mouseClick(row(p, 5), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(chosen, (QList<qint64>{999, 5}));
        QTest::mouseClick(row(p, 7), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(chosen, (QList<qint64>{999, 5, 7}));
        QVERIFY(p->applyButton()->text().contains(QStringLiteral("(3 مورد)")));
        // The check box toggles as the row does.
        QTest::mouseClick(row(p, 6)->findChild<MyCheckBox *>(QStringLiteral("attributeCheck"))->box(), Qt::LeftButton);
        ScreenHost::settle();
        QCOMPARE(chosen, (QList<qint64>{999, 5, 7, 6}));
        p->apply();
        ScreenHost::settle();
        QVERIFY(answer);
        QCOMPARE(*answer, chosen);
    }

    void pickerLeftWithoutApplyKeepsTheListChanges()
    {
        signIn(QStringLiteral("a_leave"));
        fixture();
        QList<qint64> chosen;
        bool answered = false;
        auto *p = new ActivitySelectAttributes([&](const QList<qint64> &) { answered = true; }, chosen);
        Common::openActivity(p);
        ScreenHost::settle();
        p->toggle(6);
        host.navigator()->close(p);
        ScreenHost::settle();
        QVERIFY(!answered);
        QCOMPARE(chosen, QList<qint64>{6});
    }

    void pickerSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("case kept") << "size" << QStringList{};
        QTest::newRow("exact case") << "Size" << QStringList{"Size"};
        QTest::newRow("blank kept") << " Size" << QStringList{};
        QTest::newRow("inside") << "o" << QStringList{"Colour"};
        QTest::newRow("empty") << "" << QStringList{"Size", "Colour", "material"};
    }
    void pickerSearch()
    {
        QFETCH(QString, text);
        signIn(QStringLiteral("a_search"));
        fixture();
        QList<qint64> chosen;
        auto *p = new ActivitySelectAttributes({}, chosen);
        Common::openActivity(p);
        ScreenHost::settle();
        p->appBar()->setText(text);
        ScreenHost::settle();
        QTEST(shownNames(p), "shown");
        QCOMPARE(p->listHost()->findChild<QWidget *>(QStringLiteral("emptyUi")) != nullptr, p->shown().isEmpty());
    }

    void pickerListsEverythingAfterTheEditor()
    {
        signIn(QStringLiteral("a_reload"));
        fixture();
        QList<qint64> chosen;
        auto *p = new ActivitySelectAttributes({}, chosen);
        Common::openActivity(p);
        ScreenHost::settle();
        p->appBar()->setText(QStringLiteral("Size"));
        ScreenHost::settle();
        QCOMPARE(p->shown().size(), 1);
        p->listHost()->findChild<QToolButton *>(QStringLiteral("editAttributeButton"))->click();
        ScreenHost::settle();
        auto *e = qobject_cast<ActivityAddOrEditAttribute *>(host.navigator()->top());
        QVERIFY(e);
        QCOMPARE(e->edtNameAttribute()->text(), QStringLiteral("Size"));
        host.navigator()->close(e);
        ScreenHost::settle();
        QCOMPARE(shownNames(p), (QStringList{"Size", "Colour", "material"}));
        p->appBar()->setText(QStringLiteral("Sizes"));
        ScreenHost::settle();
        QVERIFY(p->shown().isEmpty());
    }

    void pickerAsksForTheKind_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("isColor");
        QTest::newRow("colour") << "popupYes" << true;
        QTest::newRow("other") << "popupNo" << false;
    }
    void pickerAsksForTheKind()
    {
        QFETCH(QString, button);
        QFETCH(bool, isColor);
        signIn(QStringLiteral("a_kind"));
        fixture();
        QList<qint64> chosen;
        auto *p = new ActivitySelectAttributes({}, chosen);
        Common::openActivity(p);
        ScreenHost::settle();
        p->findChild<QToolButton *>(QStringLiteral("newAttributeButton"))->click();
        ScreenHost::settle();
        QVERIFY(MyPopup::topmost());
        QTest::mouseClick(MyPopup::topmost()->findChild<QPushButton *>(button), Qt::LeftButton);
        ScreenHost::settle();
        auto *e = qobject_cast<ActivityAddOrEditAttribute *>(host.navigator()->top());
        QVERIFY(e);
        QCOMPARE(e->isColor(), isColor);
        QCOMPARE(e->colorButtons().size(), isColor ? 1 : 0);
    }

    void editorNewColourAttribute()
    {
        signIn(QStringLiteral("a_new"));
        fixture();
        ActivityAddOrEditAttribute *e = openEditor(0, true);
        QCOMPARE(e->value_groups().size(), 1);
        e->save();
        QCOMPARE(ScreenHost::dialogText(), QStringLiteral("نام ویژگی وارد نشده است."));
        ScreenHost::closeDialogs();
        e->edtNameAttribute()->setText(QStringLiteral("Trim"));
        e->rowFields().at(0)->setText(QStringLiteral("Gold"));
        e->addEmptyRow();
        e->rowFields().at(1)->setText(QStringLiteral("Navy"));
        // The colour dialog's answer: eight lower-case digits, the alpha first.
        e->colorButtons().at(1)->click();
        ScreenHost::settle();
        auto *dialog = e->window()->findChild<ColorPickerDialog *>();
        QVERIFY(dialog);
        dialog->setCurrentColor(QColor(0x12, 0x34, 0xAB));
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("انتخاب رنگ"))
                b->click();
        ScreenHost::settle();
        QCOMPARE(e->value_groups().at(1).color, QStringLiteral("ff1234ab"));
        e->addEmptyRow(); // left empty: not stored
        e->save();
        ScreenHost::settle();
        QVERIFY(!onStack(e));
        SqlStatement st =
            DB::db().prepare(QStringLiteral("SELECT sku_attribute_id, type FROM sku_attribute WHERE name = 'Trim'"));
        QVERIFY(st.step());
        QCOMPARE(st.text(1), QStringLiteral("1"));
        QCOMPARE(values(st.text(0).toLongLong()), (QStringList{"Gold=ff0000", "Navy=ff1234ab"}));
        // Both forms read back as opaque colours.
        QCOMPARE(MyColors::colorFromHex(QStringLiteral("ff0000")).alpha(), 255);
        QCOMPARE(MyColors::colorFromHex(QStringLiteral("ff1234ab")), QColor(0x12, 0x34, 0xAB));
    }

    void editorStoredAttribute()
    {
        signIn(QStringLiteral("a_edit"));
        fixture();
        // A stored attribute keeps its kind whatever the caller says.
        ActivityAddOrEditAttribute *e = openEditor(5, true);
        QVERIFY(!e->isColor());
        QVERIFY(e->colorButtons().isEmpty());
        QCOMPARE(e->value_groups().size(), 3); // S, M and the empty row
        QCOMPARE(e->value_groups().last().name, QString());
        // Removing a stored value reaches the database at once.
        e->findChildren<QToolButton *>(QStringLiteral("deleteRowButton")).at(1)->click();
        ScreenHost::settle();
        ScreenHost::pressYes();
        QCOMPARE(values(5), QStringList{"S=ff0000"});
        e->rowFields().at(0)->setText(QString());
        e->edtNameAttribute()->setText(QStringLiteral("Sizes"));
        e->save();
        ScreenHost::settle();
        QVERIFY(!onStack(e));
        QCOMPARE(values(5), QStringList{"=ff0000"});
        QCOMPARE(SKU_Attribute::getName(5), QStringLiteral("Sizes"));
        QCOMPARE(SKU_Attribute::getType(5), qint64(0));
    }

    void editorSaveIsOneUnit()
    {
        signIn(QStringLiteral("a_unit"));
        fixture();
        DB::db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON sku_value WHEN NEW.name = 'boom' "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ActivityAddOrEditAttribute *e = openEditor(5, false);
        e->edtNameAttribute()->setText(QStringLiteral("Sizes"));
        e->rowFields().at(0)->setText(QStringLiteral("Small"));
        e->rowFields().at(2)->setText(QStringLiteral("boom"));
        e->save();
        ScreenHost::settle();
        QVERIFY(onStack(e));
        QVERIFY(MyPopup::topmost());
        QCOMPARE(SKU_Attribute::getName(5), QStringLiteral("Size"));
        QCOMPARE(values(5), (QStringList{"S=ff0000", "M=ff0000"}));
    }

    void rendersInBothThemes()
    {
        const QString dir = qEnvironmentVariable("KESTROVA_SHOTS");
        if (dir.isEmpty())
            QSKIP("set KESTROVA_SHOTS to a folder to render the screens");
        signIn(QStringLiteral("a_shots"));
        fixture();
        QList<qint64> chosen{6};
        for (int theme : {0, 1}) {
            G::selected_theme_id = theme;
            host.paintThemeBackground();
            const QString suffix = theme ? QStringLiteral("dark") : QStringLiteral("light");
            auto *p = new ActivitySelectAttributes({}, chosen);
            Common::openActivity(p);
            host.shot(QStringLiteral("attribute_picker_") + suffix);
            host.navigator()->close(p);
            ActivityAddOrEditAttribute *e = openEditor(6, false);
            host.shot(QStringLiteral("attribute_editor_") + suffix);
            host.navigator()->close(e);
            ScreenHost::settle();
        }
    }
};

QTEST_MAIN(tst_AttributeScreens)
#include "tst_attribute_screens.moc"
