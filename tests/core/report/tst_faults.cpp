// Damaged or hostile template files: each is refused quickly with the reason, instead of
// overflowing the stack or exhausting the memory when read.
#include "ReportTestUtil.h"
#include "XmlNode.h"
#include "frxReport.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <zlib.h>

using namespace ReportTest;

namespace {

QByteArray gzip(const QByteArray &in)
{
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(compressBound(uLong(in.size()))) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.truncate(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}

} // namespace

class TestFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void damagedFileIsRefusedWhenRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        const QByteArray head("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport><TfrxReportPage Name=\"P\">");
        const QByteArray tail("</TfrxReportPage></TfrxReport>");
        // The XML reader compares every attribute of an element with every other.
        QByteArray attrs;
        for (int i = 0; i < 200000; ++i)
            attrs += "a" + QByteArray::number(i) + "=\"1\" ";
        QTest::newRow("200 000 attributes")
            << head + "<TfrxReportTitle Name=\"T\" " + attrs + "/>" + tail << QStringLiteral("元素的属性超过 1000 个");
        QTest::newRow("20 000 nested elements")
            << head + QByteArray("<a>").repeated(20000) + QByteArray("</a>").repeated(20000) + tail
            << QStringLiteral("XML 嵌套超过 100 层");
        // 65 MB of blanks in a file of some 60 KB.
        QTest::newRow("gzip bomb") << gzip(head + QByteArray(65 * 1024 * 1024, ' ') + tail)
                                   << QStringLiteral("解压后超过 64 MB");
        // Entities that expand to gigabytes.
        QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE TfrxReport [<!ENTITY l0 \"hahahahahahahahahaha\">";
        for (int i = 1; i < 10; ++i)
            laughs += QStringLiteral("<!ENTITY l%1 \"%2\">")
                          .arg(i)
                          .arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10))
                          .toUtf8();
        laughs += "]><TfrxReport><TfrxReportPage Name=\"P\"><TfrxReportTitle Name=\"T\" Height=\"20\"><TfrxMemoView "
                  "Name=\"M\" Text=\"&l9;\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>";
        QTest::newRow("billion laughs") << laughs << QStringLiteral("XML 格式错误");
    }

    void damagedFileIsRefusedWhenRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("frBad.fr3"));
        writeFile(path, bytes);
        TfrxReport r;
        QElapsedTimer t;
        t.start();
        QVERIFY(!r.LoadFromFile(path));
        QVERIFY2(t.elapsed() < 3000, qPrintable(QStringLiteral("%1 ms").arg(t.elapsed())));
        QVERIFY2(r.LoadError().contains(why), qPrintable(r.LoadError()));
        QVERIFY(r.IsEmpty());
    }

    void oversizedFileIsNotRead()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("frHuge.fr3")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(TemplateFile::MaxBytes + 1)); // sparse: nothing is written
        f.close();
        TfrxReport r;
        QVERIFY(!r.LoadFromFile(f.fileName()));
        QCOMPARE(r.LoadError(), QStringLiteral("文件超过 64 MB"));
        // A name that leads to an endless device is read no further.
        const QString link = dir.filePath(QStringLiteral("frZero.fr3"));
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), link));
        QVERIFY(!r.LoadFromFile(link));
        QCOMPARE(r.LoadError(), QStringLiteral("文件超过 64 MB"));
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
