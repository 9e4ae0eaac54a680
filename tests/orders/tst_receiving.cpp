// The receiving window with the garment picker, the line dialog and the payment window,
// driven offscreen through the modal hook.
#include "ClerkInput.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "Dataset.h"
#include "DateTimePicker.h"
#include "OrderBoxes.h"
#include "OrdersScreens.h"
#include "ReportPreview.h"
#include "Screens.h"
#include "ShopRows.h"
#include "uDLGaddYWinfo.h"
#include "uDLGselectCheckStr.h"
#include "uDLGxysfGL.h"
#include "uDLGyiwuXZ.h"
#include "ufrmMain.h"
#include "ufrmSQYWbillGL.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {
// The number the receiving window is given. When an order already holds it by the time of the
// save, the order is stored as XY20261212002 instead, as numberTakenMeanwhileSavesUnderNext and
// receiptAfterSave expect.
const QString No1 = QStringLiteral("XY20261212001");

// The board's side: the new order's lines and the member's orders.
class FakeBoard : public BoardHost {
public:
    // Both datasets run on the test database's own connection. Because the window edits the same
    // `lines` object, whatever the window appends or drops can be read straight from `board.lines`
    // once it closes.
    explicit FakeBoard(TempDb &db) : m_db(db), lines(&db.cnn(), "QryDetail1"), orders(&db.cnn(), "QryMain1")
    {
        orders.setFetchOnDemand(true);
    }
    // Returns whatever the test or `receive` put in `member`. It stays empty until one of them
    // sets it.
    QString MemberCode() const override { return member; }
    Dataset *ReceivingLines() override { return &lines; }
    Dataset *ReceivingOrders() override { return &orders; }
    // The receiving side never needs the pick-up lists here, so these return null and an empty
    // code.
    Dataset *OpenOrders() override { return nullptr; }
    QString CurrentOrderCode() const override { return QString(); }
    Dataset *OpenOrderLines() override { return nullptr; }
    // Counts calls so a test can check that a save asks for exactly one refresh. It also reopens
    // the member's orders sorted by code, so a test can read which order the list stands on
    // afterwards.
    void RefreshAfterSave() override
    {
        ++refreshed;
        // `member` comes from the test and is pasted into the SQL as it is. Only fixed codes such
        // as HY001 are ever passed.
        m_db.dm().Open(orders,
                       QStringLiteral("select * from XYbillM where F_KHcode = '%1' order by F_code").arg(member));
    }
    // Held by reference. In Counter the board is a member of the TempDb it refers to, so the two
    // live and die together.
    TempDb &m_db;
    QString member;
    Dataset lines, orders;
    // Starts at 0. pickedLinePaidAtPickUp expects 1 after one successful save.
    int refreshed = 0;
};

// One database per test. It has the clock fixed at 2026-12-12 15:30:05, which makes new numbers
// XY20261212… and the default end date 2026-12-13. It also has member HY001 with balance 100 and
// count 7, three price-list items, and the board's lines opened empty for No1.
struct Counter : TempDb {
    // Passing `*this` here is fine: the TempDb base is fully built before members are, so `cnn()`
    // is usable in FakeBoard's constructor.
    Counter() : board(*this)
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(15, 30, 5)));
        Fixture::addMember(*this, "HY001", "林小雨", "138", "F_YEprice = 100, F_XFnum = 7, F_HYjifen = 120");
        // Item 000001 has rate 0.8, so one piece costs 25 × 0.8 = 20 and three cost 60, the
        // shownTotal checked in pickedLinePaidAtPickUp. Items 000001 and 000003 share the type 干洗,
        // which is why that type filters the catalogue to those two codes.
        exec("insert into t_FWprice(F_type,F_code,F_name,F_price,F_rate,F_memo1) values"
             "('干洗','000001','西装',25,0.8,''),('水洗','000002','衬衫',10,1,''),('干洗','000003','大衣',80,1,'')");
        // No XYbillD rows exist yet, so this opens an empty set. The window and `addLine` append
        // to it.
        dm().Open(board.lines, "select * from XYbillD where F_code = '" + No1 + "' order by F_ID");
    }
    // Runs the window for the member; the script acts on it.
    void receive(const QString &member)
    {
        // Set before the window is built, so that MemberCode and RefreshAfterSave both use this
        // member.
        board.member = member;
        // The window lives only for this call. Everything a test checks afterwards comes from the
        // database, the board or values its script actions saved.
        TfrmSQYWbillGL w(nullptr, &board.lines, &board);
        // Set before ShowForCustomer, so the window works under No1 unless that number is taken by
        // the time of the save.
        w.lblcode->setText(No1);
        w.ShowForCustomer(member);
    }
    // Adds a posted line straight to the board's lines, skipping the picker and line dialog. The
    // name is always 衬衫, whatever the code, which is why the delete prompt names 衬衫. The unit
    // price is derived as total over quantity, e.g. 26 / 2.6 = 10. Callers pass a positive
    // quantity and then call RecomputeTotals so the window's totals take the line in.
    void addLine(const QString &item, double total, double quantity = 1)
    {
        board.lines.append();
        board.lines.setValue("F_code", No1);
        board.lines.setValue("F_YWcode", item);
        board.lines.setValue("F_YWname", "衬衫");
        board.lines.setValue("F_amount", quantity);
        board.lines.setValue("F_price", total / quantity);
        board.lines.setValue("F_rate", 1.0);
        board.lines.setValue("F_totalprice", total);
        board.lines.post();
    }
    // The table name is concatenated into the SQL. Only literal names from these tests are passed.
    int count(const QString &table) { return dm().ScalarInt("select count(*) from " + table); }
    double balance() { return dm().ScalarFloat("select F_YEprice from t_client where F_code = 'HY001'"); }
    FakeBoard board;
};

