// The member list on the real window, with the editor, recharge and card dialogs it opens.
#include "ClerkInput.h"
#include "Clock.h"
#include "Connection.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "DateTimePicker.h"
#include "MemberFixture.h"
#include "ufrmHYbkEdit.h"
#include "ufrmHYcltEdit.h"
#include "ufrmHYcltGL.h"
#include "ufrmHYczEdit.h"
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {
// Scans every row of the side list and returns the first one whose second column shows the given
// text. It returns -1 when no row matches, so callers must check the result before using it.
int sideRow(TfrmHYcltGL &f, const QString &value)
{
    for (int r = 0; r < f.vleList->rowCount(); ++r)
        if (f.vleList->item(r, 1)->text() == value)
            return r;
    return -1;
}

// Selects a side-list entry by emitting cellClicked for its row in column 1, with no mouse event
// involved. On a miss, QVERIFY returns only from this helper, so the calling test carries on and
// fails at its next comparison.
void clickSide(TfrmHYcltGL &f, const QString &value)
{
    const int r = sideRow(f, value);
    QVERIFY(r >= 0);
    Q_EMIT f.vleList->cellClicked(r, 1);
}
} // namespace

// QTEST_MAIN runs each private slot as one test case, and Qt Test calls cleanup after every one of
// them.
class TestMemberList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Hands Clock::setFixed a default-constructed QDateTime after each case, so every test starts
    // from the same clock setting.
    void cleanup() { Clock::setFixed(QDateTime()); }

    void openingAndFilters()
    {
        MemberShop db;
        db.member("HY001", "王芳", "2026-12-05");
        // HY002 registered on 2026-11-20, before the month begins, and carries its own type and
        // memo for the search and side-list checks.
        db.member("HY002", "李丽", "2026-11-20", "F_type = 'VIP会员', F_memo1 = '老客户'");
        // HY003 is disabled by F_flag = 1, so the default list leaves it out.
        db.member("HY003", "停用者", "2026-12-03", "F_flag = 1");
        db.member("HY004", "赵强", "2026-12-12", "F_HYjibie = '银卡'");
        MessageRecorder rec;
        TfrmHYcltGL f;
        // The tester watches the grid's model for the whole test and reports any inconsistent
        // change as a QtTest failure.
        QAbstractItemModelTester tester(f.DBGridEh1->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.show();
        // Lets anything queued by show run before the first assertions read the query.
        QApplication::processEvents();
        // This month's enabled members; the status bar counts them.
        QCOMPARE(codes(f.QryMain), (QStringList{"HY001", "HY004"}));
        QCOMPARE(f.StatusPanel(2)->text(), QStringLiteral("记录数：2"));
        // The from-date defaults to the first day of the current month, which is 2026-12-01 here.
        QCOMPARE(f.dtpFromDate->date(), QDate(2026, 12, 1));
        // Every member registered up to today.
        f.dtpFromDate->setChecked(false);
        // Without a lower date bound the 000000 row appears as well, but HY003 is still hidden
        // because disabled rows stay excluded.
        QCOMPARE(codes(f.QryMain), (QStringList{"000000", "HY001", "HY002", "HY004"}));
        // A text without a search type is ignored; a type applies it and a new type empties it.
        f.Edit1->setText("李");
        // All four rows remain, because the search combo is still at its starting entry.
        QCOMPARE(codes(f.QryMain).size(), 4);
        f.ComboBox1->setCurrentIndex(1);
        QVERIFY(f.Edit1->text().isEmpty());
        f.Edit1->setText("李");
        // With search type index 1, 李 picks out only HY002, whose name is 李丽.
        QCOMPARE(codes(f.QryMain), QStringList{"HY002"});
        f.ComboBox1->setCurrentIndex(3);
        // With type index 3, the partial text 老客 still finds HY002, the only member whose F_memo1
        // is 老客户.
        f.Edit1->setText("老客");
        QCOMPARE(codes(f.QryMain), QStringList{"HY002"});
        // Emptying the box restores the four rows before the side list is tested.
        f.Edit1->clear();
        // Side list: the members' own types, then levels; "全部" lifts the condition.
        QCOMPARE(f.vleList->item(0, 1)->text(), QStringLiteral("全部"));
        // The VIP会员 entry exists only because HY002 carries that type.
        clickSide(f, "VIP会员");
        QCOMPARE(codes(f.QryMain), QStringList{"HY002"});
        clickSide(f, "全部");
        QCOMPARE(codes(f.QryMain).size(), 4);
        f.cbbListType->setCurrentIndex(1);
        // QComboBox emits activated only on user interaction, so the test emits it by hand after
        // changing the index in code.
        Q_EMIT f.cbbListType->activated(1);
        // The header changes to 会员级别, which shows the side list now offers levels instead of
        // types.
        QCOMPARE(f.vleList->horizontalHeaderItem(1)->text(), QStringLiteral("会员级别"));
        clickSide(f, "银卡");
        // Only HY004 was given the level 银卡.
        QCOMPARE(codes(f.QryMain), QStringList{"HY004"});
        clickSide(f, "全部");
        // Disabled members on request, in red; the count waits for the next query.
        f.cbFlag->setChecked(true);
        // Checking cbFlag reruns the query with HY003 included, which gives five rows.
        QCOMPARE(codes(f.QryMain), (QStringList{"000000", "HY001", "HY002", "HY003", "HY004"}));
        // In code order HY003 sits on row 3; its text is red, while HY001 on row 1 keeps its
        // normal colour.
        QCOMPARE(f.DBGridEh1->cellColors(3, 0).text, QColor(Qt::red));
        QVERIFY(f.DBGridEh1->cellColors(1, 0).text != QColor(Qt::red));
        // The panel still shows the 4 from the query before cbFlag, not the five rows now on
        // screen.
        QCOMPARE(f.StatusPanel(2)->text(), QStringLiteral("记录数：4"));
        // The stand-in birthday shows blank, a real date as it is.
        const int birthday = f.DBGridEh1->column("F_CSdate")->index();
        // HY001 was created without an F_CSdate setting, and its birthday cell shows empty text.
        QCOMPARE(f.DBGridEh1->cellText(1, birthday), QString());
        QCOMPARE(f.DBGridEh1->cellText(1, f.DBGridEh1->column("F_beginDate")->index()), QStringLiteral("2026-12-05"));
        // None of the steps above may raise a message box.
        QCOMPARE(rec.count(), 0);
    }

    void navigationKeys()
    {
        MemberShop db;
        // All three members registered this month, so all three pass the default filter.
        for (const char *c : {"HY001", "HY002", "HY003"})
            db.member(c, "甲", "2026-12-05");
        TfrmHYcltGL f;
        f.show();
        QApplication::processEvents();
        f.DBGridEh1->setFocus();
        QTest::keyClick(f.DBGridEh1, Qt::Key_End);
        // End moves to the last of the three rows, which is recNo 2 because record numbers start
        // at zero.
        QCOMPARE(f.QryMain->recNo(), 2);
        // The toolbar follows the current record: at the end, Last and Next are disabled and First
        // stays enabled.
        QVERIFY(!f.tbLast->isEnabled() && !f.tbNext->isEnabled() && f.tbFirst->isEnabled());
        QTest::keyClick(f.DBGridEh1, Qt::Key_PageUp);
        // In this three-row list, PageUp from the last row lands on recNo 1.
        QCOMPARE(f.QryMain->recNo(), 1);
        QTest::keyClick(f.DBGridEh1, Qt::Key_Home);
        QCOMPARE(f.QryMain->recNo(), 0);
        // At recNo 0 the pattern is reversed: First and Prior are disabled and Next is enabled.
        QVERIFY(!f.tbFirst->isEnabled() && !f.tbPrior->isEnabled() && f.tbNext->isEnabled());
        // Inside the search box Home and Delete edit the text.
        f.Edit1->setText("ab");
        f.Edit1->setFocus();
        QTest::keyClick(f.Edit1, Qt::Key_Home);
        QTest::keyClick(f.Edit1, Qt::Key_Delete);
        // Home puts the cursor before "a" and Delete removes it, so the grid's navigation keys
        // must not act while the edit has focus.
        QCOMPARE(f.Edit1->text(), QStringLiteral("b"));
    }

    void printsOnlyWithRows()
    {
        MemberShop db;
        // Copies the report layout to Qr/frHYcltGL.fr3 beside the test database before printing.
        QDir().mkpath(db.dir() + "Qr");
        QVERIFY(QFile::copy(QStringLiteral(CORVANE_RESOURCES "/Qr/frHYcltGL.fr3"), db.dir() + "Qr/frHYcltGL.fr3"));
        MessageRecorder rec;
        ModalScript script;
        TfrmHYcltGL f;
        f.show();
        QApplication::processEvents();
        QVERIFY(f.QryMain->isEmpty()); // nobody registered this month
        f.tbPrint->click();
        // Printing with no rows opens no modal dialog at all.
        QVERIFY(script.seen.isEmpty());
        f.dtpFromDate->setChecked(false);
        f.tbPrint->click();
        // Once rows are shown, printing opens exactly one modal, the frxPreview, and no message.
        QCOMPARE(script.seen, QStringList{"frxPreview"});
        QCOMPARE(rec.count(), 0);
    }

    void deleteMember()
    {
        MemberShop db;
        db.member("HY001", "王芳", "2026-12-05");
        db.member("HY002", "李丽", "2026-12-06");
        // HY001 gets an order and a recharge, so the delete can be shown to remove them along with
        // the member.
        Fixture::addOrder(db, "XY20261205001", "HY001", "oo");
        db.recharge("HY001", 100);
        MessageRecorder rec;
        // The first confirmation receives answer 2, and the list shows afterwards that the member
        // was kept.
        rec.answer(2);
        TfrmHYcltGL f;
        f.show();
        QApplication::processEvents();
        f.QryMain->first();
        f.tbDel->click();
        // The question names the member's code and is sent as a MessSystemQuestion.
        QCOMPARE(rec.messages.first(), qMakePair(QStringLiteral("删除当前会员 \"HY001\"，会删除当前会员\n"
                                                                "的所有相关资料，真的要删除当前会员吗？"),
                                                 int(MessSystemQuestion)));
        QCOMPARE(codes(f.QryMain), (QStringList{"HY001", "HY002"}));
        // After the clear, the second click goes through to deletion, so the answer set at the
        // start no longer holds it back.
        rec.clear();
        f.tbDel->click();
        QCOMPARE(rec.texts().last(), QStringLiteral("删除会员资料成功！"));
        QCOMPARE(codes(f.QryMain), QStringList{"HY002"});
        // Order detail, order header and recharge rows all disappear; only HY001 had any of them.
        QCOMPARE(db.dm().ScalarInt("select count(*) from XYbillD"), 0);
        QCOMPARE(db.dm().ScalarInt("select count(*) from XYbillM"), 0);
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_CZrec"), 0);
        // The walk-in member is not deleted, and not asked about.
        rec.clear();
        // The 000000 row is outside this month's filter, so the date bound is lifted before the
        // test locates it.
        f.dtpFromDate->setChecked(false);
        QVERIFY(f.QryMain->locate("F_code", "000000"));
        f.tbDel->click();
        // The refusal is a single plain message of type 0, with no question asked first.
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{"散客为系统默认会员，不能删除！", 0}}));
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_client where F_code = '000000'"), 1);
    }

    void continuousAdd()
    {
        MemberShop db;
        // Seeds the level 金卡 with rate 8.5, so the editor's level drop-down has an entry to pick.
        db.exec("insert into t_zheKou(F_code,F_name,F_rate) values('0001','金卡',8.5)");
        db.member("HY001", "王芳", "2026-12-05");
        MessageRecorder rec;
        ModalScript script;
        TfrmHYcltGL f;
        f.show();
        QApplication::processEvents();
        QStringList shownCodes;
        // The flags start opposite to the expected values, which proves the callback really set
        // them.
        bool navigatorShown = true, continuousShown = false;
        // The callback drives the modal editor while it is open, and its return value becomes the
        // dialog's result.
        script.then([&](QDialog *d) {
            auto *e = qobject_cast<TfrmHYcltEdit *>(d);
            // QVERIFY returns from its enclosing function, so it sits in an immediately called
            // void lambda and the outer lambda can still return an int.
            [&] { QVERIFY(ShowActive(d)); }();
            navigatorShown = e->DBNavigator1->isVisible();
            continuousShown = e->CheckBox1->isVisible();
            // Two members are saved in one session; with continuous add, Button1 saves and leaves
            // the dialog open for the next member.
            for (const char *name : {"甲", "乙"}) {
                shownCodes << e->edtCode->text();
                e->edtName->setText(QString::fromUtf8(name));
                // The first one gets a level from the drop-down, by the mouse.
                if (shownCodes.size() == 1)
                    [&] { QVERIFY(ClickComboItem(e->cbbHYjibie, "金卡")); }();
                e->Button1->click();
            }
            // Still open and empty for the next member.
            shownCodes << e->edtCode->text() << e->edtName->text() << (e->rbFemale->isChecked() ? "女" : "男")
                       << e->cbbHYjibie->currentText();
            // Button2 closes the editor after the reset fields have been read.
            e->Button2->click();
            return d->result();
        });
        f.tbNew->click();
        QCOMPARE(script.seen, QStringList{"frmHYcltEdit"});
        // Adding hides the record navigator and shows the continuous-add box.
        QVERIFY(!navigatorShown && continuousShown);
        // The first two entries are the codes shown before each save and the third is shown after
        // both saves; then come the reset name, sex 女 and an empty level.
        QCOMPARE(shownCodes, (QStringList{"HY20261212001", "HY20261212001", "HY20261212002", "", "女", ""}));
        // 甲 stores 金卡 together with its copied rate of 8.5, while 乙 stores an empty level and 0.0.
        QCOMPARE(db.dm().QueryString("select F_HYjibie||'|'||F_HYzhekou from t_client where F_name = '甲'"),
                 QStringLiteral("金卡|8.5"));
        QCOMPARE(db.dm().QueryString("select F_HYjibie||'|'||F_HYzhekou from t_client where F_name = '乙'"),
                 QStringLiteral("|0.0"));
        // Both new members were registered today, so they pass the month filter and sort after
        // HY001.
        QCOMPARE(codes(f.QryMain), (QStringList{"HY001", "HY20261212001", "HY20261212002"}));
        // When the editor closes, the list is on the last member saved.
        QCOMPARE(f.QryMain->asString("F_name"), QStringLiteral("乙")); // on the last row
        QCOMPARE(rec.count(), 0);
    }

    void editWithNavigatorAndLevel()
    {
        MemberShop db;
        db.exec("insert into t_zheKou(F_code,F_name,F_rate) values('0001','金卡',8.5),('0002','银卡',9)");
        db.exec("insert into t_code(F_name,F_type) values('普通会员','hytype'),('VIP会员','hytype')");
        db.member("HY001", "王芳", "2026-12-05");
        // HY002 has a real birthday and the sex 男, so moving to it shows values that differ from
        // HY001's.
        db.member("HY002", "李丽", "2026-12-06", "F_CSdate = '1988-04-02', F_sex = '男'");
        MessageRecorder rec;
        ModalScript script;
        TfrmHYcltGL f;
        f.show();
        QApplication::processEvents();
        QStringList seen;
        script.then([&](QDialog *d) {
            auto *e = qobject_cast<TfrmHYcltEdit *>(d);
            [&] { QVERIFY(ShowActive(d)); }();
            // For HY001 the editor shows an unchecked birthday and the stored discount 9.5, not
            // 金卡's current rate of 8.5.
            seen << e->windowTitle() << e->edtCode->text() << QString::number(e->dtpCSdate->checked())
                 << e->cbbHYjibie->currentText() << QString::number(e->rceHYzheKou->value());
            // nbNext moves the open editor to HY002 without closing it.
            e->nbNext->click();
            seen << e->edtCode->text() << e->dtpCSdate->date().toString("yyyy-MM-dd")
                 << (e->rbMale->isChecked() ? "男" : "女");
            // The editor goes back to HY001 before the edits, so the save applies to the first
            // member.
            e->nbFirst->click();
            // Choosing a level in its drop-down copies its rate; the type is chosen the same way.
            [&] {
                QVERIFY(ClickComboItem(e->cbbHYjibie, "银卡"));
                QCOMPARE(e->cbbHYjibie->currentText(), QStringLiteral("银卡"));
                QVERIFY(ClickComboItem(e->cbbType, "VIP会员"));
                QCOMPARE(e->cbbType->currentText(), QStringLiteral("VIP会员"));
            }();
            // Picking 银卡 copied its rate of 9 into the discount field.
            seen << QString::number(e->rceHYzheKou->value());
            e->edtName->setText("王芳芳");
            // Ctrl+S saves from inside the open level drop-down too.
            e->cbbHYjibie->showPopup();
            PressKey(Qt::Key_S, Qt::ControlModifier);
            return d->result();
        });
        f.QryMain->first();
        f.tbEdit->click();
        QCOMPARE(seen,
                 (QStringList{"洗衣店会员档案 - 修改", "HY001", "0", "金卡", "9.5", "HY002", "1988-04-02", "男", "9"}));
        QCOMPARE(db.dm().QueryString("select F_name from t_client where F_code = 'HY001'"), QStringLiteral("王芳芳"));
        QCOMPARE(db.dm().QueryString("select F_HYjibie||'|'||F_type from t_client where F_code = 'HY001'"),
                 QStringLiteral("银卡|VIP会员"));
        QCOMPARE(db.dm().QueryFloat("select F_HYzhekou from t_client where F_code = 'HY001'"), 9.0);
        // With the birthday box left unchecked, the stored F_CSdate for HY001 reads 1900-08-14.
        QCOMPARE(db.dm().QueryString("select F_CSdate from t_client where F_code = 'HY001'"),
                 QStringLiteral("1900-08-14"));
        // The list stays on HY001, even though the editor moved between records.
        QCOMPARE(f.QryMain->asString("F_code"), QStringLiteral("HY001"));
        // Left alone, the level keeps the stored discount even though its rate changed.
        db.exec("update t_zheKou set F_rate = 7 where F_name = '银卡'");
        // This second pass saves without touching the level.
        script.then([](QDialog *d) {
            qobject_cast<TfrmHYcltEdit *>(d)->Button1->click();
            return d->result();
        });
        f.tbEdit->click();
        // The discount stays at 9.0, because only choosing a level copies its rate.
        QCOMPARE(db.dm().QueryFloat("select F_HYzhekou from t_client where F_code = 'HY001'"), 9.0);
        QCOMPARE(rec.count(), 0);
    }

    // Another counter changed the member after the list read it: the editor says so and stays
    // open on what was typed; closed, it leaves the list showing what is stored now.
    void anotherCountersChangeIsTold()
    {
        MemberShop db;
        db.member("HY001", "王芳", "2026-12-05");
        MessageRecorder rec;
        ModalScript script;
        TfrmHYcltGL f;
        f.show();
        QApplication::processEvents();
        QVERIFY(f.QryMain->locate("F_code", "HY001"));
        // A second connection to the same file changes F_phone after the list has already loaded
        // the row.
        TdmData counter2;
        QVERIFY(counter2.ConnectTo(db.dbFile()));
        counter2.Exec("update t_client set F_phone = '13900000000' where F_code = 'HY001'");
        QString kept;
        bool accepted = true;
        script.then([&](QDialog *d) {
            auto *e = qobject_cast<TfrmHYcltEdit *>(d);
            d->show();
            e->edtName->setFocus();
            e->edtName->selectAll();
            // After selectAll, a key event carrying the text 丽 replaces the name, the same way
            // typed input would.
            QTest::sendKeyEvent(QTest::Click, e->edtName, Qt::Key_unknown, QStringLiteral("丽"), Qt::NoModifier);
            // Ctrl+S tries to save; the editor sees that the stored row no longer matches what the
            // list read.
            QTest::keyClick(e, Qt::Key_S, Qt::ControlModifier);
            kept = e->edtName->text();
            accepted = d->result() == QDialog::Accepted;
            return d->result();
        });
        f.tbEdit->click();
        // Exactly one message is shown: ChangedByOtherText, with type 2.
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{ChangedByOtherText, 2}}));
        QVERIFY(!accepted);
        QCOMPARE(kept, QStringLiteral("丽"));
        // The stored name is unchanged and the phone is the one counter2 wrote, so nothing typed
        // in the editor was saved.
        QCOMPARE(db.dm().QueryString("select F_name || F_phone from t_client where F_code = 'HY001'"),
                 QStringLiteral("王芳13900000000"));
        QCOMPARE(f.QryMain->asString("F_code"), QStringLiteral("HY001"));
        // The list row is reread and shows counter2's phone.
        QCOMPARE(f.QryMain->asString("F_phone"), QStringLiteral("13900000000"));
    }

    void unknownLevelGivesNoDiscount()
    {
        MemberShop db;
        db.exec("insert into t_zheKou(F_code,F_name,F_rate) values('0001','银卡',9)");
        db.member("HY001", "王芳", "2026-12-05", "F_HYjibie = '旧级别'"); // a level deleted meanwhile
        MessageRecorder rec;
        ModalScript script;
        TfrmHYcltGL f;
        f.show();
        QApplication::processEvents();
        QStringList offered;
        script.then([&](QDialog *d) {
            auto *e = qobject_cast<TfrmHYcltEdit *>(d);
            [&] {
                QVERIFY(ShowActive(d));
                // The member's stored level, though it is missing from t_zheKou, can still be
                // picked in the drop-down.
                QVERIFY(ClickComboItem(e->cbbHYjibie, "旧级别"));
            }();
            for (int i = 0; i < e->cbbHYjibie->count(); ++i)
                offered << e->cbbHYjibie->itemText(i);
            e->Button1->click();
            return d->result();
        });
        f.tbEdit->click();
        // The drop-down offers the seeded 银卡, then 无卡用户等级, then the member's unknown level at the
        // end.
        QCOMPARE(offered, (QStringList{"银卡", "无卡用户等级", "旧级别"}));
        QCOMPARE(db.dm().QueryString("select F_HYjibie from t_client where F_code = 'HY001'"),
                 QStringLiteral("旧级别"));
        // A level missing from t_zheKou saves with a discount of 0.0.
        QCOMPARE(db.dm().QueryFloat("select F_HYzhekou from t_client where F_code = 'HY001'"), 0.0);
        QCOMPARE(rec.count(), 0);
    }

    void editorRefusals()
    {
        MemberShop db;
        // Builds the editor on its own, with no parent and mode 2; Execute(true) then runs it
        // modally.
        TfrmHYcltEdit e(nullptr, 2);
        MessageRecorder rec;
        ModalScript script;
        QStringList focus;
        script.then([&](QDialog *d) {
            d->show();
            QApplication::setActiveWindow(d);
            // A name made only of spaces is refused as empty, and focus goes back to edtName.
            e.edtName->setText("  ");
            e.Button1->click();
            focus << QApplication::focusWidget()->objectName();
            e.edtName->setText("甲");
            // " 1 " and "2" differ, so a type-1 message appears and focus goes to edtHYpass.
            e.edtHYpass->setText(" 1 ");
            e.edtHYpass1->setText("2");
            e.Button1->click();
            focus << QApplication::focusWidget()->objectName();
            // "1  " now matches " 1 "; both trim to "1", which is the password stored.
            e.edtHYpass1->setText("1  ");
            e.dtpCSdate->setChecked(true);
            e.dtpCSdate->setDate(QDate(1990, 1, 2));
            // Ctrl+S sent to the name field saves and accepts the dialog.
            QTest::keyClick(e.edtName, Qt::Key_S, Qt::ControlModifier);
            return d->result();
        });
        e.Execute(true);
        // Without the list, the editor shows neither the continuous-add box nor the navigator.
        QVERIFY(!e.CheckBox1->isVisible() && !e.DBNavigator1->isVisible());
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{"当前会员名称不能为空！", 0},
                                                           {"会员密码跟确认密码不一致，请重新输入！", 1}}));
        QCOMPARE(focus, (QStringList{"edtName", "edtHYpass"}));
        QCOMPARE(e.result(), int(QDialog::Accepted));
        QCOMPARE(db.dm().QueryString("select F_HYpass || '/' || F_CSdate from t_client where F_name = '甲'"),
                 QStringLiteral("1/1990-01-02"));
    }

    void rechargeFromTheList()
    {
        MemberShop db;
        db.member("HY001", "王芳", "2026-12-05");
        // Seeds one earlier recharge of 50, dated 2026-12-02.
        db.recharge("HY001", 50, "2026-12-02 10:00:00");
        MessageRecorder rec;
        ModalScript script;
        TfrmHYcltGL f;
        f.show();
        QApplication::processEvents();
        QStringList seen;
        script.then([&](QDialog *d) {
            auto *r = qobject_cast<TfrmHYczEdit *>(d);
            // The editor opens on the list's current member, with the member finder sbFind hidden.
            seen << r->windowTitle() << r->edtCode->text() << r->ceYEprice->text()
                 << QString::number(r->sbFind->isVisible());
            r->ceSKprice->setValue(80);
            // The credited amount ceSJprice follows the paid amount, so after 80 and then 100 it
            // reads 100.
            r->ceSKprice->setValue(100); // the credited amount follows
            seen << QString::number(r->ceSJprice->value());
            // Raising the credited amount on its own to 120 gives a balance of 300 + 120 = 420.
            r->ceSJprice->setValue(120);
            r->Button1->click();
            return d->result();
        });
        f.Button2->click();
        QCOMPARE(seen, (QStringList{"会员充值 - 新增", "HY001", "￥300.00", "0", "100"}));
        QCOMPARE(db.dm().QueryFloat("select F_YEprice from t_client where F_code = 'HY001'"), 420.0);
        // The list's row shows the new balance at once.
        QCOMPARE(f.QryMain->asString("F_code"), QStringLiteral("HY001"));
        QCOMPARE(f.QryMain->asFloat("F_YEprice"), 420.0);
        // There are two recharge rows, the seeded one and the new one; the new one is current at
        // recNo 1.
        QCOMPARE(f.QryCZrec->recordCount(), 2);
        QCOMPARE(f.QryCZrec->recNo(), 1); // the new recharge, last
        QCOMPARE(f.QryCZrec->asFloat("F_SKprice"), 100.0);
        QCOMPARE(f.QryCZrec->asFloat("F_SJprice"), 120.0);
        // The new recharge is stamped with the fixed test time.
        QCOMPARE(f.QryCZrec->asString("F_date"), QStringLiteral("2026-12-12 15:30:05"));
        QCOMPARE(db.logTexts().last(), QStringLiteral("会员充值！"));
        QCOMPARE(rec.count(), 0);
    }

    void cardReplacementFromTheList()
    {
        MemberShop db;
        db.member("HY001", "王芳", "2026-12-05");
        db.member("HY002", "李丽", "2026-12-06");
        Fixture::addOrder(db, "XY20261205001", "HY001", "oo");
        Fixture::addOrder(db, "XY20261206001", "HY001", "t");
        db.recharge("HY001", 50);
        MessageRecorder rec;
        ModalScript script;
        TfrmHYcltGL f;
        f.show();
        QApplication::processEvents();
        QString focus;
        script.then([&](QDialog *d) {
            auto *c = qobject_cast<TfrmHYbkEdit *>(d);
            d->show();
            QApplication::setActiveWindow(d);
            // HY002 already belongs to another member, so the first save is refused and focus
            // returns to edtNewCode.
            c->edtNewCode->setText("HY002");
            c->Button1->click();
            focus = QApplication::focusWidget()->objectName();
            // The surrounding spaces are trimmed, and the code saves as K100.
            c->edtNewCode->setText(" K100 ");
            c->edtHYpass->setText("66");
            c->edtHYpass1->setText("66");
            c->Button1->click();
            return d->result();
        });
        f.QryMain->first();
        f.Button3->click();
        QCOMPARE(focus, QStringLiteral("edtNewCode"));
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{"该卡号已被其他会员使用，请重新输入！", 0}}));
        // The list row now carries the new code K100.
        QCOMPARE(f.QryMain->asString("F_code"), QStringLiteral("K100"));
        QCOMPARE(f.QryCZrec->recordCount(), 1);
        // Both of HY001's orders and its recharge move to K100.
        QCOMPARE(db.dm().ScalarInt("select count(*) from XYbillM where F_KHcode = 'K100'"), 2);
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_CZrec where F_code = 'K100'"), 1);
        QCOMPARE(db.logTexts().last(), QStringLiteral("会员补卡！"));
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include supplies
// the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(TestMemberList)
#include "tst_memberlist.moc"
