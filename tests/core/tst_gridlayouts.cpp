#include "Connection.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "GridDefaults.h"
#include "GridDefaultsGui.h"
#include "GridOps.h"
#include "SqlQuote.h"
#include "TestSupport.h"
#include <QtTest>
#include <memory>

namespace {
// Everything LoadGridLayout sets on a column, for comparing two grids column by column.
QStringList describe(const DBGridEh &g)
{
    QStringList l;
    for (int i = 0; i < g.columnCount(); ++i) {
        const DBGridColumn *c = g.columnAt(i);
        l << QStringList{c->fieldName(),
                         c->title(),
                         QString::number(c->width()),
                         QString::number(c->visible()),
                         QString::number(c->readOnly()),
                         c->displayFormat(),
                         c->footerDisplayFormat(),
                         QString::number(c->footerType()),
                         c->footerValue(),
                         QString::number(c->alignment())}
                 .join(QLatin1Char('|'));
    }
    return l;
}
} // namespace

// The cfg_Grid rows a fresh database starts with: one layout per name the screens load or
// save, matching the columns the screens build when no row is stored.
class TestGridLayouts : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempDb> m_db;

private Q_SLOTS:
    void init() { m_db = std::make_unique<TempDb>(); }
    void cleanup() { m_db.reset(); }

    void freshDatabaseHoldsLayout_data()
    {
        QTest::addColumn<QString>("name");
        // Spelled as the screens spell them; the rows are stored in lower case.
        for (const char *n :
             {"sqmain",       "sqdetail",      "lqmain",       "lqdetail",      "rzlistgl",      "HYcltGL",
              "HYcltGL1",     "dlgyiwuxz",     "yiWuJGset",    "HYzhekouSET",   "SQYWdetailTJ",  "SQYWtotalTJ",
              "SQYWtotalTJ1", "HYCZdetailTJ",  "HYXFdetailTJ", "SPYWdetailTJ",  "SPYWdetailTJ1", "CXDDdetailTJ",
              "FHCXdetailTJ", "FHCXdetailTJ1", "GQWQdetailTJ", "GQWQdetailTJ1", "wqywawoke",     "HYSRawoke1",
              "HYSRawoke2",   "EmpJBgl"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void freshDatabaseHoldsLayout()
    {
        QFETCH(QString, name);
        // Found the way LoadGridLayout looks for it, whatever the letter case.
        const ResultSet rs =
            m_db->cnn().select(QStringLiteral("select F_FieldName,F_Caption,F_Order from cfg_Grid where F_name = '") +
                               QuoteSql(name) + QStringLiteral("' order by F_Order"));
        QVERIFY(!rs.rows.empty());
        QStringList fields;
        for (int i = 0; i < int(rs.rows.size()); ++i) {
            const Row &r = rs.rows[i];
            QCOMPARE(r[2].toInt(), i);
            QVERIFY2(!r[0].toString().trimmed().isEmpty(), qPrintable(QString::number(i)));
            QVERIFY2(!r[1].toString().trimmed().isEmpty(), qPrintable(r[0].toString()));
            fields << r[0].toString();
        }
        QCOMPARE(fields.size(), int(QSet<QString>(fields.begin(), fields.end()).size())); // no field twice

        // Loading the seeded rows gives exactly the columns the screen builds itself.
        DBGridEh designed, loaded;
        BuildDefaultColumns(&designed, name);
        loaded.addColumn(QStringLiteral("F_placeholder"));
        MessageRecorder rec;
        LoadGridLayout(m_db->dm(), &loaded, name);
        QCOMPARE(rec.count(), 0);
        QCOMPARE(designed.fieldNames(), fields);
        QCOMPARE(describe(loaded), describe(designed));
    }

    void savedOrderComesBack()
    {
        DBGridEh grid;
        LoadGridLayout(m_db->dm(), &grid, QStringLiteral("HYcltGL"));
        QStringList expected = grid.fieldNames();
        grid.moveColumn(0, 3);
        expected.move(0, 3);
        QCOMPARE(grid.fieldNames(), expected);
        MessageRecorder rec;
        SaveGridLayout(m_db->dm(), &grid, QStringLiteral("HYcltGL"));
        QCOMPARE(rec.count(), 0);

        DBGridEh reloaded;
        LoadGridLayout(m_db->dm(), &reloaded, QStringLiteral("HYcltGL"));
        QCOMPARE(reloaded.fieldNames(), expected);
        QStringList defaults;
        for (const GridDefaultColumn &d : DefaultGridColumns(QStringLiteral("HYcltGL")))
            defaults << QString::fromUtf8(d.field);
        QVERIFY(expected != defaults);
    }
};

QTEST_MAIN(TestGridLayouts)
#include "tst_gridlayouts.moc"
