/*
 * Turns text into bar code patterns: a linear symbol is a string of '1' (dark) and '0' (light)
 * modules, and a QR symbol is a list of such rows. make maps a loosely written type name to an
 * encoder, derives the narrow and wide widths from the options and fills a Symbol. An input that
 * an encoder rejects leaves modules or matrix empty, while supported still reports that the type
 * is known. Code 128 goes through three stages: text to symbol values with a checksum, values to
 * width digits from the table, and widths to modules.
 */
#include "Barcode.h"
#include <QHash>
#include <qrencode.h>

namespace Barcode {

// Indexed by symbol value 0 to 106; each entry lists element widths in modules, alternating bar
// and space and starting with a bar, as widthsToModules reads them.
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

// Values with a special meaning in the stream: switching set (CodeA/B/C), shifting one character
// into the other of A and B, the three start values and the stop value.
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
    // Counts ASCII digits from position from up to the first non-digit or the end; e.g. "AB1234"
    // from 2 gives 4.
    while (from + n < t.size() && t[from + n] >= QLatin1Char('0') && t[from + n] <= QLatin1Char('9'))
        ++n;
    return n;
}

static int valueIn(char set, ushort c)
{
    // Set A covers control characters and 32 to 95, set B covers 32 to 127; e.g. 'A' (65) is 33 in
    // either set, while 13 is 77 in A and -1 in B. Any set other than A or B gives -1.
    if (set == 'A')
        return c < 32 ? int(c) + 64 : (c < 96 ? int(c) - 32 : -1);
    if (set == 'B')
        return c >= 32 && c < 128 ? int(c) - 32 : -1;
    return -1;
}

QVector<int> code128Values(const QString &text, char forced)
{
    // Empty or non-ASCII text gives an empty vector, so code128 then produces no modules.
    if (text.isEmpty())
        return {};
    for (QChar c : text)
        if (c.unicode() > 127)
            return {};
    QVector<int> v;
    const int n = int(text.size());
    if (forced == 'C') {
        // Forced C needs an even count made only of digits, since each value holds a pair: "1234"
        // becomes StartC, 12, 34.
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
            // A text made wholly of an even number of digits uses C even below 4, e.g. "12"
            // becomes StartC, 12. An odd run such as "12345" first encodes '1' in B, then switches
            // to C for 23 and 45.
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
                // In C each value consumes two digits; a single leftover digit or a non-digit
                // makes the encoder leave C.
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
                    // set has just become other, so the character is looked up in the new set.
                    v.append(valueIn(set, c));
                }
            } else {
                v.append(k);
            }
            ++i;
        }
    }
    // Checksum: the first value plus each later value times its position, modulo 103. For "12":
    // 105 + 12×1 = 117, and 117 mod 103 = 14, so the stream is 105, 12, 14, 106.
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
    // Width digits alternate bar and space starting with a bar: "2131" gives "11", "0", "111",
    // "0", i.e. "1101110".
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

// Code 39 characters: each 9 elements (5 bars, 4 spaces), '1' wide.
static const QString &code39Chars()
{
    static const QString c = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
    return c;
}

static QString code39Modules(const QString &full, int narrow, int wide)
{
    static const char *pats[] = {"000110100", "100100001", "001100001", "101100000", "000110001", "100110000",
                                 "001110000", "000100101", "100100100", "001100100", "100001001", "001001001",
                                 "101001000", "000011001", "100011000", "001011000", "000001101", "100001100",
                                 "001001100", "000011100", "100000011", "001000011", "101000010", "000010011",
                                 "100010010", "001010010", "000000111", "100000110", "001000110", "000010110",
                                 "110000001", "011000001", "111000000", "010010001", "110010000", "011010000",
                                 "010000101", "110000100", "011000100", "010101000", "010100010", "010001010",
                                 "000101010", "010010100"};
    QString out;
    for (int i = 0; i < full.size(); ++i) {
        // The asterisk is the start and stop character, kept after the 43 data characters at
        // pattern 43; any other character outside the set makes the whole result empty.
        const qsizetype k = full[i] == QLatin1Char('*') ? 43 : code39Chars().indexOf(full[i]);
        if (k < 0)
            return {};
        bool bar = true;
        for (const char *w = pats[k]; *w; ++w) {
            // Each element is narrow or wide modules long; with narrow 1 and wide 3, a pattern
            // holding three '1's spans 6 + 9 = 15 modules.
            out += QString(*w == '1' ? wide : narrow, bar ? QLatin1Char('1') : QLatin1Char('0'));
            bar = !bar;
        }
        if (i + 1 < full.size())
            out += QString(narrow, QLatin1Char('0')); // gap between characters
    }
    return out;
}

