// The catalogue's stores without windows: options, characteristics, the price list.
#include "CharacteristicStore.h"
#include "Dataset.h"
#include "OptionStore.h"
#include "PriceStore.h"
#include "SaveRace.h"
#include "TestSupport.h"
#include <QtTest>

using PCheck = PriceStore::Check;
using POut = PriceStore::Outcome;
using COut = CharacteristicStore::Outcome;
Q_DECLARE_METATYPE(PriceStore::Check)
Q_DECLARE_METATYPE(PriceItem)

namespace {
// Returns the first column of each row as text, in the order the query gives them.
QStringList column(TempDb &db, const QString &sql)
{
    QStringList l;
    for (const Row &r : db.cnn().select(sql).rows)
        l << r.value(0).toString();
    return l;
}

// The values are pasted into the SQL unescaped. A quote in a name must therefore arrive already
// doubled, as in listFilter.
void addPrice(TempDb &db, const QString &code, const QString &name, const QString &type = QStringLiteral("干洗"),
              const QString &memo = QString())
{
    db.exec(QStringLiteral("insert into t_FWprice(F_type,F_code,F_name,F_unit,F_price,F_rate,F_memo1) "
                           "values('%1','%2','%3','件',10,1,'%4')")
                .arg(type, code, name, memo));
}

// The type and the memo carry surrounding spaces. priceSave shows that the type is stored trimmed
// and the memo as typed.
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
        // The posted row is still held in the dataset. cancelUpdates drops it, and the table never
        // sees it.
        q.append();
        q.setValue(QStringLiteral("F_Name"), QStringLiteral("A-01"));
        q.post();
        q.cancelUpdates();
        QVERIFY(q.isEmpty());
        QVERIFY(column(db, "select F_Name from t_code where F_Name = 'A-01'").isEmpty());