// qobject_cast yields null for any other dialog type. Scripts use this only in the action that
// handles the receiving window.
TfrmSQYWbillGL *receiving(QDialog *d) { return qobject_cast<TfrmSQYWbillGL *>(d); }

// The shipped receiving receipt, in the test's program folder.
void installReceipt(TempDb &db)
{
    // Creates the Qr folder first, because QFile::copy creates no missing folders.
    QDir().mkpath(db.dir() + "Qr");
    QFile::copy(CORVANE_RESOURCES "/Qr/frSQYWbillGL.fr3", db.dir() + "Qr/frSQYWbillGL.fr3");
}

// What a print preview shows, as text.
QString previewText(QDialog *d, TempDb &db)
{
    auto *preview = qobject_cast<ReportPreview *>(d);
    const QString file = db.dir() + "receipt.txt";
    // The old export is removed first, so a failed export can never hand back text left from an
    // earlier preview in the same folder.
    QFile::remove(file);
    QFile f(file);
    // Returns an empty string when the dialog is no preview, the export fails or the file won't
    // open. Every `contains` check then fails and prints that empty text.
    if (!preview || !preview->exportTo(file, "txt") || !f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}
} // namespace

// Each slot builds its own Counter, and `cleanup` releases the fixed clock after every one. Script
// actions run in queue order as each modal dialog opens, including dialogs opened from inside an
// earlier action.
class TestReceiving : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Clock::setFixed(QDateTime()); }

    // Code 000000 is the walk-in customer. The name is editable, and a name of only spaces counts
    // as empty: the save stops with one message, Button4 then closes the window, and no header is
    // stored.
    void walkInNameRequired()
    {
        Counter db;
        MessageRecorder rec;
        ModalScript script;
        bool editable = false;
        script.then([&](QDialog *d) {
            auto *w = receiving(d);
            editable = !w->edtKHname->isReadOnly();
            w->edtKHname->setText("  ");
            w->cbZFflag->setChecked(true);
            w->Button3->click();
            w->Button4->click();
            return d->result();
        });
        db.receive("000000");
        QVERIFY(editable);
        QCOMPARE(rec.texts(), QStringList{"当前会员名称不能为空！"});
        QCOMPARE(db.count("XYbillM"), 0);
    }

    void memberNameIsReadOnly()
    {
        Counter db;
        ModalScript script;
        script.then([&](QDialog *d) {
            auto *w = receiving(d);
            // QVERIFY and QCOMPARE return from the function they are in. Wrapping them in an
            // immediately called lambda lets them fail without clashing with the action's int
            // return type. The same pattern appears below.
            [&] {
                QVERIFY(w->edtKHname->isReadOnly());
                QCOMPARE(w->edtKHname->text(), QString("林小雨"));
                QCOMPARE(w->ceYEprice->value(), 100.0);
                // The fixed clock's date plus one day.
                QCOMPARE(w->dtpEndDate->date(), QDate(2026, 12, 13));
            }();
            return QDialog::Rejected;
        });
        db.receive("HY001");
        QCOMPARE(script.seen, QStringList{"frmSQYWbillGL"});
    }

    // Picker, line dialog by hand-set amount, pay at pick-up; then the board shows the order.
    void pickedLinePaidAtPickUp()
    {
        Counter db;
        db.exec("insert into t_YWcode(F_code,F_name,F_flag) values('01','白色',4),('02','黑色',4),('03','雅戈尔',2);"
                "insert into t_code(F_name,F_type) values('B01','YWguahao'),('B02','YWguahao'),"
                "('小王','empname'),('小李','empname')");
        MessageRecorder rec;
        // Answer 2 declines the print question, so no preview dialog is queued.
        rec.defaultAnswer = 2; // no receipt
        ModalScript script;
        double shownTotal = 0, garments = 0, due = 0;
        QStringList offeredAfter;
        script.then([&](QDialog *d) {
            auto *w = receiving(d);
            [&] { QVERIFY(ShowActive(d)); }();
            // Opens the picker, which opens the line dialog; both are handled by the next two
            // actions before `click` returns. garments and due therefore already include the line:
            // 3 pieces and the hand-set 55.
            w->btnAdd->click();
            garments = w->rceYWnum->value();
            due = w->ceYSprice->value();
            // With this box ticked the save opens no payment window, as the seen list shows. The
            // stored header stays 未付款 with zero cash, card and received amounts, and the member's
            // count stays at 7.
            w->cbZFflag->setChecked(true);
            [&] {
                QVERIFY(ClickComboItem(w->cbbEmpName, "小李"));
                QCOMPARE(w->cbbEmpName->currentText(), QStringLiteral("小李"));
            }();
            w->Button3->click();
            return d->result();
        });
        script.then([&](QDialog *d) {
            auto *p = qobject_cast<TDLGyiwuXZ *>(d);
            p->Catalogue()->locate("F_code", "000001");
            // Choosing an item opens the line dialog, and the item leaves the catalogue, so only
            // 000002 and 000003 are still offered.
            p->ChooseCurrent();
            for (int r = 0; r < p->Catalogue()->recordCount(); ++r)
                offeredAfter << p->Catalogue()->textAt(r, p->Catalogue()->fieldIndex("F_code"));
            p->BitBtn1->click();
            return d->result();
        });
        script.then([&](QDialog *d) {
            auto *l = qobject_cast<TDLGaddYWinfo *>(d);
            [&] {
                QVERIFY(ShowActive(d));
                // Colour and brand from their drop-downs, the hanger number by the keys.
                QVERIFY(ClickComboItem(l->cbbYanse, "黑色"));
                QVERIFY(ClickComboItem(l->cbbPinPai, "雅戈尔"));
                QVERIFY(ChooseComboItemByKeys(l->cbbYWguahao, "B02"));
                QCOMPARE(l->cbbYanse->currentText() + l->cbbPinPai->currentText() + l->cbbYWguahao->currentText(),
                         QStringLiteral("黑色雅戈尔B02"));
            }();
            // Three pieces at 25 × 0.8 show 60. Setting the total to 55 by hand keeps price 25 and
            // rate 0.8 on the stored line, so the price is not worked back from the total.
            l->rceAmount->setValue(3);
            shownTotal = l->ceTotalPrice->value();
            l->ceTotalPrice->setValue(55);
            l->Button1->click();
            return d->result();
        });
        db.receive("HY001");
        QCOMPARE(script.seen, (QStringList{"frmSQYWbillGL", "DLGyiwuXZ", "DLGaddYWinfo"}));
        QCOMPARE(rec.texts(), QStringList{"是否打印收衣单据？"});
        QCOMPARE(shownTotal, 60.0);
        QCOMPARE(offeredAfter, (QStringList{"000002", "000003"}));
        QCOMPARE(garments, 3.0);
        QCOMPARE(due, 55.0);
        // The stored line keeps the picked code, the combo choices and the hand-set total.
        QCOMPARE(db.dm().ScalarText("select F_code||'|'||F_YWcode||'|'||F_yanse||'|'||F_pinPai||'|'||F_YWguahao||'|'||"
                                    "F_price||'|'||F_rate||'|'||F_amount||'|'||F_totalprice from XYbillD"),
                 QString("XY20261212001|000001|黑色|雅戈尔|B02|25.0|0.8|3.0|55.0"));
        QCOMPARE(db.dm().ScalarText("select F_IFzf||'|'||F_XJ||'|'||F_K||'|'||F_SSprice||'|'||F_YHprice||'|'||"
                                    "F_YWnum||'|'||F_YSprice||'|'||F_empName from XYbillM"),
                 QString("未付款|0.0|0.0|0.0|0.0|3|55.0|小李"));
        QCOMPARE(db.dm().ScalarInt("select F_XFnum from t_client where F_code = 'HY001'"), 7);
        // The board reads its lists again and stands on the new order.
        QCOMPARE(db.board.refreshed, 1);
        QCOMPARE(db.board.orders.asString("F_code"), No1);
    }

    // The picker by the keyboard: Enter in the type list goes to the catalogue as filtered,
    // Enter or Space on a row chooses it, Tab leaves a list.
    void pickerByKeys()
    {
        Counter db;
        MessageRecorder rec;
        ModalScript script;
        QStringList seen;
        script.then([&](QDialog *d) {
            auto *p = qobject_cast<TDLGyiwuXZ *>(d);
            [&] {
                QVERIFY(ShowActive(d));
                // Down moves from the type list's first row to 干洗. Return then moves focus into
                // the catalogue, now filtered to 000001 and 000003.
                p->vleList->setFocus(Qt::TabFocusReason);
                PressKey(Qt::Key_Down); // "干洗"
                PressKey(Qt::Key_Return);
                QCOMPARE(Focused(), static_cast<QWidget *>(p->DBGridEh1));
            }();
            seen << column(p->Catalogue(), "F_code").join(',');
            // Each key opens a line dialog, handled by the queued actions below. Their codes
            // therefore land in `seen` before the next entry. Once 000001 is chosen it leaves the
            // catalogue, so Space takes 000003.
            PressKey(Qt::Key_Return); // the line dialog for 000001
            PressKey(Qt::Key_Space);  // and for 000003, left first now
            seen << column(p->Catalogue(), "F_code").join(',') << column(p->Chosen(), "F_YWcode").join(',');
            // After both choices the catalogue is empty, the chosen list holds both codes, and two
            // Tabs leave focus on BitBtn4.
            PressKey(Qt::Key_Tab);
            PressKey(Qt::Key_Tab);
            seen << Focused()->objectName();
            return QDialog::Rejected;
        });
        // Two line-dialog actions, one per chosen item. The lambdas capture `seen` by reference,
        // so they append to the same list.
        for (int i = 0; i < 2; ++i)
            script.then([&](QDialog *d) {
                auto *l = qobject_cast<TDLGaddYWinfo *>(d);
                seen << l->lblYWcode->text();
                l->Button1->click();
                return d->result();
            });
        // The picker is built on its own, on the board's lines and No1, without a receiving
        // window.
        TDLGyiwuXZ picker(nullptr, &db.board.lines, No1);
        picker.Execute();
        QCOMPARE(seen, (QStringList{"000001,000003", "000001", "000003", "", "000001,000003", "BitBtn4"}));
        QCOMPARE(rec.count(), 0);
    }

    // "单据打印" before the save: the header is the order being received as the window shows
    // it (not the order the board's list stands on), the count the window's, the lines with
    // their defects.
    void receiptBeforeSaveIsTheOrderBeingReceived()
    {
        Counter db;
        installReceipt(db);
        // An older order, added so the board's list has something other than the order being
        // received.
        Fixture::addOrder(db, "XY20261201001", "HY001", "o", false);
        db.board.RefreshAfterSave(); // the board's list stands on that older order
        MessageRecorder rec;
        ModalScript script;
        QString printed;
        script.then([&](QDialog *d) {
            auto *w = receiving(d);
            // Quantities 2.6 and 2 give the count printed as 5 on the receipt.
            db.addLine("000001", 26, 2.6);
            db.addLine("000002", 20, 2);
            // Edits the line the dataset stands on after the last post and gives it the defects
            // the receipt must list.
            db.board.lines.edit();
            db.board.lines.setValue("F_xiaci", "破洞,污渍");
            db.board.lines.post();
            // The lines were added behind the window's back, so its totals must be worked out
            // again before printing.
            w->RecomputeTotals();
            // The phone is typed only into the window. The receipt showing 13900001111 proves it
            // prints the window's boxes, not stored data.
            w->edtKHphone->setText("13900001111");
            w->btnPrint->click();
            return QDialog::Rejected;
        });
        script.then([&](QDialog *d) {
            printed = previewText(d, db);
            return QDialog::Rejected;
        });
        db.receive("HY001");
        QCOMPARE(script.seen, (QStringList{"frmSQYWbillGL", "frxPreview"}));
        for (const char *expected : {"单号：XY20261212001", "会员：HY001  林小雨", "电话：13900001111",
                                     "取衣日期：2026-12-13", "付款状态：未付款", "件数：5", "瑕疵：破洞,污渍"})
            QVERIFY2(printed.contains(QString::fromUtf8(expected)), qPrintable(expected + QString("\n") + printed));
        QVERIFY(!printed.contains("XY20261201001"));
        // Only the older order exists; the print stored no header for the order being received.
        QCOMPARE(db.count("XYbillM"), 1); // printing stored nothing
        QCOMPARE(rec.count(), 0);
    }

    // After the save the clerk is asked; "是" prints the stored order with its number,
    // payment state and amounts, and the window closes; "否" prints nothing.
    void receiptAfterSave_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("print") << 1;
        QTest::newRow("no receipt") << 2;
    }
    void receiptAfterSave()
    {
        QFETCH(int, answer);
        Counter db;
        installReceipt(db);
        // No1 is taken before the window even opens, so the saved order and the receipt carry
        // XY20261212002.
        Fixture::addOrder(db, No1, "HY001", "o"); // the shown number is taken meanwhile
        MessageRecorder rec;
        rec.answer(answer);
        ModalScript script;
        QString printed;
        script.then([&](QDialog *d) {
            auto *w = receiving(d);
            db.addLine("000003", 80);
            w->RecomputeTotals();
            w->Button3->click();
            return d->result();
        });
        script.then([&](QDialog *d) {
            auto *p = qobject_cast<TDLGxysfGL *>(d);
            // Hands over exactly the 80 due. With balance 100 the card is preselected, so the
            // receipt shows 储值卡：80.00.
            p->ceSKprice->setValue(80);
            p->Button1->click();
            return d->result();
        });
        script.then([&](QDialog *d) {
            printed = previewText(d, db);
            return QDialog::Rejected;
        });
        db.receive("HY001");
        QCOMPARE(rec.texts(), QStringList{"是否打印收衣单据？"});
        QCOMPARE(db.count("XYbillM"), 2);
        // With answer 2 no preview is opened, and the order is still stored.
        if (answer != 1) {
            QCOMPARE(script.seen, (QStringList{"frmSQYWbillGL", "DLGxysfGL"}));
            return;
        }
        QCOMPARE(script.seen, (QStringList{"frmSQYWbillGL", "DLGxysfGL", "frxPreview"}));
        for (const char *expected : {"单号：XY20261212002", "收衣日期：2026-12-12 15:30", "付款状态：已付款", "件数：1",
                                     "应收：80.00", "实收：80.00", "储值卡：80.00"})
            QVERIFY2(printed.contains(QString::fromUtf8(expected)), qPrintable(expected + QString("\n") + printed));
    }

    void pointsAtRateZero()
    {
        Counter db;
        // Leaves a single points rule with rate 0. A total of 37.6 still shows 38 points, the
        // total rounded to a whole number.
        db.exec("insert into t_code(F_Name,F_type,F_LinkName,F_rate) values('','xiaofeijifen','',0)");
        db.exec("delete from t_code where F_type = 'xiaofeijifen' and F_rate <> 0");
        ModalScript script;
        // Starts at -1, so a points box that was never read cannot pass.
        double points = -1;
        script.then([&](QDialog *d) {
            auto *w = receiving(d);
            db.addLine("000001", 37.6);
            w->RecomputeTotals();
            points = w->rceJifen->value();
            return QDialog::Rejected;
        });
        db.receive("HY001");
        QCOMPARE(points, 38.0);
    }

    void cardPaymentPreselectedAndTaken()
    {
        Counter db;
        MessageRecorder rec;
        rec.defaultAnswer = 2;
        ModalScript script;
        bool card = false, choice = false;
        script.then([&](QDialog *d) {
            auto *w = receiving(d);
            db.addLine("000003", 80);
            w->RecomputeTotals();
            w->Button3->click();
            return d->result();
        });
        script.then([&](QDialog *d) {
            auto *p = qobject_cast<TDLGxysfGL *>(d);
            // Balance 100 exceeds the 80 due, so the card is preselected and the choice stays
            // enabled.
            card = p->rbCard->isChecked();
            choice = p->RadioGroup1->isEnabled();
            p->ceSKprice->setValue(80);
            p->Button1->click();
            return d->result();
        });
        db.receive("HY001");
        QVERIFY(card);
        QVERIFY(choice);
        QCOMPARE(db.dm().ScalarText("select F_XJ||'|'||F_K||'|'||F_SSprice||'|'||F_IFzf from XYbillM"),
                 QString("0.0|80.0|80.0|已付款"));
        // The card payment takes the whole due: 100 − 80 = 20. The count goes from 7 to 8 because
        // the order was paid at intake.
        QCOMPARE(db.balance(), 20.0);
        QCOMPARE(db.dm().ScalarText("select F_XFnum||'|'||F_K from t_client where F_code = 'HY001'"),
                 QString("8|80.0"));
    }

    // Balance equal to the amount: cash only. Closing the payment window writes nothing.
    void balanceEqualDisablesChoiceAndCancelWritesNothing()
    {
        Counter db;
        // Balance equal to the due of 80, which gives cash only with the choice disabled.
        db.exec("update t_client set F_YEprice = 80 where F_code = 'HY001'");
        ModalScript script;
        bool choice = true, cash = false, stillOpen = false;
        script.then([&](QDialog *d) {
            auto *w = receiving(d);
            // Shown explicitly so that isVisible tells whether the window stayed open after the
            // payment window was cancelled. Without it, isVisible would be false either way.
            d->show();
            db.addLine("000003", 80);
            w->RecomputeTotals();
            w->Button3->click();
            stillOpen = d->isVisible();
            return QDialog::Rejected;
        });
        script.then([&](QDialog *d) {
            auto *p = qobject_cast<TDLGxysfGL *>(d);
            choice = p->RadioGroup1->isEnabled();
            cash = p->rbCash->isChecked();
            // Cancelling payment stores nothing. Returning Rejected from the window then drops its
            // lines.
            p->Button2->click();
            return d->result();
        });
        db.receive("HY001");
        QVERIFY(!choice);
        QVERIFY(cash);
        QVERIFY(stillOpen);
        QCOMPARE(db.count("XYbillM"), 0);
        QCOMPARE(db.count("XYbillD"), 0);
        QCOMPARE(db.balance(), 80.0);
        // Cancelling the window dropped its lines.
        QCOMPARE(db.board.lines.recordCount(), 0);
        QVERIFY(!db.board.lines.hasPendingChanges());
    }

    void tooLittleHandedOverRefused()
    {
        Counter db;
        MessageRecorder rec;
        rec.defaultAnswer = 2;
        ModalScript script;
        double change = 0;
        script.then([&](QDialog *d) {
            auto *w = receiving(d);
            db.addLine("000002", 50);
            w->RecomputeTotals();
            w->Button3->click();
            return d->result();
        });
        script.then([&](QDialog *d) {
            auto *p = qobject_cast<TDLGxysfGL *>(d);
            // 50 due less a 5 discount leaves 45. Handing over 44.99 is refused with a message,
            // while 50 is accepted and gives 5 change.
            p->ceYHprice->setValue(5);
            p->ceSKprice->setValue(44.99);
            p->Button1->click();
            p->ceSKprice->setValue(50);
            change = p->ceZLprice->value();
            p->Button1->click();
            return d->result();
        });
        // A walk-in with no typed name is stored as 散客 and pays cash.
        db.receive("000000");
        QCOMPARE(rec.texts(), (QStringList{"收款金额不等于实收金额，请查正！", "是否打印收衣单据？"}));
        QCOMPARE(change, 5.0);
        QCOMPARE(db.dm().ScalarText("select F_XJ||'|'||F_YHprice||'|'||F_SSprice||'|'||F_KHname from XYbillM"),
                 QString("45.0|5.0|45.0|散客"));
    }

    void deleteLineUpdatesTotals()
    {
        Counter db;
        MessageRecorder rec;
        ModalScript script;
        QList<double> before, after;
        script.then([&](QDialog *d) {
            auto *w = receiving(d);
            // 20 for one piece plus 30 for two gives 3 pieces, 50 due and 50 points. Deleting the
            // first line leaves 2, 30 and 30.
            db.addLine("000001", 20, 1);
            db.addLine("000002", 30, 2);
            w->RecomputeTotals();
            before = {w->rceYWnum->value(), w->ceYSprice->value(), w->rceJifen->value()};
            db.board.lines.first();
            // The recorder's answer lets the delete go through, as the totals after it show. The
            // prompt names 衬衫 because `addLine` always writes that name.
            w->btnDel->click();
            after = {w->rceYWnum->value(), w->ceYSprice->value(), w->rceJifen->value()};
            return QDialog::Rejected;
        });
        db.receive("HY001");
        QCOMPARE(rec.texts(), QStringList{"真的要删除名称为 “衬衫” 的衣物吗？"});
        QCOMPARE(before, (QList<double>{3, 50, 50}));
        QCOMPARE(after, (QList<double>{2, 30, 30}));
    }

    void numberTakenMeanwhileSavesUnderNext()
    {
        Counter db;
        MessageRecorder rec;
        rec.defaultAnswer = 2;
        ModalScript script;
        script.then([&](QDialog *d) {
            auto *w = receiving(d);
            db.addLine("000002", 10);
            w->RecomputeTotals();
            // Takes No1 while the window is already open, just before the save.
            Fixture::addOrder(db, No1, "HY001", "o");
            w->cbZFflag->setChecked(true);
            w->Button3->click();
            return d->result();
        });
        db.receive("HY001");
        QCOMPARE(db.dm().ScalarInt("select count(*) from XYbillD where F_code = 'XY20261212002' and "
                                   "F_YWcode = '000002'"),
                 1);
        QCOMPARE(db.board.orders.asString("F_code"), QString("XY20261212002"));
    }

    void failedSaveKeepsWindowAndBalance()
    {
        Counter db;
        // The trigger aborts any update of the member row, so the save fails part-way and its
        // message is recorded.
        db.exec("CREATE TRIGGER t_fail BEFORE UPDATE ON t_client BEGIN SELECT RAISE(ABORT, 'disk'); END");
        MessageRecorder rec;
        rec.defaultAnswer = 2;
        ModalScript script;
        int linesKept = 0;
        script.then([&](QDialog *d) {
            auto *w = receiving(d);
            db.addLine("000001", 40);
            db.addLine("000002", 40);
            w->RecomputeTotals();
            // The failed save keeps the window open with both lines. The second save, with the
            // trigger gone, succeeds.
            w->Button3->click();
            linesKept = db.board.lines.recordCount();
            db.exec("DROP TRIGGER t_fail");
            w->Button3->click();
            return d->result();
        });
        // Each save attempt opens the payment window, so two payment actions are queued.
        for (int i = 0; i < 2; ++i)
            script.then([](QDialog *d) {
                auto *p = qobject_cast<TDLGxysfGL *>(d);
                p->ceSKprice->setValue(80);
                p->Button1->click();
                return d->result();
            });
        db.receive("HY001");
        QCOMPARE(rec.messages,
                 (QList<QPair<QString, int>>{{"保存失败，请检测数据库连接！", 3}, {"是否打印收衣单据？", 1}}));
        QCOMPARE(linesKept, 2);
        QCOMPARE(db.count("XYbillM"), 1);
        QCOMPARE(db.count("XYbillD"), 2);
        // 100 − 80 = 20 shows the card was charged once: the failed attempt's payment was undone
        // along with its header.
        QCOMPARE(db.balance(), 20.0);
    }

    void lineDialogRules()
    {
        Counter db;
        MessageRecorder rec;
        // With this answer Esc keeps the dialog open, so Execute returns only through the returned
        // Rejected.
        rec.answer(2); // Esc: stay
        ModalScript script;
        double clamped = 0, rounded = 0;
        QString title;
        script.then([&](QDialog *d) {
            auto *l = qobject_cast<TDLGaddYWinfo *>(d);
            title = l->windowTitle();
            l->rceRate->selectAll();
            // Typing 1.2 is clamped to 1, and 0.875 is rounded to 0.88. A rate of 0 and then an
            // amount of 0 are each refused with their own message.
            QTest::keyClicks(l->rceRate, "1.2");
            l->rceRate->interpretText();
            clamped = l->rceRate->value();
            l->rceRate->setValue(0.875);
            rounded = l->rceRate->value();
            l->rceRate->setValue(0);
            l->Button1->click();
            l->rceRate->setValue(1);
            l->rceAmount->setValue(0);
            l->Button1->click();
            QTest::keyClick(l, Qt::Key_Escape);
            return QDialog::Rejected;
        });
        Dataset catalogue(&db.cnn(), "q"), chosen(&db.cnn(), "c");
        db.dm().Open(catalogue, "select * from t_FWprice order by F_code");
        TDLGaddYWinfo dialog;
        // The catalogue is passed as both datasets. In NewChosen mode the title ends in 新增.
        QVERIFY(!dialog.Execute(TDLGaddYWinfo::NewChosen, &catalogue, &catalogue));
        QCOMPARE(title, QString("衣物服务信息 - 新增"));
        QCOMPARE(clamped, 1.0);
        QCOMPARE(rounded, 0.88);
        QCOMPARE(rec.texts(), (QStringList{"折扣必须大于0！", "衣物数量必须大于0！",
                                           "真的要退 \"衣物服务信息 - 新增\" 操作界面吗？"}));
    }

    // Mode 3: the navigator moves over the order's lines, reloading the boxes; Enter in
    // the remarks moves on instead of breaking the line.
    void lineDialogEditsOrderLines()
    {
        Counter db;
        db.addLine("000001", 20);
        db.addLine("000002", 30);
        db.board.lines.first();
        ModalScript script;
        bool navigator = false;
        QString title, code, memo;
        double total = 0;
        script.then([&](QDialog *d) {
            auto *l = qobject_cast<TDLGaddYWinfo *>(d);
            title = l->windowTitle();
            // In EditOrderLine mode the navigator is shown, and moving to the next line reloads
            // the boxes with that line's code and total.
            navigator = !l->DBNavigator1->isHidden();
            l->nbNext->click();
            code = l->lblYWcode->text();
            total = l->ceTotalPrice->value();
            // Return in the remarks leaves the text empty. The remark typed next is stored
            // trimmed, on the second line only.
            QTest::keyClick(l->Memo1, Qt::Key_Return);
            memo = l->Memo1->toPlainText();
            l->Memo1->setPlainText(" 拉链坏 ");
            l->Button1->click();
            return d->result();
        });
        TDLGaddYWinfo dialog;
        QVERIFY(dialog.Execute(TDLGaddYWinfo::EditOrderLine, &db.board.lines, &db.board.lines));
        QCOMPARE(title, QString("衣物服务信息 - 修改"));
        QVERIFY(navigator);
        QCOMPARE(code, QString("000002"));
        QCOMPARE(total, 30.0);
        QCOMPARE(memo, QString());
        QCOMPARE(column(&db.board.lines, "F_memo1"), (QStringList{"", "拉链坏"}));
        QCOMPARE(db.board.lines.asFloat("F_totalprice"), 30.0);
    }

    void pickerFiltersAndCancelledLineStaysOffered()
    {
        Counter db;
        ModalScript script;
        QStringList afterCancel, byType, byName;
        int typeRows = 0;
        script.then([&](QDialog *d) {
            auto *p = qobject_cast<TDLGyiwuXZ *>(d);
            auto codes = [p] { return column(p->Catalogue(), "F_code"); };
            // Two price-list types give a type list of three rows.
            typeRows = p->vleList->rowCount();
            // Opens the line dialog, which the action queued at 953 rejects. The item therefore
            // stays in the catalogue and no line is added.
            p->ChooseCurrent(); // cancelled below
            afterCancel = codes();
            p->vleList->selectRow(1); // 干洗
            byType = codes();
            // Of the three names only 大衣 contains 大.
            p->edtName->setText("大");
            byName = codes();
            // The picker then returns false and the board's lines stay empty.
            p->BitBtn2->click();
            return d->result();
        });
        script.then([](QDialog *) { return int(QDialog::Rejected); });
        TDLGyiwuXZ picker(nullptr, &db.board.lines, No1);
        QVERIFY(!picker.Execute());
        QCOMPARE(typeRows, 3);
        QCOMPARE(afterCancel, (QStringList{"000001", "000002", "000003"}));
        QCOMPARE(byType, (QStringList{"000001", "000003"}));
        QCOMPARE(byName, QStringList{"000003"});
        QCOMPARE(db.board.lines.recordCount(), 0);
    }

    void pickUpModeKeepsStoredDiscountAndOffersCard()
    {
        Counter db;
        ModalScript script;
        bool choice = false, cash = false;
        double toPay = 0;
        script.then([&](QDialog *d) {
            auto *p = qobject_cast<TDLGxysfGL *>(d);
            choice = p->RadioGroup1->isEnabled();
            cash = p->rbCash->isChecked();
            toPay = p->ceSSprice->value();
            p->rbCard->setChecked(true);
            p->ceSKprice->setValue(toPay);
            p->Button1->click();
            return d->result();
        });
        // Built by hand, without a receiving window: 200 due with a stored discount of 10 gives
        // 190 to pay.
        PaymentFigures f;
        f.memberCode = "HY001";
        f.due = Money::fromDouble(200);
        f.discount = Money::fromDouble(10);
        TDLGxysfGL payment;
        // Cash is preselected here while the choice stays open. The chosen card amount comes back
        // only in `f`.
        QVERIFY(payment.Execute(TDLGxysfGL::PickUpMode, f));
        QVERIFY(choice);
        QVERIFY(cash);
        QCOMPARE(toPay, 190.0);
        QCOMPARE(QList<double>({f.cash.toDouble(), f.card.toDouble(), f.received.toDouble(), f.discount.toDouble()}),
                 QList<double>({0, 190, 190, 10}));
        // The window takes nothing off the balance itself.
        QCOMPARE(db.balance(), 100.0);
    }

    // F5 on the real board: the window on the board's lines, then the board on the new order.
    void boardF5ReceivesAndShowsTheOrder()
    {
        Counter db;
        // Registers the order screens the board opens. action301OpensReceiving looks one up by its
        // code the same way.
        RegisterOrdersScreens();
        // An earlier order, so that after the save the board lists two orders and must stand on
        // the new one.
        Fixture::addOrder(db, "XY20261211001", "HY001", "oo");
        TfrmMain frm;
        frm.ApplyPermissions();
        frm.show();
        frm.ShowMember("HY001");
        MessageRecorder rec;
        rec.defaultAnswer = 2;
        ModalScript script;
        script.then([&](QDialog *d) {
            auto *w = receiving(d);
            // The window works on the board's own lines dataset, so lines appended here are the
            // ones the save stores.
            Dataset *lines = frm.ReceivingLines();
            lines->append();
            lines->setValue("F_code", w->lblcode->text());
            lines->setValue("F_YWcode", "000002");
            lines->setValue("F_YWname", "衬衫");
            lines->setValue("F_amount", 1.0);
            lines->setValue("F_totalprice", 10.0);
            lines->post();
            w->RecomputeTotals();
            w->cbZFflag->setChecked(true);
            w->Button3->click();
            return d->result();
        });
        frm.sbBtn4->click();
        QCOMPARE(script.seen, QStringList{"frmSQYWbillGL"});
        QCOMPARE(frm.ReceivingOrders()->recordCount(), 2);
        QCOMPARE(frm.ReceivingOrders()->asString("F_code"), No1);
        // After the save the board's lines hold only the new order's single garment.
        QCOMPARE(column(frm.ReceivingLines(), "F_YWcode"), QStringList{"000002"});
    }

    // One whole intake by key presses only, from the board: the member by code, three
    // garments each with a colour from its drop-down and defects from their list, the
    // employee, payment by card, save and the receipt.
    void wholeIntakeByKeys()
    {
        Counter db;
        RegisterOrdersScreens();
        installReceipt(db);
        // Balance 500 covers the 110 due, so the card is offered. The three colours are chosen one
        // per garment, and the defect words fill the defects dialog.
        db.exec("update t_client set F_YEprice = 500 where F_code = 'HY001';"
                "insert into t_YWcode(F_code,F_name,F_flag) values('01','白色',4),('02','黑色',4),('03','灰色',4),"
                "('11','破洞',3),('12','污渍',3),('13','掉扣',3);"
                "insert into t_code(F_name,F_type) values('小王','empname'),('小李','empname')");
        TfrmMain frm;
        frm.ApplyPermissions();
        QVERIFY(ShowActive(&frm));
        MessageRecorder rec; // answers "是" to the print question, as Enter on its default button
        ModalScript script;
        QStringList trail; // where the keys went
        auto press = [](int key, int times = 1, Qt::KeyboardModifiers m = Qt::NoModifier) {
            for (int i = 0; i < times; ++i)
                PressKey(key, m);
        };
        QString printed;

        // Focus starts on btnAdd. Return runs the picker and every dialog nested in it before
        // focus comes back. Shift+Tab twice reaches the employee box, where Alt+Down, Home and
        // Down pick the second name, 小李. Alt+S saves, which opens the payment window and then the
        // preview.
        script.then([&](QDialog *d) { // the receiving window: garments, employee, Alt+S
            if (!ShowActive(d))
                return int(QDialog::Rejected);
            trail << FocusedName();
            press(Qt::Key_Return); // 添加衣物
            trail << FocusedName();
            press(Qt::Key_Tab, 2, Qt::ShiftModifier); // back over the remarks to the employee
            trail << FocusedName();
            press(Qt::Key_Down, 1, Qt::AltModifier);
            press(Qt::Key_Home);
            press(Qt::Key_Down);
            press(Qt::Key_Return); // 小李
            press(Qt::Key_S, 1, Qt::AltModifier);
            // The button shows itself pressed a moment before it acts.
            (void)QTest::qWaitFor([d] { return !d->isVisible(); }, 5000);
            return d->result();
        });
        script.then([&](QDialog *d) { // the picker: to the catalogue, three items, 确定
            if (!ShowActive(d))
                return int(QDialog::Rejected);
            trail << FocusedName();
            // Three Returns step past the filter boxes, and one more enters the catalogue on all
            // three items. Each Return or Space then chooses the first item left and opens its
            // line dialog; three Tabs reach BitBtn1.
            press(Qt::Key_Return, 3); // past the filter boxes to the type list
            trail << FocusedName();
            press(Qt::Key_Return); // into the catalogue
            trail << FocusedName();
            press(Qt::Key_Return);
            press(Qt::Key_Return);
            press(Qt::Key_Space);
            trail << FocusedName();
            press(Qt::Key_Tab, 3);
            trail << FocusedName();
            press(Qt::Key_Return);
            return d->result();
        });
        // `garment` is captured by value so each action knows its own index. The queue alternates
        // line dialog and defects dialog, because each line dialog opens its defects list before
        // the next line dialog.
        for (int garment = 0; garment < 3; ++garment) {
            script.then([&, garment](QDialog *d) { // the line dialog
                if (!ShowActive(d))
                    return int(QDialog::Rejected);
                trail << FocusedName();
                press(Qt::Key_Down, 1, Qt::AltModifier); // the colours
                press(Qt::Key_Home);
                // Down 0, 1 or 2 times from the top picks 白色, 黑色 or 灰色 in turn, matching the
                // stored lines.
                press(Qt::Key_Down, garment);
                press(Qt::Key_Return);
                press(Qt::Key_Return, 3); // 附件, 品牌, 瑕疵
                press(Qt::Key_Tab);       // the "..." of the defects
                trail << FocusedName();
                press(Qt::Key_Return);
                press(Qt::Key_Tab); // 挂号
                // Six Returns walk the remaining boxes to Button1, recorded before it is pressed.
                press(Qt::Key_Return, 6);
                trail << FocusedName();
                press(Qt::Key_Return); // 确定
                return d->result();
            });
            script.then([&, garment](QDialog *d) { // the defects: tick one or two, 确定
                if (!ShowActive(d))
                    return int(QDialog::Rejected);
                // Garment 0 ticks 破洞 and 污渍, garment 1 moves right to 污渍, and garment 2 moves down
                // to 掉扣.
                press(Qt::Key_Home); // 破洞 污渍 / 掉扣, two to a row
                if (garment == 1)
                    press(Qt::Key_Right);
                if (garment == 2)
                    press(Qt::Key_Down);
                press(Qt::Key_Space);
                if (garment == 0) {
                    press(Qt::Key_Right);
                    press(Qt::Key_Space);
                }
                press(Qt::Key_Return); // on to 确定
                press(Qt::Key_Return);
                return d->result();
            });
        }
        script.then([&](QDialog *d) { // payment: the card is offered; the amount typed, 确定
            if (!ShowActive(d))
                return int(QDialog::Rejected);
            trail << FocusedName();
            // Replaces the amount in the focused ceSKprice with 110. That is 20 + 10 + 80 for the
            // three items, which takes the balance from 500 to 390.
            press(Qt::Key_A, 1, Qt::ControlModifier);
            QTest::keyClicks(Focused(), "110");
            press(Qt::Key_Return);
            press(Qt::Key_Return);
            return d->result();
        });
        script.then([&](QDialog *d) {
            printed = previewText(d, db);
            return QDialog::Rejected;
        });

        // Typing the member code and pressing Return loads the member before F5 opens the
        // receiving window.
        frm.Edit1->setFocus(Qt::ActiveWindowFocusReason); // where the clerk starts
        QTest::keyClicks(Focused(), "HY001");
        press(Qt::Key_Return);
        QCOMPARE(frm.lblHYname->text(), QStringLiteral("林小雨"));
        press(Qt::Key_F5);

        QCOMPARE(script.seen,
                 (QStringList{"frmSQYWbillGL", "DLGyiwuXZ", "DLGaddYWinfo", "DLGselectCheckStr", "DLGaddYWinfo",
                              "DLGselectCheckStr", "DLGaddYWinfo", "DLGselectCheckStr", "DLGxysfGL", "frxPreview"}));
        QCOMPARE(trail, (QStringList{"btnAdd", "edtCode", "vleList", "DBGridEh1", "cbbYanse", "sbXiaCi", "Button1",
                                     "cbbYanse", "sbXiaCi", "Button1", "cbbYanse", "sbXiaCi", "Button1", "DBGridEh1",
                                     "BitBtn1", "btnAdd", "cbbEmpName", "ceSKprice"}));
        QCOMPARE(rec.texts(), QStringList{"是否打印收衣单据？"});
        QCOMPARE(db.dm().ScalarText("select F_code||'|'||F_KHcode||'|'||F_empName||'|'||F_IFzf||'|'||F_K||'|'||"
                                    "F_XJ||'|'||F_YWnum from XYbillM"),
                 QString("XY20261212001|HY001|小李|已付款|110.0|0.0|3"));
        QCOMPARE(db.dm().TextColumn("select F_YWcode||'|'||F_yanse||'|'||F_xiaci from XYbillD order by F_ID"),
                 (QStringList{"000001|白色|破洞,污渍", "000002|黑色|污渍", "000003|灰色|掉扣"}));
        QCOMPARE(db.balance(), 390.0);
        for (const char *expected : {"单号：XY20261212001", "会员：HY001  林小雨", "付款状态：已付款", "件数：3",
                                     "储值卡：110.00", "瑕疵：破洞,污渍", "瑕疵：掉扣"})
            QVERIFY2(printed.contains(QString::fromUtf8(expected)), qPrintable(expected + QString("\n") + printed));
        QCOMPARE(frm.ReceivingOrders()->asString("F_code"), No1);
    }

    void action301OpensReceiving()
    {
        Counter db;
        RegisterOrdersScreens();
        ModalScript script;
        QString shownNo;
        script.then([&](QDialog *d) {
            shownNo = receiving(d)->lblcode->text();
            return QDialog::Rejected;
        });
        // The board reads its member when the window opens for it.
        db.board.member = "HY001";
        ScreenCall call;
        call.board = &db.board;
        call.orderNo = No1;
        // Runs the screen registered as "301" with this board and number, which opens the
        // receiving window showing No1.
        FindScreen("301")(call);
        QCOMPARE(shownNo, No1);
    }
};

// The class is declared in this .cpp file, so the moc output is included here to build its
// Q_OBJECT code.
QTEST_MAIN(TestReceiving)
#include "tst_receiving.moc"
