// The default templates against the queries of the screens that print them: each file is there,
// has the text boxes its screen fills, names only fields its datasets have, and prints.
#include "Clock.h"
#include "ReportTestUtil.h"
#include "TestSupport.h"
#include "XmlNode.h"
#include "frxReport.h"
#include <QDir>
#include <QRegularExpression>
#include <QtTest>

using namespace ReportTest;

namespace {

// kAll and kEnd are the lower and upper bounds that every date window on these screens uses, wide
// enough that each seeded row falls inside and each query returns the whole seed.
const QString kAll = QStringLiteral("#1900-08-14#");
const QString kEnd = QStringLiteral("#3000-08-14#");

// Builds the clause the order screens append: both the begin date and the end date must lie
// between kAll and kEnd. The alias goes before each column, so "m." yields m.F_beginDate and
// m.F_endDate. The clause has no space at either end, so callers put it straight after "and" and
// before "Order By", with the spacing the screens' own SQL uses.
QString orderRange(const QString &alias)
{
    return QStringLiteral("(%1F_beginDate >= %2 And %1F_beginDate <= %3)and (%1F_endDate >= %2 And %1F_endDate <= %3)")
        .arg(alias, kAll, kEnd);
}

// Every dataset field the template names: [frxDM."F_x"], <frxDD."F_y">, DataSetName + DataField.
QMap<QString, QSet<QString>> fieldsNamed(const XmlNode *n)
{
    // Maps a lower-cased dataset name to the lower-cased field names the template asks of it, so
    // the later comparison ignores case on both sides.
    QMap<QString, QSet<QString>> out;
    // Matches frxDM or frxDD, a dot with optional spaces, and a double-quoted field name. Capture
    // 1 is the dataset and capture 2 is the field, so [frxDM."F_code"] gives frxdm -> f_code.
    static const QRegularExpression ref(QStringLiteral("(frxD[MD])\\s*\\.\\s*\"([^\"]+)\""));
    // The walk is held in a std::function because a lambda cannot name itself to recurse. It
    // captures by reference so that out fills in place.
    std::function<void(const XmlNode *)> walk = [&](const XmlNode *x) {
        // Every attribute value is scanned, since an expression can sit in any attribute. One
        // value may hold several references, hence globalMatch.
        for (const auto &a : x->attrs()) {
            auto it = ref.globalMatch(a.second);
            while (it.hasNext()) {
                const auto m = it.next();
                out[m.captured(1).toLower()].insert(m.captured(2).toLower());
            }
        }
        // Objects bound through DataSetName/DataField name a field without any expression. An
        // empty DataField is skipped, so unbound boxes add nothing. The key is DataSetName
        // lower-cased as written.
        if (x->has(QStringLiteral("DataField")) && !x->attr(QStringLiteral("DataField")).isEmpty())
            out[x->attr(QStringLiteral("DataSetName")).toLower()].insert(x->attr(QStringLiteral("DataField")).toLower());
        // Children are visited depth-first, so fields nested inside pages and bands are counted
        // too.
        for (const XmlNode *c : x->elements())
            walk(c);
    };
    walk(n);
    return out;
}

} // namespace

