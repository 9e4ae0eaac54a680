// No fault ends the program: guarded handlers, the application's last net, the counter
// dialog base and the small helpers every screen uses.
#include "Application.h"
#include "ClerkInput.h"
#include "CounterDialog.h"
#include "DateTimePicker.h"
#include "EventGuard.h"
#include "TestSupport.h"
#include "WidgetSupport.h"
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <stdexcept>

namespace {
class Probe : public TCounterDialog {
public:
    explicit Probe(QWidget *parent = nullptr) : TCounterDialog(parent)
    {
        auto *lay = new QVBoxLayout(this);
        NAMED(edtFirst, this);
        NAMED(memMemo, this);
        NAMED(edtLast, this);
        NAMED(btnSave, QStringLiteral("保存"), this);
        for (QWidget *w : std::initializer_list<QWidget *>{edtFirst, memMemo, edtLast, btnSave})
            lay->addWidget(w);
        OnClick(btnSave, &Probe::btnSaveClick);
    }
    QLineEdit *edtFirst = nullptr;
    QPlainTextEdit *memMemo = nullptr;
    QLineEdit *edtLast = nullptr;
    QPushButton *btnSave = nullptr;
    int saves = 0;
    int escapes = 0;
    bool askOnEscape = false;

protected:
    void EscapePressed() override
    {
        ++escapes;
        if (!askOnEscape || ShowMess(QStringLiteral("放弃吗？"), MessQuestion) == 1)
            TCounterDialog::EscapePressed();
    }

private:
    void btnSaveClick()
    {
        ++saves;
        throw DbError(QStringLiteral("保存失败"));
    }
};

// A window of every kind of control, with its own Ctrl+S, for the keys that the window sees
// before its controls.
class KeysProbe : public TCounterDialog {
public:
    KeysProbe()
    {
        auto *lay = new QVBoxLayout(this);
        NAMED(edtName, this);
        NAMED(dtpDate, this, false);
        NAMED(dtpBound, this);
        NAMED(cbbKind, this);
        NAMED(edtDefects, this);
        NAMED(sbDefects, this);
        NAMED(cbbColour, this);
        NAMED(rcePrice, this);
        NAMED(cbDone, QStringLiteral("完成"), this);
        NAMED(grid, 2, 2, this);
        NAMED(memMemo, this);
        NAMED(btnOK, QStringLiteral("确定(&O)"), this);
        cbbColour->setEditable(true);
        cbbKind->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
        cbbColour->addItems({QStringLiteral("红"), QStringLiteral("黑")});
        sbDefects->setText(QStringLiteral("..."));
        dtpBound->setChecked(true);
        for (QWidget *w : std::initializer_list<QWidget *>{edtName, dtpDate, dtpBound, cbbKind, edtDefects, sbDefects,
                                                           cbbColour, rcePrice, cbDone, grid, memMemo, btnOK})
            lay->addWidget(w);
        btnOK->setAutoDefault(false);
        OnClick(sbDefects, [this] { ++picks; });
        OnClick(btnOK, [this] { ++oks; });
    }
    QLineEdit *edtName = nullptr, *edtDefects = nullptr;
    TDateTimePicker *dtpDate = nullptr, *dtpBound = nullptr;
    QComboBox *cbbKind = nullptr, *cbbColour = nullptr;
    QToolButton *sbDefects = nullptr;
    QDoubleSpinBox *rcePrice = nullptr;
    QCheckBox *cbDone = nullptr;
    QTableWidget *grid = nullptr;
    QPlainTextEdit *memMemo = nullptr;
    QPushButton *btnOK = nullptr;
    int saves = 0, escapes = 0, picks = 0, oks = 0;

protected:
    void EscapePressed() override { ++escapes; }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_S && e->modifiers() == Qt::ControlModifier) {
            ++saves;
            return;
        }
        TCounterDialog::keyPressEvent(e);
    }
};
} // namespace

