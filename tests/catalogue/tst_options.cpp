// The option screen, the option chooser with its text dialog, and the multiple-choice list.
#include "Connection.h"
#include "DBGridEh.h"
#include "Dataset.h"
#include "TestSupport.h"
#include "uDLGaddText.h"
#include "uDLGcodeNewXZ.h"
#include "uDLGselectCheckStr.h"
#include "uFrmCodeMan.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

namespace {
QStringList column(TempDb &db, const QString &sql)
{
    QStringList l;
    for (const Row &r : db.cnn().select(sql).rows)
        l << r.value(0).toString();
    return l;
}

// Types into the cell editor the grid opened, as the clerk would.
void typeInCell(DBGridEh *grid, const QString &text)
{
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(grid->currentIndex()));
    QVERIFY(editor);
    editor->setText(text);
}

int pageOf(const QString &type)
{
    const QStringList types = {"fwtype", "empname", "xiaofeijifen", "unit", "hytype", "YWguahao"};
    return int(types.indexOf(type));
}
} // namespace

class TestOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Typed rows are held until "保存", which stores them under the page's type; "取消"
    // stores nothing; the hanger page keeps the type the garment lines read.
    void batchEditing()
    {
        TempDb db;
        MessageRecorder rec;
        TFrmCodeMan f;
        f.show();
        QCOMPARE(f.TabSet1->count(), 6);
        QCOMPARE(f.TabSet1->tabText(0), QStringLiteral(" 服务类型 "));
        QCOMPARE(f.QryCode->recordCount(), 4); // the seeded service types
        QVERIFY(!f.tbSave->isEnabled());

        f.TabSet1->setCurrentIndex(pageOf("YWguahao"));
        QCOMPARE(f.OptionType(), QStringLiteral("YWguahao"));
        QCOMPARE(f.DBGridEh1->columnAt(0)->title(), QStringLiteral(" 衣物挂号 "));
        f.tbEdit->click();
        QCOMPARE(rec.messages.last(), qMakePair(QStringLiteral("此表为空，没有记录需要修改！"), 3));
        QVERIFY(!f.Editing());

        f.tbNew->click();
        QVERIFY(f.Editing());
        QVERIFY(!f.tbNew->isEnabled() && f.tbSave->isEnabled() && !f.TabSet1->isEnabled());
        typeInCell(f.DBGridEh1, QStringLiteral("A-01"));
        f.tbCancel->click();
        QVERIFY(!f.Editing());
        QCOMPARE(f.QryCode->recordCount(), 0);
        QVERIFY(column(db, "select F_Name from t_code where F_Name = 'A-01'").isEmpty());

        f.tbNew->click();
        typeInCell(f.DBGridEh1, QStringLiteral("A-01"));
        QTest::keyClick(&f, Qt::Key_A, Qt::ControlModifier); // not while editing
        QCOMPARE(f.QryCode->recordCount(), 1);
        QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!f.Editing());
        QCOMPARE(column(db, "select F_type from t_code where F_Name = 'A-01'"), QStringList{"YWguahao"});

        // Delete asks with the page caption and writes at once; "no" keeps the row.
        rec.answer(2);
        f.tbDel->click();
        QCOMPARE(rec.messages.last(), qMakePair(QStringLiteral("真的要删除 \" 衣物挂号 \"A-01吗？"), 1));
        QCOMPARE(column(db, "select count(*) from t_code where F_Name = 'A-01'"), QStringList{"1"});
        f.tbDel->click();
        QCOMPARE(column(db, "select count(*) from t_code where F_Name = 'A-01'"), QStringList{"0"});
        f.tbDel->click();
        QCOMPARE(rec.messages.last(), qMakePair(QStringLiteral("此表是空表，不需要删除！"), 0));
    }

    // Another counter corrected an option's letter case after the page was read: the save is
    // refused and keeps the typed rows for the clerk to cancel and refresh.
    void anotherCountersChangeIsTold()
    {
        TempDb db;
        db.exec("insert into t_code(F_Name,F_type) values('kg','unit')");
        MessageRecorder rec;
        TFrmCodeMan f;
        f.show();
        f.TabSet1->setCurrentIndex(pageOf("unit"));
        TdmData counter2;
        QVERIFY(counter2.ConnectTo(db.dbFile()));
        counter2.Exec("update t_code set F_Name = 'KG' where F_Name = 'kg'");
        f.tbEdit->click();
        QVERIFY(f.QryCode->locate("F_Name", "kg"));
        const QModelIndex cell = f.DBGridEh1->model()->index(f.QryCode->recNo(), 0);
        f.DBGridEh1->setCurrentIndex(cell);
        if (!f.DBGridEh1->indexWidget(cell))
            f.DBGridEh1->edit(cell);
        typeInCell(f.DBGridEh1, QStringLiteral("公斤"));
        f.tbSave->click();
        QCOMPARE(rec.messages.last(), qMakePair(ChangedByOtherText, 2));
        QVERIFY(f.Editing());
        QVERIFY(f.QryCode->locate("F_Name", QStringLiteral("公斤")));
        QCOMPARE(column(db, "select F_Name from t_code where F_ID = (select max(F_ID) from t_code)"),
                 QStringList{"KG"});
        f.tbCancel->click();
        f.tbRefresh->click();
        QVERIFY(f.QryCode->locate("F_Name", "KG"));
        QCOMPARE(f.QryCode->asString("F_Name"), QStringLiteral("KG"));
    }

    // The points page edits the rate column in the grid that covers the text grid.
    void pointsPage()
    {
        TempDb db;
        TFrmCodeMan f;
        f.show();
        f.TabSet1->setCurrentIndex(pageOf("xiaofeijifen"));
        QVERIFY(f.DBGridEh2->isVisible() && !f.DBGridEh1->isVisible());
        QCOMPARE(f.DBGridEh2->columnAt(0)->title(), QStringLiteral("消费积分"));
        f.tbNew->click();
        typeInCell(f.DBGridEh2, QStringLiteral("5"));
        f.tbSave->click();
        QCOMPARE(column(db, "select F_rate from t_code where F_type = 'xiaofeijifen' order by F_ID"),
                 (QStringList{"1", "10", "5"}));
        f.TabSet1->setCurrentIndex(pageOf("unit"));
        QVERIFY(f.DBGridEh1->isVisible());
    }

    // An option added in the chooser stays in the table and the drop-down, even when the
    // chooser is then closed without a choice; an empty text is refused.
    void chooserKeepsAddedOption()
    {
        TempDb db;
        MessageRecorder rec;
        QComboBox combo;
        combo.setEditable(true);
        combo.setEditText(QStringLiteral("套"));
        ModalScript script;
        QStringList seenRows; // the chooser's caption and current option, before and after adding
        script.then([&seenRows](QDialog *d) {
            auto *dlg = qobject_cast<TDLGcodeNewXZ *>(d);
            seenRows << dlg->windowTitle() << dlg->QryCode->asString("F_Name");
            dlg->btnNew->click();
            seenRows << dlg->QryCode->asString("F_Name");
            dlg->btnClose->click();
            return dlg->result();
        });
        bool refused = false;
        script.then([&rec, &refused](QDialog *d) {
            auto *t = qobject_cast<TDLGaddText *>(d);
            t->edtName->setText(QStringLiteral("  "));
            t->btnOK->click();
            refused = rec.saw(QStringLiteral("名称不能为空！")) && t->result() != QDialog::Accepted;
            t->edtName->setText(QStringLiteral("箱"));
            t->btnOK->click();
            return t->result();
        });
        QCOMPARE(TDLGcodeNewXZ::Choose(QStringLiteral("unit"), &combo, QStringLiteral("单位资料")), QString());
        QCOMPARE(script.pending(), 0);
        QCOMPARE(seenRows, (QStringList{"单位资料", "套", "箱"}));
        QVERIFY(refused);
        QVERIFY(combo.findText(QStringLiteral("箱")) >= 0);
        QCOMPARE(column(db, "select F_type from t_code where F_Name = '箱'"), QStringList{"unit"});

        // Typing filters the list; "确定" puts the current option in the box.
        int filtered = 0;
        script.then([&filtered](QDialog *d) {
            auto *dlg = qobject_cast<TDLGcodeNewXZ *>(d);
            dlg->edtname->setText(QStringLiteral("箱"));
            filtered = dlg->QryCode->recordCount();
            QTest::keyClick(dlg->DBGridEh1, Qt::Key_Return); // Enter on the list chooses
            return dlg->result();
        });
        QCOMPARE(TDLGcodeNewXZ::Choose(QStringLiteral("unit"), &combo, QString()), QStringLiteral("箱"));
        QCOMPARE(filtered, 1);
        QCOMPARE(combo.currentText(), QStringLiteral("箱"));
    }

    // Whole items are ticked (full-width commas too); "确定" gives the ticked names, "取消"
    // the text as it was; a kind without names opens nothing.
    void multipleChoice()
    {
        TempDb db;
        db.exec("insert into t_YWcode(F_code,F_name,F_flag) values('001','纽扣',1),('002','腰带扣',1),"
                "('003','腰带',1),('001','破洞',3)");
        MessageRecorder rec;
        ModalScript script;
        QStringList ticked;
        script.then([&ticked](QDialog *d) {
            auto *dlg = qobject_cast<TDLGselectCheckStr *>(d);
            ticked << dlg->windowTitle() << QString::number(dlg->Count()) << dlg->Ticked();
            dlg->Item(0)->setCheckState(Qt::Unchecked);
            dlg->btnOK->click();
            return dlg->result();
        });
        QCOMPARE(TDLGselectCheckStr::Choose(QStringLiteral("纽扣，腰带"), 1, QStringLiteral("附件项目列表")),
                 QStringLiteral("腰带"));
        QCOMPARE(ticked, (QStringList{"附件项目列表", "3", "纽扣", "腰带"}));

        script.then([](QDialog *d) {
            auto *dlg = qobject_cast<TDLGselectCheckStr *>(d);
            dlg->Item(0)->setCheckState(Qt::Unchecked);
            dlg->btnOK->click();
            return dlg->result();
        });
        QCOMPARE(TDLGselectCheckStr::Choose(QStringLiteral("破洞"), 3, QStringLiteral("瑕疵项目列表")), QString());
        script.then([](QDialog *d) {
            auto *dlg = qobject_cast<TDLGselectCheckStr *>(d);
            dlg->Item(1)->setCheckState(Qt::Checked);
            dlg->btnCancel->click();
            return dlg->result();
        });
        QCOMPARE(TDLGselectCheckStr::Choose(QStringLiteral("纽扣"), 1, QString()), QStringLiteral("纽扣"));

        QCOMPARE(TDLGselectCheckStr::Choose(QStringLiteral("旧"), 2, QString()), QStringLiteral("旧"));
        QCOMPARE(rec.messages.last(), qMakePair(QStringLiteral("没有项目选择！"), 0));
        QCOMPARE(script.seen.size(), 3);
    }
};

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
