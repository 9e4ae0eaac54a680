/*
 * Tests operator administration: the editor TFrmLimitGl, opened with 0 for a new operator or with
 * an OperList F_ID for an existing one, and the list TfrmOperGl with its grid over QryOper.
 * addOperator seeds operators and rows reads tables back as "a|b" strings, so each test compares
 * database contents as plain lists. Covered are adding, refused saves that leave both tables
 * untouched, editing and renaming with permission rows following the name, rollback of a failed
 * save, changes made meanwhile through a second connection, and the list's filter, delete and
 * edit.
 */
#include "ClerkInput.h"
#include "Connection.h"
#include "DBGridEh.h"
#include "Dataset.h"
#include "OperatorStore.h"
#include "PubUnit.h"
#include "SupportLib.h"
#include "TestSupport.h"
#include "uFrmLimitGl.h"
#include "ufrmOperGl.h"
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Each row becomes its cells' text joined with '|' in query order; booleans read back as "true" or
// "false", as addNewOperator expects.
QStringList rows(TempDb &db, const QString &sql)
{
    QStringList l;
    for (const Row &r : db.cnn().select(sql).rows) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << v.toString();
        l << cells.join(QLatin1Char('|'));
    }
    return l;
}

// Reads the grid's first column once per record of QryOper, so it reports what the list displays
// rather than what the table holds.
QStringList operatorNames(TfrmOperGl &f)
{
    QStringList l;
    for (int r = 0; r < f.QryOper->recordCount(); ++r)
        l << f.DBGridEh1->cellText(r, 0);
    return l;
}

// Checks each catalogue entry whose text is in lines; texts missing from the catalogue are ignored
// and nothing is unchecked.
void tick(TFrmLimitGl &f, const QStringList &lines)
{
    for (int i = 0; i < f.clbLimits->count(); ++i)
        if (lines.contains(f.clbLimits->item(i)->text()))
            f.clbLimits->item(i)->setCheckState(Qt::Checked);
}

// Every seeded operator gets password "pw", the remark 备注 and F_xtFlag 1; name and limits enter
// the SQL unescaped, so they must hold no quote. The returned id is the highest F_ID, taken as the
// row just added.
int addOperator(TempDb &db, const QString &name, const QStringList &limits, bool disabled = false)
{
    db.exec(
        QStringLiteral("insert into OperList(F_Name,F_PassWord,F_Mem,F_Flag,F_xtFlag) values('%1','%2','备注',%3,1)")
            .arg(name, SavePass(QStringLiteral("pw")), disabled ? "1" : "0"));
    for (const QString &l : limits)
        db.exec(QStringLiteral("insert into OperLimit(F_OperName,F_lmtName) values('%1','%2')").arg(name, l));
    return db.dm().QueryInt(QStringLiteral("select max(F_ID) from OperList"));
}
} // namespace

