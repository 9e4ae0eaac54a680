// Money in ten-thousandths: read, written, multiplied and summed without binary noise.
#include "Money.h"
#include <QtTest>

// Checks Money's text form, its rounding from doubles, and long sums. parse returns an empty
// optional for refused input, which the data rows write as an empty expected text.
class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void parseAndText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text"); // empty: refused
        QTest::newRow("whole") << "48"
                               << "48";
        QTest::newRow("trailing zeros") << "47.5000"
                                        << "47.5";
        // Group separators and the yuan sign are skipped, and trailing zeros are dropped from the
        // text.
        QTest::newRow("grouped, yuan sign") << "￥1,712,741.30"
                                            << "1712741.3";
        QTest::newRow("negative fraction") << "-0.0001"
                                           << "-0.0001";
        // A fifth decimal cannot be held in ten-thousandths, so parse refuses it rather than
        // rounding.
        QTest::newRow("fifth decimal") << "0.00001"
                                       << "";
        QTest::newRow("no number") << "abc"
                                   << "";
        QTest::newRow("point only") << "."
                                    << "";
    }
    void parseAndText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        const std::optional<Money> m = Money::parse(typed);
        QCOMPARE(m ? m->toText() : QString(), text);
    }

    void roundingAndProducts()
    {
        // A double from a box or the file becomes the nearest ten-thousandth, halves away from zero.
        QCOMPARE(Money::fromDouble(0.1 + 0.2).toText(), QStringLiteral("0.3"));
        QCOMPARE(Money::fromDouble(1712741.30000001).toText(), QStringLiteral("1712741.3"));
        // A half at the fifth decimal rounds away from zero, to -2.0001.
        QCOMPARE(Money::fromDouble(-2.00005).toText(), QStringLiteral("-2.0001"));
        QCOMPARE(Money::fromVariant(QVariant(QStringLiteral("31.6666"))).units(), 316666);
        // A null variant reads as zero units.
        QCOMPARE(Money::fromVariant(QVariant()).units(), 0);
        // Price × quantity × rate rounded once: 33.3333 × 0.95 = 31.666635.
        QCOMPARE(Money::fromDouble(33.3333).times(0.95).toText(), QStringLiteral("31.6666"));
        // 0.85 × 3 is rounded only once, after multiplying by 30, giving 76.5.
        QCOMPARE(Money::fromDouble(30).times(0.85 * 3).toText(), QStringLiteral("76.5"));
        // 0.00005 is a half, and rounds up to the smallest unit, 0.0001.
        QCOMPARE(Money::fromDouble(0.0001).times(0.5).toText(), QStringLiteral("0.0001"));
    }

    // A ten-year sum of a million payments of 0.1 is exact.
    void sumsAreExact()
    {
        Money total;
        double noisy = 0;
        for (int i = 0; i < 1000000; ++i) {
            total += Money::fromDouble(0.1);
            noisy += 0.1;
        }
        // toText drops trailing zeros while toFixedText keeps all four decimals. The double sum
        // differing from 100000 shows the noise that Money avoids.
        QCOMPARE(total.toText(), QStringLiteral("100000"));
        QVERIFY(noisy != 100000.0);
        QCOMPARE(total.toFixedText(), QStringLiteral("100000.0000"));
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
