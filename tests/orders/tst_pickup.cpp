// The pick-up window on the real board, with the payment window and the receipt, and a
// receipt scanned into the board's pick-up search; driven offscreen through the modal hook.
#include "Clock.h"
#include "DBGridEh.h"
#include "Dataset.h"
#include "DateTimePicker.h"
#include "OrderBoxes.h"
#include "OrdersScreens.h"
#include "ReportPreview.h"
#include "Screens.h"
#include "ShopRows.h"
#include "uDLGxysfGL.h"
#include "ufrmMain.h"
#include "ufrmQYJDbillGL.h"
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {
const QString No = QStringLiteral("XY20261201001");

// A member with balance 100 and one order of three lines (西装, 衬衫, 大衣) of 24 each.
struct Counter : TempDb {
    explicit Counter(bool paid = false)
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(15, 30, 5)));
        Fixture::addMember(*this, "HY001", "林小雨", "138", "F_YEprice = 100, F_XFnum = 7, F_XFprice = 1234.5");
        Fixture::addOrder(*this, No, "HY001", "ooo", paid);
        exec("update XYbillM set F_Jifen = 7, F_XJ = F_SSprice");
        exec("update XYbillD set F_YWname = case F_YWcode when '001-1' then '西装' when '001-2' then '衬衫' "
             "else '大衣' end");
        RegisterOrdersScreens();
    }
    // The board on its pick-up tab, standing on the order.
    void openBoard()
    {
        frm = std::make_unique<TfrmMain>();
        frm->ApplyPermissions();
        frm->show();
        frm->ShowMember("HY001");
        frm->RPClist->setCurrentWidget(frm->ti302);
        frm->OpenOrders()->locate("F_code", No);
    }
    QString header()
    {
        return dm().ScalarText("select F_IFzf||'|'||F_IFqz||'|'||F_BFzfFlag||'|'||F_endDate||'|'||F_SSprice from "
                               "XYbillM where F_code = '" +
                               No + "'");
    }
    QString member() { return dm().ScalarText("select F_XFnum||'|'||F_YEprice from t_client where F_code = 'HY001'"); }
    int inShop() { return dm().ScalarInt("select count(*) from XYbillD where F_IFqz = false"); }
    std::unique_ptr<TfrmMain> frm;
};

TfrmQYJDbillGL *pickUp(QDialog *d) { return qobject_cast<TfrmQYJDbillGL *>(d); }

// Ticks the window's lines marked 'x' through the grid's tick column.
void tick(TfrmQYJDbillGL *w, const QString &pattern)
{
    QAbstractItemModel *m = w->DBGridEh1->model();
    for (int r = 0; r < pattern.size(); ++r)
        if (pattern[r] == QLatin1Char('x'))
            m->setData(m->index(r, 0), int(Qt::Checked), Qt::CheckStateRole);
}

// Pays what is due, in cash or by card.
ModalScript::Action pay(bool card = false)
{
    return [card](QDialog *d) {
        auto *p = qobject_cast<TDLGxysfGL *>(d);
        p->rbCard->setChecked(card);
        p->ceSKprice->setValue(p->ceSSprice->value());
        p->Button1->click();
        return d->result();
    };
}
} // namespace