QString code39(const QString &text)
{
    // An asterisk inside the text would read as the start or stop character, so such text gives an
    // empty result.
    if (text.contains(QLatin1Char('*')))
        return {};
    // Lower case is folded to upper case, since the plain set has capitals only.
    return code39Modules(QLatin1Char('*') + text.toUpper() + QLatin1Char('*'), 1, 3);
}

// Full ASCII in Code 39: the characters it lacks as pairs of the ones it has.
static QString code39FullAscii(const QString &text, bool *ok)
{
    *ok = true;
    QString out;
    for (QChar ch : text) {
        const ushort c = ch.unicode();
        // A character beyond ASCII cannot be written, and it fails the whole text through ok.
        if (c > 127) {
            *ok = false;
            return {};
        }
        // Letters A to Z, digits, space, '-' and '.' pass as they are; everything else becomes a
        // pair, including $, /, + and % themselves. E.g. 'a' gives "+A", code 1 gives "$A", '!'
        // gives "/A" and NUL gives "%U".
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == ' ' || c == '-' || c == '.')
            out += ch;
        else if (c == 0)
            out += QStringLiteral("%U");
        else if (c <= 26)
            out += QLatin1Char('$') + QChar(u'A' + c - 1);
        else if (c <= 31)
            out += QLatin1Char('%') + QChar(u'A' + c - 27);
        else if (c == '/')
            out += QStringLiteral("/O");
        else if (c == ':')
            out += QStringLiteral("/Z");
        else if (c >= '!' && c <= ',')
            out += QLatin1Char('/') + QChar(u'A' + c - '!');
        else if (c >= ';' && c <= '?')
            out += QLatin1Char('%') + QChar(u'F' + c - ';');
        else if (c == '@')
            out += QStringLiteral("%V");
        else if (c >= '[' && c <= '_')
            out += QLatin1Char('%') + QChar(u'K' + c - '[');
        else if (c == '`')
            out += QStringLiteral("%W");
        else if (c >= 'a' && c <= 'z')
            out += QLatin1Char('+') + QChar(u'A' + c - 'a');
        else // { | } ~ DEL
            out += QLatin1Char('%') + QChar(u'P' + c - '{');
    }
    return out;
}

static int checkDigit10(const QString &digits) // EAN, UPC and Interleaved 2 of 5: weights 3 and 1 from the right
{
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i)
        sum += digits[digits.size() - 1 - i].digitValue() * (i % 2 == 0 ? 3 : 1);
    // The outer mod 10 makes a sum ending in 0 give digit 0 rather than 10.
    return (10 - sum % 10) % 10;
}

static bool allDigits(const QString &t) { return !t.isEmpty() && digitRun(t, 0) == t.size(); }

// Seven-module digit patterns: L and G are used for the left half, R for the right.
static const char *const kEanL[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                    "0110001", "0101111", "0111011", "0110111", "0001011"};
static const char *const kEanG[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                    "0111001", "0000101", "0010001", "0001001", "0010111"};
static const char *const kEanR[] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                    "1001110", "1010000", "1000100", "1001000", "1110100"};

// The full number of an EAN/UPC symbol of n digits: the check digit is added to n - 1 digits,
// and recomputed on n digits when the template asks for it.
static QString withCheckDigit(const QString &in, int n, bool recompute)
{
    // Surrounding spaces are ignored. For n = 8, "1234567" becomes "12345670"; an 8-digit input is
    // kept as it is, or has its last digit replaced by the computed one when recompute is set. Any
    // other length or a non-digit gives an empty string.
    const QString d = in.trimmed();
    if (!allDigits(d) || (d.size() != n && d.size() != n - 1))
        return {};
    if (d.size() == n && !recompute)
        return d;
    return d.left(n - 1) + QString::number(checkDigit10(d.left(n - 1)));
}

