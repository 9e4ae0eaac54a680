// Printing as the screens do it: templates from Qr, datasets bound as frxDM/frxDD, named text
// boxes, the preview, PDF output read back, and the command-line rendering.
#include "Barcode.h"
#include "ReportCli.h"
#include "ReportPreview.h"
#include "ReportTestUtil.h"
#include "TestSupport.h"
#include "XmlNode.h"
#include "frxReport.h"
#include <QApplication>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

using namespace ReportTest;

namespace {
// Opens a master over the orders and a detail linked to it by :F_code.
struct Orders {
    // Both datasets exist before the body runs, so the detail can be linked to the master there;
    // C++ destroys members in reverse order, so the detail goes before the master it points at.
    Dataset master, detail;
    // Every test builds this after seedOrders, so both queries open over the seeded orders and
    // their lines.
    explicit Orders(TempDb &db)
        : master(&db.cnn(), QStringLiteral("QryMain")), detail(&db.cnn(), QStringLiteral("QryDetail"))
    {
        // Ordering by F_code fixes the row order the tests rely on: XY20240105001 first, then
        // XY20240105002.
        master.setSql(QStringLiteral("select * from XYbillM order by F_code"));
        master.open();
        // The master is opened and the detail linked to it before the detail opens, so :F_code has
        // a current master row to take its value from.
        detail.setSql(QStringLiteral("select * from XYbillD where F_code = :F_code order by F_ID"));
        detail.setMaster(&master);
        detail.open();
    }
};
} // namespace

