// Clearing, shop information, workbook reading and the import rules, without windows.
#include "ClearStore.h"
#include "Dataset.h"
#include "ImportStore.h"
#include "SaveRace.h"
#include "ShopInfoStore.h"
#include "ShopRows.h"
#include "TestSupport.h"
#include "Workbook.h"
#include <QFile>
#include <QtTest>
#include <xlsxwriter.h>

namespace {
const QString Books = QStringLiteral(CORVANE_TEST_WORKBOOKS) + QLatin1Char('/');

int count(TempDb &db, const QString &sql) { return db.dm().ScalarInt(sql); }

// A workbook as a shop's newer spreadsheet program writes it: shared strings, a date cell
// formatted as a date, a number, a cell left out in the middle of a row, a blank row.
QString writeXlsx(const QString &dir)
{
    const QString file = dir + "members.xlsx";
    lxw_workbook *wb = workbook_new(file.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "会员");
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    const char *head[] = {"会员卡号", "会员名称", "出生日期", "卡上余额", "备注"};
    for (int c = 0; c < 5; ++c)
        worksheet_write_string(ws, 0, c, head[c], nullptr);
    worksheet_write_string(ws, 1, 0, "HY001", nullptr);
    worksheet_write_string(ws, 1, 1, "王芳", nullptr);
    worksheet_write_number(ws, 1, 2, 31114, date); // 1985-03-08
    worksheet_write_number(ws, 1, 3, 200.5, nullptr);
    worksheet_write_string(ws, 3, 0, "HY002", nullptr); // row 3 left blank; column 2 missing below
    worksheet_write_string(ws, 3, 1, "张伟", nullptr);
    worksheet_write_number(ws, 3, 3, 13900001111.0, nullptr);
    worksheet_write_string(ws, 3, 4, "常客", nullptr);
    workbook_add_worksheet(wb, "空表");
    workbook_close(wb);
    return file;
}
} // namespace

