// The price list window and the price editor in its modes, also as the garment picker
// opens it.
#include "CatalogueScreens.h"
#include "ClerkInput.h"
#include "DBGridEh.h"
#include "Dataset.h"
#include "Screens.h"
#include "TestSupport.h"
#include "ufrmYiWuJGedit.h"
#include "ufrmYiWuJGset.h"
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>

namespace {
// Runs a query on the fixture database and turns each row into one string, cells joined by '|'.
// Doubles go through QString::number, so 10.0 reads "10" and 25.5 reads "25.5", and expected rows
// need no trailing zeros.
QStringList column(TempDb &db, const QString &sql)
{
    QStringList l;
    for (const Row &r : db.cnn().select(sql).rows) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
        l << cells.join('|');
    }
    return l;
}

// Reads F_code from each record the dataset holds, in the dataset's order, so a check sees the
// list exactly as the last requery left it.
QStringList listCodes(Dataset *q)
{
    QStringList l;
    for (int r = 0; r < q->recordCount(); ++r)
        l << q->textAt(r, q->fieldIndex("F_code"));
    return l;
}

// Inserts one row with unit 件, rate 0.9 and remarks 备注 plus the name, so a filter can match on
// remarks alone. The first arg call fills %1 to %3 in one pass and leaves %4 for the price; values
// are spliced into the SQL text, so none may hold a single quote.
void addPrice(TempDb &db, const QString &code, const QString &name, const QString &type, double price = 10)
{
    db.exec(QStringLiteral("insert into t_FWprice(F_type,F_code,F_name,F_unit,F_price,F_rate,F_memo1) "
                           "values('%1','%2','%3','件',%4,0.9,'备注%3')")
                .arg(type, code, name)
                .arg(price));
}

// What an editor showed when it opened.
QString opened(TfrmYiWuJGedit *e)
{
    // Fields are joined by '|' in a fixed order ending with two markers: 连续 when the
    // continuous-add box is shown and 导航 when the navigator is, '-' otherwise. isVisibleTo(e)
    // judges visibility within the editor itself, so the markers hold even before the dialog is on
    // screen.
    return QStringList{e->windowTitle(),
                       e->edtcode->text(),
                       e->edtname->text(),
                       e->cbbtype->currentText(),
                       QString::number(e->ceprice->value()),
                       QString::number(e->rceRate->value()),
                       e->CheckBox1->isVisibleTo(e) ? "连续" : "-",
                       e->DBNavigator1->isVisibleTo(e) ? "导航" : "-"}
        .join('|');
}
// Types like the keyboard, one key press per character (Chinese ones included).
void typeText(QWidget *w, const QString &text)
{
    // Each character goes out as a key click with Qt::Key_unknown and the character as the event
    // text, so the widget gets key events as from typing rather than a programmatic setText.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}
} // namespace

