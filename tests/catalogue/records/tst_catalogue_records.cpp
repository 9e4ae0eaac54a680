// The catalogue's stores without windows: options, characteristics, the price list.
#include "CharacteristicStore.h"
#include "Dataset.h"
#include "OptionStore.h"
#include "PriceStore.h"
#include "TestSupport.h"
#include <QtTest>

using PCheck = PriceStore::Check;
using POut = PriceStore::Outcome;
using COut = CharacteristicStore::Outcome;
Q_DECLARE_METATYPE(PriceStore::Check)
Q_DECLARE_METATYPE(PriceItem)

namespace {
QStringList column(TempDb &db, const QString &sql)
{
    QStringList l;
    for (const Row &r : db.cnn().select(sql).rows)
        l << r.value(0).toString();
    return l;
}

void addPrice(TempDb &db, const QString &code, const QString &name, const QString &type = QStringLiteral("干洗"),
              const QString &memo = QString())
{
    db.exec(QStringLiteral("insert into t_FWprice(F_type,F_code,F_name,F_unit,F_price,F_rate,F_memo1) "
                           "values('%1','%2','%3','件',10,1,'%4')")
                .arg(type, code, name, memo));
}

PriceItem item(const QString &code, const QString &name = QStringLiteral("西装"), double price = 20, double rate = 1)
{
    PriceItem it;
    it.type = QStringLiteral(" 干洗 ");
    it.code = code;
    it.name = name;
    it.unit = QStringLiteral("件");
    it.price = price;
    it.rate = rate;
    it.memo = QStringLiteral(" 手洗 ");
    return it;
}
} // namespace

class TestCatalogueRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows typed on a page are held until saved; a save gives them the page's type, a
    // cancel leaves nothing behind.
    void optionBatch()
    {
        TempDb db;
        OptionStore store(db.dm());
        Dataset q(&db.cnn(), QStringLiteral("QryCode"));
        store.OpenPage(q, QStringLiteral("YWguahao"));
        QVERIFY(q.isEmpty());
        q.append();
        q.setValue(QStringLiteral("F_Name"), QStringLiteral("A-01"));
        q.post();
        q.cancelUpdates();
        QVERIFY(q.isEmpty());
        QVERIFY(column(db, "select F_Name from t_code where F_Name = 'A-01'").isEmpty());

        q.append();
        q.setValue(QStringLiteral("F_Name"), QStringLiteral("A-01"));
        q.append();
        q.setValue(QStringLiteral("F_Name"), QStringLiteral("A-02")); // still being typed
        store.SaveBatch(q, QStringLiteral("YWguahao"));
        QCOMPARE(column(db, "select F_Name || '/' || F_type from t_code where F_Name like 'A-0%' order by F_ID"),
                 (QStringList{"A-01/YWguahao", "A-02/YWguahao"}));
        QCOMPARE(store.Texts(QStringLiteral("YWguahao")), (QStringList{"A-01", "A-02"}));

        // Points rates keep their number and their order of entry.
        store.OpenPage(q, OptionStore::PointsRateType);
        q.append();
        q.setValue(QStringLiteral("F_rate"), 0.0);
        store.SaveBatch(q, OptionStore::PointsRateType);
        QCOMPARE(store.PointsRates(), (QList<double>{1, 10, 0}));

        // Deleting a row and saving removes it.
        store.OpenPage(q, QStringLiteral("YWguahao"));
        QVERIFY(q.locate(QStringLiteral("F_Name"), QStringLiteral("A-01")));
        q.deleteRecord();
        store.SaveBatch(q, QStringLiteral("YWguahao"));
        QCOMPARE(store.Texts(QStringLiteral("YWguahao")), QStringList{"A-02"});
    }

    void chooserFilter()
    {
        TempDb db;
        OptionStore store(db.dm());
        store.Add(QStringLiteral("unit"), QStringLiteral("O'件"));
        store.Add(QStringLiteral("unit"), QStringLiteral("O'件")); // duplicates are accepted
        QCOMPARE(column(db, OptionStore::ChooserFilterSql("unit", " O' ")), (QStringList{"O'件", "O'件"}));
        QCOMPARE(column(db, OptionStore::ChooserSql("unit")), (QStringList{"O'件", "O'件", "件", "双", "套", "条"}));
        QCOMPARE(column(db, OptionStore::ChooserFilterSql("unit", "")).size(), 6);
    }

    void checkText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("full-width comma, first") << "纽扣，腰带"
                                                 << "纽扣" << true;
        QTest::newRow("full-width comma, second") << "纽扣，腰带"
                                                  << "腰带" << true;
        QTest::newRow("mixed commas") << "纽扣,腰带，帽子"
                                      << "帽子" << true;
        QTest::newRow("part of an item") << "腰带扣,帽子"
                                         << "腰带" << false;
        QTest::newRow("item inside a name") << "带"
                                            << "腰带" << false;
        QTest::newRow("empty text") << ""
                                    << "腰带" << false;
    }
    void checkText()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(bool, ticked);
        QCOMPARE(CheckText::HasItem(text, name), ticked);
    }

    // Codes count per kind; a code taken meanwhile is replaced by a fresh one; an edit keeps
    // its own code.
    void characteristicCodes()
    {
        TempDb db;
        CharacteristicStore store(db.dm());
        QCOMPARE(store.NextCode(CharacteristicStore::Accessory), QStringLiteral("001"));
        auto r = store.Save(CharacteristicStore::Accessory, store.NextCode(1), QStringLiteral(" 纽扣 "), 0);
        QCOMPARE(int(r.outcome), int(COut::Saved));
        QCOMPARE(r.code, QStringLiteral("001"));
        QCOMPARE(store.NextCode(CharacteristicStore::Accessory), QStringLiteral("002"));
        QCOMPARE(store.NextCode(CharacteristicStore::Brand), QStringLiteral("001"));

        const QString drawn = store.NextCode(CharacteristicStore::Brand);
        QCOMPARE(store.Save(2, drawn, QStringLiteral("甲"), 0).code, QStringLiteral("001")); // another counter
        r = store.Save(2, drawn, QStringLiteral("乙"), 0);
        QCOMPARE(r.code, QStringLiteral("002"));
        QCOMPARE(column(db, "select F_code || F_name || F_flag from t_YWcode order by F_ID"),
                 (QStringList{"001纽扣1", "001甲2", "002乙2"}));

        const int id = db.dm().QueryInt("select F_ID from t_YWcode where F_name = '乙'");
        r = store.Save(2, QStringLiteral("002"), QStringLiteral("丙"), id);
        QCOMPARE(r.code, QStringLiteral("002"));
        QCOMPARE(column(db, "select F_code || F_name from t_YWcode where F_flag = 2 order by F_code"),
                 (QStringList{"001甲", "002丙"}));

        QCOMPARE(int(store.Save(2, "", "x", 0).outcome), int(COut::EmptyCode));
        QCOMPARE(int(store.Save(2, "003", "  ", 0).outcome), int(COut::EmptyName));
        db.exec(QStringLiteral("delete from t_YWcode where F_ID = %1").arg(id)); // another counter
        QCOMPARE(int(store.Save(2, "002", "丁", id).outcome), int(COut::Missing));
        QCOMPARE(store.Names(2), QStringList{"甲"});
    }

    void priceCodes()
    {
        TempDb db;
        PriceStore store(db.dm());
        QCOMPARE(store.NextCode(), QStringLiteral("000001"));
        addPrice(db, "000041", "西装");
        addPrice(db, "000007", "衬衫");
        QCOMPARE(store.NextCode(), QStringLiteral("000042"));
        addPrice(db, "XF-A12", "地毯"); // imported: no serial at its end
        addPrice(db, "XF000050", "窗帘");
        QCOMPARE(store.NextCode(), QStringLiteral("XF000051"));
        db.exec("delete from t_FWprice where F_code <> 'XF-A12'");
        QCOMPARE(store.NextCode(), QStringLiteral("000001"));
    }

    void validate_data()
    {
        QTest::addColumn<PriceItem>("it");
        QTest::addColumn<PriceStore::Check>("check");
        QTest::newRow("rate 1 accepted") << item("000001") << PCheck::Ok;
        QTest::newRow("rate 0.8") << item("000001", "x", 20, 0.8) << PCheck::Ok;
        QTest::newRow("empty code") << item("  ") << PCheck::EmptyCode;
        QTest::newRow("empty name") << item("000001", " ") << PCheck::EmptyName;
        QTest::newRow("price 0") << item("000001", "x", 0) << PCheck::PriceNotPositive;
        QTest::newRow("price below 0") << item("000001", "x", -1) << PCheck::PriceNotPositive;
        QTest::newRow("rate 0") << item("000001", "x", 20, 0) << PCheck::RateNotPositive;
        QTest::newRow("rate 1.2") << item("000001", "x", 20, 1.2) << PCheck::RateAboveOne;
    }
    void validate()
    {
        QFETCH(PriceItem, it);
        QFETCH(PriceStore::Check, check);
        TempDb db;
        const auto r = PriceStore(db.dm()).Save(it);
        QCOMPARE(int(r.check), int(check));
        QCOMPARE(db.dm().QueryInt("select count(*) from t_FWprice"), check == PCheck::Ok ? 1 : 0);
    }

    // A copy starts with the source's code and never overwrites it; two saves in a row of
    // the same values store two items with consecutive codes; an edit keeps its row.
    void priceSave()
    {
        TempDb db;
        PriceStore store(db.dm());
        auto r = store.Save(item(store.NextCode()));
        QCOMPARE(int(r.outcome), int(POut::Saved));
        QCOMPARE(r.code, QStringLiteral("000001"));
        const PriceItem saved = store.Load(r.id);
        QCOMPARE(saved.type, QStringLiteral("干洗"));
        QCOMPARE(saved.memo, QStringLiteral(" 手洗 ")); // stored as typed
        QCOMPARE(saved.rate, 1.0);

        PriceItem copy = saved;
        copy.id = 0;
        copy.name = QStringLiteral("西装(复制)");
        r = store.Save(copy);
        QCOMPARE(r.code, QStringLiteral("000002"));
        QCOMPARE(store.FindByCode("000001").name, QStringLiteral("西装"));

        r = store.Save(item(QStringLiteral("000002"), QStringLiteral("大衣")));
        QCOMPARE(r.code, QStringLiteral("000003"));
        r = store.Save(item(QStringLiteral("000003"), QStringLiteral("大衣")));
        QCOMPARE(r.code, QStringLiteral("000004"));

        PriceItem edited = store.FindByCode("000003");
        edited.price = 35.5;
        r = store.Save(edited);
        QCOMPARE(r.code, QStringLiteral("000003"));
        QCOMPARE(store.FindByCode("000003").price, 35.5);
        QCOMPARE(db.dm().QueryInt("select count(*) from t_FWprice"), 4);

        db.exec("delete from t_FWprice where F_code = '000003'");
        QCOMPARE(int(store.Save(edited).outcome), int(POut::Missing));
        QCOMPARE(store.FindByCode("000003").id, 0);
    }

    void listFilter_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("all") << ""
                             << "  " << QStringList{"000001", "000002", "000003", "000004"};
        QTest::newRow("type prefix") << " 干 "
                                     << "" << QStringList{"000001", "000003"};
        QTest::newRow("code anywhere") << ""
                                       << "04" << QStringList{"000004"};
        QTest::newRow("name anywhere") << ""
                                       << "衣" << QStringList{"000002", "000003"};
        QTest::newRow("remarks anywhere") << ""
                                          << "加急" << QStringList{"000004"};
        QTest::newRow("type and text") << "干"
                                       << "衣" << QStringList{"000003"};
        QTest::newRow("quote typed") << ""
                                     << "O'" << QStringList{"000001"};
    }
    void listFilter()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        TempDb db;
        addPrice(db, "000003", "大衣", "干洗特护");
        addPrice(db, "000001", "O''Neil西装", "干洗");
        addPrice(db, "000002", "衬衣", "水洗");
        addPrice(db, "000004", "被子", "水洗", "加急");
        Dataset q(&db.cnn(), QStringLiteral("QryPrice"));
        PriceStore(db.dm()).OpenList(q, type, text);
        QStringList got;
        for (q.first(); !q.eof(); q.next())
            got << q.asString(QStringLiteral("F_code"));
        QCOMPARE(got, codes);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueRecords)
#include "tst_catalogue_records.moc"
