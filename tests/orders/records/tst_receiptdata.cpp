// What the receiving receipt prints: the order being received, before and after its save.
#include "Clock.h"
#include "Dataset.h"
#include "OrderStore.h"
#include "ReceiptData.h"
#include "ShopRows.h"
#include <QtTest>

class TestReceiptData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Clock::setFixed(QDateTime()); }

    // Before the save: one row of the header's fields as the window shows the order, unpaid,
    // received now; nothing is written.
    void unsavedHeader()
    {
        TempDb db;
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(15, 30, 5)));
        ReceiptOrder o;
        o.orderNo = QStringLiteral(" XY20261212001 ");
        o.memberCode = QStringLiteral("HY001");
        o.name = QStringLiteral("林小雨");
        o.phone = QStringLiteral("138");
        o.endDate = QDate(2026, 12, 13);
        o.amountDue = Money::fromDouble(46);
        o.garments = 5;
        o.points = 46;
        Dataset h(&db.cnn(), QStringLiteral("QryReceipt"));
        ReceiptData::OpenUnsavedHeader(db.dm(), h, o);
        QCOMPARE(h.recordCount(), 1);
        QCOMPARE(
            (QStringList{h.asString("F_code"), h.asString("F_KHname"), h.asString("F_KHphone"), h.asString("F_endDate"),
                         h.asString("F_IFzf"), h.asString("F_YWnum"), h.asString("F_beginDate")}),
            (QStringList{"XY20261212001", "林小雨", "138", "2026-12-13", OrderStore::Unpaid, "5",
                         "2026-12-12 15:30:05"}));
        QCOMPARE(h.asFloat("F_YSprice"), 46.0);
        QCOMPARE(db.dm().ScalarInt("select count(*) from XYbillM"), 0);
    }

    // After the save: the stored header and its lines, by the stored number.
    void savedOrder()
    {
        TempDb db;
        Fixture::addMember(db, QStringLiteral("HY001"), QStringLiteral("林小雨"), QStringLiteral("138"));
        Fixture::addOrder(db, QStringLiteral("XY20261212001"), QStringLiteral("HY001"), QStringLiteral("oo"));
        Fixture::addOrder(db, QStringLiteral("XY20261212002"), QStringLiteral("HY001"), QStringLiteral("o"));
        Dataset h(&db.cnn(), QStringLiteral("QryReceipt")), l(&db.cnn(), QStringLiteral("QryReceiptLines"));
        ReceiptData::OpenSavedHeader(db.dm(), h, QStringLiteral("XY20261212002"));
        ReceiptData::OpenSavedLines(db.dm(), l, QStringLiteral("XY20261212002"));
        QCOMPARE(column(&h, QStringLiteral("F_code")), QStringList{"XY20261212002"});
        QCOMPARE(column(&l, QStringLiteral("F_YWcode")), QStringList{"002-1"});
        QCOMPARE(h.asString("F_IFzf"), OrderStore::Paid);
    }
};

QTEST_MAIN(TestReceiptData)
#include "tst_receiptdata.moc"
