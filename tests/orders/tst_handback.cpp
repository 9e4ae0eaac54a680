// Re-wash, compensation and cancellation windows opened from the real board, driven offscreen
// through the modal hook.
#include "ClerkInput.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "Dataset.h"
#include "DateTimePicker.h"
#include "OrderBoxes.h"
#include "OrdersScreens.h"
#include "ShopRows.h"
#include "TickState.h"
#include "ufrmCXDDbillGL.h"
#include "ufrmFHCXbillGL.h"
#include "ufrmMain.h"
#include "ufrmTPYWbillGL.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {
// An open order that the board lists ahead of the one worked on. It must survive whatever is done
// to that order.
const QString Other = QStringLiteral("XY20261210001");
const QString No = QStringLiteral("XY20261210002");
// The member's consumption count, total, points and balance joined by "|". Comparing this before
// and after shows what each window charged or refunded.
const QString Figures = QStringLiteral(
    "select F_XFnum||'|'||F_XFprice||'|'||F_HYjifen||'|'||F_YEprice from t_client where F_code = 'HY001'");

// The counter on 2026-12-12: a member (balance 100, 7 consumptions of 1234.5, 120 points), another
// open order listed first, and the order worked on, current on the pick-up tab.
struct Counter : TempDb {
    // Sets up the member and both orders, fills the employee list, shows the main window on the
    // pick-up tab and stands on the order worked on.
    explicit Counter(const QString &lines, bool paid = true)
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(15, 30, 5)));
        Fixture::addMember(*this, "HY001", "林小雨", "138",
                           "F_YEprice = 100, F_XFnum = 7, F_XFprice = 1234.5, F_HYjifen = 120");
        Fixture::addOrder(*this, Other, "HY001", "o");
        Fixture::addOrder(*this, No, "HY001", lines, paid);
        // Staff names for the windows' employee combo boxes.
        exec("insert into t_code(F_name,F_type) values('小李','empname'),('小王','empname')");
        frm.ApplyPermissions();
        frm.show();
        frm.RPClist->setCurrentWidget(frm.ti302);
        choose();
    }
    // The board reads its list again and stands on the order.
    void choose()
    {
        // Rereads the open orders so that figures changed directly in the database reach the board
        // before an action runs.
        frm.OpenOpenOrders();
        frm.OpenOrders()->locate("F_code", No);
    }
    QString text(const QString &sql) { return dm().ScalarText(sql); }
    // Collects every cell of the four tables, ordered by F_ID, so a failed save can be checked
    // against the earlier state cell by cell.
    QStringList stored()
    {
        QStringList rows;
        for (const char *table : {"XYbillM", "XYbillD", "t_client", "t_TPrec"}) {
            Dataset q(&cnn(), QString());
            dm().Open(q, QStringLiteral("select * from %1 order by F_ID").arg(QLatin1String(table)));
            for (int r = 0; r < q.recordCount(); ++r)
                for (int c = 0; c < q.fieldCount(); ++c)
                    rows << q.textAt(r, c);
        }
        return rows;
    }
    TfrmMain frm;
};

void tick(DBGridEh *grid, int row)
{
    // Checks column 0 of the grid through its model, as a click on the check box would. A refused
    // setData fails the test.
    QVERIFY(grid->gridModel()->setData(grid->gridModel()->index(row, 0), int(Qt::Checked), Qt::CheckStateRole));
}
} // namespace