class TestPickUp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Clock::setFixed(QDateTime()); }

    // The payment window opens only when this pick-up settles an unpaid order; the header
    // takes the tick state; the member is counted only when paid here.
    void save_data()
    {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<bool>("settleAtEnd");
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("inShop");
        QTest::addColumn<QString>("member");
        const QStringList withPayment{"frmQYJDbillGL", "DLGxysfGL"}, alone{"frmQYJDbillGL"};
        QTest::newRow("unpaid, one of three")
            << false << "x--" << false << withPayment << "已付款|0|0|2026-12-20|72.0" << 2 << "8|100.0";
        QTest::newRow("unpaid, one of three, settle at end")
            << false << "x--" << true << alone << "未付款|0|1|2026-12-20|0.0" << 2 << "7|100.0";
        QTest::newRow("paid, all") << true << "xxx" << false << alone << "已付款|1|0|2026-12-20|72.0" << 0 << "7|100.0";
        QTest::newRow("unpaid, all, settle at end still pays")
            << false << "xxx" << true << withPayment << "已付款|1|1|2026-12-20|72.0" << 0 << "8|100.0";
    }
    void save()
    {
        QFETCH(bool, paid);
        QFETCH(QString, ticks);
        QFETCH(bool, settleAtEnd);
        QFETCH(QStringList, windows);
        QFETCH(QString, header);
        QFETCH(int, inShop);
        QFETCH(QString, member);
        Counter db(paid);
        db.openBoard();
        MessageRecorder rec;
        ModalScript script;
        bool boxShown = false;
        script.then([&](QDialog *d) {
            auto *w = pickUp(d);
            boxShown = !w->cbBFzfFlag->isHidden();
            tick(w, ticks);
            w->cbBFzfFlag->setChecked(settleAtEnd);
            w->dtpEndDate->setDate(QDate(2026, 12, 20));
            w->Button3->click();
            return d->result();
        });
        script.then(pay());
        db.frm->sbBtn11->click();
        QCOMPARE(script.seen, windows);
        QCOMPARE(boxShown, !paid);
        QCOMPARE(rec.count(), 0);
        QCOMPARE(db.header(), header);
        QCOMPARE(db.inShop(), inShop);
        QCOMPARE(db.member(), member);
        // The board again lists every line of the order it stands on.
        QCOMPARE(db.frm->OpenOrderLines()->recordCount(), inShop ? 3 : 0);
        QCOMPARE(db.dm().ScalarText("select F_empName from XYbillM"), QString("admin"));
        // The receiving tab shows the member's count as saved once it is in sight again.
        db.frm->RPClist->setCurrentWidget(db.frm->ti301);
        QCOMPARE(db.frm->lblXFnum->text(), member.section('|', 0, 0));
    }

    void noTickDoesNothingAndCancelKeepsLines()
    {
        Counter db;
        db.openBoard();
        ModalScript script;
        bool stillOpen = false;
        script.then([&](QDialog *d) {
            auto *w = pickUp(d);
            d->show();
            w->Button3->click();
            stillOpen = d->isVisible();
            tick(w, "xx-");
            w->Button4->click();
            return d->result();
        });
        db.frm->sbBtn11->click();
        QCOMPARE(script.seen, QStringList{"frmQYJDbillGL"});
        QVERIFY(stillOpen);
        QCOMPARE(db.inShop(), 3);
        QCOMPARE(db.header(), QString("未付款|0|0|2024-01-08|0.0"));
        QCOMPARE(db.frm->OpenOrderLines()->recordCount(), 3);
        QCOMPARE(int(TickStateOf(*db.frm->OpenOrderLines())), int(TickState::None));
        QVERIFY(!db.frm->OpenOrderLines()->hasPendingChanges());
    }

    // "单据打印": nothing without a tick; with two, exactly those two lines, with their defects.
    void receiptListsTheTickedLines()
    {
        Counter db;
        QDir().mkpath(db.dir() + "Qr");
        QVERIFY(QFile::copy(CORVANE_RESOURCES "/Qr/frQYJDbillGL.fr3", db.dir() + "Qr/frQYJDbillGL.fr3"));
        db.exec("update XYbillD set F_xiaci = '掉扣,污渍' where F_YWname = '西装'");
        db.openBoard();
        MessageRecorder rec;
        ModalScript script;
        QString printed;
        script.then([&](QDialog *d) {
            auto *w = pickUp(d);
            w->Button5->click();
            tick(w, "x-x");
            w->Button5->click();
            return QDialog::Rejected;
        });
        script.then([&](QDialog *d) {
            const QString file = db.dir() + "receipt.txt";
            if (qobject_cast<ReportPreview *>(d)->exportTo(file, "txt")) {
                QFile f(file);
                if (f.open(QIODevice::ReadOnly))
                    printed = QString::fromUtf8(f.readAll());
            }
            return QDialog::Rejected;
        });
        db.frm->sbBtn11->click();
        QCOMPARE(script.seen, QStringList({"frmQYJDbillGL", "frxPreview"}));
        QCOMPARE(rec.count(), 0);
        QVERIFY2(printed.contains("西装") && printed.contains("大衣") && !printed.contains("衬衫"),
                 qPrintable(printed));
        QVERIFY(printed.contains(No));
        QVERIFY(printed.contains("件数：2"));
        QVERIFY(printed.contains("瑕疵：掉扣,污渍")); // each garment with its defects
        // Printing wrote nothing.
        QCOMPARE(db.inShop(), 3);
    }

    // A failure in the save rolls back lines, header, figures and the card payment; the window
    // stays open with its ticks, and the next try pays and charges once.
    void failedSaveRollsBackAndRetries()
    {
        Counter db;
        db.exec("CREATE TRIGGER t_fail BEFORE UPDATE ON t_client BEGIN SELECT RAISE(ABORT, 'disk'); END");
        db.openBoard();
        MessageRecorder rec;
        ModalScript script;
        QString afterFailure;
        bool stillTicked = false;
        script.then([&](QDialog *d) {
            auto *w = pickUp(d);
            tick(w, "xxx");
            w->Button3->click();
            afterFailure = db.header() + "/" + db.member() + "/" + QString::number(db.inShop());
            stillTicked = TickStateOf(*db.frm->OpenOrderLines()) == TickState::All;
            db.exec("DROP TRIGGER t_fail");
            w->Button3->click();
            return d->result();
        });
        script.then(pay(true));
        script.then(pay(true));
        db.frm->sbBtn11->click();
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{"保存失败，请检测数据库连接！", 3}}));
        QCOMPARE(afterFailure, QString("未付款|0|0|2024-01-08|0.0/7|100.0/3"));
        QVERIFY(stillTicked);
        QCOMPARE(db.header(), QString("已付款|1|0|2026-12-12|72.0"));
        QCOMPARE(db.member(), QString("8|28.0"));
    }

    // Enter in the pick-up search: a receipt's number opens its order when the operator may
    // pick up; a cancelled or closed one is told; other text searches.
    void scanReceipt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<QStringList>("windows");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("listed"); // the pick-up list afterwards
        QTest::addColumn<bool>("cleared");       // the search box emptied for the next receipt
        const QStringList all{No, "XY20261201002", "XY20261201004"};
        QTest::newRow("open order") << No << true << QStringList{"frmQYJDbillGL"} << QStringList() << all << true;
        QTest::newRow("cancelled order") << "XY20261201002" << true << QStringList() << QStringList{"此订单已经撤消！"}
                                         << all << true;
        QTest::newRow("closed order is told")
            << "XY20261201003" << true << QStringList() << QStringList{"此订单已经取走！"} << all << true;
        QTest::newRow("nothing found") << "XY2026" << true << QStringList() << QStringList() << QStringList() << false;
        QTest::newRow("member code searches")
            << "HY002" << true << QStringList() << QStringList() << QStringList{"XY20261201004"} << false;
        QTest::newRow("not permitted") << No << false << QStringList() << QStringList() << all << true;
    }
    void scanReceipt()
    {
        QFETCH(QString, typed);
        QFETCH(bool, permitted);
        QFETCH(QStringList, windows);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, listed);
        QFETCH(bool, cleared);
        Counter db;
        Fixture::addMember(db, "HY002", "王芳", "139");
        Fixture::addOrder(db, "XY20261201002", "HY001", "o", false, false, true);
        Fixture::addOrder(db, "XY20261201003", "HY001", "t", true, true);
        Fixture::addOrder(db, "XY20261201004", "HY002", "o");
        db.addOperator("clerk", permitted ? QStringList{"301", "302"} : QStringList{"301"});
        db.logInAs("clerk");
        db.openBoard();
        MessageRecorder rec;
        ModalScript script;
        QString shown;
        script.then([&](QDialog *d) {
            shown = pickUp(d)->lblcode->text();
            return QDialog::Rejected;
        });
        db.frm->Edit2->setFocus();
        QTest::keyClicks(db.frm->Edit2, typed);
        QTest::keyClick(db.frm->Edit2, Qt::Key_Return);
        QCOMPARE(script.seen, windows);
        QCOMPARE(rec.texts(), messages);
        if (!windows.isEmpty())
            QCOMPARE(shown, typed);
        QCOMPARE(column(db.frm->OpenOrders(), "F_code"), listed);
        QCOMPARE(db.frm->Edit2->text(), cleared ? QString() : typed);
        // The totals are the current order's, empty when none is listed.
        QCOMPARE(db.frm->lblJYcode2->text(), "交易单号：" + db.frm->CurrentOrderCode());
        if (listed.isEmpty())
            QCOMPARE(db.frm->lblSSprice2->text(), QStringLiteral("实收金额：￥0.00元"));
    }
};

QTEST_MAIN(TestPickUp)
#include "tst_pickup.moc"
