/*
 * Tests the fifteen setting slots kept in the KeyValue table, the custom-settings dialog
 * TfrmZDYset that edits them, and the input-method name given to text controls. SettingsStore
 * loads slots by row position and applies changes all or nothing; LoadSettingSlots puts them in
 * force in SettingSlots. A successful Apply or dialog confirm updates those slots and the number
 * formats AmountFormat, PriceFormat and QuantityFormat, while closing or a failed save leaves
 * everything as it was. ImeName, SettingSlots and the formats are globals shared across tests, so
 * each test sets up what it reads. The last test drives the bulk-value dialog through a scripted
 * modal.
 */
#include "ClerkInput.h"
#include "DLGeditCurList.h"
#include "DataDm.h"
#include "FormatFloat.h"
#include "ImeControls.h"
#include "IniFile.h"
#include "PubUnit.h"
#include "SettingsStore.h"
#include "TestSupport.h"
#include "ufrmZDYset.h"
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {
// Sixteen rows with gaps in F_ID: positions, not ids, decide the slots, and row 16 is
// neither read nor written.
const char *const GappedKeyValue =
    "delete from KeyValue; insert into KeyValue(F_ID,F_Value) values"
    "(3,'a'),(7,'b'),(9,'c'),(11,'d'),(12,'e'),(20,'f'),(21,'g'),(30,'h'),(31,'i'),(40,'j'),(41,'k'),"
    "(50,'3'),(51,'4'),(60,'0'),(70,'r15'),(80,'r16')";

// Reads every row in F_ID order, the 16th included, so list positions match the positions the
// store uses for slots.
QStringList keyValues(TempDb &db)
{
    QStringList l;
    Dataset q(&db.cnn(), QStringLiteral("q"));
    q.setSql(QStringLiteral("select F_Value from KeyValue order by F_ID"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        l << q.asString(QStringLiteral("F_Value"));
    return l;
}

// Collects SettingSlots[1..15], the slots in force, matching the begin() + 1 used on SlotArray
// elsewhere.
QStringList slotTexts()
{
    QStringList l;
    for (int i = 1; i <= 15; ++i)
        l << SettingSlots[i];
    return l;
}

// The eleven name fields in slot order: five text items, three number items and three date items,
// for slots 1 to 11.
QList<QLineEdit *> nameFields(TfrmZDYset &f)
{
    return {f.edtZF1, f.edtZF2, f.edtZF3, f.edtZF4, f.edtZF5, f.edtSZ1,
            f.edtSZ2, f.edtSZ3, f.edtRQ1, f.edtRQ2, f.edtRQ3};
}

// The "(unset)" default shows when CurImeName was never written to the settings file, which is how
// the tests tell a save from no save.
QString curImeName() { return SettingsFile->ReadString("Config", "CurImeName", "(unset)"); }
} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The store alone: slots by position, all rows or none, the slots in force kept on failure.
    void store_data()
    {
        QTest::addColumn<QString>("rows");     // native SQL filling KeyValue
        QTest::addColumn<QStringList>("read"); // slots 1..15 as loaded
        QTest::addColumn<bool>("fails");       // a row refuses the save
        QTest::newRow("gapped ids, 16 rows")
            << GappedKeyValue
            << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "3", "4", "0", "r15"} << false;
        QTest::newRow("three rows")
            << "delete from KeyValue; insert into KeyValue(F_ID,F_Value) values(5,'x'),(6,'y'),(9,'z')"
            << (QStringList{"x", "y", "z"} + QStringList(12, QString())) << false;
        // Same rows as the first case, so a refused save can be checked against the values it
        // started from.
        QTest::newRow("refused") << GappedKeyValue << QStringList{"a", "b", "c", "d", "e", "f", "g",  "h",
                                                                  "i", "j", "k", "3", "4", "0", "r15"}
                                 << true;
    }
    void store()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, read);
        QFETCH(bool, fails);
        TempDb db;
        db.exec(rows);
        // The trigger aborts the update of F_ID 50, the row in position 12; the checks below need
        // every other update undone as well.
        if (fails)
            db.exec("create trigger kv_refuse before update on KeyValue when new.F_ID = 50 "
                    "begin select raise(abort, 'refused'); end");
        SettingsStore store(db.dm());
        const SlotArray loaded = store.Load();
        // SlotArray is used from index 1, so begin() + 1 drops slot 0; in the three-row case that
        // leaves three values and twelve empty ones.
        QCOMPARE(QStringList(loaded.begin() + 1, loaded.end()), read);
        // Puts the loaded slots in force and records the current amount format as the baseline for
        // a refused save.
        db.dm().LoadSettingSlots();
        const QString amountBefore = AmountFormat;

        SlotArray changed = loaded;
        for (int i = 1; i <= 15; ++i)
            changed[i] = QStringLiteral("v%1").arg(i);
        // Slot 14 holds the amount decimals: "0" turns AmountFormat into "￥,0.", with no digits
        // after the point.
        changed[14] = QStringLiteral("0");
        QString error;
        const auto outcome = store.Apply(changed, &error);
        QCOMPARE(outcome == SettingsStore::Outcome::Failed, fails);
        QCOMPARE(error.isEmpty(), !fails);
        const SlotArray after = store.Load();
        if (fails) {
            QCOMPARE(QStringList(after.begin() + 1, after.end()), read); // no row changed
            QCOMPARE(slotTexts(), read);                                 // the slots in force stay
            QCOMPARE(AmountFormat, amountBefore);
        } else {
            QCOMPARE(slotTexts(), QStringList(changed.begin() + 1, changed.end()));
            QCOMPARE(AmountFormat, QStringLiteral("￥,0."));
            // Rows that exist take their slot; missing rows are not made.
            const int rowCount = db.dm().QueryInt("select count(*) from KeyValue");
            for (int i = 1; i <= 15; ++i)
                QCOMPARE(after[i], i <= rowCount ? changed[i] : QString());
        }
        // Apply must end its transaction whether it committed or rolled back.
        QVERIFY(!db.cnn().inTransaction());
    }

    // ImeName is a global that every TfrmZDYset reads, so it is cleared around each test to keep
    // one test's name out of the next.
    void init() { ImeName.clear(); }
    void cleanup() { ImeName.clear(); }

    void opening_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("decimals");
        const QStringList seeded{"字符项一", "字符项二", "字符项三", "字符项四", "字符项五", "数值项一",
                                 "数值项二", "数值项三", "日期项一", "日期项二", "日期项三"};
        // Rows 1 to 11 by position fill the name fields, and rows 12 to 14 ("3", "4", "0") become
        // the quantity, price and amount decimals.
        QTest::newRow("ids 3,7,9... fill slots 1,2,3...")
            << GappedKeyValue << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}
            << QList<int>{3, 4, 0};
        // With the later rows gone, decimals whose row is missing show 2 while the seeded names
        // still show.
        QTest::newRow("fewer rows: decimals 2")
            << "delete from KeyValue where F_ID > 12" << seeded << QList<int>{2, 2, 2};
        // A non-number in the quantity row shows as 2, while the "5" put in the next row reaches
        // the price spinner.
        QTest::newRow("non-number in row 12: 2")
            << "update KeyValue set F_Value = 'x' where F_ID = 12; update KeyValue set F_Value = '5' where F_ID = 13"
            << seeded << QList<int>{2, 5, 2};
    }
    void opening()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, decimals);
        TempDb db;
        db.exec(setup);
        MessageRecorder rec;
        db.dm().LoadSettingSlots();
        // Set after loading the slots and before the dialog is built, since the dialog shows the
        // name it finds when it opens.
        ImeName = QStringLiteral("fcitx");
        TfrmZDYset f;
        QStringList shown;
        for (QLineEdit *e : nameFields(f))
            shown << e->text();
        QCOMPARE(shown, names);
        QCOMPARE((QList<int>{f.rsAmount->value(), f.rsPrice->value(), f.rsTotal->value()}), decimals);
        QCOMPARE(f.cbbImeName->currentText(), QStringLiteral("fcitx"));
        // Opening must show no message, even when a decimals row holds a non-number.
        QCOMPARE(rec.count(), 0);
    }

    void layoutTexts()
    {
        TempDb db;
        TfrmZDYset f;
        QCOMPARE(f.windowTitle(), QStringLiteral("自定义设置"));
        QCOMPARE(f.lblBanner->text().split('\n'),
                 (QStringList{"客服信息中的自定义项目，根据你的需要，可以自定义字段名称 ",
                              "字符项1--字符项5为文本型;  数值项1--数值项3为数值型;  ", "日期项1--日期项3为日期型"}));
        QCOMPARE(f.PageControl1->tabText(0), QStringLiteral("小数位数"));
        QCOMPARE(f.PageControl1->tabText(1), QStringLiteral("自定义项目"));
        // Finds the label a QFormLayout pairs with the widget, or an empty text when the field has
        // none.
        auto labelOf = [](QWidget *w) {
            auto *form = qobject_cast<QFormLayout *>(w->parentWidget()->layout());
            if (!form) // the spinners' form sits inside the page's box layout
                form = w->parentWidget()->findChild<QFormLayout *>();
            auto *l = qobject_cast<QLabel *>(form->labelForField(w));
            return l ? l->text() : QString();
        };
        QStringList labels;
        for (QWidget *w : std::initializer_list<QWidget *>{f.rsAmount, f.rsPrice, f.rsTotal})
            labels << labelOf(w);
        for (QLineEdit *e : nameFields(f))
            labels << labelOf(e);
        // Spinner labels come first, then the eleven name fields in the order nameFields gives.
        QCOMPARE(labels, (QStringList{"数    量：", "单    价：", "金    额：", "字符项一：", "字符项二：",
                                      "字符项三：", "字符项四：", "字符项五：", "数值项一：", "数值项二：",
                                      "数值项三：", "日期项一：", "日期项二：", "日期项三："}));
        QCOMPARE(f.Button2->text(), QStringLiteral("确定"));
        QCOMPARE(f.Button3->text(), QStringLiteral("关闭"));
        QVERIFY(f.cbbImeName->isEditable());
        bool imeLabel = false;
        // Found by its text among all child labels rather than through labelForField.
        for (QLabel *l : f.findChildren<QLabel *>())
            imeLabel = imeLabel || l->text() == QStringLiteral("默认中文输入法");
        QVERIFY(imeLabel);
    }

    void confirmWritesBack()
    {
        TempDb db;
        db.exec(GappedKeyValue);
        db.dm().LoadSettingSlots();
        MessageRecorder rec;
        TfrmZDYset f;
        // The spaces around the text stay: the save does not trim, as row 1 of the expected list
        // shows.
        f.edtZF1->setText(QStringLiteral(" 西装 "));
        f.edtRQ3->setText(QStringLiteral("到期日"));
        f.rsAmount->setValue(3);
        f.rsTotal->setValue(0);
        f.cbbImeName->setEditText(QStringLiteral("fcitx"));
        f.Button2->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        // Slots 1 and 11 take the typed texts; rsAmount 3 and rsTotal 0 equal the seeded slots 12
        // and 14, so those rows read the same, and row 16 "r16" is untouched.
        const QStringList expected{" 西装 ", "b", "c",      "d", "e", "f", "g",   "h",
                                   "i",      "j", "到期日", "3", "4", "0", "r15", "r16"};
        QCOMPARE(keyValues(db), expected);
        QCOMPARE(slotTexts(), expected.mid(0, 15));
        // Three quantity decimals give "0.###" and zero amount decimals give "￥,0.".
        QCOMPARE(QuantityFormat, QStringLiteral("0.###"));
        QCOMPARE(AmountFormat, QStringLiteral("￥,0."));
        QCOMPARE(ImeName, QStringLiteral("fcitx"));
        QCOMPARE(curImeName(), QStringLiteral("fcitx"));
        // Exactly one message, the success notice, with kind 0.
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{"当前软件设置更改成功！", 0}}));
        // The next login reads back what was saved, untrimmed.
        db.dm().LoadSettingSlots();
        QCOMPARE(slotTexts(), expected.mid(0, 15));
    }

    void formatsRecomputed_data()
    {
        QTest::addColumn<QString>("spinner");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("shown");
        // Each row changes one spinner, confirms and formats a value: 1234.4 with no decimals
        // rounds to "￥1,234"; four price decimals keep two fixed and two optional, so 2.5 shows as
        // "￥2.50".
        QTest::newRow("amounts, 0 decimals: whole yuan") << "rsTotal" << 0 << 1234.4 << "￥,0."
                                                         << "￥1,234";
        QTest::newRow("quantities, 3 decimals") << "rsAmount" << 3 << 1.5 << "0.###"
                                                << "1.5";
        QTest::newRow("prices, 4 decimals") << "rsPrice" << 4 << 2.5 << "￥,0.00##"
                                            << "￥2.50";
    }
    void formatsRecomputed()
    {
        QFETCH(QString, spinner);
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, shown);
        TempDb db;
        MessageRecorder rec;
        TfrmZDYset f;
        // The spinner is looked up by object name, so the names in the data rows must match the
        // dialog's object names.
        f.findChild<QSpinBox *>(spinner)->setValue(decimals);
        f.Button2->click();
        // Picks the global the changed spinner drives: rsTotal sets AmountFormat, rsPrice sets
        // PriceFormat and rsAmount sets QuantityFormat.
        const QString format = spinner == "rsTotal"   ? AmountFormat
                               : spinner == "rsPrice" ? PriceFormat
                                                      : QuantityFormat;
        QCOMPARE(format, pattern);
        QCOMPARE(FormatFloat(format, value), shown);
        // The other two keep the seeded 2 decimals.
        QCOMPARE(spinner == "rsPrice" ? AmountFormat : PriceFormat, QStringLiteral("￥,0.00"));
    }

    void closeChangesNothing()
    {
        TempDb db;
        ImeName = QStringLiteral("ibus");
        const QStringList rowsBefore = keyValues(db);
        const QStringList slotsBefore = slotTexts();
        const QString amountBefore = AmountFormat;
        MessageRecorder rec;
        TfrmZDYset f;
        f.edtZF1->setText(QStringLiteral("改了"));
        f.rsTotal->setValue(0);
        f.cbbImeName->setEditText(QStringLiteral("fcitx"));
        // Every kind of field was edited, yet closing must leave rows, slots in force, formats,
        // ImeName and the settings file as they were, with no message.
        f.Button3->click();
        QCOMPARE(f.result(), int(QDialog::Rejected));
        QCOMPARE(keyValues(db), rowsBefore);
        QCOMPARE(slotTexts(), slotsBefore);
        QCOMPARE(AmountFormat, amountBefore);
        QCOMPARE(ImeName, QStringLiteral("ibus"));
        // "(unset)" means the settings file never got a CurImeName key.
        QCOMPARE(curImeName(), QStringLiteral("(unset)"));
        QCOMPARE(rec.count(), 0);
    }

    void failedSaveRollsBack()
    {
        TempDb db;
        // The fifth row refuses the change after four rows have been written.
        db.exec("create trigger kv_refuse before update on KeyValue when new.F_ID = 5 "
                "begin select raise(abort, 'refused'); end");
        const QStringList rowsBefore = keyValues(db);
        const QStringList slotsBefore = slotTexts();
        MessageRecorder rec;
        TfrmZDYset f;
        // Every name field is changed so that the save reaches the row the trigger refuses.
        for (QLineEdit *e : nameFields(f))
            e->setText(e->text() + QStringLiteral("!"));
        f.rsTotal->setValue(0);
        f.cbbImeName->setEditText(QStringLiteral("fcitx"));
        f.Button2->click();
        QCOMPARE(f.result(), 0); // the screen stays open
        QCOMPARE(keyValues(db), rowsBefore);
        QCOMPARE(slotTexts(), slotsBefore);
        // AmountFormat keeps the seeded two decimals although rsTotal was set to 0, so formats
        // change only with a saved set of rows.
        QCOMPARE(AmountFormat, QStringLiteral("￥,0.00"));
        // ImeName stays as init left it, empty, and the settings file gets no key: the name is
        // written only by a successful save.
        QCOMPARE(ImeName, QString());
        QCOMPARE(curImeName(), QStringLiteral("(unset)"));
        // The single message is an error, and the transaction is closed afterwards.
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.messages.first().second, int(MessError));
        QVERIFY(!db.cnn().inTransaction());
    }

    void imeNameNextOpening_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::newRow("empty name: don't care") << "";
        QTest::newRow("a name: Chinese fields get it") << "fcitx";
    }
    void imeNameNextOpening()
    {
        QFETCH(QString, saved);
        TempDb db;
        ImeName = QStringLiteral("ibus");
        MessageRecorder rec;
        {
            // The first dialog is destroyed at the end of this block, so the one below is built
            // fresh and reads the saved name.
            TfrmZDYset f;
            f.cbbImeName->setEditText(saved);
            f.Button2->click();
        }
        QCOMPARE(ImeName, saved);
        QCOMPARE(curImeName(), saved);
        TfrmZDYset f;
        QCOMPARE(f.cbbImeName->currentText(), saved);
        for (QLineEdit *e : nameFields(f)) {
            // An empty name leaves the name fields at DontCare, any name makes them Chinese with
            // that name, and input methods stay enabled either way.
            QCOMPARE(ImeModeOf(e), saved.isEmpty() ? ImeMode::DontCare : ImeMode::Chinese);
            QCOMPARE(ImeNameOf(e), saved);
            QVERIFY(e->testAttribute(Qt::WA_InputMethodEnabled));
        }
        // The combo box does not ask for Chinese input.
        QCOMPARE(ImeModeOf(f.cbbImeName), ImeMode::DontCare);
        QCOMPARE(ImeNameOf(f.cbbImeName), QString());
    }

    void applyImeToControlKinds()
    {
        ImeName = QStringLiteral("fcitx");
        QWidget window;
        auto *tabs = new QTabWidget(&window);
        auto *box = new QGroupBox(&window);
        tabs->addTab(box, QStringLiteral("page"));
        auto *memo = new QPlainTextEdit(box);
        auto *grid = new QTableView(box);
        auto *latin = new QLineEdit(box);
        auto *spin = new QSpinBox(box);
        auto *combo = new QComboBox(box);
        // Made editable so the combo box has an inner line edit whose own name can be checked.
        combo->setEditable(true);
        // Only these four are marked Chinese; latin gets a name, "old", but no Chinese mode.
        for (QWidget *w : std::initializer_list<QWidget *>{memo, grid, spin, combo})
            SetImeMode(w, ImeMode::Chinese);
        SetImeName(latin, QStringLiteral("old"));
        SetImeName(combo->lineEdit(), QStringLiteral("inner"));
        // Marked text controls get the global name, latin is reset to DontCare with no name, the
        // spinner keeps its mode without a name, and the combo box's inner edit keeps "inner".
        ApplyImeToControls(&window);
        QCOMPARE(ImeNameOf(memo), QStringLiteral("fcitx"));
        QCOMPARE(ImeNameOf(grid), QStringLiteral("fcitx"));
        QCOMPARE(ImeNameOf(combo), QStringLiteral("fcitx"));
        QCOMPARE(ImeNameOf(latin), QString()); // not Chinese: don't care
        QCOMPARE(ImeModeOf(latin), ImeMode::DontCare);
        // Spinners are no text edits and the parts of a combo box are its own.
        QCOMPARE(ImeNameOf(spin), QString());
        QCOMPARE(ImeModeOf(spin), ImeMode::Chinese);
        QCOMPARE(ImeNameOf(combo->lineEdit()), QStringLiteral("inner"));
    }

    void imeListRefilledOnFocus()
    {
        TempDb db;
        // Both variables are saved so the restore lambda can put them back, or unset them if they
        // were absent.
        const QByteArray oldQt = qgetenv("QT_IM_MODULE"), oldX = qgetenv("XMODIFIERS");
        qputenv("QT_IM_MODULE", "testime");
        qputenv("XMODIFIERS", "@im=otherime");
        ImeName = QStringLiteral("mine");
        TfrmZDYset f;
        // The list stays empty until the combo box takes focus.
        QCOMPARE(f.cbbImeName->count(), 0);
        QVERIFY(ShowActive(&f));
        // Focus refills the list, giving "testime" from QT_IM_MODULE and then "otherime" from the
        // @im= part of XMODIFIERS, with no duplicate, while the text "mine" stays.
        f.cbbImeName->setFocus(Qt::TabFocusReason);
        QStringList items;
        for (int i = 0; i < f.cbbImeName->count(); ++i)
            items << f.cbbImeName->itemText(i);
        const QString kept = f.cbbImeName->currentText();
        // The clerk picks another one from the drop-down; that one is saved.
        const bool picked = ClickComboItem(f.cbbImeName, QStringLiteral("otherime"));
        auto restore = [](const char *name, const QByteArray &old) {
            if (old.isNull())
                qunsetenv(name);
            else
                qputenv(name, old);
        };
        // Restored before the comparisons, since a failing QCOMPARE returns at once and would
        // leave the variables set for later tests.
        restore("QT_IM_MODULE", oldQt);
        restore("XMODIFIERS", oldX);
        QCOMPARE(items.mid(0, 2), (QStringList{"testime", "otherime"}));
        QCOMPARE(items.count("testime"), 1);
        QCOMPARE(kept, QStringLiteral("mine"));
        QVERIFY(picked);
        QCOMPARE(f.cbbImeName->currentText(), QStringLiteral("otherime"));
        f.Button2->click();
        QCOMPARE(ImeName, QStringLiteral("otherime"));
    }

    void bulkValueDialog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("确定 returns the text") << "btnOK"
                                               << " 已洗 "
                                               << " 已洗 ";
        QTest::newRow("取消 returns nothing") << "btnCancel"
                                              << "已洗"
                                              << "";
    }
    void bulkValueDialog()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // ModalScript runs the lambda when the modal dialog appears; the lambda fills edtCurValue,
        // clicks the chosen button and returns the dialog's result.
        ModalScript script;
        QString title, label;
        script.then([&](QDialog *d) {
            title = d->windowTitle();
            label = d->findChild<QLabel *>()->text();
            d->findChild<QLineEdit *>("edtCurValue")->setText(typed);
            d->findChild<QPushButton *>(button)->click();
            return d->result();
        });
        // AskValue returns the typed text as typed on OK, spaces included, and an empty string on
        // cancel.
        QCOMPARE(TDLGeditCurList::AskValue(), expected);
        // The dialog is recognised by its object name.
        QCOMPARE(script.seen, QStringList{"DLGeditCurList"});
        QCOMPARE(title, QStringLiteral("批量修改当前列"));
        QCOMPARE(label, QStringLiteral("请输入要填写的字段值："));
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
