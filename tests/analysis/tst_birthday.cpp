// The birthday reminder window: today's rows in red, settings written on close, and the
// start-up reminder that stays only when someone is listed.
#include "AnalysisScreens.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "IniFile.h"
#include "PubUnit.h"
#include "Screens.h"
#include "ShopRows.h"
#include "ufrmHYSRawoke.h"
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {
struct Shop : TempDb {
    Shop()
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 30), QTime(9, 0)));
        // Born on another month's 30th: only the by-day list, three days ahead, has nobody yet.
        Fixture::addMember(*this, "M1", "一", "1", "F_CSdate = '1980-01-01'");
        Fixture::addMember(*this, "M2", "二", "2", "F_CSdate = '1900-08-14'");
    }
};

int visibleReminders()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmHYSRawoke *>(w) && w->isVisible())
            ++n;
    return n;
}
} // namespace

class TestBirthday : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { RegisterAnalysisScreens(); }

    void todayInRedAndSettingsOnClose()
    {
        Shop db;
        db.exec(QStringLiteral("update t_client set F_CSdate = '1979-12-30' where F_code = 'M2'"));
        SettingsFile->WriteInteger(QStringLiteral("set"), QStringLiteral("awokeday2"), 3);
        TfrmHYSRawoke w;
        QCOMPARE(w.rseDate1->value(), 12);
        QCOMPARE(w.rseDate2->value(), 3);
        QVERIFY(w.Button4->isVisibleTo(&w)); // admin designs the templates
        QCOMPARE(w.QryMonth->recordCount(), 1);
        QCOMPARE(w.QryDay->recordCount(), 2); // 30 December and 1 January
        int today = -1;
        for (int r = 0; r < 2; ++r)
            if (w.DBGridEh2->fieldValue(r, QStringLiteral("F_num")).toInt() == 0)
                today = r;
        QVERIFY(today >= 0);
        QCOMPARE(w.DBGridEh2->cellColors(today, 0).text, QColor(Qt::red));
        QVERIFY(w.DBGridEh2->cellColors(1 - today, 0).text != QColor(Qt::red));

        w.CheckBox1->setChecked(true);
        w.rseDate1->setValue(5);
        w.rseDate2->setValue(7);
        w.Button3->click();
        QVERIFY(SettingsFile->ReadBool(QStringLiteral("set"), QStringLiteral("awokeflag1")));
        QCOMPARE(SettingsFile->ReadInteger(QStringLiteral("set"), QStringLiteral("awokeday1")), 5);
        QCOMPARE(SettingsFile->ReadInteger(QStringLiteral("set"), QStringLiteral("awokeday2")), 7);
    }

    void startUpReminder_data()
    {
        QTest::addColumn<int>("daysAhead");
        QTest::addColumn<int>("shown");
        QTest::newRow("nobody listed") << 1 << 0;
        QTest::newRow("only the by-day list") << 3 << 1; // 1 January across the year end
    }
    void startUpReminder()
    {
        QFETCH(int, daysAhead);
        QFETCH(int, shown);
        Shop db;
        SettingsFile->WriteInteger(QStringLiteral("set"), QStringLiteral("awokeday2"), daysAhead);
        ScreenCall call;
        FindScreen(QStringLiteral("awoke304"))(call);
        QCOMPARE(visibleReminders(), shown);
        // Their menus are top-level widgets too and go with them: collect first, then delete.
        QList<QPointer<TfrmHYSRawoke>> reminders;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *r = qobject_cast<TfrmHYSRawoke *>(w))
                reminders << r;
        qDeleteAll(reminders);
    }
};

QTEST_MAIN(TestBirthday)
#include "tst_birthday.moc"
