// Command-line access to a shop database through the same data module as the program.
//   corvane-sql --init FOLDER                  create a fresh seeded Tolmira.db there
//   corvane-sql --demo FOLDER [--years N]      the same, filled with N years (10) of a busy shop
//   corvane-sql DBFILE [-e "SQL"]...           run Jet SQL (else one statement per stdin line)
//   corvane-sql DBFILE --report TEMPLATE ...   render a report template to PDF
//   corvane-sql --copy FROM TO                 copy a whole shop database (file <-> server)
//   corvane-sql --help                         the usage (also -h)
// Wherever a database file is named, a server's "postgresql://…" URI may stand instead
// (--init and --demo then fill that database, which must exist and be empty).
#include "Clock.h"
#include "Connection.h"
#include "DataDm.h"
#include "DateText.h"
#include "DemoShop.h"
#include "PubUnit.h"
#include "Schema.h"
#include "ShopCopy.h"
#include "SupportLib.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#ifdef CORVANE_HAVE_REPORT
#include "ReportCli.h"
#include <QApplication>
#endif

namespace {

void out(const QString &s)
{
    const QByteArray b = s.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
}

QString cell(const QString &s)
{
    // Tabs and line breaks inside a value would break the table.
    QString t = s;
    t.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

bool runOne(TdmData &dm, const QString &sql)
{
    Dataset q(&dm.ADOcnn, QStringLiteral("QryCli"));
    q.setSql(sql);
    try {
        q.open();
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", e.text().toUtf8().constData());
        return false;
    }
    if (q.fieldCount() == 0) {
        out(QStringLiteral("OK %1\n").arg(dm.ADOcnn.changes()));
        return true;
    }
    QStringList head;
    for (const FieldDef &f : q.fields())
        head << cell(f.name);
    out(head.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList line;
        for (int c = 0; c < q.fieldCount(); ++c)
            line << cell(q.textAt(r, c));
        out(line.join(QLatin1Char('\t')) + QLatin1Char('\n'));
    }
    return true;
}

// The usage: on standard output when asked for (exit 0), else on standard error (exit 2).
int usage(bool asked = false)
{
    std::fprintf(asked ? stdout : stderr,
                 "usage: corvane-sql --init FOLDER\n"
                 "       corvane-sql --demo FOLDER [--years N]\n"
                 "       corvane-sql DBFILE [-e \"SQL\"]...   (else one statement per line on stdin)\n"
                 "       corvane-sql DBFILE --report TEMPLATE --master \"SQL\" [--detail \"SQL\"] "
                 "[--set NAME=TEXT]... --pdf OUT\n"
                 "       corvane-sql --copy FROM TO\n"
                 "       corvane-sql --help\n"
                 "A postgresql:// URI may stand for a FOLDER, DBFILE, FROM or TO.\n");
    return asked ? 0 : 2;
}

// True when argv asks for the usage: --help or -h where an option may stand (not as the
// value of an option, such as a statement after -e).
bool asksForHelp(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h")
            return true;
        if (a == "-e" || a == "--years" || a == "--report" || a == "--master" || a == "--detail" || a == "--set" ||
            a == "--pdf")
            ++i;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (asksForHelp(argc, argv))
        return usage(true);
    bool wantsReport = false;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--report")
            wantsReport = true;
#ifdef CORVANE_HAVE_REPORT
    // Rendering needs fonts and a paint device; offscreen keeps it headless.
    if (wantsReport && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app(wantsReport ? new QApplication(argc, argv)
                                                      : new QCoreApplication(argc, argv));
#else
    QCoreApplication appCore(argc, argv);
#endif
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    // An option that is none of ours is not a database file to look for.
    if (args[0].startsWith(QLatin1Char('-')) &&
        !QStringList{QStringLiteral("--init"), QStringLiteral("--demo"), QStringLiteral("--copy")}.contains(args[0])) {
        std::fprintf(stderr, "unknown option: %s\n", args[0].toUtf8().constData());
        return usage();
    }
    CurOperName = QStringLiteral("admin");
    // A fixed "today" for reproducible runs: CORVANE_TODAY=yyyy-MM-dd[ hh:mm:ss].
    const QString today = qEnvironmentVariable("CORVANE_TODAY");
    if (!today.isEmpty()) {
        // A bare day is taken at noon.
        const auto t = ParseDateText(today);
        Clock::setFixed(t ? QDateTime(t->date, t->hasTime ? t->time : QTime(12, 0)) : QDateTime());
    }

    if (args[0] == QLatin1String("--init")) {
        if (args.size() < 2)
            return usage();
        const QString file = Connection::IsServerUri(args[1]) ? args[1] : QDir(args[1]).filePath(DbFileName);
        QString err;
        if (!CreateDefaultDatabase(file, &err)) {
            std::fprintf(stderr, "%s\n", err.toUtf8().constData());
            return 1;
        }
        out(Connection::ShownTarget(file) + QLatin1Char('\n'));
        return 0;
    }

    if (args[0] == QLatin1String("--demo")) {
        if (args.size() != 2 && !(args.size() == 4 && args[2] == QLatin1String("--years")))
            return usage();
        bool numeric = true;
        const double years = args.size() == 4 ? args[3].toDouble(&numeric) : 10.0;
        if (!numeric || years <= 0 || years > 50)
            return usage();
        QElapsedTimer timer;
        timer.start();
        QString err;
        DemoCounts c;
        // A server's demo is made as a file first and copied there.
        const bool toServer = Connection::IsServerUri(args[1]);
        QTemporaryDir scratch;
        const QString folder = toServer ? scratch.path() : args[1];
        if (!MakeDemoShop(folder, years, DemoSeed, &err, &c) ||
            (toServer && !CopyShopDatabase(QDir(folder).filePath(DbFileName), args[1], {}, &err))) {
            std::fprintf(stderr, "%s\n", err.toUtf8().constData());
            return 1;
        }
        out(Connection::ShownTarget(toServer ? args[1] : QDir(args[1]).filePath(DbFileName)) + QLatin1Char('\n'));
        out(QStringLiteral("members %1, orders %2, lines %3, recharges %4, compensations %5, handovers %6, "
                           "log rows %7 in %8 s\n")
                .arg(c.members)
                .arg(c.orders)
                .arg(c.lines)
                .arg(c.recharges)
                .arg(c.compensations)
                .arg(c.handovers)
                .arg(c.logRows)
                .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
        return 0;
    }

    if (args[0] == QLatin1String("--copy")) {
        if (args.size() != 3)
            return usage();
        QElapsedTimer timer;
        timer.start();
        QString err;
        // On a terminal one line repainted a few times a second; into a log a line per table.
        const bool terminal = isatty(fileno(stderr));
        QElapsedTimer painted;
        bool lineOpen = false;
        const bool ok = CopyShopDatabase(
            args[1], args[2],
            [&](const QString &table, qint64 done, qint64 total) {
                const bool finished = done >= total;
                const QByteArray line = QStringLiteral("%1: %2 / %3").arg(table).arg(done).arg(total).toUtf8();
                if (!terminal) {
                    if (finished)
                        std::fprintf(stderr, "%s\n", line.constData());
                    return;
                }
                if (!finished && painted.isValid() && painted.elapsed() < 250)
                    return;
                painted.start();
                std::fprintf(stderr, "\r%-60s", line.constData());
                std::fflush(stderr);
                lineOpen = true;
            },
            &err);
        if (lineOpen)
            std::fprintf(stderr, "\n");
        if (!ok) {
            std::fprintf(stderr, "%s\n", err.toUtf8().constData());
            return 1;
        }
        out(QStringLiteral("copied %1 to %2 in %3 s\n")
                .arg(Connection::ShownTarget(args[1]), Connection::ShownTarget(args[2]))
                .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
        return 0;
    }

    TdmData dm;
    QString err;
    if (!dm.ConnectTo(args[0], &err)) {
        std::fprintf(stderr, "%s\n", err.toUtf8().constData());
        return 1;
    }
    // Messages of the data module go to standard error.
    SetMessageSink([](const QString &text, int) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return 2;
    });

    if (wantsReport) {
#ifdef CORVANE_HAVE_REPORT
        return RunReportCommand(args.mid(1));
#else
        std::fprintf(stderr, "report rendering is not built in\n");
        return 2;
#endif
    }

    bool ok = true;
    bool any = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("-e") && i + 1 < args.size()) {
            any = true;
            if (!runOne(dm, args[++i]))
                return 1;
        } else {
            return usage();
        }
    }
    if (!any) {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString sql = QString::fromStdString(line).trimmed();
            if (sql.isEmpty() || sql.startsWith(QLatin1String("--")))
                continue;
            if (!runOne(dm, sql)) {
                ok = false;
                break;
            }
        }
    }
    return ok ? 0 : 1;
}
