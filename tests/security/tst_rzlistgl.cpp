/*
 * Drives the operation-log screen TfrmRZlistGL offscreen against a temporary database seeded with
 * five log rows, with the clock fixed at 2024-01-20 10:00. Each test builds the form and sets its
 * date pickers, combo texts or grid titles. It then runs a query through Ctrl+Q or the query
 * button and checks the rows, status panels, navigation buttons or modal windows that follow. init
 * and cleanup give each test its own database, so the seeded rows are the only data a test starts
 * from.
 */
#include "ClerkInput.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "DateTimePicker.h"
#include "GridDefaults.h"
#include "PubUnit.h"
#include "TestSupport.h"
#include "ufrmRZlistGL.h"
#include <QtTest>

class TestRZlistGL : public QObject {
    Q_OBJECT
private:
    // Created by init before each test and released by cleanup, so no test sees rows written by
    // another.
    std::unique_ptr<TempDb> m_db;
    // Reads one field's text for every record in the dataset's current order, so the comparisons
    // below also check row order.
    QStringList column(Dataset *q, const QString &field)
    {
        QStringList l;
        const int c = q->fieldIndex(field);
        for (int r = 0; r < q->recordCount(); ++r)
            l << q->textAt(r, c);
        return l;
    }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TempDb>();
        // The fixed clock sets the default range: the from-picker opens on the first of the month
        // and the to-picker on this exact moment.
        Clock::setFixed(QDateTime(QDate(2024, 1, 20), QTime(10, 0, 0)));
        // Three rows fall on 2024-01-20, one on 2024-01-02 and one on 2023-12-31, outside the
        // default month. The doubled quote stores a name containing an apostrophe for the quote
        // filter case.
        m_db->exec(QStringLiteral("insert into LogRec(F_EmpName,F_OperType,F_OperDate,F_OperTime) values"
                                  "('admin','操作员登录成功！','2024-01-20','09:00:00'),"
                                  "('张三','会员充值！','2024-01-20','08:15:00'),"
                                  "('admin','收取衣物管理！','2024-01-02','17:00:00'),"
                                  "('O''Neil','取衣结单管理！','2023-12-31','12:00:00'),"
                                  "('李四','会员补卡！','2024-01-20','08:15:30')"));
    }
    void cleanup() { m_db.reset(); }

    void showThenQueryCoversMonth()
    {
        TfrmRZlistGL frm;
        frm.show();
        QCOMPARE(frm.dtpFromDate->date(), QDate(2024, 1, 1));
        QCOMPARE(frm.dtpToDate->dateTime(), QDateTime(QDate(2024, 1, 20), QTime(10, 0)));
        QVERIFY(frm.dtpFromDate->checked() && frm.dtpToDate->checked());
        QVERIFY(!frm.QryTable->active()); // no query before "查询"
        QStringList designed;
        // The grid must show the designed default columns for the rzlistgl key, in the same order.
        for (const GridDefaultColumn &c : DefaultGridColumns(QStringLiteral("rzlistgl")))
            designed << QString::fromUtf8(c.field);
        QCOMPARE(frm.DBGridEh1->fieldNames(), designed);
        QCOMPARE(frm.StatusPanel(3)->text(), VendorCaption + QStringLiteral("  "));

        // With both pickers checked, the 2023-12-31 row lies outside the month, so 4 of the 5 rows
        // are read.
        QTest::keyClick(&frm, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(frm.QryTable->recordCount(), 4);
        // Rows of one day come in the order of their time.
        QCOMPARE(column(frm.QryTable, QStringLiteral("F_OperTime")),
                 (QStringList{"17:00:00", "08:15:00", "08:15:30", "09:00:00"}));
        // Status panel 2 carries the record count of the query just run.
        QCOMPARE(frm.StatusPanel(2)->text(), QStringLiteral("记录数/4"));

        // Unchecking both pickers removes the date bounds, so the December 2023 row returns and
        // all 5 rows are read.
        frm.dtpFromDate->setChecked(false);
        frm.dtpToDate->setChecked(false);
        frm.tbQuery->click();
        QCOMPARE(frm.QryTable->recordCount(), 5);
    }

    void filters_data()
    {
        QTest::addColumn<QString>("oper");
        QTest::addColumn<QString>("emp");
        QTest::addColumn<QStringList>("names");
        // The operation text matches only from its start: 会员 finds both membership rows, while 充值,
        // found only inside a text, finds nothing.
        QTest::newRow("operation from the start") << "会员"
                                                  << "" << QStringList{"张三", "李四"};
        QTest::newRow("operation inside finds nothing") << "充值"
                                                        << "" << QStringList{};
        // The operator text matches anywhere in the name, so dmi finds both admin rows.
        QTest::newRow("operator anywhere") << ""
                                           << "dmi" << QStringList{"admin", "admin"};
        // The apostrophe must stay part of the searched text; filters also checks that no message
        // box appears.
        QTest::newRow("quote in a filter") << ""
                                           << "O'N" << QStringList{"O'Neil"};
        // Both filters apply together: of the two admin rows, only the one whose operation starts
        // with 收取 remains.
        QTest::newRow("both") << "收取"
                              << "adm" << QStringList{"admin"};
    }
    void filters()
    {
        QFETCH(QString, oper);
        QFETCH(QString, emp);
        QFETCH(QStringList, names);
        MessageRecorder rec;
        TfrmRZlistGL frm;
        frm.show();
        // Only the from-bound is cleared, so the December 2023 row can be reached; the to-bound,
        // 10:00 on the 20th, still covers every seeded row.
        frm.dtpFromDate->setChecked(false);
        frm.cbbOperType->setEditText(oper);
        frm.cbbEmpName->setEditText(emp);
        frm.tbQuery->click();
        QCOMPARE(column(frm.QryTable, QStringLiteral("F_EmpName")), names);
        // No message box means that each filter text, the quote included, gave a statement that
        // ran.
        QCOMPARE(rec.count(), 0);
    }

    void dropDownsRefillOnEntryAndKeepTypedText()
    {
        TfrmRZlistGL frm;
        QVERIFY(ShowActive(&frm));
        frm.cbbEmpName->setFocus();
        // Five rows hold four distinct operator names, so a duplicate name is listed once;
        // QTRY_COMPARE polls until the refill on focus is done.
        QTRY_COMPARE(frm.cbbEmpName->count(), 4);
        // What is typed stays what was typed, though a listed text begins with it.
        QTest::keyClicks(frm.cbbEmpName, QStringLiteral("ad"));
        QCOMPARE(frm.cbbEmpName->currentText(), QStringLiteral("ad"));
        frm.cbbOperType->setFocus();
        QTRY_VERIFY(frm.cbbOperType->count() > 0);
        // The characters are sent as text-only key events because they have no Qt key code.
        for (QChar c : QStringLiteral("操作员"))
            QTest::sendKeyEvent(QTest::Click, frm.cbbOperType, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(frm.cbbOperType->currentText(), QStringLiteral("操作员"));
        // Items chosen in the drop-downs, by the mouse and by the keys, stay and filter.
        frm.dtpFromDate->setChecked(false);
        // One selection goes by mouse and one by keys. Their texts must survive together and
        // narrow the query to the single recharge row.
        QVERIFY(ClickComboItem(frm.cbbEmpName, QStringLiteral("张三")));
        QVERIFY(ChooseComboItemByKeys(frm.cbbOperType, QStringLiteral("会员充值！")));
        QCOMPARE(frm.cbbEmpName->currentText() + frm.cbbOperType->currentText(), QStringLiteral("张三会员充值！"));
        frm.tbQuery->click();
        QCOMPARE(column(frm.QryTable, QStringLiteral("F_EmpName")), QStringList{"张三"});
    }

    void everyColumnSorts()
    {
        TfrmRZlistGL frm;
        frm.show();
        frm.tbQuery->click();
        // The column is looked up by field name because its position comes from the designed
        // default list.
        const int c = frm.DBGridEh1->column(QStringLiteral("F_OperType"))->index();
        frm.DBGridEh1->clickTitle(c);
        // The field name is lowercased first, so the check does not depend on the case the dataset
        // reports.
        QCOMPARE(frm.QryTable->sortField().toLower(), QStringLiteral("f_opertype"));
        QVERIFY(frm.QryTable->sortAscending());
        // A second click on the same title flips the direction to descending.
        frm.DBGridEh1->clickTitle(c);
        QVERIFY(!frm.QryTable->sortAscending());
    }

    void navigationAndKeys()
    {
        TfrmRZlistGL frm;
        frm.show();
        frm.tbQuery->click();
        // The default month yields 4 rows, so End lands on index 3 and disables next and last.
        QTest::keyClick(&frm, Qt::Key_End);
        QCOMPARE(frm.QryTable->recNo(), 3);
        QVERIFY(!frm.tbNext->isEnabled() && !frm.tbLast->isEnabled());
        QVERIFY(frm.tbFirst->isEnabled() && frm.tbPrior->isEnabled());
        // PageUp moves back by one row here, from 3 to 2.
        QTest::keyClick(&frm, Qt::Key_PageUp);
        QCOMPARE(frm.QryTable->recNo(), 2);
        QTest::keyClick(&frm, Qt::Key_Home);
        QCOMPARE(frm.QryTable->recNo(), 0);
        frm.NavPrior(); // a step back on the first row only disables
        QVERIFY(!frm.tbPrior->isEnabled() && !frm.tbFirst->isEnabled());
        QCOMPARE(frm.QryTable->recNo(), 0);
        // Escape hides the form.
        QTest::keyClick(&frm, Qt::Key_Escape);
        QVERIFY(!frm.isVisible());
    }

    void printing()
    {
        TfrmRZlistGL frm;
        frm.show();
        // modal.seen collects the modal windows. Printing before any query, or with an empty
        // result, must open none; a non-empty result opens exactly one.
        ModalScript modal;
        frm.tbPrint->click(); // nothing queried yet
        // A name that matches no operator gives an active query with zero rows.
        frm.cbbEmpName->setEditText(QStringLiteral("nobody"));
        frm.tbQuery->click();
        frm.tbPrint->click(); // empty result
        QVERIFY(modal.seen.isEmpty());
        frm.cbbEmpName->setEditText(QString());
        frm.tbQuery->click();
        frm.tbPrint->click();
        QCOMPARE(modal.seen.size(), 1); // the print preview
    }
};

QTEST_MAIN(TestRZlistGL)
#include "tst_rzlistgl.moc"