class TestGuard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A handler connected without any guard throws: the last net shows it and the program
    // goes on handling events.
    void lastNetShowsFaultAndGoesOn()
    {
        QVERIFY(qobject_cast<TApplication *>(qApp));
        MessageRecorder rec;
        QPushButton b(QStringLiteral("x"));
        int clicks = 0;
        QObject::connect(&b, &QPushButton::clicked, [&clicks] {
            ++clicks;
            if (clicks == 1)
                throw DbError(QStringLiteral("no such column: F_HYjibie"));
            throw std::runtime_error("other fault");
        });
        b.show();
        QTest::mouseClick(&b, Qt::LeftButton);
        QTest::mouseClick(&b, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{QStringLiteral("no such column: F_HYjibie"), MessError},
                                                           {QStringLiteral("other fault"), MessError}}));
        bool later = false;
        QTimer::singleShot(0, [&later] { later = true; });
        QTRY_VERIFY(later);
    }

    void connectGuardedPassesArgumentsAndAbandons()
    {
        MessageRecorder rec;
        QLineEdit e;
        QString seen;
        int plain = 0;
        ConnectGuarded(&e, &QLineEdit::textChanged, &e, [&seen](const QString &t) {
            seen = t;
            throw DbError(QStringLiteral("坏了"));
        });
        ConnectGuarded(&e, &QLineEdit::textChanged, &e, [&plain] { ++plain; }); // arguments left out
        e.setText(QStringLiteral("HY001"));
        QCOMPARE(seen, QStringLiteral("HY001"));
        QCOMPARE(plain, 1); // the other handler still ran
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{QStringLiteral("坏了"), MessError}}));
    }

    void counterDialogKeys()
    {
        MessageRecorder rec;
        Probe p;
        p.show();
        QVERIFY(QTest::qWaitForWindowActive(&p) || true);
        // Names: member and objectName are one.
        QCOMPARE(p.findChild<QLineEdit *>(QStringLiteral("edtFirst")), p.edtFirst);
        QCOMPARE(p.findChild<QPushButton *>(QStringLiteral("btnSave")), p.btnSave);

        // Enter moves on; in the memo it starts a new line.
        p.edtFirst->setFocus();
        QTest::keyClick(p.edtFirst, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), p.memMemo);
        QTest::keyClicks(p.memMemo, QStringLiteral("a"));
        QTest::keyClick(p.memMemo, Qt::Key_Return);
        QCOMPARE(p.memMemo->toPlainText(), QStringLiteral("a\n"));
        QCOMPARE(QApplication::focusWidget(), p.memMemo);

        // Enter on the button presses it; its fault is shown and the dialog stays open.
        p.btnSave->setFocus();
        QTest::keyClick(p.btnSave, Qt::Key_Return);
        QCOMPARE(p.saves, 1);
        QVERIFY(p.isVisible());
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{QStringLiteral("保存失败"), MessError}}));

        // Esc asks first where the window wants to; "no" keeps it open.
        p.askOnEscape = true;
        rec.answer(2);
        QTest::keyClick(p.edtLast, Qt::Key_Escape);
        QCOMPARE(p.escapes, 1);
        QVERIFY(p.isVisible());
        rec.answer(1);
        QTest::keyClick(p.edtLast, Qt::Key_Escape);
        QVERIFY(!p.isVisible());
        QCOMPARE(p.result(), int(QDialog::Rejected));
    }

    // Ctrl+S and Esc reach the window wherever the focus is; in an open drop-down Esc first
    // closes the drop-down, Ctrl+S and a button's Alt key close it and act.
    void formSeesKeysFirst_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("dropDown");
        for (const char *name : {"edtName", "dtpDate", "dtpBound", "cbbKind", "sbDefects", "cbbColour", "rcePrice",
                                 "cbDone", "grid", "memMemo", "btnOK"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
        QTest::newRow("cbbKind open") << QStringLiteral("cbbKind") << true;
        QTest::newRow("cbbColour open") << QStringLiteral("cbbColour") << true;
    }
    void formSeesKeysFirst()
    {
        QFETCH(QString, control);
        QFETCH(bool, dropDown);
        KeysProbe p;
        QVERIFY(ShowActive(&p));
        auto *w = p.findChild<QWidget *>(control);
        QVERIFY(w);
        w->setFocus(Qt::TabFocusReason);
        auto *combo = qobject_cast<QComboBox *>(w);
        if (dropDown) {
            combo->showPopup();
            QTRY_VERIFY(combo->view()->isVisible());
        }
        PressKey(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(p.saves, 1);
        if (dropDown) {
            QTRY_VERIFY(!combo->view()->isVisible());
            combo->showPopup();
            QTRY_VERIFY(combo->view()->isVisible());
            PressKey(Qt::Key_Escape);
            QTRY_VERIFY(!combo->view()->isVisible());
            QCOMPARE(p.escapes, 0);
        }
        PressKey(Qt::Key_Escape);
        QCOMPARE(p.escapes, 1);
        QCOMPARE(p.oks + p.picks, 0);
        // A button's Alt key from the drop-down closes it and presses the button.
        if (dropDown) {
            combo->showPopup();
            QTRY_VERIFY(combo->view()->isVisible());
            PressKey(Qt::Key_O, Qt::AltModifier);
            QTRY_VERIFY(!combo->view()->isVisible());
            QCOMPARE(p.oks, 1);
        }
    }

    // Enter walks the window one control per press: through a date box (which it leaves as
    // it found it), past the "..." button that Tab reaches and Enter on it presses, and out
    // of a grid.
    void enterWalksOnePressPerControl()
    {
        KeysProbe p;
        QVERIFY(ShowActive(&p));
        const QDate date(2026, 12, 13);
        p.dtpDate->setDate(date);
        p.dtpBound->setDate(date);
        p.edtName->setFocus(Qt::TabFocusReason);
        QStringList walked;
        for (int i = 0; i < 11; ++i) {
            PressKey(Qt::Key_Return);
            walked << FocusedName();
        }
        QCOMPARE(walked, (QStringList{"dtpDate", "tick", "dtpBound", "cbbKind", "edtDefects", "cbbColour", "rcePrice",
                                      "cbDone", "grid", "memMemo", "memMemo"}));
        QCOMPARE(p.dtpDate->date(), date);
        QCOMPARE(p.dtpBound->date(), date);
        QCOMPARE(p.picks + p.oks, 0);
        // The arrows change the date in the box the clerk is in.
        p.dtpDate->setFocus(Qt::TabFocusReason);
        PressKey(Qt::Key_Up);
        QVERIFY(p.dtpDate->date() != date);
        // Tab reaches the "..." button, and Enter there presses it.
        p.edtDefects->setFocus(Qt::TabFocusReason);
        PressKey(Qt::Key_Tab);
        QCOMPARE(Focused(), static_cast<QWidget *>(p.sbDefects));
        PressKey(Qt::Key_Return);
        QCOMPARE(p.picks, 1);
    }

    void refillOnFocusKeepsTypedText()
    {
        TempDb db;
        db.exec(QStringLiteral("insert into t_code(F_name,F_type) values('张三','empname'),('李四','empname')"));
        QWidget w;
        auto *lay = new QVBoxLayout(&w);
        auto *other = new QLineEdit(&w);
        QComboBox *cbbName = nullptr;
        NAMED(cbbName, &w);
        cbbName->setEditable(true);
        lay->addWidget(other);
        lay->addWidget(cbbName);
        RefillOnFocus(cbbName, db.dm(),
                      QStringLiteral("select F_name from t_code where F_type = 'empname' order by F_ID"));
        w.show();
        cbbName->setEditText(QStringLiteral("王"));
        QCOMPARE(cbbName->count(), 0);
        other->setFocus();
        cbbName->setFocus();
        QTRY_COMPARE(cbbName->count(), 2);
        QCOMPARE(cbbName->itemText(1), QStringLiteral("李四"));
        QCOMPARE(cbbName->currentText(), QStringLiteral("王"));
        // A new name shows the next time the box is entered.
        db.exec(QStringLiteral("insert into t_code(F_name,F_type) values('赵五','empname')"));
        other->setFocus();
        cbbName->setFocus();
        QTRY_COMPARE(cbbName->count(), 3);
    }

    // The focus comes back to the box when its drop-down closes: the item clicked or chosen
    // by Enter is what the box holds afterwards, in a typed box and in a choice-only one.
    void refillKeepsTheChoice_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("how");
        for (bool editable : {true, false})
            for (const char *how : {"click", "keys", "typed"}) {
                if (!editable && QByteArray(how) == "typed")
                    continue;
                QTest::addRow("%s %s", editable ? "typed box" : "choice only", how) << editable << QString(how);
            }
    }
    void refillKeepsTheChoice()
    {
        QFETCH(bool, editable);
        QFETCH(QString, how);
        TempDb db;
        db.exec(QStringLiteral("insert into t_code(F_name,F_type) values('张三','empname'),('李四','empname'),"
                               "('王五','empname')"));
        QWidget w;
        auto *lay = new QVBoxLayout(&w);
        auto *other = new QLineEdit(&w);
        QComboBox *cbbName = nullptr;
        NAMED(cbbName, &w);
        cbbName->setEditable(editable);
        lay->addWidget(other);
        lay->addWidget(cbbName);
        RefillOnFocus(cbbName, db.dm(),
                      QStringLiteral("select F_name from t_code where F_type = 'empname' order by F_ID"));
        QStringList activated;
        connect(cbbName, &QComboBox::textActivated, &w, [&](const QString &t) { activated << t; });
        QVERIFY(ShowActive(&w));
        other->setFocus();
        if (how == QLatin1String("click")) {
            QVERIFY(ClickComboItem(cbbName, QStringLiteral("李四")));
        } else if (how == QLatin1String("keys")) {
            QVERIFY(ChooseComboItemByKeys(cbbName, QStringLiteral("王五")));
        } else {
            cbbName->setFocus(Qt::TabFocusReason);
            TypeText(QStringLiteral("赵六"));
            cbbName->showPopup();
            QTRY_VERIFY(cbbName->view()->isVisible());
            PressKey(Qt::Key_Escape);
            QTRY_VERIFY(!cbbName->view()->isVisible());
        }
        const QString expected = how == QLatin1String("click")  ? QStringLiteral("李四")
                                 : how == QLatin1String("keys") ? QStringLiteral("王五")
                                                                : QStringLiteral("赵六");
        QCOMPARE(cbbName->currentText(), expected);
        if (how != QLatin1String("typed"))
            QCOMPARE(activated, QStringList{expected});
        // Leaving and entering again keeps it, and a name added meanwhile is offered.
        db.exec(QStringLiteral("insert into t_code(F_name,F_type) values('钱七','empname')"));
        other->setFocus(Qt::TabFocusReason);
        cbbName->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(cbbName->count(), 4);
        QCOMPARE(cbbName->currentText(), expected);
    }
};

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestGuard t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_guard.moc"