class TestTemplates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a template with the SQL its screen opens as master and as detail, the text
    // boxes the screen fills before printing, and one text the printed pages must contain. An
    // empty master or detail means that dataset is left unbound, and the field check then fails if
    // the template still names it.
    void everyTemplateFitsItsScreen_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("master");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("expect"); // a text the printed report must hold

        // Detail query tied to its master through :F_code, which setMaster fills from the master's
        // current row.
        const QString lines = QStringLiteral("select * from XYbillD where F_code = :F_code order by F_ID");
        const QString lineList = QStringLiteral(
            "select m.F_code,m.F_beginDate,m.F_endDate,m.F_KHcode,m.F_KHname, m.F_KHphone,d.F_YWcode,d.F_YWname,"
            "d.F_YWguahao,d.F_FWtype,d.F_pinPai, d.F_fuJian,d.F_XiaCi,d.F_yanSE,d.F_price,d.F_rate,d.F_amount, "
            "d.F_totalPrice,d.F_memo1,d.F_IFqz,d.F_IFpf,d.F_IFcx from XYbillD as d Left join XYbillM as m on "
            "d.F_code = m.F_code where (m.F_UseFlag = false)and") + orderRange(QStringLiteral("m.")) +
                                 QStringLiteral("Order By m.F_beginDate ");
        const QString orders = QStringLiteral("select * from XYbillM as m where (m.F_UseFlag = false)and") +
                               orderRange(QStringLiteral("m.")) + QStringLiteral("Order By m.F_beginDate ");
        // Ends in a comma and a space so that each birthday row below can append its own computed
        // F_num column and its FROM clause.
        const QString members = QStringLiteral("select F_CSdate,F_code,F_name,F_sex,F_phone,F_HYjibie, F_HYjifen,F_XFprice,"
                                               "F_XFnum,F_YEprice,F_type,F_memo1, ");
        // Each row is named after the template file, so a failure reports which template broke.
        auto row = [](const char *file, const QString &m, const QString &d, const QStringList &boxes, const char *expect) {
            QTest::newRow(file) << QString::fromLatin1(file) << m << d << boxes << QString::fromUtf8(expect);
        };
        row("frSQYWbillGL.fr3", QStringLiteral("select * from XYbillM where (F_KHcode = 'HY20240101001') order by F_code"),
            lines, {}, "合计：98.00");
        row("frQYJDbillGL.fr3", QStringLiteral("select * from XYbillM where (F_IFqz = false) order by F_code"),
            QStringLiteral("select * from XYbillD where (F_IFqz = false and F_code = :F_code) order by F_ID"), {},
            "合计：98.00");
        row("frHYcltGL.fr3",
            QStringLiteral("select * from t_client where (F_beginDate >= %1 and F_beginDate <= %2) order by F_ID")
                .arg(kAll, kEnd),
            {}, {}, "王小明");
        row("frYiWuJGset.fr3", QStringLiteral("select * from t_FWprice where (1=1) order by F_code"), {}, {}, "衬衫");
        // Lists the text boxes the screen sets by name before printing. SetText must find every
        // one of them.
        row("frStatFx.fr3", QStringLiteral("select * from tempFXsr "), {}, {"Memo1", "Memo2"}, "洗衣收入金额");
        row("frSQYWdetailTJ.fr3", lineList, {}, {"MemoDate"}, "羽绒服");
        row("frDTSQdetailTJ.fr3", lineList, {}, {"MemoDate"}, "羽绒服");
        row("frSQYWtotalTJ.fr3",
            QStringLiteral("select * from XYbillM as m where (m.F_IFqz = false)and(m.F_UseFlag = false) and") +
                orderRange(QStringLiteral("m.")) + QStringLiteral("Order By m.F_beginDate "),
            {}, {"MemoDate", "memDate"}, "XY20240105001");
        row("frSQYWtotalTJ1.fr3", orders, lines, {}, "羽绒服");
        row("frHYCZdetailTJ.fr3",
            QStringLiteral("select d.F_code,d.F_name,d.F_date,d.F_SKprice,d.F_SJprice,d.F_memo1, d.F_operName,m.F_type,"
                           "m.F_phone,m.F_flag from t_CZrec as d Left join t_client as m on d.F_mainID = m.F_ID where "
                           "(d.F_date >= %1 And d.F_date <= %2) Order By d.F_code ")
                .arg(kAll, kEnd),
            {}, {"MemoDate"}, "500.00");
        row("frHYXFdetailTJ.fr3", orders, {}, {"MemoDate"}, "XY20240105002");
        const QString comp = QStringLiteral(
            "select tp.F_TPcode,tp.F_TPdate,tp.F_TPprice,tp.F_memo1,tp.F_TPemp, m.F_code,m.F_KHcode,m.F_KHname,"
            "m.F_KHphone,m.F_IFpf from t_TPrec as tp left join XYbillM as m on tp.F_Mcode = m.F_code where "
            "(m.F_UseFlag = false)and(tp.F_TPdate >= %1 And tp.F_TPdate <= %2) Order By tp.F_TPdate ").arg(kAll, kEnd);
        row("frSPYWdetailTJ.fr3", comp, {}, {"memoDate"}, "TP20240106001");
        row("frSPYWdetailTJ1.fr3", comp, lines, {}, "衣领破损");
        row("frCXDDdetailTJ.fr3",
            QStringLiteral("select F_CXdate,F_code,F_beginDate,F_endDate,F_KHcode,F_KHname, F_CXmem,F_CXemp,F_useFlag "
                           "from XYbillM where (F_useFlag = true)and(F_CXdate >= %1 And F_CXdate <= %2) Order By F_CXdate ")
                .arg(kAll, kEnd),
            {}, {"MemoDate"}, "顾客改主意");
        const QString rewash = QStringLiteral("select * from XYbillM as m where (m.F_UseFlag = false)and(m.F_IFcx = '有重洗')and") +
                               orderRange(QStringLiteral("m.")) + QStringLiteral("Order By m.F_beginDate ");
        row("frFHCXdetailTJ.fr3", rewash, {}, {"MemoDate"}, "XY20240105001");
        row("frFHCXdetailTJ1.fr3", rewash, lines, {"MemoDate"}, "羽绒服");
        row("frGQWQdetailTJ.fr3", orders, {}, {"MemoDate"}, "XY20240105002");
        row("frGQWQdetailTJ1.fr3", orders, lines, {"MemoDate"}, "西裤");
        row("frWQYWawoke.fr3",
            QStringLiteral("select F_code,F_beginDate,F_endDate,F_KHcode,F_KHname,F_YSprice,F_YWnum,F_XJ, F_K,F_SSprice,"
                           "F_memo1,F_memo2,F_IFcx,F_IFzf,DateDiff(\"y\",date(),F_endDate)  as f_num from XYbillM where "
                           "(F_UseFlag = false) and(F_endDate >= %1 And F_endDate <= %2) order by F_endDate")
                .arg(kAll, kEnd),
            {}, {"memoDate"}, "XY20240105002");
        row("frHYSRawoke1.fr3",
            members + QStringLiteral("(day(F_CSdate)-day(date())) as F_num from T_client where (month(F_CSdate)= 3)and "
                                     "F_CSdate > #1901-08-14# "),
            {}, {}, "1985-03-07");
        row("frHYSRawoke2.fr3",
            members + QStringLiteral("DateDiff(\"y\",mid(date(),6,5),mid(F_CSdate,6,5)) as F_num FROM t_Client where "
                                     "(mid(F_CSdate,6,5) in ('03-05','03-06','03-07')) "),
            {}, {}, "王小明");
        // No dataset at all: this template prints only its fixed text.
        row("frEmpJBgl.fr3", {}, {}, {}, "当前交班信息综合详单");
        row("frEmpJBgl1.fr3",
            QStringLiteral("select * from t_JBrec where (Format(F_editDate,'yyyy-MM-dd hh:nn:ss') >= '2024-01-01 00:00:01' "
                           "And Format(F_editDate,'yyyy-MM-dd hh:nn:ss') <= '2024-12-31 23:59:59')  order by F_editDate desc "),
            {}, {}, "350.50");
    }

    // The receipt's date is the order's receiving moment; an order still being received (no
    // header saved yet) is received today.
    void receiptDateIsTheOrders_data()
    {
        // The "lines" column carries the order code whose items form the detail. The second code
        // gets item rows in the test but no XYbillM header, so only the day, taken from the fixed
        // clock, is expected.
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("expect");
        QTest::newRow("saved order") << "XY20240105001" << "收衣日期：2024-01-05 10:20";
        QTest::newRow("being received") << "XY20240305001" << "收衣日期：2024-03-05";
    }
    void receiptDateIsTheOrders()
    {
        QFETCH(QString, lines);
        QFETCH(QString, expect);
        TempDb db;
        installTemplates(db);
        seedOrders(db);
        db.exec(QStringLiteral("INSERT INTO XYbillD(F_code,F_YWcode,F_YWname,F_price,F_rate,F_amount,F_totalprice) "
                               "VALUES('XY20240305001','000009','大衣',80,1,1,80)"));
        // The clock is fixed before PrepareReport so that an order without a header takes this
        // day. It is cleared afterwards so that later tests see the real clock.
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        TfrxReport r;
        QVERIFY(r.LoadFromFile(ReportFilePath(QStringLiteral("frSQYWbillGL.fr3"))));
        // The report sees these datasets only through the frxDM and frxDD aliases bound below, not
        // through their own names.
        Dataset m(&db.cnn(), QStringLiteral("QryMain1")), d(&db.cnn(), QStringLiteral("QryDetail1"));
        m.setSql(QStringLiteral("select * from XYbillM where F_KHcode = 'HY20240101001' order by F_code"));
        m.open();
        // The detail is opened directly on one order code instead of through setMaster, so it can
        // belong to an order the master does not list.
        d.setSql(QStringLiteral("select * from XYbillD where F_code = '") + lines + QStringLiteral("' order by F_ID"));
        d.open();
        r.SetDataset(QStringLiteral("frxDM"), &m);
        r.SetDataset(QStringLiteral("frxDD"), &d);
        r.PrepareReport();
        Clock::setFixed(QDateTime());
        const QStringList texts = r.Prepared().texts();
        // On failure, every printed text is shown, joined by |.
        QVERIFY2(texts.contains(expect), qPrintable(texts.join(QLatin1Char('|'))));
    }

    void everyTemplateFitsItsScreen()
    {
        QFETCH(QString, file);
        QFETCH(QString, master);
        QFETCH(QString, detail);
        QFETCH(QStringList, boxes);
        QFETCH(QString, expect);

        TempDb db;
        installTemplates(db);
        seedOrders(db);
        // The clock is fixed before the inserts and the printing, so date expressions such as days
        // left or birthday gaps give the same result on every run.
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        // The extra rows give every template at least one record: a rewashed order, a cancelled
        // order (F_useFlag 1), a member born in the month the birthday query selects, a top-up, a
        // compensation, a price item, two income lines and a shift record.
        db.exec(QStringLiteral(
            "UPDATE XYbillM SET F_IFcx = '有重洗' WHERE F_code = 'XY20240105001';"
            "INSERT INTO XYbillM(F_code,F_beginDate,F_endDate,F_KHcode,F_KHname,F_useFlag,F_CXdate,F_CXmem,F_CXemp) "
            "VALUES('XY20240104001','2024-01-04 09:00:00','2024-01-06','000000','散客',1,'2024-01-05','顾客改主意','张三');"
            "INSERT INTO t_client(F_code,F_name,F_sex,F_phone,F_CSdate,F_beginDate,F_HYjibie,F_YEprice,F_type) "
            "VALUES('HY20240101001','王小明','男','13800001111','1985-03-07','2024-01-01','金卡',500,'普通');"
            "INSERT INTO t_CZrec(F_code,F_name,F_mainID,F_date,F_SKprice,F_SJprice,F_operName) "
            "VALUES('HY20240101001','王小明',1,'2024-01-02 15:00:00',500,550,'admin');"
            "INSERT INTO t_TPrec(F_Mcode,F_TPcode,F_TPprice,F_TPdate,F_TPemp,F_memo1) "
            "VALUES('XY20240105001','TP20240106001',30,'2024-01-06','张三','衣领破损');"
            "INSERT INTO t_FWprice(F_type,F_code,F_name,F_unit,F_price,F_rate) VALUES('水洗','000001','衬衫','件',30,1);"
            "INSERT INTO tempFXsr(F_name,F_price,F_flag) VALUES('洗衣收入金额',123,1),('会员充值金额',550,1);"
            "INSERT INTO t_JBrec(F_editdate,F_beginDate,F_endDate,F_begin,F_XJ,F_K,F_YY,F_out,F_end,F_beginEmp,F_endEmp) "
            "VALUES('2024-01-05 18:00:00','2024-01-05 08:00:00','2024-01-05 18:00:00',200,350.5,0,550.5,500,50.5,"
            "'admin','李四');"));

        TfrxReport r;
        QVERIFY(r.LoadFromFile(ReportFilePath(file)));
        // SetText returns false when no box has that name, and the row then fails with the box
        // name.
        for (const QString &b : boxes)
            QVERIFY2(r.SetText(b, QStringLiteral("统计日期：自 2024-01-01 至 2024-12-31")), qPrintable(b));

        Dataset m(&db.cnn(), QStringLiteral("QryTable")), d(&db.cnn(), QStringLiteral("QryDetail"));
        // The master is bound only when the row gives one. recordCount > 0 makes sure the expected
        // text comes from real rows rather than an empty band.
        if (!master.isEmpty()) {
            m.setSql(master);
            m.open();
            QVERIFY(m.recordCount() > 0);
            r.SetDataset(QStringLiteral("frxDM"), &m);
        }
        if (!detail.isEmpty()) {
            d.setSql(detail);
            // setMaster comes before open so that :F_code resolves from the master's current row.
            d.setMaster(&m);
            d.open();
            r.SetDataset(QStringLiteral("frxDD"), &d);
        }
        // Only fields the screen's datasets have.
        const auto named = fieldsNamed(r.Root());
        for (auto it = named.constBegin(); it != named.constEnd(); ++it) {
            // Key frxdm is checked against the master's columns. Every other key, including one
            // from an unusual DataSetName, is checked against the detail's columns.
            const QStringList have = (it.key() == QLatin1String("frxdm") ? m : d).fieldNames();
            // Fails when the template names a dataset this row leaves unbound.
            QVERIFY2(it.key() == QLatin1String("frxdm") ? !master.isEmpty() : !detail.isEmpty(), qPrintable(it.key()));
            for (const QString &f : *it)
                QVERIFY2(have.contains(f, Qt::CaseInsensitive), qPrintable(it.key() + QLatin1Char('.') + f));
        }
        r.LoadShopInfo();
        r.PrepareReport();
        // The clock is cleared straight after printing, before any QVERIFY can return early and
        // leave it fixed.
        Clock::setFixed(QDateTime());
        QVERIFY(r.PageCount() >= 1);
        const QString all = r.Prepared().texts().join(QLatin1Char('\n'));
        // Only the first 400 characters are shown, to keep the failure message readable.
        QVERIFY2(all.contains(expect), qPrintable(all.left(400)));
        // A filled box must reach the printed output unchanged.
        if (!boxes.isEmpty())
            QVERIFY(all.contains(QStringLiteral("统计日期：自 2024-01-01 至 2024-12-31")));
        // Nothing of an expression is left unevaluated.
        QVERIFY2(!all.contains(QLatin1String("[frx")) && !all.contains(QLatin1String("<frx")), qPrintable(file));
    }

    void theFolderHoldsExactlyTheScreensTemplates()
    {
        // Only regular files ending in .fr3 are listed. Anything else in the folder is ignored.
        const QStringList names = QDir(templatesDir()).entryList({QStringLiteral("*.fr3")}, QDir::Files, QDir::Name);
        QStringList expected = {"frSQYWbillGL.fr3",   "frQYJDbillGL.fr3",  "frHYcltGL.fr3",      "frYiWuJGset.fr3",
                                "frStatFx.fr3",       "frSQYWdetailTJ.fr3", "frSQYWtotalTJ.fr3", "frSQYWtotalTJ1.fr3",
                                "frHYCZdetailTJ.fr3", "frHYXFdetailTJ.fr3", "frSPYWdetailTJ.fr3", "frSPYWdetailTJ1.fr3",
                                "frCXDDdetailTJ.fr3", "frFHCXdetailTJ.fr3", "frFHCXdetailTJ1.fr3", "frGQWQdetailTJ.fr3",
                                "frGQWQdetailTJ1.fr3", "frDTSQdetailTJ.fr3", "frWQYWawoke.fr3",   "frHYSRawoke1.fr3",
                                "frHYSRawoke2.fr3",   "frEmpJBgl.fr3",      "frEmpJBgl1.fr3"};
        // Both lists are sorted, so order does not matter, but a missing or extra template still
        // fails the comparison.
        expected.sort();
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(sorted, expected);
    }
};

QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