static QString ean13Modules(const QString &d)
{
    static const char *parity[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                   "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};
    // The first digit is not drawn itself; it selects the L/G mix of the next six digits.
    const char *par = parity[d[0].digitValue()];
    // 95 modules in all: guard 3, six digits of 7, centre 5, six digits of 7, guard 3.
    QString out = QStringLiteral("101");
    for (int i = 1; i <= 6; ++i)
        out += QLatin1String(par[i - 1] == 'L' ? kEanL[d[i].digitValue()] : kEanG[d[i].digitValue()]);
    out += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i)
        out += QLatin1String(kEanR[d[i].digitValue()]);
    out += QStringLiteral("101");
    return out;
}

QString ean13(const QString &in)
{
    const QString d = withCheckDigit(in, 13, false);
    return d.isEmpty() ? QString() : ean13Modules(d);
}

static QString ean8Modules(const QString &d)
{
    // Like EAN-13 without a parity digit: 3 + 4×7 + 5 + 4×7 + 3 = 67 modules, with the left digits
    // all in L.
    QString out = QStringLiteral("101");
    for (int i = 0; i < 4; ++i)
        out += QLatin1String(kEanL[d[i].digitValue()]);
    out += QStringLiteral("01010");
    for (int i = 4; i < 8; ++i)
        out += QLatin1String(kEanR[d[i].digitValue()]);
    out += QStringLiteral("101");
    return out;
}

// Interleaved 2 of 5: digits in pairs, the first in the bars, the second in the spaces.
static QString interleaved25(const QString &digits, int narrow, int wide)
{
    static const char *pats[] = {"00110", "10001", "01001", "11000", "00101", "10100", "01100", "00011", "10010", "01010"};
    QString out;
    auto put = [&](bool isWide, bool bar) { out += QString(isWide ? wide : narrow, bar ? QLatin1Char('1') : QLatin1Char('0')); };
    // Start pattern: four narrow elements, bar and space alternating.
    for (int i = 0; i < 4; ++i)
        put(false, i % 2 == 0);
    // Expects an even count of digits; make pads an odd count with a leading 0 before calling.
    for (int i = 0; i + 1 < digits.size(); i += 2) {
        const char *a = pats[digits[i].digitValue()], *b = pats[digits[i + 1].digitValue()];
        for (int k = 0; k < 5; ++k) {
            put(a[k] == '1', true);
            put(b[k] == '1', false);
        }
    }
    // Stop pattern: wide bar, narrow space, narrow bar.
    put(true, true);
    put(false, false);
    put(false, true);
    return out;
}

static QVector<QString> qrMatrix(const QString &text, QChar level)
{
    if (text.isEmpty())
        return {};
    // Any level letter other than M, Q or H falls back to L.
    QRecLevel lv = QR_ECLEVEL_L;
    switch (level.toUpper().unicode()) {
    case 'M':
        lv = QR_ECLEVEL_M;
        break;
    case 'Q':
        lv = QR_ECLEVEL_Q;
        break;
    case 'H':
        lv = QR_ECLEVEL_H;
        break;
    default:
        break;
    }
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library choose the smallest symbol that fits; the text goes as UTF-8
    // bytes in 8-bit mode with case kept. A null result gives an empty matrix.
    QRcode *qr = QRcode_encodeString(utf8.constData(), 0, lv, QR_MODE_8, 1);
    if (!qr)
        return {};
    QVector<QString> rows;
    for (int y = 0; y < qr->width; ++y) {
        QString row(qr->width, QLatin1Char('0'));
        for (int x = 0; x < qr->width; ++x)
            if (qr->data[y * qr->width + x] & 1)
                row[x] = QLatin1Char('1');
        rows.append(row);
    }
    // The rows are copied out before the library's code is freed.
    QRcode_free(qr);
    return rows;
}

enum class Type { Code128, Code128A, Code128B, Code128C, Code39, Code39Full, Ean13, Ean8, UpcA, Itf, Qr, None };

static Type typeOf(const QString &barType)
{
    // Only letters and digits count, lower-cased, so "bcCode_128" and "BCCODE128" both read as
    // bccode128; an unknown name gives None.
    QString t;
    for (QChar c : barType)
        if (c.isLetterOrNumber())
            t += c.toLower();
    static const QHash<QString, Type> types = {
        {"bccode128", Type::Code128},    {"bccode128a", Type::Code128A},      {"bccode128b", Type::Code128B},
        {"bccode128c", Type::Code128C},  {"bccode39", Type::Code39},          {"bccode39extended", Type::Code39Full},
        {"bccodeean13", Type::Ean13},    {"bcean13", Type::Ean13},            {"bccodeean8", Type::Ean8},
        {"bcean8", Type::Ean8},          {"bccodeupca", Type::UpcA},          {"bcupca", Type::UpcA},
        {"bccode25interleaved", Type::Itf}, {"bccodeqr", Type::Qr},           {"bcqr", Type::Qr},
        {"bcqrcode", Type::Qr}};
    return types.value(t, Type::None);
}