        q.append();
        q.setValue(QStringLiteral("F_Name"), QStringLiteral("A-01"));
        q.append();
        // A-02 is not posted yet, but SaveBatch stores it all the same, along with A-01.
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
        // Both inserts stay, so the filter below returns the name twice.
        store.Add(QStringLiteral("unit"), QStringLiteral("O'件")); // duplicates are accepted
        // The filter text is trimmed and its quote does not break the query, so both rows match.
        QCOMPARE(column(db, OptionStore::ChooserFilterSql("unit", " O' ")), (QStringList{"O'件", "O'件"}));
        // The chooser lists the added names first, then the four units the temporary database
        // already holds.
        QCOMPARE(column(db, OptionStore::ChooserSql("unit")), (QStringList{"O'件", "O'件", "件", "双", "套", "条"}));
        // An empty filter text lists all six rows.
        QCOMPARE(column(db, OptionStore::ChooserFilterSql("unit", "")).size(), 6);
    }

    void checkText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ticked");
        // The text is split on ASCII and full-width commas, and the name must equal a whole item.
        // For example, 腰带 is not found in 腰带扣.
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
        // Each kind has its own three-digit counter, starting at 001.
        QCOMPARE(store.NextCode(CharacteristicStore::Accessory), QStringLiteral("001"));
        // The kind is saved as F_flag, and the name is stored trimmed, so row 1 reads 001纽扣1.
        auto r = store.Save(CharacteristicStore::Accessory, store.NextCode(1), QStringLiteral(" 纽扣 "));
        QCOMPARE(int(r.outcome), int(COut::Saved));
        QCOMPARE(r.code, QStringLiteral("001"));
        QCOMPARE(store.NextCode(CharacteristicStore::Accessory), QStringLiteral("002"));
        QCOMPARE(store.NextCode(CharacteristicStore::Brand), QStringLiteral("001"));

        const QString drawn = store.NextCode(CharacteristicStore::Brand);
        QCOMPARE(store.Save(2, drawn, QStringLiteral("甲")).code, QStringLiteral("001")); // another counter
        // The drawn 001 was taken by the save before, so Save replaces it with the next free code,
        // 002.
        r = store.Save(2, drawn, QStringLiteral("乙"));
        QCOMPARE(r.code, QStringLiteral("002"));
        QCOMPARE(column(db, "select F_code || F_name || F_flag from t_YWcode order by F_ID"),
                 (QStringList{"001纽扣1", "001甲2", "002乙2"}));

        Dataset q(&db.cnn(), QString());
        store.OpenKind(q, 2);
        QVERIFY(q.locate("F_name", "乙"));
        // RowOf keeps the row as read. Passing it to Save makes the save an edit of that row,
        // which keeps its code 002.
        const CharacteristicRow edited = CharacteristicStore::RowOf(q);
        r = store.Save(2, QStringLiteral("002"), QStringLiteral("丙"), edited);
        QCOMPARE(r.code, QStringLiteral("002"));
        QCOMPARE(column(db, "select F_code || F_name from t_YWcode where F_flag = 2 order by F_code"),
                 (QStringList{"001甲", "002丙"}));

        // A blank code and a name of spaces only are refused before anything is stored.
        QCOMPARE(int(store.Save(2, "", "x").outcome), int(COut::EmptyCode));
        QCOMPARE(int(store.Save(2, "003", "  ").outcome), int(COut::EmptyName));
    }

    void priceCodes()
    {
        TempDb db;
        PriceStore store(db.dm());
        QCOMPARE(store.NextCode(), QStringLiteral("000001"));
        addPrice(db, "000041", "西装");
        addPrice(db, "000007", "衬衫");
        // The next code is the highest trailing serial plus one, whatever the order of insertion:
        // 41 gives 000042.
        QCOMPARE(store.NextCode(), QStringLiteral("000042"));
        // A code with no digits at its end is skipped. XF000050 keeps its prefix and its width, so
        // the next code is XF000051.
        addPrice(db, "XF-A12", "地毯"); // imported: no serial at its end
        addPrice(db, "XF000050", "窗帘");
        QCOMPARE(store.NextCode(), QStringLiteral("XF000051"));
        db.exec("delete from t_FWprice where F_code <> 'XF-A12'");
        // With only XF-A12 left, no serial remains and numbering starts again at 000001.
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
        // A rate must be above 0 and at most 1. Price and rate are checked separately.
        QTest::newRow("rate 1.2") << item("000001", "x", 20, 1.2) << PCheck::RateAboveOne;
    }
    void validate()
    {
        QFETCH(PriceItem, it);
        QFETCH(PriceStore::Check, check);
        TempDb db;
        const auto r = PriceStore(db.dm()).Save(it);
        QCOMPARE(int(r.check), int(check));
        // A refused item leaves the table empty.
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
        // The stored type has lost its spaces, while the memo still has them.
        QCOMPARE(saved.type, QStringLiteral("干洗"));
        QCOMPARE(saved.memo, QStringLiteral(" 手洗 ")); // stored as typed
        QCOMPARE(saved.rate, 1.0);

        // With id 0 the copy is a new item. Its code 000001 is taken, so it gets 000002 and the
        // source keeps its name.
        PriceItem copy = saved;
        copy.id = 0;
        copy.name = QStringLiteral("西装(复制)");
        r = store.Save(copy);
        QCOMPARE(r.code, QStringLiteral("000002"));
        QCOMPARE(store.FindByCode("000001").name, QStringLiteral("西装"));

        // Each new item whose code is already taken moves on to the next free code, so the two 大衣
        // items get 000003 and 000004.
        r = store.Save(item(QStringLiteral("000002"), QStringLiteral("大衣")));
        QCOMPARE(r.code, QStringLiteral("000003"));
        r = store.Save(item(QStringLiteral("000003"), QStringLiteral("大衣")));
        QCOMPARE(r.code, QStringLiteral("000004"));

        // The found item keeps its id, so saving it updates that row under the same code, and the
        // count stays at 4.
        PriceItem edited = store.FindByCode("000003");
        edited.price = 35.5;
        r = store.Save(edited);
        QCOMPARE(r.code, QStringLiteral("000003"));
        QCOMPARE(store.FindByCode("000003").price, 35.5);
        QCOMPARE(db.dm().QueryInt("select count(*) from t_FWprice"), 4);
    }

    // What another counter did to a row since its screen read it: the editor's save or the
    // screen's delete fails and stores nothing; read again, it goes through.
    void savesAndDeletesOnlyTheRowRead_data()
    {
        QTest::addColumn<QString>("store"); // price, characteristic, option
        QTest::addColumn<QString>("other"); // the other counter's statement
        QTest::addColumn<bool>("deleting"); // false: an edit is saved
        const QStringList stores{"price", "characteristic", "option"};
        const QStringList tables{"t_FWprice", "t_YWcode", "t_code"};
        // Each of the three stores gets four rows: renamed or deleted by the other counter, times
        // save or delete here. The two rows after the loop bring the total to 14.
        for (int i = 0; i < 3; ++i) {
            // Options are matched by name, and the other two tables by code 001.
            const QString where = i == 2 ? " where F_Name = 'A-01'" : " where F_code = '001'";
            const QString renamed = "update " + tables[i] + " set F_name = 'X'" + where;
            const QString gone = "delete from " + tables[i] + where;
            for (bool deleting : {false, true}) {
                const QString what = deleting ? ", delete" : ", save";
                QTest::newRow(qPrintable(stores[i] + ": renamed" + what)) << stores[i] << renamed << deleting;
                QTest::newRow(qPrintable(stores[i] + ": deleted" + what)) << stores[i] << gone << deleting;
            }
        }
        // Only the price changes, yet the save must still fail. The check therefore covers more
        // than the name.
        QTest::newRow("price: price changed, save")
            << "price"
            << "update t_FWprice set F_price = 12 where F_code = '001'" << false;
        QTest::newRow("option: points rate changed, save")
            << "option"
            << "update t_code set F_rate = 5 where F_Name = 'A-01'" << false;
    }
    void savesAndDeletesOnlyTheRowRead()
    {
        QFETCH(QString, store);
        QFETCH(QString, other);
        QFETCH(bool, deleting);
        TempDb db;
        // Every case seeds one row in each table, though only the table of the store under test is
        // read and written.
        addPrice(db, "001", "西装");
        db.exec("insert into t_YWcode(F_code,F_name,F_flag) values('001','纽扣',1)");
        db.exec("insert into t_code(F_Name,F_type,F_rate) values('A-01','YWguahao',3)");
        const QString table = store == "price" ? "t_FWprice" : store == "option" ? "t_code" : "t_YWcode";
        Dataset q(&db.cnn(), QString());
        // SaveBatch for options needs the rows as they were read in order to notice another
        // counter's change.
        OptionRowsRead optionsRead;
        // Opens the store's rows into q and reports whether any were found.
        auto read = [&] {
            if (store == "price") {
                PriceStore(db.dm()).OpenList(q, "", "");
            } else if (store == "option") {
                OptionStore(db.dm()).OpenPage(q, "YWguahao");
                optionsRead = OptionStore::RowsAsRead(q);
            } else {
                CharacteristicStore(db.dm()).OpenKind(q, 1);
            }
            return !q.isEmpty();
        };
        // The save or delete of the row as read: true when it went through, false on the
        // conflict; any other failure fails the test.
        auto write = [&] {
            if (store == "option") {
                if (deleting)
                    q.deleteRecord();
                else
                    q.setValue("F_rate", 4);
                try {
                    OptionStore(db.dm()).SaveBatch(q, "YWguahao", optionsRead);
                    return true;
                } catch (const DbError &e) {
                    if (SaveFailureText(e) != ChangedByOtherText)
                        throw;
                    return false;
                }
            }
            if (store == "price") {
                PriceStore s(db.dm());
                if (deleting) {
                    // Failed throws so that the test fails. The remaining outcome, the conflict,
                    // returns false.
                    const auto out = s.Delete(PriceStore::FromRow(q));
                    if (out == PriceStore::DeleteOutcome::Failed)
                        throw DbError("failed");
                    return out == PriceStore::DeleteOutcome::Deleted;
                }
                PriceItem it = PriceStore::FromRow(q);
                it.price = 30;
                const auto out = s.Save(it).outcome;
                if (out != POut::Saved && out != POut::Changed)
                    throw DbError("failed");
                return out == POut::Saved;
            }
            CharacteristicStore s(db.dm());
            const CharacteristicRow row = CharacteristicStore::RowOf(q);
            if (deleting) {
                const auto out = s.Delete(row);
                if (out == CharacteristicStore::DeleteOutcome::Failed)
                    throw DbError("failed");
                return out == CharacteristicStore::DeleteOutcome::Deleted;
            }
            const auto out = s.Save(1, row.code, "扣子", row).outcome;
            if (out != COut::Saved && out != COut::Changed)
                throw DbError("failed");
            return out == COut::Saved;
        };
        QVERIFY(read());
        // A second connection to the same file plays the other counter.
        TdmData counter2;
        QVERIFY(counter2.ConnectTo(db.dbFile()));
        counter2.Exec(other);
        const QString all = "select * from " + table + " order by F_ID";
        auto rows = [&] {
            QStringList l;
            for (const Row &r : db.cnn().select(all).rows) {
                QStringList cells;
                for (const QVariant &v : r)
                    cells << v.toString();
                l << cells.join('|');
            }
            return l;
        };
        // Every cell of every row is joined with '|', so any change at all shows in the
        // comparison.
        const QStringList before = rows();
        QVERIFY(!write());
        QCOMPARE(rows(), before);
        // The failed write must not leave a transaction open on the connection.
        QVERIFY(!db.cnn().inTransaction());
        // When the other counter deleted the row, reading again finds nothing, and the case ends
        // here.
        if (!read())
            return; // deleted: nothing to read again, and nothing came back
        const int count = before.size();
        // After the new read the same write goes through. A delete removes exactly one row.
        QVERIFY(write());
        QCOMPARE(rows().size(), deleting ? count - 1 : count);
        if (!deleting) {
            const QString stored = store == "price"    ? "select F_price from t_FWprice"
                                   : store == "option" ? "select F_rate from t_code where F_type = 'YWguahao'"
                                                       : "select F_name from t_YWcode";
            QCOMPARE(db.dm().ScalarText(stored), store == "characteristic" ? QStringLiteral("扣子")
                                                 : store == "price"        ? "30"
                                                                           : "4");
        }
    }

    // Two counters change the same row at once: the first to hold it saves, the other is told.
    void interleavedSavesOneWins_data()
    {
        QTest::addColumn<QString>("store");
        QTest::newRow("price") << "price";
        QTest::newRow("characteristic") << "characteristic";
        QTest::newRow("option") << "option";
    }
    void interleavedSavesOneWins()
    {
        QFETCH(QString, store);
        TempDb db;
        addPrice(db, "001", "西装");
        db.exec("insert into t_YWcode(F_code,F_name,F_flag) values('001','纽扣',1)");
        // Two options: on the server the first counter holds the first row while it writes the second.
        db.exec("insert into t_code(F_Name,F_type) values('A-01','YWguahao'),('A-02','YWguahao')");
        // The second counter works through its own connection to the same database file.
        TdmData counter2;
        QVERIFY(counter2.ConnectTo(db.dbFile()));
        Dataset q1(&db.cnn(), QString()), q2(&counter2.ADOcnn, QString());
        // The starting value −2 means "not run", so a save that never ran cannot pass as 1 or 0.
        QList<int> outcomes{-2, -2}; // per counter: 1 saved, 0 conflict, -1 another failure
        OptionRowsRead read[2];
        auto prepare = [&](TdmData &dm, Dataset &q, int who) {
            if (store == "price") {
                PriceStore(dm).OpenList(q, "", "");
            } else if (store == "option") {
                OptionStore(dm).OpenPage(q, "YWguahao");
                read[who] = OptionStore::RowsAsRead(q);
            } else {
                CharacteristicStore(dm).OpenKind(q, 1);
            }
        };
        auto save = [&](TdmData &dm, Dataset &q, const QString &name, int who) {
            if (store == "price") {
                PriceItem it = PriceStore::FromRow(q);
                it.name = name;
                const auto out = PriceStore(dm).Save(it).outcome;
                outcomes[who] = out == POut::Saved ? 1 : out == POut::Changed ? 0 : -1;
            } else if (store == "option") {
                // The option save renames both rows, the first to the given name and the second to
                // that name plus 2.
                q.first();
                q.setValue("F_Name", name);
                q.next();
                q.setValue("F_Name", name + "2");
                try {
                    OptionStore(dm).SaveBatch(q, "YWguahao", read[who]);
                    outcomes[who] = 1;
                } catch (const DbError &e) {
                    outcomes[who] = SaveFailureText(e) == ChangedByOtherText ? 0 : -1;
                }
            } else {
                const CharacteristicRow row = CharacteristicStore::RowOf(q);
                const auto out = CharacteristicStore(dm).Save(1, row.code, name, row).outcome;
                outcomes[who] = out == COut::Saved ? 1 : out == COut::Changed ? 0 : -1;
            }
        };
        prepare(db.dm(), q1, 0);
        prepare(counter2, q2, 1);
        // Both saves run against the same database. The first counter must save and the second
        // must get the conflict.
        QVERIFY(InterleaveSaves(
            db, db.dm(), [&] { save(db.dm(), q1, "第一", 0); }, [&] { save(counter2, q2, "第二", 1); }));
        QCOMPARE(outcomes, (QList<int>{1, 0}));
        const QString table = store == "price" ? "t_FWprice" : store == "option" ? "t_code" : "t_YWcode";
        const QString where = store == "option" ? " where F_type = 'YWguahao'" : QString();
        // The first row carries the first counter's name, so the second counter's write left
        // nothing behind.
        QCOMPARE(column(db, "select F_name from " + table + where + " order by F_ID").first(), QStringLiteral("第一"));
    }

    void listFilter_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("all") << ""
                             << "  " << QStringList{"000001", "000002", "000003", "000004"};
        // The type is trimmed and matched as a prefix, so 干 also matches 干洗特护.
        QTest::newRow("type prefix") << " 干 "
                                     << "" << QStringList{"000001", "000003"};
        // The text is matched anywhere in the code, the name or the remarks.
        QTest::newRow("code anywhere") << ""
                                       << "04" << QStringList{"000004"};
        QTest::newRow("name anywhere") << ""
                                       << "衣" << QStringList{"000002", "000003"};
        QTest::newRow("remarks anywhere") << ""
                                          << "加急" << QStringList{"000004"};
        QTest::newRow("type and text") << "干"
                                       << "衣" << QStringList{"000003"};
        // The stored name holds a single quote, because '' in the insert is one quote, so typing
        // O' finds it.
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
        // The rows were inserted as 3, 1, 2, 4, but the expected lists come back in code order.
        for (q.first(); !q.eof(); q.next())
            got << q.asString(QStringLiteral("F_code"));
        QCOMPARE(got, codes);
    }
};

// No window is opened here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestCatalogueRecords)
#include "tst_catalogue_records.moc"
