#include "ReportTestUtil.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <QProcess>

namespace ReportTest {

QString pdfText(const QString &pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString templatesDir() { return QStringLiteral(CORVANE_RESOURCES "/Qr/"); }

void installTemplates(TempDb &db)
{
    QDir().mkpath(db.dir() + QStringLiteral("Qr"));
    const QDir src(templatesDir());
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