class TestPrices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { RegisterCatalogueScreens(); }

    // The filter text matches code, name or remarks; the type box filters by prefix; both
    // requery as they are typed.
    void listFilters()
    {
        TempDb db;
        // Only two types are entered as codes; the third row's type 干洗特护 is reached later by
        // typing the prefix 干, which matches 干洗 too.
        db.exec("insert into t_code(F_name,F_type) values('干洗','fwtype'),('水洗','fwtype')");
        // Rows go in out of code order; the list shows them sorted by code, as the first check
        // expects.
        addPrice(db, "000002", "衬衣", "水洗");
        addPrice(db, "000001", "西装", "干洗");
        addPrice(db, "000003", "大衣", "干洗特护");
        TfrmYiWuJGset f;
        // The tester watches the grid's model through every requery below and fails the test
        // through QtTest if the model breaks its own rules.
        QAbstractItemModelTester tester(f.DBGridEh1->gridModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(ShowActive(&f));
        QCOMPARE(listCodes(f.QryPrice), (QStringList{"000001", "000002", "000003"}));
        QCOMPARE(f.DBGridEh1->cellText(0, 3), QStringLiteral("￥10.00"));
        // A type chosen in the drop-down filters and stays in the box.
        QVERIFY(ClickComboItem(f.cbbFWtype, QStringLiteral("水洗")));
        QCOMPARE(f.cbbFWtype->currentText(), QStringLiteral("水洗"));
        QCOMPARE(listCodes(f.QryPrice), QStringList{"000002"});
        f.cbbFWtype->setEditText(QString());
        f.cbbFWtype->setFocus(Qt::TabFocusReason);
        TypeText(QStringLiteral("干"));
        // The prefix 干 keeps 000001 (干洗) and 000003 (干洗特护) and drops 000002 (水洗).
        QCOMPARE(listCodes(f.QryPrice), (QStringList{"000001", "000003"}));
        f.edtQryCode->setFocus(Qt::TabFocusReason);
        QCOMPARE(f.cbbFWtype->currentText(), QStringLiteral("干"));
        f.edtQryCode->setText(QStringLiteral("备注大"));
        // 备注大 is found only in the remarks of 000003, whose type still passes the 干 prefix left in
        // the box.
        QCOMPARE(listCodes(f.QryPrice), QStringList{"000003"});
        f.cbbFWtype->setEditText(QString());
        f.edtQryCode->setText(QStringLiteral("02"));
        // With the type box empty, 02 matches only the code 000002; no other code, name or remark
        // holds it.
        QCOMPARE(listCodes(f.QryPrice), QStringList{"000002"});
        QCOMPARE(f.StatusPanel[2]->text(), QStringLiteral("记录数：1"));
    }

    // Continuous add: two saves of unchanged values give consecutive codes, and the list
    // follows each saved item.
    void addContinuously()
    {
        TempDb db;
        db.exec("insert into t_code(F_name,F_type) values('干洗','fwtype'),('水洗','fwtype'),('件','unit')");
        // With 000041 already stored, the editor opens on 000042, one past the highest code, kept
        // to six digits.
        addPrice(db, "000041", "西装", "干洗");
        TfrmYiWuJGset f;
        f.show();
        ModalScript script;
        QString shown;
        QStringList codes;
        script.then([&](QDialog *d) {
            auto *e = qobject_cast<TfrmYiWuJGedit *>(d);
            shown = opened(e);
            // QVERIFY returns from the function it sits in without a value, so the checks run
            // inside this void lambda, leaving the outer one free to return the dialog's result.
            [&] {
                QVERIFY(ShowActive(d));
                QVERIFY(ClickComboItem(e->cbbtype, QStringLiteral("水洗")));
                e->cbbunit->setFocus(Qt::TabFocusReason);
                // The spaces around 套 are typed on purpose: the stored unit is 套 alone, and 套 is
                // not among the unit codes, so free text is accepted.
                TypeText(QStringLiteral(" 套 "));
            }();
            e->edtname->setText(QStringLiteral("被套"));
            e->ceprice->setValue(25.5);
            e->CheckBox1->setChecked(true);
            // After the first save the editor still shows 000042, yet the second save stores
            // 000043. The code is drawn again when saving, and each time the list moves to the row
            // just stored.
            e->Button1->click();
            codes << e->edtcode->text() << f.QryPrice->asString("F_code");
            e->Button1->click();
            codes << e->edtcode->text() << f.QryPrice->asString("F_code");
            e->Button2->click();
            return e->result();
        });
        f.sbAdd->click();
        // New mode opens with empty name and type, price 0, rate 1, the continuous box shown and
        // the navigator hidden.
        QCOMPARE(shown, QStringLiteral("衣物洗涤价格 - 新增|000042|||0|1|连续|-"));
        QCOMPARE(codes, (QStringList{"000042", "000042", "000043", "000043"}));
        QCOMPARE(
            column(db, "select F_code, F_type, F_name, F_unit, F_price, F_rate from t_FWprice order by F_code"),
            (QStringList{"000041|干洗|西装|件|10|0.9", "000042|水洗|被套|套|25.5|1", "000043|水洗|被套|套|25.5|1"}));
        QCOMPARE(f.StatusPanel[2]->text(), QStringLiteral("记录数：3"));
    }

    // Edit fills from the list's row and follows the navigator; copy draws a new code and
    // leaves its source alone.
    void editAndCopy()
    {
        TempDb db;
        addPrice(db, "000001", "西装", "干洗");
        addPrice(db, "000002", "衬衣", "水洗");
        TfrmYiWuJGset f;
        f.show();
        ModalScript script;
        QStringList shown;
        script.then([&](QDialog *d) {
            auto *e = qobject_cast<TfrmYiWuJGedit *>(d);
            shown << opened(e);
            // nbNext moves the list to 000002 and the editor refills from it, so the save below
            // writes price 12 and the flag onto 000002.
            e->nbNext->click();
            shown << opened(e);
            e->ceprice->setValue(12);
            e->cbFlag->setChecked(true);
            e->Button1->click();
            return e->result();
        });
        f.sbEdit->click();
        QCOMPARE(shown, (QStringList{"衣物洗涤价格 - 修改|000001|西装|干洗|10|0.9|-|导航",
                                     "衣物洗涤价格 - 修改|000002|衬衣|水洗|10|0.9|-|导航"}));
        QCOMPARE(column(db, "select F_code, F_price, F_flag from t_FWprice order by F_ID"),
                 (QStringList{"000001|10|false", "000002|12|true"}));

        shown.clear();
        // The navigator left the list on 000002; copy takes the current row as its source, so the
        // list is put back on the first one.
        f.QryPrice->first();
        script.then([&](QDialog *d) {
            auto *e = qobject_cast<TfrmYiWuJGedit *>(d);
            shown << opened(e);
            e->Button1->click();
            return e->result();
        });
        f.sbCopy->click();
        // Copy takes every field from the source but draws the next free code, 000003, and shows
        // neither the continuous box nor the navigator.
        QCOMPARE(shown, QStringList{"衣物洗涤价格 - 复制新增|000003|西装|干洗|10|0.9|-|-"});
        QCOMPARE(column(db, "select F_code || F_name from t_FWprice order by F_ID"),
                 (QStringList{"000001西装", "000002衬衣", "000003西装"}));
        QCOMPARE(f.QryPrice->asString("F_code"), QStringLiteral("000003"));
    }

    // Another counter changed the price after the list read it: the edit is refused with the
    // editor open on what was typed, the delete refused, and the list then shows the new price.
    void anotherCountersChangeIsTold()
    {
        TempDb db;
        addPrice(db, "000001", "西装", "干洗");
        MessageRecorder rec;
        TfrmYiWuJGset f;
        f.show();
        // A second connection to the same database file plays the other counter. Its update lands
        // after the list has read price 10, so the list holds a stale row.
        TdmData counter2;
        QVERIFY(counter2.ConnectTo(db.dbFile()));
        counter2.Exec("update t_FWprice set F_price = 15 where F_code = '000001'");
        ModalScript script;
        QString kept;
        bool accepted = true;
        script.then([&](QDialog *d) {
            auto *e = qobject_cast<TfrmYiWuJGedit *>(d);
            e->edtname->clear();
            typeText(e->edtname, QStringLiteral("西服"));
            e->Button1->click();
            kept = e->edtname->text();
            accepted = e->result() == QDialog::Accepted;
            return e->result();
        });
        f.sbEdit->click();
        QCOMPARE(rec.messages.last(), qMakePair(ChangedByOtherText, 2));
        QVERIFY(!accepted);
        QCOMPARE(kept, QStringLiteral("西服"));
        QCOMPARE(column(db, "select F_name, F_price from t_FWprice"), QStringList{"西装|15"});
        // After the refusal the list has been read again and shows the other counter's 15.
        QCOMPARE(f.QryPrice->asFloat("F_price"), 15.0);

        counter2.Exec("update t_FWprice set F_price = 16 where F_code = '000001'");
        f.sbDel->click(); // answered yes
        QCOMPARE(rec.messages.last(), qMakePair(ChangedByOtherText, 2));
        // The row is still there, so the delete was refused, and the list shows 16.
        QCOMPARE(column(db, "select F_name, F_price from t_FWprice"), QStringList{"西装|16"});
        QCOMPARE(f.QryPrice->asFloat("F_price"), 16.0);
    }

    void editorChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // A name of one space counts as empty, so the name is judged after trimming.
        QTest::newRow("name") << " " << 10.0 << 1.0 << "名称不能为空！"
                              << "edtname";
        QTest::newRow("price") << "x" << 0.0 << 1.0 << "预售单价必须大于0！"
                               << "ceprice";
        QTest::newRow("rate 0") << "x" << 10.0 << 0.0 << "最低折扣必须大于0！"
                                << "rceRate";
    }
    void editorChecks()
    {
        QFETCH(QString, name);
        QFETCH(double, price);
        QFETCH(double, rate);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TempDb db;
        MessageRecorder rec;
        TfrmYiWuJGedit e(1, nullptr, TfrmYiWuJGedit::Caller::PriceList);
        e.show();
        QVERIFY(QTest::qWaitForWindowActive(&e));
        e.edtname->setText(name);
        e.ceprice->setValue(price);
        e.rceRate->setValue(rate);
        e.Button1->click();
        QCOMPARE(rec.messages.last(), qMakePair(message, 0));
        // Each failed check moves focus to the field at fault, named here by objectName.
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QVERIFY(e.isVisible());
        QCOMPARE(db.dm().QueryInt("select count(*) from t_FWprice"), 0);
        // The box itself stops above 1.
        e.rceRate->setValue(1.2);
        QCOMPARE(e.rceRate->value(), 1.0);
    }

    // The picker's entry adds one item and closes: a second press cannot store another one.
    void addForPicker()
    {
        TempDb db;
        addPrice(db, "000005", "西装", "干洗");
        ModalScript script;
        QString shown;
        script.then([&](QDialog *d) {
            auto *e = qobject_cast<TfrmYiWuJGedit *>(d);
            shown = opened(e);
            e->edtname->setText(QStringLiteral("羽绒服"));
            e->ceprice->setValue(40);
            e->Button1->click();
            e->Button1->click(); // the dialog has closed; a stray press stores nothing more
            return e->result();
        });
        // AddForPicker runs the editor modally and returns what was stored: whether it saved, the
        // new code and the new row's F_ID.
        const TfrmYiWuJGedit::NewItem it = TfrmYiWuJGedit::AddForPicker();
        // Opened from the picker, the editor draws 000006 after 000005 and shows neither the
        // continuous box nor the navigator.
        QCOMPARE(shown, QStringLiteral("衣物洗涤价格 - 新增|000006|||0|1|-|-"));
        QVERIFY(it.saved);
        QCOMPARE(it.code, QStringLiteral("000006"));
        QCOMPARE(db.dm().QueryInt("select F_ID from t_FWprice where F_code = '000006'"), it.id);
        QCOMPARE(db.dm().QueryInt("select count(*) from t_FWprice"), 2);

        script.then([](QDialog *d) {
            qobject_cast<TfrmYiWuJGedit *>(d)->Button2->click();
            return d->result();
        });
        QVERIFY(!TfrmYiWuJGedit::AddForPicker().saved);
    }

    // Delete asks with the item's name; the empty list refuses edit; the keys press their
    // buttons; Esc asks before leaving. Opened through the registry as the main window does.
    void deleteKeysAndEscape()
    {
        TempDb db;
        addPrice(db, "000001", "西装", "干洗");
        MessageRecorder rec;
        ModalScript script;
        script.then([&](QDialog *d) {
            auto *f = qobject_cast<TfrmYiWuJGset *>(d);
            f->show();
            const bool active = QTest::qWaitForWindowActive(f);
            // With answer 2 set before each, the F4 presses on the code box and on the type box
            // both ask and leave the row. The click on sbDel, with no answer set, deletes it.
            rec.answer(2);
            QTest::keyClick(f->edtQryCode, Qt::Key_F4);
            rec.answer(2);
            QTest::keyClick(f->cbbFWtype, Qt::Key_F4); // not the drop-down's own F4
            f->sbDel->click();
            // F3 on the emptied list only gives the empty-table message; F2 then opens the editor,
            // which is why script.seen lists frmYiWuJGedit second.
            QTest::keyClick(f->DBGridEh1, Qt::Key_F3); // empty list now
            QTest::keyClick(f->DBGridEh1, Qt::Key_F2);
            rec.answer(2);
            QTest::keyClick(f->edtQryCode, Qt::Key_Escape);
            // Esc with answer 2 leaves the window open; the second Esc, with no answer set, closes
            // it.
            const bool stayed = f->isVisible();
            QTest::keyClick(f->edtQryCode, Qt::Key_Escape);
            // The script reports 1 only if the window became active, survived the first Esc and
            // closed on the second.
            return active && stayed && !f->isVisible() ? 1 : 0;
        });
        FindScreen(QStringLiteral("202"))(ScreenCall{});
        QCOMPARE(script.seen, (QStringList{"frmYiWuJGset", "frmYiWuJGedit"}));
        QCOMPARE(
            rec.texts(),
            (QStringList{"真的要删除当前衣物 \"西装\" 洗涤报价记录？", "真的要删除当前衣物 \"西装\" 洗涤报价记录？",
                         "真的要删除当前衣物 \"西装\" 洗涤报价记录？", "此表为空，没有记录需要修改！",
                         "真的要退 \"衣物洗涤价格设置\" 操作界面吗？", "真的要退 \"衣物洗涤价格设置\" 操作界面吗？"}));
        QCOMPARE(db.dm().QueryInt("select count(*) from t_FWprice"), 0);
        QVERIFY(FindScreen(QStringLiteral("201")) && FindScreen(QStringLiteral("205")));
    }
};

QTEST_MAIN(TestPrices)
#include "tst_prices.moc"
