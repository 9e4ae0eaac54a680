// Clearing, shop information, workbook reading and the import rules, without windows.
#include "ClearStore.h"
#include "Clock.h"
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
#include <zip.h>

namespace {
const QString Books = QStringLiteral(CORVANE_TEST_WORKBOOKS) + QLatin1Char('/');

int count(TempDb &db, const QString &sql) { return db.dm().ScalarInt(sql); }

// A workbook as a shop's newer spreadsheet program writes it: shared strings, a date cell
// formatted as a date, a number, a cell left out in the middle of a row, a blank row.
QString writeXlsx(const QString &dir)
{
    // The caller passes a folder that ends in a separator, because the file name is appended to it
    // directly.
    const QString file = dir + "members.xlsx";
    // libxlsxwriter takes the path as UTF-8. Nothing reaches the disk until workbook_close writes
    // the workbook.
    lxw_workbook *wb = workbook_new(file.toUtf8().constData());
    // The first sheet's name is the first entry sheetNames returns in readXlsx.
    lxw_worksheet *ws = workbook_add_worksheet(wb, "会员");
    lxw_format *date = workbook_add_format(wb);
    // The date format is what marks a number cell as a date. readXlsx expects the serial in the
    // next row to read back as the text "1985-03-08".
    format_set_num_format(date, "yyyy-mm-dd");
    // Writer row 0 holds the five names the reader returns as the sheet's columns.
    const char *head[] = {"会员卡号", "会员名称", "出生日期", "卡上余额", "备注"};
    for (int c = 0; c < 5; ++c)
        worksheet_write_string(ws, 0, c, head[c], nullptr);
    worksheet_write_string(ws, 1, 0, "HY001", nullptr);
    worksheet_write_string(ws, 1, 1, "王芳", nullptr);
    worksheet_write_number(ws, 1, 2, 31114, date); // 1985-03-08
    // 200.5 is stored as a plain number with no format and reads back as the text "200.5".
    worksheet_write_number(ws, 1, 3, 200.5, nullptr);
    worksheet_write_string(ws, 3, 0, "HY002", nullptr); // row 3 left blank; column 2 missing below
    worksheet_write_string(ws, 3, 1, "张伟", nullptr);
    // This whole number is larger than any int, yet readXlsx expects "13900001111", with no
    // decimals and no exponent.
    worksheet_write_number(ws, 3, 3, 13900001111.0, nullptr);
    // Column 2 of this row is never written. readXlsx expects the reader to give it "" so the row
    // still has five cells.
    worksheet_write_string(ws, 3, 4, "常客", nullptr);
    // A second sheet with no cells at all. The reader gives it no column names and no rows.
    workbook_add_worksheet(wb, "空表");
    // Closing writes the archive and frees the workbook. The returned path names a complete file
    // only after this call.
    workbook_close(wb);
    return file;
}

// A workbook of one sheet whose rows are given as they stand in the file, for the sizes no
// spreadsheet program writes.
QString writeRawXlsx(const QString &file, const QByteArray &rows)
{
    // The archive holds three entries. The workbook lists one sheet, 表1, bound by rId1 to the
    // relationship that targets worksheets/sheet1.xml. That sheet's sheetData is the caller's text
    // verbatim, so row and cell references can be any text, including places no spreadsheet
    // program would write.
    const QList<QPair<const char *, QByteArray>> parts{
        {"xl/workbook.xml", "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                            "<sheets><sheet name=\"表1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"}};
    int err = 0;
    // ZIP_TRUNCATE starts a fresh archive even when the file already exists. QFile::encodeName
    // gives the path in the local 8-bit form libzip expects.
    zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (const auto &[name, data] : parts)
        zip_file_add(z, name, zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0), ZIP_FL_OVERWRITE);
    zip_close(z);
    return file;
}

// Inline strings carry their own text, so the archive needs no shared-strings entry. The text goes
// in as given, so callers pass nothing that XML would need escaped. Example: textCell("B1048576",
// "远") places one cell in column B of row 1048576.
QByteArray textCell(const QByteArray &ref, const QByteArray &text)
{
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// A sheet as the reader gives it: names, and rows numbered from 1.
SheetTable sheetOf(const QStringList &columns, const QString &rows)
{
    // The table is built directly, without a file or the reader. Rows are split on ';' and cells
    // on '|'. Empty parts are skipped only between rows: an empty string gives no rows at all,
    // while "000901|西服||1" still gives four cells, the third empty.
    SheetTable t;
    t.columns = columns;
    for (const QString &row : rows.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        t.rows << row.split(QLatin1Char('|'));
        // No row is ever dropped here, so lines are simply 1, 2, 3 and so on. A refusal naming 第5行
        // therefore means the fifth row of the string.
        t.lines << int(t.lines.size()) + 1;
    }
    return t;
}

// The table's mapping with only the sheet's columns mapped.
QVector<ImportMapping> mappingFor(ImportStore &store, const SheetTable &sheet)
{
    // This starts from the store's full mapping and clears each entry whose sheet column the sheet
    // lacks. BuildPreview then never reports MissingColumn. Example: for columns 编号, 名称 and 单价,
    // only the entries naming those three stay mapped.
    QVector<ImportMapping> mapping = store.Mapping();
    for (ImportMapping &m : mapping)
        if (sheet.columnIndex(m.sheetField) < 0)
            m.sheetField.clear();
    return mapping;
}
} // namespace

