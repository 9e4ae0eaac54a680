/*
 * Helpers for the report tests. They read text, word boxes and a first-page image back from a PDF
 * through the pdftotext and pdftoppm command-line tools, copy the shipped .fr3 templates into a
 * fixture's folder, write template files and seed two orders. Each PDF helper runs one child
 * process and waits up to 60 seconds, giving an empty result when it times out.
 */
#include "ReportTestUtil.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace ReportTest {

QString pdfText(const QString &pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QVector<PdfWord> pdfWords(const QString &pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath,
                                           QStringLiteral("-")});
    QVector<PdfWord> out;
    if (!p.waitForFinished(60000))
        return out;
    QXmlStreamReader xml(p.readAllStandardOutput());
    // pdftotext gives boxes in points, 72 to the inch; scaling by 96/72 gives pixels, so an xMin
    // of 72 becomes 96.
    const double px = 96.0 / 72.0;
    // Starts at -1 so the first page element makes it 0.
    int page = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            auto v = [&](const char *n) { return a.value(QLatin1String(n)).toDouble() * px; };
            PdfWord w;
            w.page = page;
            w.box = QRectF(QPointF(v("xMin"), v("yMin")), QPointF(v("xMax"), v("yMax")));
            w.text = xml.readElementText();
            out.append(w);
        }
    }
    return out;
}

QImage pdfImage(const QString &pdfPath, int scale)
{
    QTemporaryDir dir;
    QProcess p;
    // Resolution is 96 dpi times scale, 192 for the default 2. -f 1 -l 1 draws only the first
    // page, and -singlefile drops the page-number suffix, which is why the file is page.png.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(96 * scale), QStringLiteral("-f"),
                                          QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                          QStringLiteral("-png"), QStringLiteral("-singlefile"), pdfPath,
                                          dir.filePath(QStringLiteral("page"))});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QImage();
    // The image is loaded here, before the temporary directory is removed on return.
    return QImage(dir.filePath(QStringLiteral("page.png")));
}

QString templatesDir() { return QStringLiteral(CORVANE_RESOURCES "/Qr/"); }

void installTemplates(TempDb &db)
{
    // db.dir() is joined by plain concatenation, so it must end with a separator.
    QDir().mkpath(db.dir() + QStringLiteral("Qr"));
    const QDir src(templatesDir());
    // QFile::copy does not overwrite an existing file, so a template already in place is kept.
    for (const QString &f : src.entryList({QStringLiteral("*.fr3")}, QDir::Files))
        QFile::copy(src.filePath(f), db.dir() + QStringLiteral("Qr/") + f);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

void seedOrders(TempDb &db)
{
    db.exec(QStringLiteral(
        "INSERT INTO XYbillM(F_code,F_beginDate,F_endDate,F_KHcode,F_KHname,F_KHphone,F_YSprice,F_SSprice,F_YWnum,"
        "F_IFzf,F_IFqz,F_useFlag) VALUES"
        "('XY20240105001','2024-01-05 10:20:30','2024-01-08','HY20240101001','王小明','13800001111',98,98,3,"
        "'已付款',0,0),"
        "('XY20240105002','2024-01-05 11:00:00','2024-01-09','HY20240101001','王小明','13800001111',25,0,1,"
        "'未付款',0,0);"
        "INSERT INTO XYbillD(F_code,F_YWcode,F_YWname,F_YWguahao,F_FWtype,F_yanse,F_price,F_rate,F_amount,"
        "F_totalprice,F_IFqz,F_IFpf,F_IFcx) VALUES"
        "('XY20240105001','000001','衬衫','A-01','水洗','白色',30,0.8,2,48,0,'无赔付','无重洗'),"
        "('XY20240105001','000002','羽绒服','A-02','干洗','黑色',50,1,1,50,0,'无赔付','无重洗'),"
        "('XY20240105002','000003','西裤','B-07','干洗','灰色',25,1,1,25,0,'无赔付','无重洗');"));
}

} // namespace ReportTest