class TestHandBack : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Registers the order windows so that ExecuteAction can open them.
    void initTestCase() { RegisterOrdersScreens(); }
    // Counter fixes the clock, so the clock is released after each test.
    void cleanup() { Clock::setFixed(QDateTime()); }

    void rewashKeepsLinesInShopAndMovesDate()
    {
        Counter db("ooo");
        const QString figures = db.text(Figures);
        MessageRecorder rec;
        ModalScript script;
        QStringList shown;
        bool openAfterNoTick = false;
        script.then([&](QDialog *d) {
            auto *w = qobject_cast<TfrmFHCXbillGL *>(d);
            shown = QStringList{w->windowTitle(),
                                w->lblcode->text(),
                                w->lblIFzf->text(),
                                w->edtKHname->text(),
                                w->ceYEprice->text(),
                                w->dtpEndDate->date().toString(Qt::ISODate),
                                QString::number(w->DBGridEh1->gridModel()->rowCount())};
            // Saving with no line ticked must leave the window open.
            w->Button3->click();
            openAfterNoTick = d->result() != QDialog::Accepted;
            tick(w->DBGridEh1, 1);
            w->dtpEndDate->setDate(QDate(2026, 12, 20));
            // The surrounding spaces are trimmed before storing, as the header check below
            // expects.
            w->edtMemo3->setText(" 有污渍 ");
            w->Button3->click();
            return d->result();
        });
        db.frm.ExecuteAction("307");
        QCOMPARE(script.seen, QStringList{"frmFHCXbillGL"});
        QCOMPARE(shown, (QStringList{"返回重洗管理", No, "已付款", "林小雨", "￥100.00", "2024-01-08", "3"}));
        QVERIFY(openAfterNoTick);
        QCOMPARE(rec.count(), 0);
        QCOMPARE(
            db.dm().TextColumn("select F_IFqz||'/'||F_IFcx from XYbillD where F_code = '" + No + "' order by F_ID"),
            (QStringList{"0/无重洗", "0/有重洗", "0/无重洗"}));
        QCOMPARE(db.text("select F_endDate||'|'||F_memo3||'|'||F_IFcx||'|'||F_IFzf||'|'||F_SSprice from XYbillM "
                         "where F_code = '" +
                         No + "'"),
                 QString("2026-12-20|有污渍|有重洗|已付款|72.0"));
        // A re-wash neither charges nor refunds the member.
        QCOMPARE(db.text(Figures), figures);
        // The board stands on the order again and shows all its lines.
        QCOMPARE(db.frm.CurrentOrderCode(), No);
        QCOMPARE(column(db.frm.OpenOrderLines(), "F_IFcx"), (QStringList{"无重洗", "有重洗", "无重洗"}));
    }

    void compensationsNumberedAndLastClosesOrder()
    {
        Counter db("too", false);
        MessageRecorder rec;
        ModalScript script;
        QStringList numbers;
        QString title;
        // Queues one scripted compensation window: tick the given rows, enter the amount, pick an
        // employee and save.
        auto compensate = [&](QList<int> rows, double amount) {
            script.then([&, rows, amount](QDialog *d) {
                auto *w = qobject_cast<TfrmTPYWbillGL *>(d);
                title = w->windowTitle();
                numbers << w->edtTPcode->text();
                for (int r : rows)
                    tick(w->DBGridEh1, r);
                w->ceTPprice->setValue(amount);
                // Wrapped in a lambda because QVERIFY returns from the enclosing function on
                // failure, and the script lambda has to return a result.
                [&] {
                    QVERIFY(ShowActive(d));
                    QVERIFY(ClickComboItem(w->cbbTPemp, "小王"));
                }();
                w->Memo1->setPlainText("领口破损");
                w->Button3->click();
                return d->result();
            });
        };
        compensate({0}, 30);
        db.frm.ExecuteAction("308");
        QCOMPARE(db.frm.CurrentOrderCode(), No);
        // After the first compensation, the grid lists only the line left in the shop, which is
        // now row 0.
        compensate({0}, 0); // the one line left in the shop
        db.frm.ExecuteAction("308");
        QCOMPARE(script.seen, (QStringList{"frmTPYWbillGL", "frmTPYWbillGL"}));
        QCOMPARE(rec.count(), 0);
        QCOMPARE(title, QString("退赔衣物 - 编辑"));
        // Compensation numbers are drawn in sequence under the current day.
        QCOMPARE(numbers, (QStringList{"TP20261212001", "TP20261212002"}));
        QCOMPARE(db.dm().TextColumn("select F_TPcode||'|'||F_TPprice||'|'||F_TPemp from t_TPrec order by F_ID"),
                 (QStringList{"TP20261212001|30.0|小王", "TP20261212002|0.0|小王"}));
        // Once the last line is compensated, the order is closed and marked compensated. Its
        // unpaid state stays as it was.
        QCOMPARE(db.text("select F_IFqz||'|'||F_IFpf||'|'||F_IFzf from XYbillM where F_code = '" + No + "'"),
                 QString("1|有赔付|未付款"));
        // Closed: off the pick-up list.
        QCOMPARE(column(db.frm.OpenOrders(), "F_code"), QStringList{Other});
    }

    void cancelPaidOrderThenRefuseAgain()
    {
        Counter db("oo");
        // Makes the order paid by card 48 with 5 points, so that cancelling it has something to
        // refund.
        db.exec("update XYbillM set F_YSprice = 48, F_SSprice = 48, F_XJ = 0, F_K = 48, F_Jifen = 5 where F_code = '" +
                No + "'");
        db.choose();
        MessageRecorder rec;
        ModalScript script;
        QStringList shown;
        script.then([&](QDialog *d) {
            auto *w = qobject_cast<TfrmCXDDbillGL *>(d);
            shown = QStringList{w->windowTitle(), w->edtCode->text(), w->ceSSprice->text(), w->rceJiFen->text(),
                                w->dtpCXdate->date().toString(Qt::ISODate)};
            w->memCXmem->setPlainText("顾客不洗了");
            [&] {
                QVERIFY(ShowActive(d));
                QVERIFY(ClickComboItem(w->cbbCXemp, "小王"));
            }();
            w->Button3->click();
            return d->result();
        });
        db.frm.ExecuteAction("309");
        QCOMPARE(shown, (QStringList{"撤消订单 - 编辑", No, "￥48.00", "5", "2026-12-12"}));
        QCOMPARE(rec.messages,
                 (QList<QPair<QString, int>>{{"撤消交易单 " + No + " 成功！\n返还储值卡金额48!\n减少积分5!", 0}}));
        // Cancelling reverses the order: 7 → 6 consumptions, 1234.5 − 48 = 1186.5, 120 − 5 = 115
        // points, 100 + 48 = 148 balance.
        QCOMPARE(db.text(Figures), QString("6|1186.5|115.0|148.0"));
        QCOMPARE(db.text("select F_useFlag||'|'||F_CXdate||'|'||F_CXemp||'|'||F_CXmem from XYbillM where F_code = '" +
                         No + "'"),
                 QString("1|2026-12-12|小王|顾客不洗了"));

        // Still listed, but nothing more happens to it.
        rec.clear();
        db.choose();
        db.frm.ExecuteAction("309");
        // For an already cancelled order, no window opens. Only the message is shown and the
        // figures stay the same.
        QCOMPARE(script.seen.size(), 1);
        QCOMPARE(rec.texts(), QStringList{"此订单已经撤消！"});
        QCOMPARE(db.text(Figures), QString("6|1186.5|115.0|148.0"));
    }

    void faultKeepsWindowAndRollsBack_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("rewash") << "307";
        QTest::newRow("compensation") << "308";
        QTest::newRow("cancellation") << "309";
    }
    void faultKeepsWindowAndRollsBack()
    {
        QFETCH(QString, action);
        Counter db("oo");
        db.exec("update XYbillM set F_YSprice = 48, F_SSprice = 48, F_K = 48, F_Jifen = 5 where F_code = '" + No + "'");
        db.choose();
        const QStringList before = db.stored();
        // Any update of an order header now fails, so each window's save fails partway through.
        db.exec("CREATE TRIGGER t_fail BEFORE UPDATE ON XYbillM BEGIN SELECT RAISE(ABORT, 'disk'); END");
        MessageRecorder rec;
        ModalScript script;
        bool stayed = false, ticksKept = true;
        QStringList afterFailure;
        script.then([&](QDialog *d) {
            QPushButton *save = d->findChild<QPushButton *>("Button3");
            // Ticks the first line only in windows that have a line grid.
            if (auto *grid = d->findChild<DBGridEh *>("DBGridEh1"))
                tick(grid, 0);
            save->click();
            stayed = d->result() != QDialog::Accepted;
            afterFailure = db.stored();
            if (action != "309")
                ticksKept = TickStateOf(*db.frm.OpenOrderLines()) == TickState::Some;
            db.exec("DROP TRIGGER t_fail");
            save->click();
            return d->result();
        });
        db.frm.ExecuteAction(action);
        QVERIFY(stayed);
        QVERIFY(ticksKept);
        QCOMPARE(afterFailure, before);
        QCOMPARE(rec.messages.value(0), (QPair<QString, int>{"保存失败，请检测数据库连接！", 3}));
        // The failure message comes first, and the cancellation then also reports its success.
        QCOMPARE(rec.count(), action == "309" ? 2 : 1); // the cancellation tells its success
        QVERIFY(db.stored() != before);
    }
};

QTEST_MAIN(TestHandBack)
#include "tst_handback.moc"