class TestStores : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Clearing "收取衣物记录" takes the orders still in the shop with their lines; collected
    // orders, the walk-in member and other groups stay.
    void clearOpenOrdersOnly()
    {
        TempDb db;
        Fixture::addMember(db, "HY001", "王芳", "139");
        Fixture::addOrder(db, "XY001", "HY001", "oo", true, false);
        Fixture::addOrder(db, "XY002", "HY001", "tt", true, true);
        db.exec("update XYbillM set F_IFqz = 1 where F_code = 'XY002'");
        ClearStore::Clear(db.dm(), {ClearStore::OpenOrders});
        QCOMPARE(db.dm().TextColumn("select F_code from XYbillM"), QStringList{"XY002"});
        QCOMPARE(count(db, "select count(*) from XYbillD where F_code = 'XY001'"), 0);
        QCOMPARE(count(db, "select count(*) from XYbillD where F_code = 'XY002'"), 2);
        QCOMPARE(count(db, "select count(*) from t_client"), 2);

        ClearStore::Clear(db.dm(), {ClearStore::Members, ClearStore::ClosedOrders});
        QCOMPARE(db.dm().TextColumn("select F_code from t_client"), QStringList{"000000"});
        QCOMPARE(count(db, "select count(*) from XYbillM"), 0);
    }

    // One failing statement undoes every statement of that run.
    void clearIsAllOrNothing()
    {
        TempDb db;
        Fixture::addMember(db, "HY001", "王芳", "139");
        const int prices = count(db, "select count(*) from t_FWprice");
        db.exec("insert into t_FWprice(F_code,F_name) values('000001','西服')");
        db.exec("drop table t_code");
        QVERIFY_THROWS_EXCEPTION(
            DbError, ClearStore::Clear(db.dm(), {ClearStore::Members, ClearStore::Prices, ClearStore::Options}));
        QCOMPARE(count(db, "select count(*) from t_client"), 2);
        QCOMPARE(count(db, "select count(*) from t_FWprice"), prices + 1);
    }

    void email_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("three after the dot") << "shop@abc.com" << true;
        QTest::newRow("subdomain") << "a.b-c_d@mail.corp.cn" << true;
        QTest::newRow("two after the dot") << "shop@abc.cn" << false;
        QTest::newRow("two dots in a row") << "shop..x@abc.com" << false;
        QTest::newRow("blank") << "sh op@abc.com" << false;
        QTest::newRow("nothing before @") << "@abcd.com" << false;
        QTest::newRow("no @") << "shop.abc.com" << false;
        QTest::newRow("no dot in domain") << "shop@abcdef" << false;
        QTest::newRow("short domain") << "shop@a.b" << false;
        QTest::newRow("chinese") << "店@abc.com" << false;
        QTest::newRow("empty") << "" << false;
    }
    void email()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(ShopInfoStore::IsValidEmail(address), valid);
    }

    void homePage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened");
        QTest::newRow("bare") << " www.shop.cn "
                              << "http:\\\\www.shop.cn";
        QTest::newRow("with http:") << "http://www.shop.cn"
                                    << "http://www.shop.cn";
        QTest::newRow("https is prefixed") << "https://shop.cn"
                                           << "http:\\\\https://shop.cn";
    }
    void homePage()
    {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        QCOMPARE(ShopInfoStore::HomePageText(typed), opened);
    }

    // "保存" on an empty table makes the row; texts are trimmed and quotes are kept as typed.
    void saveShopInfo_data()
    {
        QTest::addColumn<bool>("emptyTable");
        QTest::newRow("row present") << false;
        QTest::newRow("table empty") << true;
    }
    void saveShopInfo()
    {
        QFETCH(bool, emptyTable);
        TempDb db;
        if (emptyTable)
            db.exec("delete from SysInfo");
        db.exec("update SysInfo set F_BakPath = '/srv/bak'");
        ShopInfo s = ShopInfoStore::Load(db.dm()); // as the screen reads it on opening
        s.code = " 洁净洗衣店 ";
        s.name = "中山路1号";
        s.email = "shop@abc.com";
        s.mem = "老板's 店";
        ShopInfoStore::Save(db.dm(), s);
        QCOMPARE(count(db, "select count(*) from SysInfo"), 1);
        const ShopInfo back = ShopInfoStore::Load(db.dm());
        QCOMPARE(back.code, QStringLiteral("洁净洗衣店"));
        QCOMPARE(back.mem, QStringLiteral("老板's 店"));
        QCOMPARE(back.email, QStringLiteral("shop@abc.com"));
        if (!emptyTable)
            QCOMPARE(db.dm().ScalarText("select F_BakPath from SysInfo"), QStringLiteral("/srv/bak"));
    }

    // What another counter did to the shop's row since the screen read it.
    void shopInfoSavesOnlyWhatWasRead_data()
    {
        QTest::addColumn<bool>("emptyTable"); // when the screen read it
        QTest::addColumn<QString>("other");   // the other counter's statement
        QTest::addColumn<bool>("saved");
        QTest::newRow("particulars changed") << false << "update SysInfo set F_Phone = '110'" << false;
        QTest::newRow("row deleted") << false << "delete from SysInfo" << false;
        QTest::newRow("row made meanwhile")
            << true << "insert into SysInfo(F_Code,F_BakPath) values('别家','')" << false;
        QTest::newRow("backup folder changed") << false << "update SysInfo set F_BakPath = '/srv/bak'" << true;
    }
    void shopInfoSavesOnlyWhatWasRead()
    {
        QFETCH(bool, emptyTable);
        QFETCH(QString, other);
        QFETCH(bool, saved);
        TempDb db;
        if (emptyTable)
            db.exec("delete from SysInfo");
        ShopInfo typed = ShopInfoStore::Load(db.dm());
        typed.code = "洁净洗衣店";
        TdmData counter2;
        QVERIFY(counter2.ConnectTo(db.dbFile()));
        counter2.Exec(other);
        auto rows = [&] {
            QStringList l;
            for (const Row &r : db.cnn().select("select * from SysInfo order by F_ID").rows) {
                QStringList cells;
                for (const QVariant &v : r)
                    cells << v.toString();
                l << cells.join('|');
            }
            return l;
        };
        const QStringList before = rows();
        if (saved) {
            ShopInfoStore::Save(db.dm(), typed);
            QCOMPARE(ShopInfoStore::Load(db.dm()).code, QStringLiteral("洁净洗衣店"));
            QCOMPARE(db.dm().ScalarText("select F_BakPath from SysInfo"), QStringLiteral("/srv/bak"));
            return;
        }
        try {
            ShopInfoStore::Save(db.dm(), typed);
            QFAIL("saved over another counter's change");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), ChangedByOtherText);
            QCOMPARE(e.kind(), 2);
        }
        QCOMPARE(rows(), before);
        QVERIFY(!db.cnn().inTransaction());
        // Read again ("修改"), the particulars save; the screen stays open and saves again.
        ShopInfo fresh = ShopInfoStore::Load(db.dm());
        fresh.code = "洁净洗衣店";
        ShopInfoStore::Save(db.dm(), fresh);
        fresh.manager = "王";
        ShopInfoStore::Save(db.dm(), fresh);
        const ShopInfo back = ShopInfoStore::Load(db.dm());
        QCOMPARE(back.code + back.manager, QStringLiteral("洁净洗衣店王"));
    }

    // Two counters save the shop's particulars at once: the first to hold the row saves.
    void shopInfoInterleavedSavesOneWins()
    {
        TempDb db;
        TdmData counter2;
        QVERIFY(counter2.ConnectTo(db.dbFile()));
        ShopInfo first = ShopInfoStore::Load(db.dm()), second = ShopInfoStore::Load(counter2);
        first.code = "第一";
        second.code = "第二";
        QString secondFailure;
        QVERIFY(InterleaveSaves(
            db, db.dm(), [&] { ShopInfoStore::Save(db.dm(), first); },
            [&] {
                try {
                    ShopInfoStore::Save(counter2, second);
                } catch (const DbError &e) {
                    secondFailure = e.text();
                }
            }));
        QCOMPARE(secondFailure, ChangedByOtherText);
        QCOMPARE(ShopInfoStore::Load(db.dm()).code, QStringLiteral("第一"));
    }

    void readXls()
    {
        QString error;
        const auto wb = Workbook::Load(Books + "prices.xls", &error);
        QVERIFY2(wb, qPrintable(error));
        QCOMPARE(wb->sheetNames(), QStringList({"价格", "说明"}));
        const SheetTable &s = wb->sheet(0);
        QCOMPARE(s.columns, QStringList({"类型", "编号", "名称", "单位", "单价", "最低折扣", "备注"}));
        QCOMPARE(s.rows.size(), 4);
        QCOMPARE(s.rows[0], QStringList({"干洗", "000101", "西服上衣", "件", "25", "0.8", "首行"}));
        QCOMPARE(s.rows[1], QStringList(7, QString())); // the blank row stays
        QCOMPARE(s.rows[2][4], QStringLiteral(" 1,200.50 "));
        QCOMPARE(s.columnIndex(" 单价 "), 4);
        // A cell formatted as a date reads as one.
        QCOMPARE(Workbook::Load(Books + "members.xls")->sheet(0).rows[0][5], QStringLiteral("1985-03-08"));
    }

    void readXlsx()
    {
        QTemporaryDir dir;
        QString error;
        const auto wb = Workbook::Load(writeXlsx(dir.path() + "/"), &error);
        QVERIFY2(wb, qPrintable(error));
        QCOMPARE(wb->sheetNames(), QStringList({"会员", "空表"}));
        const SheetTable &s = wb->sheet(0);
        QCOMPARE(s.columns, QStringList({"会员卡号", "会员名称", "出生日期", "卡上余额", "备注"}));
        QCOMPARE(s.rows.size(), 3);
        QCOMPARE(s.rows[0], QStringList({"HY001", "王芳", "1985-03-08", "200.5", ""}));
        QCOMPARE(s.rows[1], QStringList(5, QString()));
        QCOMPARE(s.rows[2], QStringList({"HY002", "张伟", "", "13900001111", "常客"}));
        QVERIFY(wb->sheet(1).columns.isEmpty());
    }

    void readCsvAndRefuseOthers()
    {
        QTemporaryDir dir;
        const QString csv = dir.filePath("价格.csv");
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF编号,名称,备注\r\n000101,\"西服, 上衣\",\"说\"\"明\"\"\nA\"\r\n\r\n000102,西裤\r\n");
        f.close();
        const auto wb = Workbook::Load(csv);
        QVERIFY(wb);
        QCOMPARE(wb->sheetNames(), QStringList{"价格"});
        QCOMPARE(wb->sheet(0).rows,
                 QVector<QStringList>({{"000101", "西服, 上衣", "说\"明\"\nA"}, {"", "", ""}, {"000102", "西裤", ""}}));
        QVERIFY(!Workbook::Load(dir.filePath("missing.xls")));
        QFile bin(dir.filePath("x.xls"));
        QVERIFY(bin.open(QIODevice::WriteOnly));
        bin.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1garbage", 15));
        bin.close();
        QVERIFY(!Workbook::Load(dir.filePath("x.xls")));
    }

    void normalise_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("ok");
        const int D = int(FieldType::Date), F = int(FieldType::Float), I = int(FieldType::Integer),
                  S = int(FieldType::String), B = int(FieldType::Boolean);
        QTest::newRow("serial date") << D << "46365" << QVariant("2026-12-09") << true;
        QTest::newRow("slashes") << D << "2026/12/9" << QVariant("2026-12-09") << true;
        QTest::newRow("blanks") << D << " 2026 - 12 - 9 " << QVariant("2026-12-09") << true;
        QTest::newRow("chinese") << D << "2026年12月9日" << QVariant("2026-12-09") << true;
        QTest::newRow("dots") << D << "2026.12.9" << QVariant("2026-12-09") << true;
        QTest::newRow("with time") << D << "2026/12/9 8:05" << QVariant("2026-12-09 08:05:00") << true;
        QTest::newRow("stored form") << D << "1985-03-08" << QVariant("1985-03-08") << true;
        QTest::newRow("blank date") << D << "  " << QVariant() << true;
        QTest::newRow("no date") << D << "明天" << QVariant() << false;
        QTest::newRow("no such day") << D << "2026-02-30" << QVariant() << false;
        QTest::newRow("number with blanks") << F << " 1,200.50 " << QVariant(1200.5) << true;
        QTest::newRow("yuan sign") << F << "￥35" << QVariant(35.0) << true;
        QTest::newRow("blank number") << F << "" << QVariant() << true;
        QTest::newRow("no number") << F << "面议" << QVariant() << false;
        QTest::newRow("integer rounds") << I << "3.6" << QVariant(qlonglong(4)) << true;
        QTest::newRow("text trimmed") << S << " 西服 " << QVariant("西服") << true;
        QTest::newRow("blank text is empty") << S << "" << QVariant("") << true;
        QTest::newRow("yes") << B << "是" << QVariant(true) << true;
        QTest::newRow("minus one") << B << "-1" << QVariant(true) << true;
    }
    void normalise()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        QFETCH(bool, ok);
        bool good = false;
        const QVariant v = ImportStore::Normalise(FieldType(type), text, &good);
        QCOMPARE(good, ok);
        QCOMPARE(v.isNull(), value.isNull());
        if (!value.isNull())
            QCOMPARE(v.toString(), value.toString());
    }

    // Members from the .xls: dates and numbers stored in the program's forms, so lists and
    // periods find them; an unmapped column stays empty.
    void importMembers()
    {
        TempDb db;
        ImportStore store(db.dm());
        QVector<ImportMapping> mapping = store.Mapping("t_Client");
        QVERIFY(mapping.size() > 5);
        for (ImportMapping &m : mapping)
            if (m.field == "F_phone")
                m.sheetField.clear();
        Dataset preview;
        store.OpenPreview(preview, "t_Client");
        const auto sheet = Workbook::Load(Books + "members.xls")->sheet(0);
        QList<int> progress;
        const auto r = store.BuildPreview(preview, sheet, mapping, [&](int n) { progress << n; });
        QCOMPARE(r.outcome, ImportStore::BuildOutcome::Built);
        QCOMPARE(progress, QList<int>({1, 2}));
        QCOMPARE(store.Import(preview, "t_Client"), 2);
        const ResultSet rs = db.cnn().select(
            "select F_code, F_CSdate, F_beginDate, F_YEprice, F_HYjifen, F_phone, F_HYzhekou from t_client "
            "where F_code like 'HY00%' order by F_code");
        QCOMPARE(int(rs.rows.size()), 2);
        QCOMPARE(rs.rows[0][1].toString(), QStringLiteral("1985-03-08"));
        QCOMPARE(rs.rows[0][2].toString(), QStringLiteral("2026-12-09"));
        QCOMPARE(rs.rows[1][1].toString(), QStringLiteral("1990-11-20"));
        QCOMPARE(rs.rows[1][2].toString(), QStringLiteral("2025-12-09")); // serial 46000
        QCOMPARE(rs.rows[1][3], QVariant(50.0));
        QCOMPARE(rs.rows[1][4], QVariant(0.0)); // blank: the column's default
        QCOMPARE(rs.rows[0][5].toString(), QString());
        QCOMPARE(rs.rows[1][6], QVariant(9.5));
        QCOMPARE(count(db, "select count(*) from t_client where F_CSdate between #1985-01-01# and #1985-12-31#"), 1);
    }

    void blankRowsAndMapping_data()
    {
        QTest::addColumn<bool>("anyMapped");
        QTest::addColumn<int>("rows");
        QTest::newRow("mapped: the blank row stays") << true << 4;
        QTest::newRow("nothing mapped: no rows") << false << 0;
    }
    void blankRowsAndMapping()
    {
        QFETCH(bool, anyMapped);
        QFETCH(int, rows);
        TempDb db;
        ImportStore store(db.dm());
        QVector<ImportMapping> mapping = store.Mapping("t_FWprice");
        if (!anyMapped)
            for (ImportMapping &m : mapping)
                m.sheetField.clear();
        Dataset preview;
        store.OpenPreview(preview, "t_FWprice");
        const auto r = store.BuildPreview(preview, Workbook::Load(Books + "prices.xls")->sheet(0), mapping);
        QCOMPARE(r.rows, rows);
        QCOMPARE(preview.recordCount(), rows);
        if (anyMapped) {
            preview.setRecNo(1);
            QCOMPARE(preview.asString("F_code"), QString());
            QVERIFY(preview.value("F_price").isNull());
            preview.setRecNo(2);
            QCOMPARE(preview.asFloat("F_price"), 1200.5);
        }
    }

    // A value its column cannot hold stops the building there; the complete rows stay.
    // A sheet column the mapping names but the sheet lacks fails the same way.
    void fieldFailure_data()
    {
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("rows");
        QTest::newRow("text in a price") << "badprice.xls"
                                         << ""
                                         << "单价" << 1;
        QTest::newRow("missing column") << "prices.xls"
                                        << "规格"
                                        << "规格" << 0;
    }
    void fieldFailure()
    {
        QFETCH(QString, book);
        QFETCH(QString, renamed);
        QFETCH(QString, field);
        QFETCH(int, rows);
        TempDb db;
        ImportStore store(db.dm());
        QVector<ImportMapping> mapping = store.Mapping("t_FWprice");
        if (!renamed.isEmpty())
            mapping[3].sheetField = renamed;
        Dataset preview;
        store.OpenPreview(preview, "t_FWprice");
        const auto r = store.BuildPreview(preview, Workbook::Load(Books + book)->sheet(0), mapping);
        QCOMPARE(r.outcome, ImportStore::BuildOutcome::FieldFailed);
        QCOMPARE(r.sheetField, field);
        QCOMPARE(preview.recordCount(), rows);
    }

    // All preview rows or none: a row the table refuses takes the others back with it.
    void importAllOrNothing()
    {
        TempDb db;
        const int before = count(db, "select count(*) from t_FWprice");
        db.exec("create trigger refuse before insert on t_FWprice when new.F_code = '000301' "
                "begin select raise(abort, 'refused'); end");
        ImportStore store(db.dm());
        Dataset preview;
        store.OpenPreview(preview, "t_FWprice");
        store.BuildPreview(preview, Workbook::Load(Books + "prices.xls")->sheet(0), store.Mapping("t_FWprice"));
        QVERIFY_THROWS_EXCEPTION(DbError, store.Import(preview, "t_FWprice"));
        QCOMPARE(count(db, "select count(*) from t_FWprice"), before);
        db.exec("drop trigger refuse");
        QCOMPARE(store.Import(preview, "t_FWprice"), 4); // the rows are still there to try again
        QCOMPARE(count(db, "select count(*) from t_FWprice"), before + 4);
    }
};

QTEST_GUILESS_MAIN(TestStores)
#include "tst_stores.moc"