// Each test builds its own TempDb. Nothing a test writes to the database is seen by the next one.
// Each _data function feeds the test of the same name once per row.
class TestStores : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Clearing "收取衣物记录" takes the orders still in the shop with all their lines, also those
    // already handed out of an order partly taken: lines go by their order's state, not their own.
    // Collected orders keep every line, even one never marked taken; then they go the same way.
    void clearOpenOrdersOnly()
    {
        // Count expectations below rest on this fixture: t_client already holds one row, 000000,
        // before the member is added.
        TempDb db;
        Fixture::addMember(db, "HY001", "王芳", "139");
        // XY001 and XY002 differ only in the last argument. The open-orders clear removes XY001
        // and keeps XY002.
        Fixture::addOrder(db, "XY001", "HY001", "ot", true, false);
        Fixture::addOrder(db, "XY002", "HY001", "to", true, true);
        // Clear takes a list of parts to remove. This run names only the open orders.
        ClearStore::Clear(db.dm(), {ClearStore::OpenOrders});
        QCOMPARE(db.dm().TextColumn("select F_code from XYbillM"), QStringList{"XY002"});
        QCOMPARE(count(db, "select count(*) from XYbillD where F_code = 'XY001'"), 0);
        // Both lines of the collected order survive, whatever their own state.
        QCOMPARE(count(db, "select count(*) from XYbillD where F_code = 'XY002'"), 2);
        // Members are untouched: the added member plus the 000000 row.
        QCOMPARE(count(db, "select count(*) from t_client"), 2);

        // Two parts are cleared in one run. The collected order then goes with all its lines.
        ClearStore::Clear(db.dm(), {ClearStore::Members, ClearStore::ClosedOrders});
        // Clearing members keeps the row 000000.
        QCOMPARE(db.dm().TextColumn("select F_code from t_client"), QStringList{"000000"});
        QCOMPARE(count(db, "select count(*) from XYbillM"), 0);
        QCOMPARE(count(db, "select count(*) from XYbillD"), 0);
    }

    // One failing statement undoes every statement of that run.
    void clearIsAllOrNothing()
    {
        TempDb db;
        Fixture::addMember(db, "HY001", "王芳", "139");
        // Prices are counted first, so the check does not depend on how many price rows the
        // fixture starts with.
        const int prices = count(db, "select count(*) from t_FWprice");
        // This extra price row would be gone if the Prices part had been committed.
        db.exec("insert into t_FWprice(F_code,F_name) values('000001','西服')");
        // With t_code gone, one statement of the run below fails and Clear throws DbError.
        db.exec("drop table t_code");
        QVERIFY_THROWS_EXCEPTION(
            DbError, ClearStore::Clear(db.dm(), {ClearStore::Members, ClearStore::Prices, ClearStore::Options}));
        // Both counts are as before the run. The members and prices it had already cleared were
        // taken back with the failing statement.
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
        // IsValidEmail is static and needs no database.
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
        // Both rows run the same steps. An empty table means Save has to create the row instead of
        // changing it.
        QFETCH(bool, emptyTable);
        TempDb db;
        // Emptying SysInfo leaves Save no row to update.
        if (emptyTable)
            db.exec("delete from SysInfo");
        // A backup folder is set before reading. On an empty table this update changes nothing.
        db.exec("update SysInfo set F_BakPath = '/srv/bak'");
        // Load comes before the edits so Save sees the row state the screen would have read.
        ShopInfo s = ShopInfoStore::Load(db.dm()); // as the screen reads it on opening
        s.code = " 洁净洗衣店 ";
        s.name = "中山路1号";
        s.email = "shop@abc.com";
        // The apostrophe checks that the text reaches the table unchanged and does not break the
        // statement.
        s.mem = "老板's 店";
        ShopInfoStore::Save(db.dm(), s);
        // Exactly one row exists afterwards, whether Save updated or inserted.
        QCOMPARE(count(db, "select count(*) from SysInfo"), 1);
        const ShopInfo back = ShopInfoStore::Load(db.dm());
        // The surrounding blanks of the typed text are gone.
        QCOMPARE(back.code, QStringLiteral("洁净洗衣店"));
        QCOMPARE(back.mem, QStringLiteral("老板's 店"));
        QCOMPARE(back.email, QStringLiteral("shop@abc.com"));
        // The backup folder is not among the edited fields, and Save leaves it as it was. This is
        // checked only when a row existed to hold it.
        if (!emptyTable)
            QCOMPARE(db.dm().ScalarText("select F_BakPath from SysInfo"), QStringLiteral("/srv/bak"));
    }

    // What another counter did to the shop's row since the screen read it.
    void shopInfoSavesOnlyWhatWasRead_data()
    {
        QTest::addColumn<bool>("emptyTable"); // when the screen read it
        QTest::addColumn<QString>("other");   // the other counter's statement
        QTest::addColumn<bool>("saved");
        // Particulars the screen read have changed, so Save must refuse.
        QTest::newRow("particulars changed") << false << "update SysInfo set F_Phone = '110'" << false;
        // The row the screen read no longer exists.
        QTest::newRow("row deleted") << false << "delete from SysInfo" << false;
        // The screen read an empty table, and meanwhile someone else made the row. Save must not
        // insert a second one.
        QTest::newRow("row made meanwhile")
            << true << "insert into SysInfo(F_Code,F_BakPath) values('别家','')" << false;
        // The backup folder is not compared by Save, so this change does not block the save and is
        // kept.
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
        // A second connection to the same database file stands for another counter.
        TdmData counter2;
        // ConnectTo reports success; the test stops here if the file cannot be opened.
        QVERIFY(counter2.ConnectTo(db.dbFile()));
        // The other counter changes SysInfo after the screen's Load and before its Save.
        counter2.Exec(other);
        // Snapshots every SysInfo cell, ordered by F_ID, one '|'-joined line per row, so any
        // change from a refused save would show.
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
        // The snapshot is taken after the other counter's statement. Only what the refused Save
        // might do is compared.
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
            // A refusal carries the fixed text ChangedByOtherText and kind 2.
            QCOMPARE(e.text(), ChangedByOtherText);
            QCOMPARE(e.kind(), 2);
        }
        // The refused Save left every cell as it was.
        QCOMPARE(rows(), before);
        // No transaction stays open after the refusal, so the next Save on this connection starts
        // clean.
        QVERIFY(!db.cnn().inTransaction());
        // Read again ("修改"), the particulars save; the screen stays open and saves again.
        ShopInfo fresh = ShopInfoStore::Load(db.dm());
        // After a fresh Load the same particulars save, because the row now matches what was read.
        fresh.code = "洁净洗衣店";
        ShopInfoStore::Save(db.dm(), fresh);
        // A second Save from the same object must not be taken for another counter's change.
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
        // Both counters read the same row before either one saves.
        ShopInfo first = ShopInfoStore::Load(db.dm()), second = ShopInfoStore::Load(counter2);
        first.code = "第一";
        second.code = "第二";
        QString secondFailure;
        // InterleaveSaves overlaps the two saves. The first lambda saves through the test's own
        // connection, the second through counter2.
        QVERIFY(InterleaveSaves(
            db, db.dm(), [&] { ShopInfoStore::Save(db.dm(), first); },
            [&] {
                // The second save's DbError is caught so its text can be compared, instead of
                // ending the test.
                try {
                    ShopInfoStore::Save(counter2, second);
                } catch (const DbError &e) {
                    secondFailure = e.text();
                }
            }));
        // Only the second save is refused, and the row keeps the first save's code.
        QCOMPARE(secondFailure, ChangedByOtherText);
        QCOMPARE(ShopInfoStore::Load(db.dm()).code, QStringLiteral("第一"));
    }

    // Blank rows are not kept; each kept row knows its number in the sheet.
    void readXls()
    {
        QString error;
        // Load returns nothing on failure and fills error, which QVERIFY2 shows.
        const auto wb = Workbook::Load(Books + "prices.xls", &error);
        QVERIFY2(wb, qPrintable(error));
        QCOMPARE(wb->sheetNames(), QStringList({"价格", "说明"}));
        const SheetTable &s = wb->sheet(0);
        QCOMPARE(s.columns, QStringList({"类型", "编号", "名称", "单位", "单价", "最低折扣", "备注"}));
        // The sheet holds three kept rows, but their lines are 1, 3 and 4. The second row under
        // the names is blank and dropped, and each kept row keeps its own number.
        QCOMPARE(s.rows.size(), 3);
        QCOMPARE(s.lines, QVector<int>({1, 3, 4}));
        QCOMPARE(s.rows[0], QStringList({"干洗", "000101", "西服上衣", "件", "25", "0.8", "首行"}));
        // Cells keep their text as written, blanks and thousands separator included. Normalise
        // turns this same text into 1200.5.
        QCOMPARE(s.rows[1][4], QStringLiteral(" 1,200.50 "));
        // columnIndex ignores the blanks around the name looked up. The next check loads
        // members.xls without an error pointer and relies on it loading.
        QCOMPARE(s.columnIndex(" 单价 "), 4);
        // A cell formatted as a date reads as one.
        QCOMPARE(Workbook::Load(Books + "members.xls")->sheet(0).rows[0][5], QStringLiteral("1985-03-08"));
    }

    void readXlsx()
    {
        QTemporaryDir dir;
        QString error;
        // The temporary folder's path lacks the trailing separator writeXlsx needs, so one is
        // added here.
        const auto wb = Workbook::Load(writeXlsx(dir.path() + "/"), &error);
        QVERIFY2(wb, qPrintable(error));
        QCOMPARE(wb->sheetNames(), QStringList({"会员", "空表"}));
        const SheetTable &s = wb->sheet(0);
        QCOMPARE(s.columns, QStringList({"会员卡号", "会员名称", "出生日期", "卡上余额", "备注"}));
        // The missing date cell and the unwritten last cell both read as "". The number cells read
        // in their shortest plain form.
        QCOMPARE(s.rows, QVector<QStringList>({{"HY001", "王芳", "1985-03-08", "200.5", ""},
                                               {"HY002", "张伟", "", "13900001111", "常客"}}));
        QCOMPARE(s.lines, QVector<int>({1, 3}));
        // The empty second sheet still loads, with no names and no rows.
        QVERIFY(wb->sheet(1).columns.isEmpty());
        QVERIFY(wb->sheet(1).rows.isEmpty());
    }

    void readCsvAndRefuseOthers()
    {
        QTemporaryDir dir;
        // A CSV gives one sheet, named after the file's base name.
        const QString csv = dir.filePath("价格.csv");
        QFile f(csv);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The leading three bytes are a UTF-8 byte order mark, which must not end up in the first
        // column's name. The second field is quoted because it holds a comma. The third uses
        // doubled quotes and a newline inside quotes. Then come a blank line, a short row, and a
        // row of empty fields.
        f.write("\xEF\xBB\xBF编号,名称,备注\r\n000101,\"西服, 上衣\",\"说\"\"明\"\"\nA\"\r\n\r\n000102,西裤\r\n,,\r\n");
        f.close();
        const auto wb = Workbook::Load(csv);
        QVERIFY(wb);
        QCOMPARE(wb->sheetNames(), QStringList{"价格"});
        // The quoted comma and newline stay inside their cells, and "" becomes one quote. The
        // short row is padded with "". The blank line and the row of empty fields are dropped.
        QCOMPARE(wb->sheet(0).rows,
                 QVector<QStringList>({{"000101", "西服, 上衣", "说\"明\"\nA"}, {"000102", "西裤", ""}}));
        QCOMPARE(wb->sheet(0).lines, QVector<int>({1, 3}));
        Workbook::Failure failure = Workbook::Failure::None;
        // The fourth argument reports why Load failed. A file that does not exist is Unreadable.
        QVERIFY(!Workbook::Load(dir.filePath("missing.xls"), nullptr, {}, &failure));
        QCOMPARE(failure, Workbook::Failure::Unreadable);
        QFile bin(dir.filePath("x.xls"));
        QVERIFY(bin.open(QIODevice::WriteOnly));
        // An .xls of fifteen fixed bytes the reader cannot read is reported the same way as a
        // missing file.
        bin.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1garbage", 15));
        bin.close();
        QVERIFY(!Workbook::Load(dir.filePath("x.xls"), nullptr, {}, &failure));
        QCOMPARE(failure, Workbook::Failure::Unreadable);
    }

    // Only cells with text cost memory: a stray value in the last row, one far right under no
    // name, formatted but empty rows at the end. A place no spreadsheet has is refused in
    // Chinese, before anything is allocated for it.
    void sheetSizes_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QVector<int>>("lines"); // of the rows kept
        QTest::addColumn<QString>("refusal");
        const QByteArray head = "<row r=\"1\">" + textCell("A1", "编号") + textCell("B1", "名称") + "</row>" +
                                "<row r=\"2\">" + textCell("A2", "000101") + "</row>";
        QTest::newRow("value in the last row") << head + "<row r=\"1048576\">" + textCell("B1048576", "远") + "</row>"
                                               << QVector<int>{1, 1048575} << QString();
        // A value in column XFD is under no name. The row has nothing in the named columns, so it
        // is dropped and adds no column.
        QTest::newRow("value in the last column")
            << head + "<row r=\"3\">" + textCell("XFD3", "远") + "</row>" << QVector<int>{1} << QString();
        // Rows 3 to 1999 each have a formatted empty A cell and a B cell holding one blank.
        QByteArray trailing = head;
        for (int r = 3; r < 2000; ++r)
            trailing += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\" s=\"1\"/>" +
                        textCell("B" + QByteArray::number(r), " ") + "</row>";
        // A single blank counts as no text, so none of those rows is kept.
        QTest::newRow("formatted rows without text") << trailing << QVector<int>{1} << QString();
        // This row number is past any sheet. It is refused with BeyondSheetText.
        QTest::newRow("row 2 000 000 000") << head + "<row r=\"2000000000\">" + textCell("A2000000000", "x") + "</row>"
                                           << QVector<int>() << Workbook::BeyondSheetText();
        // A column written as ZZZZ is past any sheet as well.
        QTest::newRow("column ZZZZ") << head + "<row r=\"3\">" + textCell("ZZZZ3", "x") + "</row>" << QVector<int>()
                                     << Workbook::BeyondSheetText();
        // The row number is too large for an int. It is refused even though the row holds no
        // cells.
        QTest::newRow("row number past any int")
            << head + "<row r=\"99999999999999999999\"></row>" << QVector<int>() << Workbook::BeyondSheetText();
    }
    void sheetSizes()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QVector<int>, lines);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        QString error;
        Workbook::Failure failure = Workbook::Failure::None;
        const auto wb = Workbook::Load(writeRawXlsx(dir.filePath("t.xlsx"), rows), &error, {}, &failure);
        // A workbook comes back exactly when no refusal is expected.
        QCOMPARE(bool(wb), refusal.isEmpty());
        QCOMPARE(error, refusal);
        // Every refusal in this table is reported as TooLarge; a load that succeeds reports None.
        QCOMPARE(failure, refusal.isEmpty() ? Workbook::Failure::None : Workbook::Failure::TooLarge);
        if (wb) {
            // The names stay 编号 and 名称 in every case that loads; no far cell adds a column.
            QCOMPARE(wb->sheet(0).columns, QStringList({"编号", "名称"}));
            QCOMPARE(wb->sheet(0).lines, lines);
        }
    }

    // More kept cells than the limit, or an .xls whose used range reaches its last row and
    // column, is refused; a stop from the progress is told apart.
    void refusedOrStopped()
    {
        QTemporaryDir dir;
        QString error;
        Workbook::Failure failure = Workbook::Failure::None;
        Workbook::Options few;
        // Kept cells here count every named column: 2 names plus 3 rows of 2 columns make 8, one
        // over the limit of 7.
        few.maxCells = 2 + 2 * 3 - 1; // the names and all but one cell of three rows
        QByteArray rows = "<row r=\"1\">" + textCell("A1", "编号") + textCell("B1", "名称") + "</row>";
        for (int r = 2; r <= 4; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\">" + textCell("A" + QByteArray::number(r), "x") + "</row>";
        const QString file = writeRawXlsx(dir.filePath("t.xlsx"), rows);
        // Only A2 to A4 hold text, yet the load is refused as TooLarge with TooManyCellsText.
        QVERIFY(!Workbook::Load(file, &error, few, &failure));
        QCOMPARE(failure, Workbook::Failure::TooLarge);
        QCOMPARE(error, Workbook::TooManyCellsText());

        // far.xls declares a used range reaching row 65536 and column 256. RangeTooLargeText names
        // the sheet and those two sizes.
        QVERIFY(!Workbook::Load(Books + "far.xls", &error, {}, &failure));
        QCOMPARE(failure, Workbook::Failure::TooLarge);
        QCOMPARE(error, Workbook::RangeTooLargeText("价格", 65536, 256));

        Workbook::Options stop;
        // A progress callback that returns false asks Load to stop at its first report.
        stop.progress = [](qint64, qint64) { return false; };
        // Both the zip reader and the .xls reader honour the stop and report Cancelled, not
        // TooLarge or Unreadable.
        for (const QString &f : {file, Books + "prices.xls"}) {
            QVERIFY(!Workbook::Load(f, &error, stop, &failure));
            QCOMPARE(failure, Workbook::Failure::Cancelled);
        }
    }

    void normalise_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("ok");
        // The types are passed as ints because QTest columns hold them that way; normalise turns
        // each back into a FieldType.
        const int D = int(FieldType::Date), F = int(FieldType::Float), I = int(FieldType::Integer),
                  S = int(FieldType::String), B = int(FieldType::Boolean);
        // A bare number in a Date field is a serial day. Every accepted date comes out as
        // yyyy-MM-dd.
        QTest::newRow("serial date") << D << "46365" << QVariant("2026-12-09") << true;
        QTest::newRow("slashes") << D << "2026/12/9" << QVariant("2026-12-09") << true;
        // Blanks around the parts and between them are ignored.
        QTest::newRow("blanks") << D << " 2026 - 12 - 9 " << QVariant("2026-12-09") << true;
        QTest::newRow("chinese") << D << "2026年12月9日" << QVariant("2026-12-09") << true;
        QTest::newRow("dots") << D << "2026.12.9" << QVariant("2026-12-09") << true;
        // A time turns the result into yyyy-MM-dd HH:mm:ss, with hours padded to two digits.
        QTest::newRow("with time") << D << "2026/12/9 8:05" << QVariant("2026-12-09 08:05:00") << true;
        QTest::newRow("stored form") << D << "1985-03-08" << QVariant("1985-03-08") << true;
        // A blank date is accepted as no value, not as an error.
        QTest::newRow("blank date") << D << "  " << QVariant() << true;
        QTest::newRow("no date") << D << "明天" << QVariant() << false;
        // A day the calendar lacks is refused, not rolled into March.
        QTest::newRow("no such day") << D << "2026-02-30" << QVariant() << false;
        // Blanks and thousands separators are removed before the number is read.
        QTest::newRow("number with blanks") << F << " 1,200.50 " << QVariant(1200.5) << true;
        QTest::newRow("yuan sign") << F << "￥35" << QVariant(35.0) << true;
        QTest::newRow("blank number") << F << "" << QVariant() << true;
        QTest::newRow("no number") << F << "面议" << QVariant() << false;
        // An Integer field rounds to the nearest whole number: 3.6 gives 4.
        QTest::newRow("integer rounds") << I << "3.6" << QVariant(qlonglong(4)) << true;
        QTest::newRow("text trimmed") << S << " 西服 " << QVariant("西服") << true;
        // A blank String gives an empty text, where a blank Date or Float gives no value.
        QTest::newRow("blank text is empty") << S << "" << QVariant("") << true;
        QTest::newRow("yes") << B << "是" << QVariant(true) << true;
        // Both 是 and -1 read as true for a Boolean.
        QTest::newRow("minus one") << B << "-1" << QVariant(true) << true;
    }
    void normalise()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        QFETCH(bool, ok);
        bool good = false;
        // good reports whether the text was accepted. A refused text gives no value.
        const QVariant v = ImportStore::Normalise(FieldType(type), text, &good);
        QCOMPARE(good, ok);
        QCOMPARE(v.isNull(), value.isNull());
        // Values are compared through their text, so 1200.5 is checked as "1200.5" whatever type
        // Normalise returns.
        if (!value.isNull())
            QCOMPARE(v.toString(), value.toString());
    }

    // Members from the .xls: dates and numbers stored in the program's forms, so lists and
    // periods find them; an unmapped column stays empty.
    void importMembers()
    {
        TempDb db;
        // The store is bound to one table, whose columns and rules decide the mapping and the
        // checks.
        ImportStore store(db.dm(), "t_Client");
        QVector<ImportMapping> mapping = store.Mapping();
        // The mapping has more than five entries, so unmapping one still leaves columns to import.
        QVERIFY(mapping.size() > 5);
        // F_phone is unmapped, so its sheet column is ignored and the field stays empty.
        for (ImportMapping &m : mapping)
            if (m.field == "F_phone")
                m.sheetField.clear();
        Dataset preview;
        // The preview dataset is opened by the store before it is built.
        store.OpenPreview(preview);
        const auto sheet = Workbook::Load(Books + "members.xls")->sheet(0);
        QList<qint64> progress;
        // The callback receives rows done and rows in all; returning true lets the build go on.
        const auto built = store.BuildPreview(preview, sheet, mapping, [&](qint64 n, qint64 of) {
            progress << n << of;
            return true;
        });
        QCOMPARE(built.outcome, ImportStore::BuildOutcome::Built);
        // Two rows give two reports, 1 of 2 and 2 of 2.
        QCOMPARE(progress, QList<qint64>({1, 2, 2, 2}));
        const auto r = store.Import(preview);
        QCOMPARE(r.outcome, ImportStore::ImportOutcome::Imported);
        // Both preview rows reach the table.
        QCOMPARE(r.written, 2);
        const ResultSet rs = db.cnn().select(
            "select F_code, F_CSdate, F_beginDate, F_YEprice, F_HYjifen, F_phone, F_HYzhekou from t_client "
            "where F_code like 'HY00%' order by F_code");
        QCOMPARE(int(rs.rows.size()), 2);
        QCOMPARE(rs.rows[0][1].toString(), QStringLiteral("1985-03-08"));
        QCOMPARE(rs.rows[0][2].toString(), QStringLiteral("2026-12-09"));
        QCOMPARE(rs.rows[1][1].toString(), QStringLiteral("1990-11-20"));
        // This date came from a serial, 46000, in the sheet.
        QCOMPARE(rs.rows[1][2].toString(), QStringLiteral("2025-12-09")); // serial 46000
        QCOMPARE(rs.rows[1][3], QVariant(50.0));
        // A blank cell takes the column's default, 0.
        QCOMPARE(rs.rows[1][4], QVariant(0.0)); // blank: the column's default
        QCOMPARE(rs.rows[0][5].toString(), QString());
        QCOMPARE(rs.rows[1][6], QVariant(9.5));
        // Dates are stored in the program's form, so a range query over 1985 finds exactly one
        // member.
        QCOMPARE(count(db, "select count(*) from t_client where F_CSdate between #1985-01-01# and #1985-12-31#"), 1);
    }

    // A sheet that cannot be imported whole leaves no preview row behind, so nothing of it can
    // be written: one bad cell (named by its row), a mapped column the sheet lacks, a sheet
    // matching no column, an empty sheet, no column mapped.
    void buildRefusesWholeSheet_data()
    {
        using O = ImportStore::BuildOutcome;
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("mapped");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        const QStringList prices{"编号", "名称", "单价"};
        QTest::newRow("row 5 price abc") << prices
                                         << "000101|西服|25;000102|西裤|15;000103|大衣|40;000104|衬衫|8;"
                                            "000105|夹克|abc"
                                         << true << int(O::CellFailed) << "第5行“单价”出错，导入失败！";
        // Without mappingFor, the store's full mapping still names a 类型 column this sheet lacks.
        QTest::newRow("a mapped column missing") << QStringList{"编号", "名称"} << "000101|西服" << false
                                                 << int(O::MissingColumn) << "工作表中没有“类型”列，导入失败！";
        // Columns matching no name fail the same way: the first missing mapped column, 类型, is
        // named.
        QTest::newRow("no column matching")
            << QStringList{"A", "B"} << "1|2" << false << int(O::MissingColumn) << "工作表中没有“类型”列，导入失败！";
        // A sheet with no names and no rows has nothing to import.
        QTest::newRow("empty sheet") << QStringList() << QString() << false << int(O::NoData)
                                     << ImportStore::NoDataText();
        // Blanks, including the wide blank in the second row, count as empty, so neither row holds
        // data.
        QTest::newRow("only blanks in mapped columns")
            << prices << " | | ;|　|" << true << int(O::NoData) << ImportStore::NoDataText();
        // Names but no rows are refused the same way.
        QTest::newRow("no rows") << prices << QString() << true << int(O::NoData) << ImportStore::NoDataText();
    }
    void buildRefusesWholeSheet()
    {
        QFETCH(QStringList, columns);
        QFETCH(QString, rows);
        QFETCH(bool, mapped);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        TempDb db;
        const int before = count(db, "select count(*) from t_FWprice");
        ImportStore store(db.dm(), "t_FWprice");
        const SheetTable sheet = sheetOf(columns, rows);
        Dataset preview;
        store.OpenPreview(preview);
        // mapped picks mappingFor's trimmed mapping or the store's full one.
        const auto r = store.BuildPreview(preview, sheet, mapped ? mappingFor(store, sheet) : store.Mapping());
        QCOMPARE(int(r.outcome), outcome);
        // The message is rebuilt from the outcome, with the line and column the result names.
        const QString text =
            r.outcome == ImportStore::BuildOutcome::CellFailed      ? ImportStore::CellFailedText(r.line, r.sheetField)
            : r.outcome == ImportStore::BuildOutcome::MissingColumn ? ImportStore::MissingColumnText(r.sheetField)
                                                                    : ImportStore::NoDataText();
        QCOMPARE(text, message);
        // A refused sheet leaves the preview without any row.
        QCOMPARE(preview.recordCount(), 0);
        // Importing that empty preview reports NoRows and writes nothing.
        QCOMPARE(store.Import(preview).outcome, ImportStore::ImportOutcome::NoRows);
        QCOMPARE(count(db, "select count(*) from t_FWprice"), before);
    }

    // Imported rows keep the editors' rules: a blank cell takes the column's default where the
    // editor gives one, otherwise the row is refused, named, and no row at all is written. Codes
    // already in the table or twice in the sheet are refused the same way.
    void importKeepsTheEditorsRules_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("message"); // empty: imported
        // A blank discount takes 1 from the editor's rule, checked after the import.
        QTest::newRow("blank discount is 1") << "t_FWprice"
                                             << "000901|西服|25|;000902|西裤|15|0.8" << QString();
        // A discount of 0 is refused, and the message names row 2, the row at fault.
        QTest::newRow("discount 0") << "t_FWprice"
                                    << "000901|西服|25|0.8;000902|西裤|15|0"
                                    << "第2行：最低折扣必须大于0，导入失败！";
        QTest::newRow("discount above 1") << "t_FWprice"
                                          << "000901|西服|25|1.2"
                                          << "第1行：最低折扣不能大于1，导入失败！";
        QTest::newRow("no price") << "t_FWprice"
                                  << "000901|西服||1"
                                  << "第1行：预售单价必须大于0，导入失败！";
        QTest::newRow("no name") << "t_FWprice"
                                 << "000901| |25|1"
                                 << "第1行：名称不能为空，导入失败！";
        QTest::newRow("no code") << "t_FWprice"
                                 << "|西服|25|1"
                                 << "第1行：编号不能为空，导入失败！";
        // The blanks around 000001 are dropped, so it matches the price the test inserts first.
        // The message quotes the trimmed code.
        QTest::newRow("code in the table") << "t_FWprice"
                                           << "000901|西服|25|1; 000001 |西裤|15|1"
                                           << "第2行：编号“000001”已存在，导入失败！";
        // A code repeated in the sheet is refused at its second use, naming both rows.
        QTest::newRow("code twice in the sheet") << "t_FWprice"
                                                 << "000901|西服|25|1;000902|西裤|15|1;000901|大衣|40|1"
                                                 << "第3行：编号“000901”与第1行重复，导入失败！";
        // Level 金卡 gives the first member that level's discount. The second member has no level.
        QTest::newRow("member defaults") << "t_Client"
                                         << "HY9001|王芳|金卡|;HY9002|张伟||" << QString();
        // hy0001 is refused against the existing HY0001, so the check ignores case. The message
        // quotes the sheet's form.
        QTest::newRow("member code in use") << "t_Client"
                                            << "hy0001|王芳||"
                                            << "第1行：会员卡号“hy0001”已存在，导入失败！";
        QTest::newRow("member without name") << "t_Client"
                                             << "HY9001|||"
                                             << "第1行：当前会员名称不能为空，导入失败！";
    }
    void importKeepsTheEditorsRules()
    {
        QFETCH(QString, table);
        QFETCH(QString, rows);
        QFETCH(QString, message);
        TempDb db;
        // The clock is fixed so the default start date is known, 2026-12-12.
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
        // These rows give the rules something to collide with: a price code 000001, a level 金卡
        // with discount 8.8, and a member HY0001.
        db.exec("insert into t_FWprice(F_code,F_name,F_price,F_rate) values('000001','衬衫',8,1)");
        db.exec("insert into t_zheKou(F_code,F_name,F_rate) values('0001','金卡',8.8)");
        Fixture::addMember(db, "HY0001", "李娜", "139");
        const int before = count(db, "select count(*) from " + table);
        ImportStore store(db.dm(), table);
        // Four sheet columns are chosen to match the table under test.
        const SheetTable sheet = table == "t_FWprice" ? sheetOf({"编号", "名称", "单价", "最低折扣"}, rows)
                                                      : sheetOf({"会员卡号", "会员名称", "会员级别", "会员折扣"}, rows);
        Dataset preview;
        store.OpenPreview(preview);
        // Every row of this table builds; the editors' rules are checked only by Import.
        QCOMPARE(store.BuildPreview(preview, sheet, mappingFor(store, sheet)).outcome,
                 ImportStore::BuildOutcome::Built);
        const auto r = store.Import(preview);
        QCOMPARE(r.outcome,
                 message.isEmpty() ? ImportStore::ImportOutcome::Imported : ImportStore::ImportOutcome::RowRefused);
        if (!message.isEmpty()) {
            // The refusal is rebuilt from the row number and reason in the result.
            QCOMPARE(ImportStore::RowRefusedText(r.row, r.reason), message);
            // Even the valid row before the refused one was not written.
            QCOMPARE(count(db, "select count(*) from " + table), before);
            return;
        }
        QCOMPARE(count(db, "select count(*) from " + table), before + 2);
        if (table == "t_FWprice") {
            // The blank discount was stored as 1.
            QCOMPARE(db.dm().ScalarFloat("select F_rate from t_FWprice where F_code = '000901'"), 1.0);
            return;
        }
        // Only the two imported members are read, in code order.
        const ResultSet rs =
            db.cnn().select("select F_code, F_sex, F_CSdate, F_beginDate, F_HYzhekou, F_HYjifen, "
                            "F_YEprice, F_XFnum from t_client where F_code like 'HY900%' order by F_code");
        QCOMPARE(rs.rows[0][4].toDouble(), 8.8); // the level's discount
        QCOMPARE(rs.rows[1][4].toDouble(), 0.0); // no level
        for (const Row &m : rs.rows) {
            // Fields the sheet lacks take the member editor's defaults: sex 女, birth date
            // 1900-08-14, and the start date from the fixed clock.
            QCOMPARE(m[1].toString(), QStringLiteral("女"));
            QCOMPARE(m[2].toString(), QStringLiteral("1900-08-14"));
            QCOMPARE(m[3].toString(), QStringLiteral("2026-12-12"));
            // Points, balance and count all start at zero.
            QCOMPARE(m[5].toDouble() + m[6].toDouble() + m[7].toDouble(), 0.0);
        }
    }

    // Imported amounts are stored with the currency type's four decimals, on the file as on
    // the server; a price that rounds to nothing is no price.
    void importedAmountsHaveFourDecimals_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("stored"); // the decimals the doubles read back are nearest to
        QTest::addColumn<QString>("message");
        // 25.123456 is stored as 25.1235. 0.30000000000000004 becomes 0.3, with no binary noise
        // left.
        QTest::newRow("prices") << "t_FWprice"
                                << "000901|西服|25.123456;000902|西裤|0.30000000000000004"
                                << QStringList{"25.1235", "0.3"} << QString();
        // 0.00004 rounds to 0 at four decimals, so the price counts as missing.
        QTest::newRow("price rounding to 0")
            << "t_FWprice"
            << "000901|西服|0.00004" << QStringList() << "第1行：预售单价必须大于0，导入失败！";
        // 1712741.30000001 becomes 1712741.3. -31.666635 becomes -31.6666, because the fifth
        // decimal, 3, rounds down.
        QTest::newRow("balances") << "t_Client"
                                  << "HY9001|王芳|1712741.30000001;HY9002|张伟|-31.666635"
                                  << QStringList{"1712741.3", "-31.6666"} << QString();
    }
    void importedAmountsHaveFourDecimals()
    {
        QFETCH(QString, table);
        QFETCH(QString, rows);
        QFETCH(QStringList, stored);
        QFETCH(QString, message);
        TempDb db;
        ImportStore store(db.dm(), table);
        const bool prices = table == "t_FWprice";
        const SheetTable sheet =
            prices ? sheetOf({"编号", "名称", "单价"}, rows) : sheetOf({"会员卡号", "会员名称", "卡上余额"}, rows);
        Dataset preview;
        store.OpenPreview(preview);
        QCOMPARE(store.BuildPreview(preview, sheet, mappingFor(store, sheet)).outcome,
                 ImportStore::BuildOutcome::Built);
        const auto r = store.Import(preview);
        // When a refusal is expected, only its text is checked.
        if (!message.isEmpty()) {
            QCOMPARE(ImportStore::RowRefusedText(r.row, r.reason), message);
            return;
        }
        QCOMPARE(r.outcome, ImportStore::ImportOutcome::Imported);
        QStringList got;
        // Each stored amount is printed with 17 significant digits, enough to show any remainder
        // after rounding.
        for (const Row &row :
             db.cnn()
                 .select(prices ? "select F_price from t_FWprice where F_code like '0009%' order by F_code"
                                : "select F_YEprice from t_client where F_code like 'HY900%' order by F_code")
                 .rows)
            got << QString::number(row.value(0).toDouble(), 'g', 17);
        // The expected texts are printed the same way, so equal doubles give equal strings.
        for (QString &text : stored)
            text = QString::number(text.toDouble(), 'g', 17); // every digit: no noise hides
        // Each imported amount is compared in code order against the expected decimal text.
        QCOMPARE(got, stored);
    }

    // All preview rows or none: a row the table refuses, or a stop while the rows are checked
    // or written, takes the others back with it; the preview stays to try again.
    void importAllOrNothing_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::newRow("refused by the table") << "refused";
        QTest::newRow("stopped while checking") << "checking";
        QTest::newRow("stopped while writing") << "writing";
    }
    void importAllOrNothing()
    {
        QFETCH(QString, stop);
        TempDb db;
        const int before = count(db, "select count(*) from t_FWprice");
        // The trigger aborts the insert of code 000301 and throws, making the table refuse one of
        // the rows.
        if (stop == "refused")
            db.exec("create trigger refuse before insert on t_FWprice when new.F_code = '000301' "
                    "begin select raise(abort, 'refused'); end");
        ImportStore store(db.dm(), "t_FWprice");
        Dataset preview;
        store.OpenPreview(preview);
        QVector<ImportMapping> mapping = store.Mapping();
        // All three rows of prices.xls are mapped by the store's own mapping.
        store.BuildPreview(preview, Workbook::Load(Books + "prices.xls")->sheet(0), mapping);
        QCOMPARE(preview.recordCount(), 3);
        const qint64 stopAt = stop == "checking" ? 2 : 5; // of 3 rows checked, then 3 written
        int written = -1;
        if (stop == "refused") {
            // A refusal from the table reaches the caller as DbError, not as an outcome.
            QVERIFY_THROWS_EXCEPTION(DbError, store.Import(preview));
        } else {
            // The callback counts the rows the table holds at each report, within the import's own
            // work.
            const auto r = store.Import(preview, [&](qint64 done, qint64 total) {
                written = count(db, "select count(*) from t_FWprice") - before;
                // Progress counts 3 rows checked, then 3 written, so the total is 6. Stopping at 5
                // leaves 2 rows written; stopping at 2 falls while checking, with none written.
                return !(done == stopAt && total == 6);
            });
            QCOMPARE(r.outcome, ImportStore::ImportOutcome::Cancelled);
        }
        // For a table refusal the callback never runs, so written keeps -1.
        QCOMPARE(written, stop == "writing" ? 2 : stop == "checking" ? 0 : -1);
        // Each way of stopping leaves the table as before the import.
        QCOMPARE(count(db, "select count(*) from t_FWprice"), before);
        // Without the trigger, the retry can write every row.
        if (stop == "refused")
            db.exec("drop trigger refuse");
        QCOMPARE(store.Import(preview).written, 3); // the rows are still there to try again
        QCOMPARE(count(db, "select count(*) from t_FWprice"), before + 3);
    }
};

// The tests run without a GUI application, since none of them opens a window.
QTEST_GUILESS_MAIN(TestStores)
#include "tst_stores.moc"