// Each slot builds its own TempDb and datasets, so no test sees rows or templates left by another.
class TestPrint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With the master bound as CurrentRow, only the located order prints, with just that order's
    // lines.
    void pickupReceiptPrintsTheCurrentOrderWithItsLinesAndSums()
    {
        TempDb db;
        installTemplates(db);
        seedOrders(db);
        Orders q(db);
        // The cursor is moved before binding, because CurrentRow prints whatever row the master is
        // on.
        QVERIFY(q.master.locate(QStringLiteral("F_code"), QStringLiteral("XY20240105001")));

        TfrxReport r;
        QVERIFY(r.LoadFromFile(ReportFilePath(QStringLiteral("frQYJDbillGL.fr3"))));
        // Only the master is limited to its current row; the detail is bound without a range and
        // follows the master's link.
        r.SetDataset(QStringLiteral("frxDM"), &q.master, ReportRange::CurrentRow);
        r.SetDataset(QStringLiteral("frxDD"), &q.detail);
        // Fills in the shop's details, which the text check below looks for beside the order's own
        // fields.
        r.LoadShopInfo();
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("r.pdf"));
        QVERIFY(r.ExportPdf(pdf));
        // The whole receipt, header, lines and sums, fits on one page.
        QCOMPARE(r.PageCount(), 1);
        // A roll page: 80 mm wide, as long as its content.
        QCOMPARE(qRound(r.Prepared().pages[0].sizeMm.width()), 80);
        // Shorter than an A4 page's 297 mm, so the page length comes from the content and not from
        // a fixed paper size.
        QVERIFY(r.Prepared().pages[0].sizeMm.height() < 200);

        // pdftotext spaces letters by their positions: compare without blanks.
        const QString text = pdfText(pdf).remove(QRegularExpression(QStringLiteral("\\s")));
        // The sum is the two lines together: 48.00 + 50.00 = 98.00.
        for (const char *s : {"Corvane洗衣店", "取衣单", "XY20240105001", "王小明", "13800001111", "衬衫", "羽绒服",
                              "48.00", "50.00", "件数：3", "合计：98.00元", "已付款"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
        // Neither the other order's line nor its number may leak onto this receipt.
        QVERIFY(!text.contains(QStringLiteral("西裤")));
        QVERIFY(!text.contains(QStringLiteral("XY20240105002")));

        // The order number is also a Code 128 barcode of that number.
        QString modules;
        // Only the last barcode item found on the page is kept and compared.
        for (const PreparedItem &it : r.Prepared().pages[0].items)
            if (it.kind == PreparedItem::Barcode)
                modules = it.modules;
        // The barcode's modules must equal a Code 128 encoding of the order number itself.
        QCOMPARE(modules, Barcode::code128(QStringLiteral("XY20240105001")));
        // The screen's cursor stays where it was.
        QCOMPARE(q.master.asString(QStringLiteral("F_code")), QStringLiteral("XY20240105001"));
    }

    // The number, lines and sum must come from the lines dataset, even though the bound master row
    // is order XY20240105001.
    void receivingReceiptTakesTheNumberFromTheLines()
    {
        // Before its save the new order exists only as lines; the bound order row is another one.
        TempDb db;
        installTemplates(db);
        seedOrders(db);
        Dataset master(&db.cnn(), QStringLiteral("QryMain1"));
        master.setSql(QStringLiteral("select * from XYbillM order by F_code"));
        master.open();
        master.locate(QStringLiteral("F_code"), QStringLiteral("XY20240105001"));
        Dataset lines(&db.cnn(), QStringLiteral("QryDetail1"));
        // The lines are fixed to the second order and not linked to the master, as for an order
        // that has not yet been saved.
        lines.setSql(QStringLiteral("select * from XYbillD where F_code = 'XY20240105002' order by F_ID"));
        lines.open();

        TfrxReport r;
        // The load result is not checked here; a failed load would show up in the text checks
        // below.
        r.LoadFromFile(ReportFilePath(QStringLiteral("frSQYWbillGL.fr3")));
        r.SetDataset(QStringLiteral("frxDM"), &master, ReportRange::CurrentRow);
        r.SetDataset(QStringLiteral("frxDD"), &lines);
        // Only the prepared pages are built and read; nothing is exported.
        r.PrepareReport();
        // All prepared texts are joined so that each check can find a string anywhere on the page.
        const QString all = r.Prepared().texts().join(QLatin1Char('\n'));
        QVERIFY(all.contains(QStringLiteral("单号：XY20240105002")));
        QVERIFY(all.contains(QStringLiteral("西裤")));
        QVERIFY(all.contains(QStringLiteral("合计：25.00")));
        QVERIFY(!all.contains(QStringLiteral("衬衫")));
        // Payment state and pick-up date belong to another order: left blank.
        QVERIFY(!all.contains(QStringLiteral("已付款")));
        // The customer's name still prints; both seeded orders belong to the same customer.
        QVERIFY(all.contains(QStringLiteral("王小明")));
    }

    // The master is walked row by row, each row bringing its own lines and sums, and the screen's
    // cursor is put back afterwards.
    void listMasterMovesRowByRowAndDetailsFollow()
    {
        TempDb db;
        installTemplates(db);
        seedOrders(db);
        Orders q(db);
        // The cursor starts on the last order, XY20240105002, which is the row that must be
        // restored.
        q.master.last();
        TfrxReport r;
        r.LoadFromFile(ReportFilePath(QStringLiteral("frSQYWtotalTJ1.fr3")));
        r.SetDataset(QStringLiteral("frxDM"), &q.master);
        r.SetDataset(QStringLiteral("frxDD"), &q.detail);
        r.PrepareReport();
        const QStringList texts = r.Prepared().texts();
        const QString all = texts.join(QLatin1Char('\n'));
        // Each order is followed by its own lines and its own sums.
        const int o1 = all.indexOf(QStringLiteral("XY20240105001")), o2 = all.indexOf(QStringLiteral("XY20240105002"));
        QVERIFY(o1 >= 0 && o2 > o1);
        QVERIFY(all.indexOf(QStringLiteral("衬衫")) > o1 && all.indexOf(QStringLiteral("衬衫")) < o2);
        QVERIFY(all.indexOf(QStringLiteral("西裤")) > o2);
        QVERIFY(texts.contains(QStringLiteral("98.00")));
        QVERIFY(texts.contains(QStringLiteral("25.00")));
        // The first order's sum appears only once, so it is not printed again beside the second
        // order.
        QCOMPARE(texts.count(QStringLiteral("98.00")), 1);
        // The cursor goes back to the row the screen had.
        QCOMPARE(q.master.asString(QStringLiteral("F_code")), QStringLiteral("XY20240105002"));
        // The detail follows the restored master row: the second order has a single line.
        QCOMPARE(q.detail.recordCount(), 1);
    }

    // A report object reused for a second run must show only that run's rows and texts.
    void printingTwiceShowsOnlyTheSecondRun()
    {
        TempDb db;
        installTemplates(db);
        seedOrders(db);
        Dataset list(&db.cnn(), QStringLiteral("QryTable"));
        list.setSql(QStringLiteral("select * from XYbillM order by F_code"));
        list.open();
        MessageRecorder messages;
        // Indexed by run; the handlers capture run by reference, so each writes into the slot of
        // the run whose preview is open.
        QStringList seen[2];
        int pages[2] = {0, 0};
        int run = 0;
        ModalScript script;
        // One handler is queued for each ShowReport, and script.seen records the name of every
        // dialog shown.
        for (int i = 0; i < 2; ++i)
            script.then([&](QDialog *d) {
                auto *p = qobject_cast<ReportPreview *>(d);
                // -1 marks a dialog that is not a ReportPreview.
                pages[run] = p ? p->pageCount() : -1;
                return int(QDialog::Accepted);
            });
        // One report object, as a screen keeps it, printed twice with other rows the second time.
        TfrxReport r;
        for (run = 0; run < 2; ++run) {
            if (run == 1) {
                // The second run reopens the list filtered to one order, so any XY20240105001 seen
                // then would have been carried over.
                list.setSql(QStringLiteral("select * from XYbillM where F_code = 'XY20240105002'"));
                list.open();
            }
            r.LoadFromFile(ReportFilePath(QStringLiteral("frSQYWtotalTJ.fr3")));
            // The text carries the run number, so run0 in the second run's texts would mean the
            // first run's value survived the reload.
            r.SetText(QStringLiteral("MemoDate"), QStringLiteral("登记日期：自 run%1").arg(run));
            r.SetDataset(QStringLiteral("frxDM"), &list);
            r.ShowReport();
            seen[run] = r.Prepared().texts();
        }
        // Exactly two previews opened, one for each run.
        QCOMPARE(script.seen, QStringList({QStringLiteral("frxPreview"), QStringLiteral("frxPreview")}));
        QCOMPARE(pages[0], 1);
        QCOMPARE(pages[1], 1);
        QVERIFY(seen[0].contains(QStringLiteral("XY20240105001")));
        QVERIFY(!seen[1].contains(QStringLiteral("XY20240105001")));
        QVERIFY(seen[1].contains(QStringLiteral("XY20240105002")));
        QVERIFY(!seen[1].join(QString()).contains(QStringLiteral("run0")));
        // Neither run raised a message.
        QCOMPARE(messages.count(), 0);
    }

    // A template that is missing gives an empty preview and an empty designer, and neither one
    // raises a message.
    void missingTemplateGivesAnEmptyPreviewWithoutMessage()
    {
        TempDb db;
        seedOrders(db);
        Dataset list(&db.cnn(), QStringLiteral("QryTable"));
        list.setSql(QStringLiteral("select * from XYbillM"));
        list.open();
        MessageRecorder messages;
        ModalScript script;
        int pages = -1;
        script.then([&](QDialog *d) {
            auto *p = qobject_cast<ReportPreview *>(d);
            pages = p ? p->pageCount() : -1;
            p->nextPage(); // navigation on nothing does no harm
            return int(QDialog::Rejected);
        });
        // The arguments are the file name, the dataset, an unused slot and the box texts to set;
        // the box named here does not exist either, since the file is missing.
        PrintReportFile(QStringLiteral("frNoSuchReport.fr3"), &list, nullptr,
                        {{QStringLiteral("MemoDate"), QStringLiteral("登记日期：自 2024-01-01 至 2024-01-31")}});
        QCOMPARE(script.seen, QStringList{QStringLiteral("frxPreview")});
        // The preview opened with zero pages.
        QCOMPARE(pages, 0);
        QCOMPARE(messages.count(), 0);

        // Design of a missing template opens an empty designer, again without a message.
        script.then([](QDialog *d) { return d->objectName() == QLatin1String("frxDesigner") ? 1 : 0; });
        // The handler queued above accepts with 1 only when the dialog is the designer.
        DesignReportFile(QStringLiteral("frNoSuchReport.fr3"), &list);
        QCOMPARE(script.seen.last(), QStringLiteral("frxDesigner"));
        QCOMPARE(messages.count(), 0);
    }

    // A subreport inside a master band repeats its page once for each master row.
    void subreportListsTheLinesOfEachOrder()
    {
        TempDb db;
        seedOrders(db);
        Orders q(db);
        TfrxReport r;
        // The template is parsed from a string instead of a file; &#34; stands for a quote, so the
        // memo text reads [frxDM."F_code"].
        r.SetRoot(TemplateFile::parse(QStringLiteral(
            "<TfrxReport><TfrxReportPage Name=\"Page1\"><TfrxMasterData Name=\"MasterData1\" Top=\"20\" Width=\"700\" "
            "Height=\"40\" DataSetName=\"frxDM\"><TfrxMemoView Name=\"No\" Width=\"300\" Height=\"20\" "
            "Text=\"[frxDM.&#34;F_code&#34;]\"/><TfrxSubreport Name=\"Sub\" Left=\"20\" Top=\"20\" Width=\"300\" "
            "Height=\"20\" Page=\"Lines\"/></TfrxMasterData></TfrxReportPage><TfrxReportPage Name=\"Lines\">"
            "<TfrxMasterData Name=\"MasterData2\" Top=\"20\" Width=\"300\" Height=\"20\" DataSetName=\"frxDD\">"
            "<TfrxMemoView Name=\"Item\" Width=\"300\" Height=\"20\" Text=\"[frxDD.&#34;F_YWname&#34;]\"/>"
            "</TfrxMasterData></TfrxReportPage></TfrxReport>")));
        r.SetDataset(QStringLiteral("frxDM"), &q.master);
        r.SetDataset(QStringLiteral("frxDD"), &q.detail);
        r.PrepareReport();
        QCOMPARE(r.PageCount(), 1);
        // Each order number is followed directly by its own lines, all on one page.
        QCOMPARE(r.Prepared().texts(), QStringList({"XY20240105001", "衬衫", "羽绒服", "XY20240105002", "西裤"}));
    }

    // A truncated template, with its elements left unclosed, must raise an error naming the file
    // and must open neither the preview nor the designer.
    void unreadableTemplateIsNamedWithItsReasonAndNotOpened()
    {
        TempDb db;
        seedOrders(db);
        Dataset list(&db.cnn(), QStringLiteral("QryTable"));
        list.setSql(QStringLiteral("select * from XYbillM"));
        list.open();
        // Creates the Qr folder, so that the broken file can be written where the template's name
        // resolves.
        QDir().mkpath(db.dir() + QStringLiteral("Qr"));
        const QString path = ReportFilePath(QStringLiteral("frBroken.fr3"));
        const QByteArray broken("<?xml version=\"1.0\"?>\n<TfrxReport><TfrxReportPage Name=\"P\">");
        writeFile(path, broken);
        MessageRecorder messages;
        ModalScript script;
        // No handler is queued, so any dialog that opened would show up in script.seen.
        PrintReportFile(QStringLiteral("frBroken.fr3"), &list);
        // Designing it would save an empty report over the shop's file: it does not open either.
        DesignReportFile(QStringLiteral("frBroken.fr3"), &list);
        QCOMPARE(script.seen, QStringList());
        // One message for each call; the first is an error that gives the native path and the XML
        // reason.
        QCOMPARE(messages.count(), 2);
        QCOMPARE(messages.messages[0].second, int(MessError));
        QVERIFY(messages.messages[0].first.contains(QDir::toNativeSeparators(path)));
        QVERIFY(messages.messages[0].first.contains(QStringLiteral("XML 格式错误")));
        // The file must still hold exactly the bytes written, showing the designer did not save
        // over it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), broken);
    }

    // SetText reports whether the box exists, and boxes that the screens' helper cannot find are
    // skipped without a message.
    void namedTextBoxesAreFilledAndMissingOnesSkipped()
    {
        TempDb db;
        installTemplates(db);
        seedOrders(db);
        Dataset list(&db.cnn(), QStringLiteral("QryTable"));
        list.setSql(QStringLiteral("select * from XYbillM order by F_code"));
        list.open();

        TfrxReport r;
        // frCXDDdetailTJ has MemoDate but no memDate.
        r.LoadFromFile(ReportFilePath(QStringLiteral("frCXDDdetailTJ.fr3")));
        // true: the template has a box named MemoDate.
        QVERIFY(r.SetText(QStringLiteral("MemoDate"), QStringLiteral("登记日期：自 1900-08-14 至 3000-08-14")));
        // false: no box is named memDate, and the value must not appear anywhere below.
        QVERIFY(!r.SetText(QStringLiteral("memDate"), QStringLiteral("统计日期：自 X")));
        r.SetDataset(QStringLiteral("frxDM"), &list);
        r.PrepareReport();
        const QStringList texts = r.Prepared().texts();
        QVERIFY(texts.contains(QStringLiteral("登记日期：自 1900-08-14 至 3000-08-14")));
        QVERIFY(!texts.join(QString()).contains(QStringLiteral("统计日期")));

        // Through the screens' helper, with a preview that is then exported.
        MessageRecorder messages;
        ModalScript script;
        QTemporaryDir out;
        QString exported;
        bool bound = false;
        // Exports the open preview in five formats; the first one that fails returns -1 from the
        // dialog.
        script.then([&](QDialog *d) {
            // While the preview is up, the data module's bindings are the screen's query.
            bound = dmData->frxDBDataSet1 == &list && !dmData->frxDBDataset2;
            auto *p = qobject_cast<ReportPreview *>(d);
            for (const char *kind : {"pdf", "csv", "html", "txt", "png"}) {
                const QString path = out.filePath(QStringLiteral("x.") + QLatin1String(kind));
                if (!p->exportTo(path, QLatin1String(kind)))
                    return -1;
            }
            QFile csv(out.filePath(QStringLiteral("x.csv")));
            csv.open(QIODevice::ReadOnly);
            exported = QString::fromUtf8(csv.readAll());
            return int(QDialog::Accepted);
        });
        // "memoDate" differs from MemoDate only in case, and NoSuchBox names no box; its text must
        // not appear anywhere.
        PrintReportFile(QStringLiteral("frCXDDdetailTJ.fr3"), &list, nullptr,
                        {{QStringLiteral("memoDate"), QStringLiteral("统计日期：自 2024-01-01 至 2024-01-31")},
                         {QStringLiteral("NoSuchBox"), QStringLiteral("不应出现")}});
        QCOMPARE(messages.count(), 0);
        QVERIFY(bound);
        QVERIFY(!dmData->frxDBDataSet1);
        // Box names match without regard to case, as the format's names do.
        QVERIFY(exported.contains(QStringLiteral("统计日期：自 2024-01-01 至 2024-01-31")));
        QVERIFY(!exported.contains(QStringLiteral("不应出现")));
        // The order number ends in a semicolon, the CSV export's field separator.
        QVERIFY(exported.contains(QStringLiteral("XY20240105001;")));
        QVERIFY(pdfText(out.filePath(QStringLiteral("x.pdf"))).contains(QStringLiteral("撤消订单查询统计列表")));
        const QImage page(out.filePath(QStringLiteral("x.png")));
        // Landscape A4 at 150 dpi: 297 × 150 / 25.4 = 1753.9, rounded up to 1754 wide, and 210 ×
        // 150 / 25.4 = 1240.2, rounded up to 1241 high.
        QCOMPARE(page.size(), QSize(qCeil(297 * 150 / 25.4), qCeil(210 * 150 / 25.4))); // A4 across, 150 dpi
    }

    // The preview's page moves and zoom are checked, and then it prints through the print dialog
    // into a PDF.
    void previewPagesZoomsAndPrintsThroughThePrintDialog()
    {
        TempDb db;
        installTemplates(db);
        seedOrders(db);
        // Enough lines for several pages of the line list.
        QString many = QStringLiteral("INSERT INTO XYbillD(F_code,F_YWname,F_amount,F_price,F_rate,F_totalprice) VALUES ");
        // Adds 120 lines to the second order, named 件0 to 件119; only the first value has no
        // leading comma.
        for (int i = 0; i < 120; ++i)
            many += QStringLiteral("%1('XY20240105002','件%2',1,10,1,10)").arg(i ? "," : "").arg(i);
        db.exec(many);
        Dataset list(&db.cnn(), QStringLiteral("QryTable"));
        // Joining the lines to their orders gives one row for each line, so the 120 extra rows
        // spread over several pages.
        list.setSql(QStringLiteral("select m.F_code,m.F_beginDate,m.F_endDate,m.F_KHcode,m.F_KHname,m.F_KHphone,"
                                   "d.F_YWname,d.F_amount,d.F_price,d.F_totalPrice from XYbillD as d left join XYbillM "
                                   "as m on d.F_code = m.F_code order by d.F_ID"));
        list.open();
        QTemporaryDir out;
        const QString printed = out.filePath(QStringLiteral("printer.pdf"));
        MessageRecorder messages;
        ModalScript script;
        QString failure;
        script.then([&](QDialog *d) {
            auto *p = qobject_cast<ReportPreview *>(d);
            const int n = p->pageCount();
            // Problems are written into failure and checked after the call, because QVERIFY
            // returns nothing and so cannot be used in a handler that must return an int.
            if (n < 3)
                failure = QStringLiteral("only %1 pages").arg(n);
            p->lastPage();
            if (p->currentPage() != n - 1)
                failure = QStringLiteral("last page");
            // Going back one page and forward again returns to the last page; the second nextPage
            // must then stay put.
            p->priorPage();
            p->nextPage();
            p->nextPage(); // beyond the end stays on the last page
            if (p->currentPage() != n - 1)
                failure = QStringLiteral("next beyond the end");
            p->firstPage();
            p->setZoom(200);
            // Zoom 200 must give twice the factor of zoom 100.
            const double twice = p->zoomFactor();
            p->setZoom(100);
            if (std::abs(twice - 2 * p->zoomFactor()) > 1e-9)
                failure = QStringLiteral("zoom");
            // 0 asks for page width and must still give a positive factor.
            p->setZoom(0); // page width
            if (p->zoomFactor() <= 0)
                failure = QStringLiteral("fit width");
            // The print dialog opens while the preview is up and is answered by the second
            // handler, in queue order.
            p->print(); // runs the print dialog below
            return int(QDialog::Accepted);
        });
        script.then([&](QDialog *d) {
            auto *pd = qobject_cast<QPrintDialog *>(d);
            if (!pd)
                return int(QDialog::Rejected);
            // Sends the printer's output to a PDF file, so the printed pages can be read back.
            pd->printer()->setOutputFormat(QPrinter::PdfFormat);
            pd->printer()->setOutputFileName(printed);
            pd->printer()->setPrintRange(QPrinter::AllPages);
            return int(QDialog::Accepted);
        });
        PrintReportFile(QStringLiteral("frSQYWdetailTJ.fr3"), &list, nullptr,
                        {{QStringLiteral("MemoDate"), QStringLiteral("登记日期：自 1900-08-14 至 3000-08-14")}});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(script.seen, QStringList({QStringLiteral("frxPreview"), QStringLiteral("dlgPrint")}));
        QCOMPARE(messages.count(), 0);
        const QString text = pdfText(printed);
        // Both the first line and the last one are printed, so all pages were printed.
        QVERIFY(text.contains(QStringLiteral("件0")));
        QVERIFY(text.contains(QStringLiteral("件119")));
        QVERIFY(text.contains(QStringLiteral("登记日期：自 1900-08-14 至 3000-08-14")));
    }

    // A hand-written example template loads, prints to PDF and gives the exact texts listed below.
    void documentedExampleLoadsAndPrints()
    {
        // The 80 mm example of the format description, written by hand (beside this test).
        TempDb db;
        seedOrders(db);
        Orders q(db);
        // CORVANE_TEST_DIR gives the folder that holds example80.fr3.
        const QString path = QStringLiteral(CORVANE_TEST_DIR "/example80.fr3");
        QVERIFY(QFileInfo::exists(path));
        QTemporaryDir dir;
        TfrxReport r;
        QVERIFY(r.LoadFromFile(path));
        r.SetDataset(QStringLiteral("frxDM"), &q.master);
        r.SetDataset(QStringLiteral("frxDD"), &q.detail);
        QVERIFY(r.ExportPdf(dir.filePath(QStringLiteral("e.pdf"))));
        const QStringList texts = r.Prepared().texts();
        // For each order in turn: its heading, number, lines with their prices, and sum.
        QCOMPARE(texts, QStringList({QStringLiteral("收衣单"), QStringLiteral("单号：XY20240105001"),
                                     QStringLiteral("XY20240105001"), QStringLiteral("衬衫"), QStringLiteral("48.00"),
                                     QStringLiteral("羽绒服"), QStringLiteral("50.00"), QStringLiteral("合计：98.00"),
                                     QStringLiteral("单号：XY20240105002"), QStringLiteral("XY20240105002"),
                                     QStringLiteral("西裤"), QStringLiteral("25.00"), QStringLiteral("合计：25.00")}));
        const QString pdf = pdfText(dir.filePath(QStringLiteral("e.pdf")));
        QVERIFY(pdf.contains(QStringLiteral("合计：98.00")));
        QVERIFY(pdf.contains(QStringLiteral("合计：25.00")));
    }

    // The command line runs a report against the database; its exit code is 0 on success, 1 when a
    // query fails and 2 for an unknown option.
    void commandLineRendersAgainstTheDatabase()
    {
        TempDb db;
        installTemplates(db);
        seedOrders(db);
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("cli.pdf"));
        // The detail's :F_code links it to the master, as with the Orders helper.
        const int rc = RunReportCommand(
            {QStringLiteral("--report"), QStringLiteral("frSQYWtotalTJ1.fr3"), QStringLiteral("--master"),
             QStringLiteral("select * from XYbillM where F_code Like 'XY20240105%' order by F_code"),
             QStringLiteral("--detail"), QStringLiteral("select * from XYbillD where F_code = :F_code order by F_ID"),
             QStringLiteral("--pdf"), pdf});
        QCOMPARE(rc, 0);
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("收取衣物单据详单")));
        QVERIFY(text.contains(QStringLiteral("羽绒服")));
        QVERIFY(text.contains(QStringLiteral("西裤")));

        const QString pdf2 = out.filePath(QStringLiteral("cli2.pdf"));
        // Here the report is given as a full path, where the first call gave a bare name.
        QCOMPARE(RunReportCommand({QStringLiteral("--report"), ReportFilePath(QStringLiteral("frCXDDdetailTJ.fr3")),
                                   QStringLiteral("--master"), QStringLiteral("select * from XYbillM"),
                                   QStringLiteral("--set"), QStringLiteral("MemoDate=登记日期：自 A 至 B"),
                                   QStringLiteral("--pdf"), pdf2}),
                 0);
        QVERIFY(pdfText(pdf2).contains(QStringLiteral("登记日期：自 A 至 B")));

        // A shop's own template names its datasets as it likes and declares variables.
        const QString own = out.filePath(QStringLiteral("frOwn.fr3"));
        // The template names its datasets Orders and Lines, and declares a variable with a leading
        // space and no value, Title as a quoted literal and Customer as an expression.
        writeFile(own, QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TfrxReport Version=\"2022.1\">"
            "<Datasets><item DataSet=\"Orders\" DataSetName=\"Orders\"/><item DataSet=\"Lines\" DataSetName=\"Lines\"/>"
            "</Datasets><Variables><item Name=\" Shop\"/><item Name=\"Title\" Value=\"&#39;标题&#39;\"/>"
            "<item Name=\"Customer\" Value=\"&#60;Orders.&#34;F_KHname&#34;&#62;\"/></Variables>"
            "<TfrxReportPage Name=\"Page1\">"
            "<TfrxReportTitle Name=\"RT\" Top=\"0\" Width=\"700\" Height=\"20\"><TfrxMemoView Name=\"T\" Width=\"700\" "
            "Height=\"20\" Text=\"[Title]\"/></TfrxReportTitle>"
            "<TfrxMasterData Name=\"MasterData1\" Top=\"40\" Width=\"700\" Height=\"20\" DataSet=\"Orders\" "
            "DataSetName=\"Orders\"><TfrxMemoView Name=\"No\" Width=\"700\" Height=\"20\" "
            "Text=\"单号[Orders.&#34;F_code&#34;] 客户[Customer]\"/></TfrxMasterData>"
            "<TfrxDetailData Name=\"DetailData1\" Top=\"80\" Width=\"700\" Height=\"20\" DataSetName=\"Lines\">"
            "<TfrxMemoView Name=\"L\" Width=\"700\" Height=\"20\" DataSetName=\"Lines\" DataField=\"F_YWname\"/>"
            "</TfrxDetailData><TfrxFooter Name=\"F\" Top=\"120\" Width=\"700\" Height=\"20\"><TfrxMemoView Name=\"S\" "
            "Width=\"700\" Height=\"20\" Text=\"小计[SUM(&#60;Lines.&#34;F_totalprice&#34;&#62;,DetailData1)]\"/>"
            "</TfrxFooter></TfrxReportPage></TfrxReport>").toUtf8());
        const QString pdf3 = out.filePath(QStringLiteral("own.pdf"));
        QCOMPARE(RunReportCommand({QStringLiteral("--report"), own, QStringLiteral("--master"),
                                   QStringLiteral("select * from XYbillM order by F_code"), QStringLiteral("--detail"),
                                   QStringLiteral("select * from XYbillD where F_code = :F_code order by F_ID"),
                                   QStringLiteral("--set"), QStringLiteral("Title=收衣明细"), QStringLiteral("--pdf"), pdf3}),
                 0);
        const QString ownText = pdfText(pdf3).remove(QRegularExpression(QStringLiteral("\\s")));
        // The set Title replaces the declared literal; the sums are 48 + 50 = 98 for the first
        // order and 25 for the second.
        QVERIFY2(ownText.startsWith(QStringLiteral("收衣明细单号XY20240105001客户王小明衬衫羽绒服小计98单号XY20240105002"
                                                   "客户王小明西裤小计25")),
                 qPrintable(ownText));
        {
            // The designer's field list offers the fields under the template's names.
            TfrxReport r;
            QVERIFY(r.LoadFromFile(own));
            Orders q(db);
            r.SetDataset(QStringLiteral("frxDM"), &q.master);
            r.SetDataset(QStringLiteral("frxDD"), &q.detail);
            // The two bound datasets are listed under the template's names, in binding order.
            QCOMPARE(r.BoundAliases(), (QStringList{QStringLiteral("Orders"), QStringLiteral("Lines")}));
            QVERIFY(r.FieldNames(QStringLiteral("Lines")).contains(QStringLiteral("F_YWname")));
        }

        // Collects the messages raised by the failing query below; they are not checked.
        MessageRecorder quiet; // the data module's messages
        // A query on a missing table ends with code 1.
        QCOMPARE(RunReportCommand({QStringLiteral("--report"), QStringLiteral("frCXDDdetailTJ.fr3"),
                                   QStringLiteral("--master"), QStringLiteral("select * from NoSuchTable"),
                                   QStringLiteral("--pdf"), pdf2}),
                 1);
        // An unknown option ends with code 2.
        QCOMPARE(RunReportCommand({QStringLiteral("--report"), QStringLiteral("frCXDDdetailTJ.fr3"),
                                   QStringLiteral("--bogus")}),
                 2);
    }
};

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