bool isSupported(const QString &barType) { return typeOf(barType) != Type::None; }

bool is2D(const QString &barType) { return typeOf(barType) == Type::Qr; }

Symbol make(const QString &barType, const QString &text, const Options &opt)
{
    Symbol s;
    const Type type = typeOf(barType);
    s.supported = type != Type::None;
    s.human = text;
    // Wide bars of 2, 2.5 or 3 narrow ones; 2.5 needs two modules to a narrow bar.
    int narrow = 1, wide = 2;
    if (opt.wideRatio >= 2.75) {
        wide = 3;
    } else if (opt.wideRatio >= 2.25) {
        narrow = 2;
        wide = 5;
    }
    switch (type) {
    case Type::Code128:
        s.modules = code128(text);
        break;
    case Type::Code128A:
        s.modules = code128(text, 'A');
        break;
    case Type::Code128B:
        s.modules = code128(text, 'B');
        break;
    case Type::Code128C:
        s.modules = code128(text, 'C');
        break;
    case Type::Code39:
    case Type::Code39Full: {
        QString data = text;
        bool ok = true;
        if (type == Type::Code39Full)
            data = code39FullAscii(text, &ok);
        // Text that full ASCII cannot map, or plain text holding an asterisk, leaves modules
        // empty.
        if (!ok || data.contains(QLatin1Char('*')))
            break;
        if (type == Type::Code39)
            data = data.toUpper();
        if (opt.checkDigit) { // the sum of the characters' values, modulo 43
            int sum = 0;
            for (QChar c : data) {
                const qsizetype k = code39Chars().indexOf(c);
                // A character outside the set returns at once with no modules, and the human text
                // still holds the input.
                if (k < 0)
                    return s;
                sum += int(k);
            }
            // The sum mod 43 indexes the 43 data characters, so the check character is always one
            // of them.
            data += code39Chars()[sum % 43];
        }
        s.modules = code39Modules(QLatin1Char('*') + data + QLatin1Char('*'), narrow, wide);
        s.modulesPerNarrow = narrow;
        // Only plain Code 39 shows its text upper-cased; full ASCII shows the text as given.
        if (type == Type::Code39)
            s.human = text.toUpper();
        break;
    }
    case Type::Ean13:
    case Type::UpcA: {
        // UPC-A takes 11 or 12 digits, EAN-13 takes 12 or 13.
        const QString d = withCheckDigit(text, type == Type::UpcA ? 12 : 13, opt.checkDigit);
        if (d.isEmpty())
            break;
        s.modules = ean13Modules(type == Type::UpcA ? QLatin1Char('0') + d : d); // UPC-A is EAN-13 led by 0
        s.human = d;
        break;
    }
    case Type::Ean8: {
        const QString d = withCheckDigit(text, 8, opt.checkDigit);
        if (d.isEmpty())
            break;
        s.modules = ean8Modules(d);
        s.human = d;
        break;
    }
    case Type::Itf: {
        QString d = text.trimmed();
        if (!allDigits(d))
            break;
        // The check digit is appended before padding: "123" gets 6 (3×3 + 2 + 1×3 = 14) and stays
        // even as "1236", while "12" gets 3 and is padded to "0123".
        if (opt.checkDigit)
            d += QString::number(checkDigit10(d));
        if (d.size() % 2)
            d.prepend(QLatin1Char('0')); // the digits go in pairs
        s.modules = interleaved25(d, narrow, wide);
        s.modulesPerNarrow = narrow;
        s.human = d;
        break;
    }
    case Type::Qr:
        // A QR symbol fills matrix and leaves modules empty.
        s.matrix = qrMatrix(text, opt.qrLevel);
        break;
    case Type::None:
        break;
    }
    return s;
}

QString encode(const QString &barType, const QString &text, QString *humanText)
{
    // Uses make's default options; a QR type therefore returns an empty string here, since only
    // its matrix is filled.
    const Symbol s = make(barType, text);
    if (humanText)
        *humanText = s.human;
    return s.modules;
}

} // namespace Barcode
