// The garment characteristics screen and its entry dialog.
#include "ClerkInput.h"
#include "Connection.h"
#include "DBGridEh.h"
#include "Dataset.h"
#include "TestSupport.h"
#include "uDLGaddSet1.h"
#include "ufrmYiWuTZset.h"
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
QStringList column(TempDb &db, const QString &sql)
{
    QStringList l;
    for (const Row &r : db.cnn().select(sql).rows)
        l << r.value(0).toString();
    return l;
}

// Answers the entry dialog with a name typed where the dialog starts (the name box: the
// code box only shows), and notes what it showed (caption, code, name).
ModalScript::Action enterName(const QString &name, QStringList &shown)
{
    return [name, &shown](QDialog *d) {
        auto *dlg = qobject_cast<TDLGaddSet1 *>(d);
        shown << dlg->windowTitle() << dlg->edtCode->text() << dlg->edtName->text();
        if (!ShowActive(d))
            return int(QDialog::Rejected);
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(name);
        dlg->Button1->click();
        return dlg->result();
    };
}
// Types like the keyboard, one key press per character (Chinese ones included).
void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}
} // namespace

class TestCharacteristics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Codes count per kind; the list goes to the saved row.
    void newPerKind()
    {
        TempDb db;
        MessageRecorder rec;
        TfrmYiWuTZset f;
        QCOMPARE(f.Panel[0]->title(), QStringLiteral("衣物附件设置"));
        QCOMPARE(f.Grid[3]->columnAt(1)->title(), QStringLiteral("颜色名称"));
        ModalScript script;
        QStringList shown;
        script.then(enterName(QStringLiteral("纽扣"), shown));
        script.then(enterName(QStringLiteral("腰带"), shown));
        script.then(enterName(QStringLiteral("  "), shown)); // refused, then left
        script.then(enterName(QStringLiteral("鳄鱼"), shown));
        f.btnNew[0]->click();
        f.btnNew[0]->click();
        f.btnNew[0]->click();
        QVERIFY(rec.saw(QStringLiteral("名称不能为空！")));
        f.btnNew[1]->click();
        QCOMPARE(shown, (QStringList{"衣物附件 - 新增", "001", "", "衣物附件 - 新增", "002", "", "衣物附件 - 新增",
                                     "003", "", "衣物品牌 - 新增", "001", ""}));
        QCOMPARE(column(db, "select F_code || F_name || F_flag from t_YWcode order by F_ID"),
                 (QStringList{"001纽扣1", "002腰带1", "001鳄鱼2"}));
        QCOMPARE(f.Qry[0]->asString("F_code"), QStringLiteral("002"));
    }

    // Editing shows and saves the row's own code and name; empty lists and deletes say so.
    void editAndDelete()
    {
        TempDb db;
        db.exec("insert into t_YWcode(F_code,F_name,F_flag) values('001','红',4),('002','蓝',4)");
        MessageRecorder rec;
        TfrmYiWuTZset f;
        f.Qry[3]->last();
        ModalScript script;
        QStringList shown;
        script.then(enterName(QStringLiteral("深蓝"), shown));
        f.btnEdit[3]->click();
        QCOMPARE(shown, (QStringList{"衣物颜色 - 修改", "002", "蓝"}));
        QCOMPARE(column(db, "select F_code || F_name from t_YWcode order by F_ID"), (QStringList{"001红", "002深蓝"}));
        QCOMPARE(f.Qry[3]->asString("F_name"), QStringLiteral("深蓝"));

        f.btnEdit[2]->click();
        QCOMPARE(rec.messages.last(), qMakePair(QStringLiteral("衣物瑕疵为空，没有记录需要修改！"), 0));
        f.btnDel[2]->click();
        QCOMPARE(rec.messages.last(), qMakePair(QStringLiteral("衣物瑕疵为空，没有记录需要删除！"), 0));

        rec.answer(2);
        f.btnDel[3]->click();
        QCOMPARE(rec.messages.last(), qMakePair(QStringLiteral("真的要删除当前衣物颜色 深蓝吗？"), 1));
        QCOMPARE(f.Qry[3]->recordCount(), 2);
        f.btnDel[3]->click();
        QCOMPARE(column(db, "select F_name from t_YWcode"), QStringList{"红"});
        QCOMPARE(f.Qry[3]->recordCount(), 1);
    }

    // Another counter renamed the colour after the grid read it: the edit is refused with the
    // dialog open on what was typed, the delete refused, and the grid then shows the new name.
    void anotherCountersChangeIsTold()
    {
        TempDb db;
        db.exec("insert into t_YWcode(F_code,F_name,F_flag) values('001','红',4)");
        MessageRecorder rec;
        TfrmYiWuTZset f;
        TdmData counter2;
        QVERIFY(counter2.ConnectTo(db.dbFile()));
        counter2.Exec("update t_YWcode set F_name = '大红' where F_code = '001'");
        ModalScript script;
        QString kept;
        bool accepted = true;
        script.then([&](QDialog *d) {
            auto *dlg = qobject_cast<TDLGaddSet1 *>(d);
            dlg->edtName->clear();
            typeText(dlg->edtName, QStringLiteral("粉红"));
            dlg->Button1->click();
            kept = dlg->edtName->text();
            accepted = dlg->result() == QDialog::Accepted;
            return dlg->result();
        });
        f.btnEdit[3]->click();
        QCOMPARE(rec.messages.last(), qMakePair(ChangedByOtherText, 2));
        QVERIFY(!accepted);
        QCOMPARE(kept, QStringLiteral("粉红"));
        QCOMPARE(column(db, "select F_name from t_YWcode"), QStringList{"大红"});
        QCOMPARE(f.Qry[3]->asString("F_name"), QStringLiteral("大红"));

        counter2.Exec("update t_YWcode set F_name = '暗红' where F_code = '001'");
        rec.clear();
        f.btnDel[3]->click(); // answered yes
        QCOMPARE(rec.messages.last(), qMakePair(ChangedByOtherText, 2));
        QCOMPARE(column(db, "select F_name from t_YWcode"), QStringList{"暗红"});
        QCOMPARE(f.Qry[3]->asString("F_name"), QStringLiteral("暗红"));
    }

    void escapeAsks()
    {
        TempDb db;
        MessageRecorder rec;
        TfrmYiWuTZset f;
        f.show();
        rec.answer(2);
        QTest::keyClick(&f, Qt::Key_Escape);
        QCOMPARE(rec.messages.last(), qMakePair(QStringLiteral("真的要退 \"衣物特征设置\" 操作界面吗？"), 1));
        QVERIFY(f.isVisible());
        QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(!f.isVisible());
    }
};

QTEST_MAIN(TestCharacteristics)
#include "tst_characteristics.moc"