class TestOperators : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addNewOperator()
    {
        TempDb db;
        // The employee names include a blank and a duplicate, so the combo must offer 张三 once.
        db.exec("insert into t_code(F_Name,F_type) values('张三','empname'),('  ','empname'),('张三','empname')");
        MessageRecorder rec;
        TFrmLimitGl f(0);
        QSignalSpy saved(&f, &TFrmLimitGl::saved);
        QVERIFY(ShowActive(&f));
        QCOMPARE(f.clbLimits->count(), 34); // the offered catalogue
        // The names are counted only after the combo gets focus and pending events run.
        f.cbbName->setFocus();
        QApplication::processEvents();
        QCOMPARE(f.cbbName->count(), 1); // distinct, non-blank employee names
        f.btnAll->click();
        QCOMPARE(f.CheckedPermissions().size(), 34);
        f.btnClear->click();
        QVERIFY(f.CheckedPermissions().isEmpty());

        QVERIFY(ClickComboItem(f.cbbName, QStringLiteral("张三")));
        QCOMPARE(f.cbbName->currentText(), QStringLiteral("张三"));
        // Surrounding blanks are kept: the password is stored as " p ".
        f.edtPassWord->setText(QStringLiteral(" p "));
        f.edtPassWord1->setText(QStringLiteral(" p "));
        f.memMem->setPlainText(QStringLiteral("早班"));
        f.cbFlag->setChecked(true);
        tick(f, {QStringLiteral("收取衣物"), QStringLiteral("选项...")});
        f.btnSave->click();

        QCOMPARE(rec.count(), 0);
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.first().first().toString(), QStringLiteral("张三"));
        // cbFlag is saved to F_Flag; F_xtFlag reads false for the new operator.
        QCOMPARE(rows(db, "select F_Name, F_Mem, F_Flag, F_xtFlag from OperList where F_Name <> 'admin'"),
                 QStringList{"张三|早班|true|false"});
        QCOMPARE(GetPass(db.dm().QueryString("select F_PassWord from OperList where F_Name = '张三'")), " p ");
        // Rows follow the checked catalogue entries, not the order of the list given to tick.
        QCOMPARE(rows(db, "select F_OperName, F_lmtName from OperLimit order by F_ID"),
                 (QStringList{"张三|选项...", "张三|收取衣物"}));
        // A new operator leaves the editor open and empty for the next one.
        QVERIFY(f.isVisible());
        QVERIFY(f.cbbName->currentText().isEmpty() && f.edtPassWord->text().isEmpty() && !f.cbFlag->isChecked());
        QVERIFY(f.CheckedPermissions().isEmpty());
    }

    // Each row says whether clerk is edited rather than a new operator, the name typed, the
    // confirmation for password "p", the single message expected and the widget that must then
    // hold focus.
    void refusedSaves_data()
    {
        QTest::addColumn<bool>("editClerk");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("blank name") << false << "  "
                                    << "p"
                                    << "操作员名称不能为空！"
                                    << "cbbName";
        QTest::newRow("confirmation differs") << false << "new"
                                              << "P"
                                              << "验正码不正确，请重新确认输入！"
                                              << "edtPassWord1";
        // The built-in admin clashes whatever the letter case.
        QTest::newRow("admin in capitals") << false << "ADMIN"
                                           << "p"
                                           << "操作员名称重复，请重新输入！"
                                           << "cbbName";
        QTest::newRow("rename onto another") << true << "cashier"
                                             << "p"
                                             << "操作员名称重复，请重新输入！"
                                             << "cbbName";
    }
    void refusedSaves()
    {
        QFETCH(bool, editClerk);
        QFETCH(QString, name);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        TempDb db;
        const int clerk = addOperator(db, "clerk", {"收取衣物"});
        addOperator(db, "cashier", {});
        // Snapshot of both tables, compared after the save to prove a refusal writes nothing.
        const QStringList before = rows(db, "select * from OperList") + rows(db, "select * from OperLimit");
        MessageRecorder rec;
        TFrmLimitGl f(editClerk ? clerk : 0);
        f.show();
        // The editor is made active so focusWidget reports where the refusal put focus.
        QApplication::setActiveWindow(&f);
        f.cbbName->setEditText(name);
        f.edtPassWord->setText(QStringLiteral("p"));
        f.edtPassWord1->setText(confirm);
        f.btnSave->click();
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{message, 0}}));
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
        QVERIFY(f.isVisible());
        QCOMPARE(rows(db, "select * from OperList") + rows(db, "select * from OperLimit"), before);
    }

    void editAndRename()
    {
        TempDb db;
        const int clerk = addOperator(db, "clerk", {"收取衣物", "取衣结单"});
        MessageRecorder rec;
        {
            // Loading clerk fills both password boxes with the plain stored password and checks
            // its permissions.
            TFrmLimitGl f(clerk);
            f.show();
            QCOMPARE(f.cbbName->currentText(), QStringLiteral("clerk"));
            QCOMPARE(f.edtPassWord->text(), QStringLiteral("pw"));
            QCOMPARE(f.edtPassWord1->text(), QStringLiteral("pw"));
            QCOMPARE(f.memMem->toPlainText(), QStringLiteral("备注"));
            QVERIFY(f.cbxtFlag->isChecked());
            QCOMPARE(f.CheckedPermissions(), (QStringList{"收取衣物", "取衣结单"}));
            // Saving under its own name is no duplicate; an existing operator closes the editor.
            f.btnSave->click();
            QCOMPARE(rec.count(), 0);
            QCOMPARE(f.result(), int(QDialog::Accepted));
        }
        {
            TFrmLimitGl f(clerk);
            f.show();
            // Renamed to cashier with a fresh permission set, the rows under clerk must not
            // remain.
            f.cbbName->setEditText(QStringLiteral("cashier"));
            f.btnClear->click();
            tick(f, {QStringLiteral("会员充值")});
            f.btnSave->click();
            QCOMPARE(rec.count(), 0);
        }
        QCOMPARE(rows(db, "select F_OperName, F_lmtName from OperLimit"), QStringList{"cashier|会员充值"});
        // A later operator under the old name starts with nothing.
        TFrmLimitGl f(0);
        f.show();
        f.cbbName->setEditText(QStringLiteral("clerk"));
        f.btnSave->click();
        QCOMPARE(rows(db, "select F_OperName, F_lmtName from OperLimit"), QStringList{"cashier|会员充值"});
    }

    void failedSaveRollsBack()
    {
        TempDb db;
        // Without OperLimit the save fails; the OperList count staying at 1 shows the new
        // operator's row did not remain.
        db.exec("drop table OperLimit");
        MessageRecorder rec;
        TFrmLimitGl f(0);
        f.show();
        f.cbbName->setEditText(QStringLiteral("clerk"));
        f.btnSave->click();
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{"保存失败，请检测数据库连接！", 3}}));
        QCOMPARE(db.dm().QueryInt("select count(*) from OperList"), 1);
        QVERIFY(f.isVisible());
        // The editor stays open and keeps the typed name.
        QCOMPARE(f.cbbName->currentText(), QStringLiteral("clerk"));
    }

    // Another counter changed the operator after it was read: the editor says so and keeps
    // what was typed; the list's delete is refused too.
    void anotherCountersChangeIsTold()
    {
        TempDb db;
        const int clerk = addOperator(db, "clerk", {"收取衣物"});
        MessageRecorder rec;
        // A second connection to the same database file plays the other counter.
        TdmData counter2;
        QVERIFY(counter2.ConnectTo(db.dbFile()));
        {
            TFrmLimitGl f(clerk);
            f.show();
            // A permission added after the editor read clerk counts as a change by another
            // counter.
            counter2.Exec("insert into OperLimit(F_OperName,F_lmtName) values('clerk','会员充值')");
            f.memMem->setPlainText(QStringLiteral("晚班"));
            f.btnSave->click();
            QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{ChangedByOtherText, 2}}));
            QVERIFY(f.isVisible());
            QCOMPARE(f.memMem->toPlainText(), QStringLiteral("晚班"));
            // Nothing typed is written: OperList keeps 备注 and OperLimit keeps both rows.
            QCOMPARE(rows(db, "select F_Mem from OperList where F_Name = 'clerk'"), QStringList{"备注"});
            QCOMPARE(rows(db, "select F_lmtName from OperLimit order by F_ID"), (QStringList{"收取衣物", "会员充值"}));
        }
        rec.clear();
        TfrmOperGl list;
        list.show();
        QVERIFY(list.QryOper->locate("F_Name", "clerk"));
        // The list's current row is renamed through the other connection while the list still
        // shows clerk.
        counter2.Exec("update OperList set F_Name = 'cashier' where F_Name = 'clerk'");
        list.btnDelete->click(); // answered yes
        QCOMPARE(rec.messages.last(), qMakePair(ChangedByOtherText, 2));
        // The renamed row survives the delete, and the list is refreshed to show it.
        QCOMPARE(rows(db, "select F_Name from OperList order by F_ID"), (QStringList{"admin", "cashier"}));
        QCOMPARE(operatorNames(list), (QStringList{"admin", "cashier"}));
    }

    void operatorList()
    {
        TempDb db;
        addOperator(db, "clerk", {"收取衣物"});
        addOperator(db, "gone", {"会员充值"}, true);
        MessageRecorder rec;
        ModalScript script;
        TfrmOperGl f;
        // The model tester checks the grid model's consistency through every filter change, delete
        // and edit below.
        QAbstractItemModelTester tester(f.DBGridEh1->gridModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.show();
        // Disabled operators stay hidden until cbShowFlag is ticked.
        QCOMPARE(operatorNames(f), (QStringList{"admin", "clerk"}));
        f.cbShowFlag->setChecked(true);
        QCOMPARE(operatorNames(f), (QStringList{"admin", "clerk", "gone"}));
        // Moving the current record updates the remark and flag widgets.
        f.QryOper->locate("F_Name", "clerk");
        QCOMPARE(f.memMem->toPlainText(), QStringLiteral("备注"));
        QVERIFY(f.cbxtFlag->isChecked());

        // The built-in operator is neither edited nor deleted.
        f.QryOper->locate("F_Name", "admin");
        f.btnEdit->click();
        f.btnDelete->click();
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{"此用户为系统默认用户，不能修改和编辑！", 3},
                                                           {"此用户为系统默认用户，不能删除！", 3}}));
        // No editor dialog was opened for admin.
        QVERIFY(script.seen.isEmpty());

        // Deleting asks first; declined, nothing goes; confirmed, the permissions go too.
        rec.clear();
        f.QryOper->locate("F_Name", "gone");
        // With answer 2 the first delete question is declined and nothing goes; the second click
        // asks again and deletes.
        rec.answer(2);
        f.btnDelete->click();
        QCOMPARE(db.dm().QueryInt("select count(*) from OperList where F_Name = 'gone'"), 1);
        f.btnDelete->click();
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{"真的要删除当前操作员 \"gone\" 吗？", 1},
                                                           {"真的要删除当前操作员 \"gone\" 吗？", 1}}));
        QCOMPARE(operatorNames(f), (QStringList{"admin", "clerk"}));
        // Deleting gone removed its permission row too.
        QCOMPARE(rows(db, "select F_OperName from OperLimit"), QStringList{"clerk"});

        // A double click edits the current operator; after the save the list stands on it.
        script.then([](QDialog *d) {
            auto *e = qobject_cast<TFrmLimitGl *>(d);
            e->cbbName->setEditText(QStringLiteral("clerk2"));
            e->btnSave->click();
            return e->result();
        });
        f.QryOper->locate("F_Name", "clerk");
        // Row 1 is clerk, the second name shown; the double click opens the editor that the queued
        // action drives.
        f.DBGridEh1->doubleClicked(f.DBGridEh1->model()->index(1, 0));
        QCOMPARE(script.seen, QStringList{"FrmLimitGl"});
        QCOMPARE(operatorNames(f), (QStringList{"admin", "clerk2"}));
        QCOMPARE(f.QryOper->asString("F_Name"), QStringLiteral("clerk2"));
        // Only the two delete questions were recorded; the edit added no message.
        QCOMPARE(rec.count(), 2);
    }

    void editOnEmptyList()
    {
        TempDb db;
        // Every operator, admin included, is flagged disabled, so the default list is empty and
        // edit has no record to act on.
        db.exec("update OperList set F_Flag = 1");
        MessageRecorder rec;
        ModalScript script;
        TfrmOperGl f;
        f.btnEdit->click();
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{"此表为空，没有记录需要修改！", 3}}));
        QVERIFY(script.seen.isEmpty());
    }
};

QTEST_MAIN(TestOperators)
#include "tst_operators.moc"
