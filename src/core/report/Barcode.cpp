#include "Barcode.h"
#include <QHash>

namespace Barcode {

static const char *const kCode128[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

enum : int { CodeC = 99, CodeB = 100, CodeA = 101, Shift = 98, StartA = 103, StartB = 104, StartC = 105, Stop = 106 };

QString code128Widths(int value)
{
    if (value < 0 || value > 106)
        return {};
    return QString::fromLatin1(kCode128[value]);
}

static int digitRun(const QString &t, int from)
{
    int n = 0;
    while (from + n < t.size() && t[from + n] >= QLatin1Char('0') && t[from + n] <= QLatin1Char('9'))
        ++n;
    return n;
}

static int valueIn(char set, ushort c)
{
    if (set == 'A')
        return c < 32 ? int(c) + 64 : (c < 96 ? int(c) - 32 : -1);
    if (set == 'B')
        return c >= 32 && c < 128 ? int(c) - 32 : -1;
    return -1;
}

QVector<int> code128Values(const QString &text, char forced)
{
    if (text.isEmpty())
        return {};
    for (QChar c : text)
        if (c.unicode() > 127)
            return {};
    QVector<int> v;
    const int n = int(text.size());
    if (forced == 'C') {
        if (n % 2 != 0 || digitRun(text, 0) != n)
            return {};
        v.append(StartC);
        for (int i = 0; i < n; i += 2)
            v.append(text.mid(i, 2).toInt());
    } else if (forced == 'A' || forced == 'B') {
        v.append(forced == 'A' ? StartA : StartB);
        for (QChar c : text) {
            int k = valueIn(forced, c.unicode());
            if (k < 0)
                return {};
            v.append(k);
        }
    } else {
        // Set C pays off for 4 digits at either end, 6 in the middle; B (or A for control
        // characters) elsewhere.
        char set = 0;
        int i = 0;
        auto startOrSwitch = [&](char to) {
            if (set == 0)
                v.append(to == 'A' ? StartA : to == 'B' ? StartB : StartC);
            else
                v.append(to == 'A' ? CodeA : to == 'B' ? CodeB : CodeC);
            set = to;
        };
        while (i < n) {
            const int run = digitRun(text, i);
            const bool atStart = i == 0, atEnd = i + run == n;
            const int need = (atStart || atEnd) ? 4 : 6;
            if (set != 'C' && (run >= need || (atStart && atEnd && run >= 2 && run % 2 == 0))) {
                if (run % 2 != 0) { // the odd digit goes first in the current set
                    if (set == 0)
                        startOrSwitch('B');
                    v.append(valueIn(set, text[i].unicode()));
                    ++i;
                }
                startOrSwitch('C');
                continue;
            }
            if (set == 'C') {
                if (run >= 2) {
                    v.append(text.mid(i, 2).toInt());
                    i += 2;
                    continue;
                }
                // Leaving C: A if the next character needs it, else B.
                startOrSwitch(text[i].unicode() < 32 ? 'A' : 'B');
                continue;
            }
            const ushort c = text[i].unicode();
            if (set == 0)
                startOrSwitch(c < 32 ? 'A' : 'B');
            int k = valueIn(set, c);
            if (k < 0) {
                const char other = set == 'A' ? 'B' : 'A';
                // One character of the other set: shift; a run of them: switch.
                bool single = i + 1 >= n || valueIn(set, text[i + 1].unicode()) >= 0;
                if (single) {
                    v.append(Shift);
                    v.append(valueIn(other, c));
                } else {
                    startOrSwitch(other);
                    v.append(valueIn(set, c));
                }
            } else {
                v.append(k);
            }
            ++i;
        }
    }
    int sum = v[0];
    for (int i = 1; i < v.size(); ++i)
        sum += v[i] * i;
    v.append(sum % 103);
    v.append(Stop);
    return v;
}

static QString widthsToModules(const QString &widths)
{
    QString out;
    bool bar = true;
    for (QChar w : widths) {
        out += QString(w.digitValue(), bar ? QLatin1Char('1') : QLatin1Char('0'));
        bar = !bar;
    }
    return out;
}

QString code128(const QString &text, char set)
{
    const QVector<int> v = code128Values(text, set);
    QString out;
    for (int k : v)
        out += widthsToModules(code128Widths(k));
    return out;
}

QString code39(const QString &text)
{
    static const QHash<QChar, QString> table = [] {
        const char *chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
        const char *pats[] = {"000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000",
                              "000100101", "100100100", "001100100", "100001001", "001001001", "101001000", "000011001",
                              "100011000", "001011000", "000001101", "100001100", "001001100", "000011100", "100000011",
                              "001000011", "101000010", "000010011", "100010010", "001010010", "000000111", "100000110",
                              "001000110", "000010110", "110000001", "011000001", "111000000", "010010001", "110010000",
                              "011010000", "010000101", "110000100", "011000100", "010101000", "010100010", "010001010",
                              "000101010", "010010100"};
        QHash<QChar, QString> t;
        for (int i = 0; chars[i]; ++i)
            t.insert(QLatin1Char(chars[i]), QString::fromLatin1(pats[i]));
        return t;
    }();
    const QString body = text.toUpper();
    QString out;
    const QString full = QLatin1Char('*') + body + QLatin1Char('*');
    for (int i = 0; i < full.size(); ++i) {
        if (i > 0 && full[i] == QLatin1Char('*') && i != full.size() - 1)
            return {};
        auto it = table.constFind(full[i]);
        if (it == table.constEnd())
            return {};
        bool bar = true;
        for (QChar w : *it) {
            out += QString(w == QLatin1Char('1') ? 3 : 1, bar ? QLatin1Char('1') : QLatin1Char('0'));
            bar = !bar;
        }
        out += QLatin1Char('0'); // gap between characters
    }
    out.chop(1);
    return out;
}

QString ean13(const QString &in)
{
    QString d = in.trimmed();
    if ((d.size() != 12 && d.size() != 13) || digitRun(d, 0) != d.size())
        return {};
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += d[i].digitValue() * (i % 2 ? 3 : 1);
    const int check = (10 - sum % 10) % 10;
    d = d.left(12) + QString::number(check);
    static const char *L[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                              "0110001", "0101111", "0111011", "0110111", "0001011"};
    static const char *G[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                              "0111001", "0000101", "0010001", "0001001", "0010111"};
    static const char *R[] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                              "1001110", "1010000", "1000100", "1001000", "1110100"};
    static const char *parity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                   "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    const char *par = parity[d[0].digitValue()];
    QString out = QStringLiteral("101");
    for (int i = 1; i <= 6; ++i)
        out += QLatin1String(par[i - 1] == 'L' ? L[d[i].digitValue()] : G[d[i].digitValue()]);
    out += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i)
        out += QLatin1String(R[d[i].digitValue()]);
    out += QStringLiteral("101");
    return out;
}

QString encode(const QString &barType, const QString &text, QString *humanText)
{
    const QString t = barType.trimmed().toLower();
    if (humanText)
        *humanText = text;
    if (t == QLatin1String("bccode39") || t == QLatin1String("bccode39extended")) {
        if (humanText)
            *humanText = text.toUpper();
        return code39(text);
    }
    if (t == QLatin1String("bccodeean13") || t == QLatin1String("bcean13")) {
        QString m = ean13(text);
        if (humanText && !m.isEmpty()) {
            QString d = text.trimmed().left(12);
            int sum = 0;
            for (int i = 0; i < 12; ++i)
                sum += d[i].digitValue() * (i % 2 ? 3 : 1);
            *humanText = d + QString::number((10 - sum % 10) % 10);
        }
        return m;
    }
    if (t == QLatin1String("bccode128a"))
        return code128(text, 'A');
    if (t == QLatin1String("bccode128b"))
        return code128(text, 'B');
    if (t == QLatin1String("bccode128c"))
        return code128(text, 'C');
    // bcCode128 and any kind this engine does not draw fall back to Code 128.
    return code128(text);
}

} // namespace Barcode
