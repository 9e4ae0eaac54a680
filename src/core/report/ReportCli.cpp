/*
 * Runs a report without a screen: it parses the options, uses the connected database or opens the
 * given file, loads the template, fills the --set names, binds the master and optional detail
 * queries, then writes a PDF and prints its page count. Arguments are read in one left-to-right
 * pass. The first bare argument is the database file, and any later bare argument is rejected.
 * Exit code 2 means bad arguments or no database, 1 means a connect, template, query or export
 * failure, and 0 means success.
 */
#include "ReportCli.h"
#include "DataDm.h"
#include "Dataset.h"
#include "frxReport.h"
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <cstdio>
#include <memory>

// Writes one message, encoded as UTF-8 and followed by a newline, to stderr.
static void err(const QString &s) { std::fprintf(stderr, "%s\n", s.toUtf8().constData()); }

int RunReportCommand(const QStringList &args)
{
    QString templ, masterSql, detailSql, pdf, dbFile;
    QMap<QString, QString> texts;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the next argument as the option's value and advances i past it, so the loop never
        // reads that value as an option; it returns false when the option is the last argument,
        // e.g. a trailing "--pdf".
        auto value = [&](QString *into) {
            if (i + 1 >= args.size())
                return false;
            *into = args[++i];
            return true;
        };
        bool ok = true;
        if (a == QLatin1String("--report")) {
            ok = value(&templ);
        } else if (a == QLatin1String("--master")) {
            ok = value(&masterSql);
        } else if (a == QLatin1String("--detail")) {
            ok = value(&detailSql);
        } else if (a == QLatin1String("--pdf")) {
            ok = value(&pdf);
        } else if (a == QLatin1String("--set")) {
            QString kv;
            // The value must hold '=' and is split at the first one, so "A=b=c" sets A to "b=c"; a
            // repeated name replaces the earlier value, and the map later applies names in sorted
            // order.
            ok = value(&kv) && kv.contains(QLatin1Char('='));
            if (ok)
                texts.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
        } else if (!a.startsWith(QLatin1String("--")) && dbFile.isEmpty()) {
            dbFile = a;
        } else {
            ok = false;
        }
        if (!ok) {
            err(QStringLiteral("bad argument: %1").arg(a));
            return 2;
        }
    }
    // Only the template and the output are required; without --master or --detail that dataset
    // simply stays unbound.
    if (templ.isEmpty() || pdf.isEmpty()) {
        err(QStringLiteral("usage: --report TEMPLATE --master \"SQL\" [--detail \"SQL\"] [--set NAME=TEXT]... --pdf OUT"));
        return 2;
    }

    // own holds a connection opened just for this run and closes it when the function returns; dm
    // points either to it or to the shared dmData.
    std::unique_ptr<TdmData> own;
    if (!dmData || !dmData->ADOcnn.isOpen()) {
        if (dbFile.isEmpty()) {
            err(QStringLiteral("no database"));
            return 2;
        }
        own = std::make_unique<TdmData>();
        QString why;
        if (!own->ConnectTo(dbFile, &why)) {
            err(why);
            return 1;
        }
    }
    TdmData *dm = own ? own.get() : dmData;

    QString path = templ;
    // A TEMPLATE that is not an existing path is looked up as a report file name instead.
    if (!QFileInfo::exists(path))
        path = ReportFilePath(templ);
    TfrxReport report;
    // A failure that comes with load error text stops the run; one without error text only warns,
    // and the run goes on to export whatever the report holds.
    if (!report.LoadFromFile(path)) {
        if (!report.LoadError().isEmpty()) {
            err(QStringLiteral("cannot read template %1: %2").arg(path, report.LoadError()));
            return 1;
        }
        err(QStringLiteral("template not found, printing an empty report: %1").arg(path));
    }
    // A name sets the text box and the report variable of that name, whichever the template has.
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
        // SetText reports whether a text box of that name exists; the variable is set regardless,
        // and the warning appears only when neither exists.
        const bool box = report.SetText(it.key(), it.value());
        report.SetVariable(it.key(), it.value());
        if (!box && !report.HasVariable(it.key()))
            err(QStringLiteral("no text box or variable named %1").arg(it.key()));
    }

    // Both datasets live on the stack until return, so the pointers handed to SetDataset stay
    // valid through ExportPdf.
    Dataset master(&dm->ADOcnn, QStringLiteral("frxDM"));
    Dataset detail(&dm->ADOcnn, QStringLiteral("frxDD"));
    try {
        // The master opens first, so that master.active() below can decide whether the detail gets
        // linked.
        if (!masterSql.isEmpty()) {
            master.setSql(masterSql);
            master.open();
            report.SetDataset(QStringLiteral("frxDM"), &master);
        }
        if (!detailSql.isEmpty()) {
            detail.setSql(detailSql);
            // The first parameter of the detail names the master field it follows.
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)")).match(detailSql);
            // With detail "select * from D where F_code = :F_code", parameter F_code is bound to
            // the master field F_code; only the first :name counts, and without an open master the
            // detail runs unlinked.
            if (m.hasMatch() && master.active())
                detail.setMaster(&master, m.captured(1), m.captured(1));
            detail.open();
            report.SetDataset(QStringLiteral("frxDD"), &detail);
        }
    } catch (const DbError &e) {
        err(e.text());
        return 1;
    }
    report.LoadShopInfo();
    QString why;
    // The error is chosen in order: a prepare error names the template, then the exporter's own
    // reason, then a generic "cannot write".
    if (!report.ExportPdf(pdf, &why)) {
        if (!report.PrepareError().isEmpty())
            err(QStringLiteral("cannot print template %1: %2").arg(path, report.PrepareError()));
        else
            err(why.isEmpty() ? QStringLiteral("cannot write %1").arg(pdf) : why);
        return 1;
    }
    // Success is reported on stdout as the output path and the page count.
    std::printf("%s: %d page(s)\n", pdf.toUtf8().constData(), report.PageCount());
    return 0;
}
