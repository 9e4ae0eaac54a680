/*
 * Translates SQL written in the Jet dialect into SQLite or PostgreSQL text, and gives SQLite user
 * functions that carry the Jet functions' meaning. translate tokenizes a statement and rewrites
 * tokens in passes: date arithmetic first, iif on the server path, then a walk with a stack of
 * parenthesis frames that handles literals, parameters, booleans, TOP, LIKE, ORDER BY null order
 * and function names; joining each token's before, text and after gives the result. JetToSqlite
 * and JetToPostgres call it, and the server path also turns one DISTINCT shape into an index walk.
 * RegisterJetFunctions must run on a SQLite connection before translated statements use the jet_
 * names there. SqliteScriptTypes and SqliteScriptToPostgres adapt schema scripts to each engine.
 */
#include "JetSql.h"
#include "Clock.h"
#include "Connection.h"
#include "DateText.h"
#include "FormatFloat.h"
#include "Money.h"
#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <new>
#include <optional>
#include <sqlite3.h>
#include <type_traits>
#include <vector>

namespace {

// ---------------------------------------------------------------- reading dates

using JetDateTime = DateParts;
const QDate kOleEpoch = OleEpoch;

std::optional<JetDateTime> fromSerial(double serial) { return DateFromSerial(serial); }

std::optional<JetDateTime> parseDateText(const QString &text) { return ParseDateText(text); }

// sqlite3_value_text is called before sqlite3_value_bytes, the order in which the byte count is
// that of the UTF-8 text; a number comes back as SQLite's text for it.
QString valueText(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

bool isNumber(sqlite3_value *v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// Numbers in a date position are Access date serials (imported workbooks may hold them).
std::optional<JetDateTime> readDate(sqlite3_value *v)
{
    // A null gives no date, which every caller turns into a null result.
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return std::nullopt;
    if (isNumber(v))
        return fromSerial(sqlite3_value_double(v));
    return parseDateText(valueText(v));
}

// ---------------------------------------------------------------- Format

QString pad(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// Walks an Access date pattern; each date part is handed to `part` as (letter, length), every
// other character (年, -, blanks, "quoted", \escaped) to `literal`.
template <typename Part, typename Literal> void walkDatePattern(const QString &pattern, Part part, Literal literal)
{
    // Quoted and escaped text reach literal without their marks. An unclosed quote runs to the end
    // of the pattern, and a backslash as the last character is a literal backslash.
    const int n = pattern.size();
    for (int i = 0; i < n;) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('\\') && i + 1 < n) {
            literal(QString(pattern[i + 1]));
            i += 2;
        } else if (c == QLatin1Char('"')) {
            const int end = pattern.indexOf(QLatin1Char('"'), i + 1);
            const int stop = end < 0 ? n : end;
            literal(pattern.mid(i + 1, stop - i - 1));
            i = stop + 1;
        } else if (QStringLiteral("ymdhns").contains(lc)) {
            int run = 1;
            while (i + run < n && pattern[i + run].toLower() == lc)
                ++run;
            // A run is read as the longest part it allows and the rest starts a new part: "yyy" is
            // a two-digit year followed by "y", the day of the year; "mmm" is "mm" followed by
            // "m".
            int len = lc == QLatin1Char('y') ? (run >= 4 ? 4 : run >= 2 ? 2 : 1) : (run >= 2 ? 2 : 1);
            part(lc.toLatin1(), len);
            i += len;
        } else {
            literal(QString(c));
            ++i;
        }
    }
}

// True when the pattern holds any date or time letter outside quotes and escapes; fnFormat uses it
// to tell a date pattern from a number pattern.
bool isDatePattern(const QString &pattern)
{
    bool found = false;
    walkDatePattern(
        pattern, [&](char, int) { found = true; }, [](const QString &) {});
    return found;
}

QString formatDate(const JetDateTime &d, const QString &pattern)
{
    QString out;
    bool afterHour = false; // "mm" right after an hour part is minutes, as in Access
    walkDatePattern(
        pattern,
        [&](char letter, int len) {
            switch (letter) {
            case 'y':
                // A single y gives the day of the year, 32 for the first day of the second month;
                // pad never cuts, so a three-digit day stays whole.
                out += len == 4   ? pad(d.date.year(), 4)
                       : len == 2 ? pad(d.date.year() % 100, 2)
                                  : QString::number(d.date.dayOfYear());
                break;
            // The run length is the padding: "m" gives 3 and "mm" gives 03.
            case 'm': out += pad(afterHour ? d.time.minute() : d.date.month(), len); break;
            case 'd': out += pad(d.date.day(), len); break;
            case 'h': out += pad(d.time.hour(), len); break;
            case 'n': out += pad(d.time.minute(), len); break;
            case 's': out += pad(d.time.second(), len); break;
            }
            // Set after every part and left alone by literals, so only the part right after an
            // hour reads m as minutes: "hh:mm" gives minutes, "mm/dd" the month.
            afterHour = letter == 'h';
        },
        [&](const QString &text) { out += text; });
    return out;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the buffer goes away when
// this function returns.
void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
}

void fnFormat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Registered with any number of arguments, so the count is checked here.
    if (argc < 1 || argc > 2) {
        sqlite3_result_error(ctx, "Format takes a value and a pattern", -1);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // A null or missing pattern is empty, which later gives the shortest text of a number and the
    // text itself for anything else.
    QString pattern = argc == 2 && sqlite3_value_type(argv[1]) != SQLITE_NULL ? valueText(argv[1]) : QString();
    // The named formats, as the shop's date settings ("yyyy-MM-dd") give them.
    const QString named = pattern.trimmed().toLower();
    // A date with a time shows in the stored form and a date alone as day text; a value that reads
    // as no date goes on with an empty pattern.
    if (named == QLatin1String("general date")) {
        const auto d = isNumber(argv[0]) ? fromSerial(sqlite3_value_double(argv[0])) : parseDateText(valueText(argv[0]));
        if (d) {
            resultText(ctx, d->hasTime ? StoredDateText(QDateTime(d->date, d->time)) : DateText(d->date));
            return;
        }
        pattern.clear();
    } else if (named == QLatin1String("short date")) {
        // The other named formats become ordinary patterns and go through the general path.
        pattern = QStringLiteral("yyyy-mm-dd");
    } else if (named == QLatin1String("long date")) {
        pattern = QStringLiteral("yyyy年m月d日");
    } else if (named == QLatin1String("short time")) {
        pattern = QStringLiteral("hh:nn");
    } else if (named == QLatin1String("long time")) {
        pattern = QStringLiteral("hh:nn:ss");
    }
    const bool datePattern = isDatePattern(pattern);
    // A number under a date pattern is a date serial; one the serial conversion refuses is
    // formatted as a number with that same pattern.
    if (isNumber(argv[0])) {
        const double v = sqlite3_value_double(argv[0]);
        if (datePattern) {
            if (auto d = fromSerial(v)) {
                resultText(ctx, formatDate(*d, pattern));
                return;
            }
        }
        resultText(ctx, FormatFloat(pattern, v));
        return;
    }
    const QString text = valueText(argv[0]);
    // Text under a date pattern is parsed as a date; under a number pattern, text that reads as a
    // number is formatted as it, so " 12.5" with "0.00" gives 12.50.
    if (datePattern) {
        if (auto d = parseDateText(text)) {
            resultText(ctx, formatDate(*d, pattern));
            return;
        }
    } else if (!pattern.isEmpty()) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (ok) {
            resultText(ctx, FormatFloat(pattern, v));
            return;
        }
    }
    resultText(ctx, text); // Access hands back what it cannot format
}

// ---------------------------------------------------------------- other functions

void fnDateDiff(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // A null interval gives null; the interval is trimmed and compared in lower case, and times of
    // day never count.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString interval = valueText(argv[0]).trimmed().toLower();
    const auto d1 = readDate(argv[1]);
    const auto d2 = readDate(argv[2]);
    if (!d1 || !d2) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate a = d1->date, b = d2->date;
    // "d" and "y" both count days. "m" counts calendar months only, so the last day of one month
    // to the first of the next is 1, and "yyyy" counts calendar years, so the last day of a year
    // to the first of the next is 1.
    if (interval == QLatin1String("d") || interval == QLatin1String("y"))
        sqlite3_result_int64(ctx, a.daysTo(b));
    else if (interval == QLatin1String("m"))
        sqlite3_result_int64(ctx, (b.year() - a.year()) * 12 + b.month() - a.month());
    else if (interval == QLatin1String("yyyy"))
        sqlite3_result_int64(ctx, b.year() - a.year());
    else
        sqlite3_result_error(ctx, "DateDiff: unsupported interval", -1);
}

// A date plus days (a fraction is a part of a day); the result in the stored form.
void fnDateAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto d = readDate(argv[0]);
    if (!d || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Days become whole seconds, rounded: 0.5 adds 43200 seconds, twelve hours, and -2 goes two
    // days back.
    const qint64 secs = std::llround(sqlite3_value_double(argv[1]) * 86400.0);
    resultText(ctx, StoredDateText(QDateTime(d->date, d->time).addSecs(secs)));
}

// Days from the second date to the first, with the part of a day the times make.
void fnDateSub(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto a = readDate(argv[0]);
    const auto b = readDate(argv[1]);
    if (!a || !b) {
        sqlite3_result_null(ctx);
        return;
    }
    // Seconds from b to a, over 86400; a whole result is returned as an integer and any other as a
    // real, so noon of one day minus midnight of the day before gives 1.5.
    const double secs = double(QDateTime(b->date, b->time).secsTo(QDateTime(a->date, a->time)));
    const double days = secs / 86400.0;
    if (days == std::floor(days))
        sqlite3_result_int64(ctx, qint64(days));
    else
        sqlite3_result_double(ctx, days);
}

void fnNz(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 1 || argc > 2) {
        sqlite3_result_error(ctx, "Nz takes a value and an optional replacement", -1);
        return;
    }
    // A non-null value comes back unchanged, type included; the replacement comes back as given,
    // even when it too is null.
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        resultText(ctx, QString()); // empty: 0 in a sum, "" in a text
}

QString textOf(sqlite3_value *v)
{
    // Integers as plain digits and reals with 15 significant digits, so a sum such as 0.1 + 0.2
    // reads as 0.3.
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return QString::number(sqlite3_value_int64(v));
    if (sqlite3_value_type(v) == SQLITE_FLOAT)
        return QString::number(sqlite3_value_double(v), 'g', 15);
    return valueText(v);
}

void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Counts code points through UCS-4, so a character outside the Basic Multilingual Plane counts
    // once; a real 12.50 is read as "12.5" and gives 4.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, textOf(argv[0]).toUcs4().size());
}

template <bool FromRight> void fnSide(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // A count over the length takes the whole text; a negative count is an error rather than empty
    // text.
    const qint64 count = sqlite3_value_int64(argv[1]);
    if (count < 0) {
        sqlite3_result_error(ctx, FromRight ? "Right: negative length" : "Left: negative length", -1);
        return;
    }
    const QList<uint> chars = textOf(argv[0]).toUcs4();
    const qint64 take = std::min<qint64>(count, chars.size());
    // Right("abcdef", 2) starts at 6 - 2 = 4 and gives "ef"; Left always starts at 0.
    const qint64 from = FromRight ? chars.size() - take : 0;
    resultText(ctx, QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData() + from), take));
}

void fnIsNull(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // An integer 1 for null and 0 for anything else.
    sqlite3_result_int(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? 1 : 0);
}

// sum() as SQLite's own, but amounts summed exactly (AmountSum): whole numbers give a whole
// number, anything else a real; no rows, null.
struct SumState {
    // sum takes every value for the real total; whole adds the integers exactly and overflow
    // records that it wrapped; any is set by the first non-null row and real by the first row that
    // is not an integer.
    AmountSum sum;
    qint64 whole = 0;
    bool any = false, real = false, overflow = false;
};
// SQLite frees the aggregate memory without running a destructor, so the state must need none.
static_assert(std::is_trivially_destructible_v<SumState>);

// SQLite hands out zeroed memory for the state; the first row makes it a SumState.
struct SumSlot {
    // Starts false because SQLite zero-fills the memory; state() then builds the SumState in place
    // on first use, and std::launder gives a usable pointer to that object from the byte buffer.
    bool made;
    alignas(SumState) unsigned char bytes[sizeof(SumState)];
    SumState &state()
    {
        if (!made) {
            new (bytes) SumState;
            made = true;
        }
        return *std::launder(reinterpret_cast<SumState *>(bytes));
    }
};

void fnSumStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The same block comes back on every row of a group; null means the allocation failed.
    auto *slot = static_cast<SumSlot *>(sqlite3_aggregate_context(ctx, sizeof(SumSlot)));
    if (!slot)
        return sqlite3_result_error_nomem(ctx);
    SumState &s = slot->state();
    // The numeric type applies numeric affinity, so the text "12" counts as the integer 12; text
    // that is not a number is neither null nor integer, so it is added as its double and makes the
    // result a real.
    const int t = sqlite3_value_numeric_type(argv[0]);
    if (t == SQLITE_NULL)
        return;
    s.any = true;
    if (t == SQLITE_INTEGER) {
        const qint64 v = sqlite3_value_int64(argv[0]);
        s.sum.add(v);
        // Integers also go into the exact int64 total; an overflow is reported only if no real row
        // joins the group.
        if (!s.overflow && __builtin_add_overflow(s.whole, v, &s.whole))
            s.overflow = true;
    } else {
        s.real = true;
        s.sum.add(sqlite3_value_double(argv[0]));
    }
}

void fnSumFinal(sqlite3_context *ctx)
{
    // Asking for size 0 gives null when no row ever reached the step, as in an empty group, and
    // the result is null then. A real row decides before overflow, so a mixed group never fails.
    auto *slot = static_cast<SumSlot *>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !slot->made || !slot->state().any)
        sqlite3_result_null(ctx);
    else if (slot->state().real)
        sqlite3_result_double(ctx, slot->state().sum.value());
    else if (slot->state().overflow)
        sqlite3_result_error(ctx, "integer overflow", -1);
    else
        sqlite3_result_int64(ctx, slot->state().whole);
}

// A stored amount rounded to four decimals (the upgrade that takes old noise out of money
// columns); other values as they are.
void fnMoney(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Only reals are rounded; integers, texts and nulls come back unchanged.
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT)
        sqlite3_result_double(ctx, RoundMoney(sqlite3_value_double(argv[0])));
    else
        sqlite3_result_value(ctx, argv[0]);
}

// Both read the program's Clock rather than SQLite's own date functions.
void fnDate(sqlite3_context *ctx, int, sqlite3_value **) { resultText(ctx, DateText(Clock::today())); }

void fnNow(sqlite3_context *ctx, int, sqlite3_value **) { resultText(ctx, DateTimeText(Clock::now())); }

template <int Part> void fnDatePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto d = readDate(argv[0]);
    if (!d) {
        sqlite3_result_null(ctx);
        return;
    }
    // The template argument picks the part at compile time: 0 the day, 1 the month, 2 the year.
    sqlite3_result_int(ctx, Part == 0 ? d->date.day() : Part == 1 ? d->date.month() : d->date.year());
}

void fnMid(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 2 || argc > 3) {
        sqlite3_result_error(ctx, "mid takes a text, a start and an optional length", -1);
        return;
    }
    // Any null argument gives null, the length included.
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    QString text;
    // Numbers take the same text as in textOf.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        text = QString::number(sqlite3_value_int64(argv[0]));
    } else if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT) {
        text = QString::number(sqlite3_value_double(argv[0]), 'g', 15);
    } else {
        text = valueText(argv[0]);
        // A date at midnight reads as its day alone, as Access writes a date value.
        static const QRegularExpression midnight(QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}) 00:00:00$)"));
        // A text of the form yyyy-mm-dd 00:00:00 keeps only its yyyy-mm-dd part, so Mid(x, 6, 2)
        // gives the month whether or not the stored text carries the midnight time.
        if (auto m = midnight.match(text); m.hasMatch())
            text = m.captured(1);
    }
    const qint64 start = sqlite3_value_int64(argv[1]);
    const qint64 len = argc == 3 ? sqlite3_value_int64(argv[2]) : -1;
    // Start is 1-based; a start below 1 or a negative length is an error.
    if (start < 1 || (argc == 3 && len < 0)) {
        sqlite3_result_error(ctx, "mid: invalid start or length", -1);
        return;
    }
    const QList<uint> chars = text.toUcs4(); // count characters, not UTF-16 units
    // A start past the end clamps to the end and gives empty text, and without a length the rest
    // is taken: mid("abcdef", 3, 2) gives "cd", mid("abc", 5) gives "".
    const qint64 from = std::min<qint64>(start - 1, chars.size());
    const qint64 count = len < 0 ? chars.size() - from : std::min<qint64>(len, chars.size() - from);
    resultText(ctx, QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData() + from), count));
}

// ---------------------------------------------------------------- tokens

enum class Tok { Space, Str, DqStr, Bracket, DateLit, Param, Word, Number, Op, Open, Close, Comma, Dot, Other };

// The passes never insert or remove tokens, so indexes found in one pass stay valid in the next;
// before and after wrap a token in new text, and a cleared text drops the token from the output.
struct Token {
    Tok kind;
    QString text;
    QString before, after; // wrapped around the translated text
};

// Letters include every Unicode letter, so non-Latin column names read as words.
bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Reads a quoted run starting at s[i] == q; a doubled quote stays inside. Returns the end.
int quotedEnd(const QString &s, int i, QChar q)
{
    // Returns the index after the closing quote; an unclosed run ends at the end of the text. In
    // 'it''s' the doubled quote stays inside.
    const int n = s.size();
    int j = i + 1;
    while (j < n) {
        if (s[j] == q) {
            if (j + 1 < n && s[j + 1] == q) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}

// The contents of #…#: Jet's yyyy-mm-dd or m/d/yyyy, with an optional time.
std::optional<JetDateTime> parseDateLiteral(const QString &body)
{
    static const QRegularExpression us(
        QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})(\s+\d{1,2}:\d{1,2}(?::\d{1,2})?)?\s*$)"));
    static const QRegularExpression iso(
        QStringLiteral(R"(^\s*\d{4}[-/]\d{1,2}[-/]\d{1,2}(?:\s+\d{1,2}:\d{1,2}(?::\d{1,2})?)?\s*$)"));
    // m/d/yyyy is reordered into yyyy-m-d, time kept, so 3/4 in a literal is the fourth day of the
    // third month.
    if (auto m = us.match(body); m.hasMatch())
        return parseDateText(m.captured(3) + QLatin1Char('-') + m.captured(1) + QLatin1Char('-') + m.captured(2) +
                             m.captured(4));
    // The year-first form, with "-" or "/" between its parts, goes to parseDateText as written.
    if (iso.match(body).hasMatch())
        return parseDateText(body);
    return std::nullopt;
}

std::vector<Token> tokenize(const QString &s)
{
    static const QStringList twoCharOps{QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                        QStringLiteral("!="), QStringLiteral("||"), QStringLiteral("==")};
    // Every character ends up in exactly one token and tokens keep their source text, so joining
    // them gives the input back.
    std::vector<Token> out;
    const int n = s.size();
    int i = 0;
    auto push = [&](Tok k, int end) {
        out.push_back({k, s.mid(i, end - i), {}, {}});
        i = end;
    };
    while (i < n) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        if (c.isSpace()) {
            int j = i;
            while (j < n && s[j].isSpace())
                ++j;
            push(Tok::Space, j);
        } else if (c == QLatin1Char('\'')) {
            push(Tok::Str, quotedEnd(s, i, c));
        } else if (c == QLatin1Char('"')) {
            push(Tok::DqStr, quotedEnd(s, i, c));
        } else if (c == QLatin1Char('[')) {
            const int j = s.indexOf(QLatin1Char(']'), i + 1);
            // An unclosed bracket runs to the end of the text.
            push(Tok::Bracket, j < 0 ? n : j + 1);
        } else if (c == QLatin1Char('#')) {
            const int j = s.indexOf(QLatin1Char('#'), i + 1);
            // A "#" opens a date literal only when the text up to the next "#" parses as one;
            // otherwise it is a single Other token.
            if (j > 0 && parseDateLiteral(s.mid(i + 1, j - i - 1)))
                push(Tok::DateLit, j + 1);
            else
                push(Tok::Other, i + 1);
        } else if ((c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) && isWordChar(next)) {
            // A ":", "@" or "$" right before a word character starts a parameter, which runs to
            // the end of the word.
            int j = i + 1;
            while (j < n && isWordChar(s[j]))
                ++j;
            push(Tok::Param, j);
        } else if (isWordStart(c)) {
            int j = i;
            while (j < n && isWordChar(s[j]))
                ++j;
            push(Tok::Word, j);
        } else if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit())) {
            int j = i;
            // Digits and dots are taken greedily, and an exponent only when a digit follows: "1e5"
            // is one number, "1e" is the number 1 and the word e.
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.')))
                ++j;
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
                    ++k;
                if (k < n && s[k].isDigit()) {
                    j = k;
                    while (j < n && s[j].isDigit())
                        ++j;
                }
            }
            push(Tok::Number, j);
        } else if (twoCharOps.contains(s.mid(i, 2))) {
            // Two-character operators are tried before single ones, so "<=" stays one token.
            push(Tok::Op, i + 2);
        } else if (QStringLiteral("=<>&+-*/%").contains(c)) {
            push(Tok::Op, i + 1);
        } else if (c == QLatin1Char('(')) {
            push(Tok::Open, i + 1);
        } else if (c == QLatin1Char(')')) {
            push(Tok::Close, i + 1);
        } else if (c == QLatin1Char(',')) {
            push(Tok::Comma, i + 1);
        } else if (c == QLatin1Char('.')) {
            push(Tok::Dot, i + 1);
        } else {
            push(Tok::Other, i + 1);
        }
    }
    return out;
}

// Doubles each single quote inside and wraps the text in single quotes.
QString sqlText(const QString &value)
{
    QString s = value;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Jet names in lower case, mapped to the names translate writes in their place; ucase and lcase go
// to the built-in upper and lower.
const QHash<QString, QString> &jetFunctions()
{
    // SQLite has date() (UTC) and format() of its own, so every Jet function gets its own name.
    static const QHash<QString, QString> map{
        {QStringLiteral("format"), QStringLiteral("jet_format")},
        {QStringLiteral("datediff"), QStringLiteral("jet_datediff")},
        {QStringLiteral("date"), QStringLiteral("jet_date")},
        {QStringLiteral("now"), QStringLiteral("jet_now")},
        {QStringLiteral("mid"), QStringLiteral("jet_mid")},
        {QStringLiteral("day"), QStringLiteral("jet_day")},
        {QStringLiteral("month"), QStringLiteral("jet_month")},
        {QStringLiteral("year"), QStringLiteral("jet_year")},
        {QStringLiteral("nz"), QStringLiteral("jet_nz")},
        {QStringLiteral("len"), QStringLiteral("jet_len")},
        {QStringLiteral("left"), QStringLiteral("jet_left")},
        {QStringLiteral("right"), QStringLiteral("jet_right")},
        {QStringLiteral("isnull"), QStringLiteral("jet_isnull")},
        {QStringLiteral("ucase"), QStringLiteral("upper")},
        {QStringLiteral("lcase"), QStringLiteral("lower")},
    };
    return map;
}

// Functions that mean the same in both dialects, and the words that stand before a bracket
// without being a function.
bool passesThrough(const QString &w)
{
    // A word followed by "(" that neither this set nor jetFunctions knows is refused by translate,
    // so a function with another meaning in SQLite is never run by mistake; the keywords cover
    // forms such as IN (…), EXISTS (…) and VALUES (…).
    static const QSet<QString> same{
        QStringLiteral("sum"),    QStringLiteral("count"),  QStringLiteral("avg"),      QStringLiteral("min"),
        QStringLiteral("max"),    QStringLiteral("iif"),    QStringLiteral("abs"),      QStringLiteral("trim"),
        QStringLiteral("ltrim"),  QStringLiteral("rtrim"),  QStringLiteral("upper"),    QStringLiteral("lower"),
        QStringLiteral("typeof"), QStringLiteral("ifnull"), QStringLiteral("coalesce"), QStringLiteral("length"),
        QStringLiteral("substr"), QStringLiteral("jet_dateadd")};
    static const QSet<QString> keywords{
        QStringLiteral("and"),    QStringLiteral("or"),    QStringLiteral("not"),    QStringLiteral("in"),
        QStringLiteral("exists"), QStringLiteral("values"), QStringLiteral("where"), QStringLiteral("on"),
        QStringLiteral("as"),     QStringLiteral("select"), QStringLiteral("from"),  QStringLiteral("join"),
        QStringLiteral("when"),   QStringLiteral("then"),  QStringLiteral("else"),   QStringLiteral("like"),
        QStringLiteral("between"), QStringLiteral("is"),   QStringLiteral("union"),  QStringLiteral("all"),
        QStringLiteral("distinct"), QStringLiteral("set"), QStringLiteral("having"), QStringLiteral("by")};
    return same.contains(w) || keywords.contains(w);
}

} // namespace

namespace {

// The shared translation; `server` adds what PostgreSQL reads otherwise (see JetToPostgres).
QString translate(const QString &jetSql, const QSet<QString> &dateColumns, bool server, QStringList *paramNames)
{
    // Works on tokens: a first pass wraps date arithmetic, a second, server only, rewrites iif,
    // and a third walks the tokens with a stack of parenthesis frames.
    std::vector<Token> t = tokenize(jetSql);
    const int n = static_cast<int>(t.size());
    {
        // Native statements of the program's own (schema questions) pass as they are.
        int k = 0;
        while (k < n && t[k].kind == Tok::Space)
            ++k;
        if (k < n && t[k].kind == Tok::Word && t[k].text.compare(QLatin1String("pragma"), Qt::CaseInsensitive) == 0)
            return jetSql;
    }
    // nextSig and prevSig skip blanks and give -1 past either end; prevSig(n) is the last
    // non-blank token.
    auto nextSig = [&](int i) {
        for (++i; i < n; ++i)
            if (t[i].kind != Tok::Space)
                return i;
        return -1;
    };
    auto prevSig = [&](int i) {
        for (--i; i >= 0; --i)
            if (t[i].kind != Tok::Space)
                return i;
        return -1;
    };
    auto isOp = [&](int i, const char *op) { return i >= 0 && t[i].kind == Tok::Op && t[i].text == QLatin1String(op); };
    auto isWord = [&](int i, const char *w) {
        return i >= 0 && t[i].kind == Tok::Word && t[i].text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    };

    // Date arithmetic: a date plus or minus days is a date, a date minus a date is days.
    // SQLite would read the stored texts as numbers ("2026-12-12" - 2 = 2024).
    auto matchingOpen = [&](int close) {
        // Counts brackets backward from a close; -1 when none matches.
        int level = 0;
        for (int k = close; k >= 0; --k) {
            if (t[k].kind == Tok::Close)
                ++level;
            else if (t[k].kind == Tok::Open && --level == 0)
                return k;
        }
        return -1;
    };
    auto matchingClose = [&](int open) {
        int level = 0;
        for (int k = open; k < n; ++k) {
            if (t[k].kind == Tok::Open)
                ++level;
            else if (t[k].kind == Tok::Close && --level == 0)
                return k;
        }
        return -1;
    };
    auto isDateWord = [&](int k) {
        // dateColumns is searched with the lower-cased name, so callers must fill it in lower
        // case.
        return k >= 0 && t[k].kind == Tok::Word && dateColumns.contains(t[k].text.toLower());
    };
    // The date operand ending at `end`, as [start, end]; start -1 when it is no date.
    auto dateBefore = [&](int end) {
        if (end < 0)
            return -1;
        // Date operands are a date literal, a date column, qualified or not (the start is then the
        // qualifier), or date() or now() with nothing in the brackets. Anything else gives -1 and
        // the operator stays, so F_price - 2 is left to SQL.
        if (t[end].kind == Tok::DateLit)
            return end;
        if (isDateWord(end)) {
            const int dot = prevSig(end);
            return dot >= 0 && t[dot].kind == Tok::Dot && prevSig(dot) >= 0 ? prevSig(dot) : end;
        }
        if (t[end].kind == Tok::Close) {
            const int open = matchingOpen(end);
            const int fn = open >= 0 ? prevSig(open) : -1;
            if (fn >= 0 && nextSig(open) == end && (isWord(fn, "date") || isWord(fn, "now")))
                return fn;
        }
        return -1;
    };
    // The date operand starting at `start`; its last token, or -1.
    auto dateAfter = [&](int start) {
        if (start < 0)
            return -1;
        if (t[start].kind == Tok::DateLit)
            return start;
        // date() and now() end at their closing bracket; a qualified date column ends at the
        // column name.
        if (t[start].kind == Tok::Word && (isWord(start, "date") || isWord(start, "now"))) {
            const int open = nextSig(start);
            const int close = open >= 0 && t[open].kind == Tok::Open ? nextSig(open) : -1;
            if (close >= 0 && t[close].kind == Tok::Close)
                return close;
        }
        if (t[start].kind == Tok::Word) {
            const int dot = nextSig(start);
            if (dot >= 0 && t[dot].kind == Tok::Dot && isDateWord(nextSig(dot)))
                return nextSig(dot);
            if (isDateWord(start))
                return start;
        }
        return -1;
    };
    // A number of days: a number (signed), a column, or a bracketed expression.
    auto daysAfter = [&](int start) {
        if (start < 0)
            return -1;
        // Accepted day counts: a signed number, a number or a parameter, a bracketed expression up
        // to its close, or a plain word followed by neither "(" nor ".".
        if ((isOp(start, "-") || isOp(start, "+")) && nextSig(start) >= 0 && t[nextSig(start)].kind == Tok::Number)
            return nextSig(start);
        if (t[start].kind == Tok::Number || t[start].kind == Tok::Param)
            return start;
        if (t[start].kind == Tok::Open)
            return matchingClose(start);
        if (t[start].kind == Tok::Word && nextSig(start) >= 0 && t[nextSig(start)].kind != Tok::Open &&
            t[nextSig(start)].kind != Tok::Dot)
            return start;
        return -1;
    };
    for (int i = 0; i < n; ++i) {
        if (!isOp(i, "+") && !isOp(i, "-"))
            continue;
        const int leftEnd = prevSig(i);
        const int leftStart = dateBefore(leftEnd);
        if (leftStart < 0)
            continue;
        const int right = nextSig(i);
        // Date minus date becomes jet_datesub: F_endDate - F_beginDate reads jet_datesub(F_endDate
        // , F_beginDate).
        if (const int rightEnd = dateAfter(right); rightEnd >= 0 && isOp(i, "-")) {
            t[leftStart].before.prepend(QStringLiteral("jet_datesub("));
            t[i].text = QStringLiteral(",");
            t[rightEnd].after.append(QLatin1Char(')'));
            // Jumping past the right operand keeps its tokens from being read as a new left side.
            i = rightEnd;
            continue;
        }
        const int daysEnd = daysAfter(right);
        // A date followed by + or - and an operand this code cannot read is refused rather than
        // left to numeric arithmetic.
        if (daysEnd < 0)
            throw DbError(QStringLiteral("无法转换的日期运算：") + jetSql.simplified());
        // Date plus or minus days becomes jet_dateadd: F_endDate - 3 reads jet_dateadd(F_endDate ,
        // -1 * ( 3)).
        t[leftStart].before.prepend(QStringLiteral("jet_dateadd("));
        t[i].text = isOp(i, "-") ? QStringLiteral(", -1 * (") : QStringLiteral(", (");
        t[daysEnd].after.append(QStringLiteral("))"));
        i = daysEnd;
    }

    // The server has no iif(): CASE reads the same, also with a condition in brackets.
    if (server) {
        for (int i = 0; i < n; ++i) {
            const int open = nextSig(i);
            // Only a bare iif followed by "("; a name after a dot is a column or table name.
            if (!isWord(i, "iif") || open < 0 || t[open].kind != Tok::Open || (i > 0 && t[prevSig(i)].kind == Tok::Dot))
                continue;
            const int close = matchingClose(open);
            if (close < 0)
                continue;
            std::vector<int> commas;
            int level = 0;
            // Only commas at the call's own bracket level separate its arguments.
            for (int k = open + 1; k < close; ++k) {
                if (t[k].kind == Tok::Open)
                    ++level;
                else if (t[k].kind == Tok::Close)
                    --level;
                else if (t[k].kind == Tok::Comma && level == 0)
                    commas.push_back(k);
            }
            if (commas.size() != 2)
                throw DbError(QStringLiteral("iif 需要三个参数：") + jetSql.simplified());
            // iif(a>0, 'y', 'n') becomes (CASE WHEN a>0 THEN 'y' ELSE 'n' END); the cleared word
            // also tells the word pass it has been rewritten.
            t[i].text.clear();
            t[open].text = QStringLiteral("(CASE WHEN ");
            t[commas[0]].text = QStringLiteral(" THEN");
            t[commas[1]].text = QStringLiteral(" ELSE");
            t[close].text = QStringLiteral(" END)");
        }
    }

    // One frame per parenthesis level: a pending BETWEEN and the LIMIT a TOP n moved to its end.
    struct Frame {
        bool betweenPending = false;
        // The n of a TOP n in this level's SELECT, kept until its closing bracket or the end of
        // the statement.
        QString limit;
        // Index of the bracket that opened this level; -1 for the statement itself.
        int open = -1;
        bool inOrder = false; // after this level's ORDER BY
    };
    // Jet sorts nulls first going up and last going down; the server does the opposite.
    auto nullsAfter = [&](int k) {
        // The key is the token before a comma, a bracket or the end: ORDER BY a DESC, b becomes a
        // DESC NULLS LAST, b NULLS FIRST.
        return isWord(k, "desc") ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
    };
    // The last token of the pattern after Like: up to the next word, comparison, comma,
    // closing bracket or end at its own bracket level.
    auto patternEnd = [&](int like) {
        static const QSet<QString> ends{
            QStringLiteral("and"),   QStringLiteral("or"),     QStringLiteral("not"),   QStringLiteral("then"),
            QStringLiteral("when"),  QStringLiteral("else"),   QStringLiteral("end"),   QStringLiteral("order"),
            QStringLiteral("group"), QStringLiteral("having"), QStringLiteral("union"), QStringLiteral("limit"),
            QStringLiteral("escape"), QStringLiteral("is"),   QStringLiteral("as"),    QStringLiteral("from"),
            QStringLiteral("where"), QStringLiteral("like"),   QStringLiteral("in"),    QStringLiteral("between")};
        // Returns the pattern's last token, or -1 when nothing follows Like. Joining with &, || or
        // + continues the pattern: in x LIKE 'A' & y AND z it ends at y.
        int last = -1, level = 0;
        for (int k = nextSig(like); k >= 0; k = nextSig(k)) {
            const Tok kind = t[k].kind;
            if (kind == Tok::Open) {
                ++level;
            } else if (kind == Tok::Close) {
                if (level == 0)
                    break;
                --level;
            } else if (level == 0) {
                if (kind == Tok::Comma || (kind == Tok::Other && t[k].text == QLatin1String(";")))
                    break;
                // A word right after an operand is the next clause; after an operator or at
                // the start it is a column or a function of the pattern.
                if (kind == Tok::Word && last >= 0 && t[last].kind != Tok::Op && t[last].kind != Tok::Dot)
                    break;
                if (kind == Tok::Word && ends.contains(t[k].text.toLower()))
                    break;
                if (kind == Tok::Op && t[k].text != QLatin1String("&") && t[k].text != QLatin1String("||") &&
                    t[k].text != QLatin1String("+"))
                    break;
            }
            last = k;
        }
        return last;
    };
    // frames[0] is the statement's own level and is never popped.
    std::vector<Frame> frames(1);
    // Counts derived tables named so far, for jet_q1, jet_q2 and on.
    int derived = 0;
    const int first = nextSig(-1);
    const bool isUpdate = isWord(first, "update");
    bool inSet = false; // between UPDATE's SET and WHERE, "x = true" assigns
    // Index of the token right after a BETWEEN's AND, whose date literal becomes an end-of-day
    // bound.
    int betweenUpper = -1;

    for (int i = 0; i < n; ++i) {
        Token &tok = t[i];
        const int depth = static_cast<int>(frames.size()) - 1;
        switch (tok.kind) {
        case Tok::Open:
            frames.emplace_back();
            frames.back().open = i;
            break;
        case Tok::Comma:
            // Inside this level's ORDER BY each comma ends a sort key, which gets its null order.
            if (server && frames.back().inOrder)
                t[prevSig(i)].after += nullsAfter(prevSig(i));
            break;
        case Tok::Close:
            // A closing bracket without an open frame is left alone, so frames[0] stays.
            if (frames.size() > 1) {
                if (server && frames.back().inOrder)
                    t[prevSig(i)].after += nullsAfter(prevSig(i));
                // The LIMIT goes inside the bracket: (SELECT TOP 1 x FROM t) becomes (SELECT x
                // FROM t LIMIT 1).
                if (!frames.back().limit.isEmpty())
                    tok.text.prepend(QStringLiteral(" LIMIT ") + frames.back().limit);
                // The server wants a name for every query read as a table.
                const int open = frames.back().open;
                // On the server a bracketed SELECT right after FROM or JOIN is a derived table and
                // needs a name.
                if (server && (isWord(prevSig(open), "from") || isWord(prevSig(open), "join")) &&
                    isWord(nextSig(open), "select")) {
                    static const QSet<QString> follows{
                        QStringLiteral("where"), QStringLiteral("group"),  QStringLiteral("order"),
                        QStringLiteral("limit"), QStringLiteral("union"),  QStringLiteral("left"),
                        QStringLiteral("right"), QStringLiteral("inner"),  QStringLiteral("join"),
                        QStringLiteral("on"),    QStringLiteral("having"), QStringLiteral("cross"),
                        QStringLiteral("full"),  QStringLiteral("outer"),  QStringLiteral("except"),
                        QStringLiteral("intersect")};
                    const int next = nextSig(i);
                    // The alias is added only when the next token ends the statement, is not a
                    // word, or starts another clause; a word such as q or AS means the query names
                    // itself.
                    if (next < 0 || t[next].kind != Tok::Word || follows.contains(t[next].text.toLower()))
                        tok.after += QStringLiteral(" AS jet_q%1").arg(++derived);
                }
                frames.pop_back();
            }
            break;
        case Tok::Param:
            if (server) {
                // Names are compared without regard to case and numbered by first appearance: :a,
                // :b, :A become $1, $2, $1. paramNames must be given on this path.
                const QString name = tok.text.mid(1);
                int k = 0;
                while (k < paramNames->size() && paramNames->at(k).compare(name, Qt::CaseInsensitive) != 0)
                    ++k;
                if (k == paramNames->size())
                    paramNames->append(name);
                tok.text = QLatin1Char('$') + QString::number(k + 1);
            }
            break;
        case Tok::Bracket:
            if (server) {
                static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
                const QString name = tok.text.mid(1, tok.text.size() - 2);
                // A plain identifier goes unquoted; any other name is lower-cased, its double
                // quotes doubled, and quoted: [My Col] becomes "my col".
                tok.text = plain.match(name).hasMatch()
                               ? name
                               : QLatin1Char('"') + name.toLower().replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                                     QLatin1Char('"');
            }
            break;
        case Tok::DqStr: {
            // On both paths a double-quoted text becomes a single-quoted one, "it's" becoming
            // 'it''s'; an unclosed one keeps all it holds.
            const bool closed = tok.text.size() > 1 && tok.text.endsWith(QLatin1Char('"'));
            QString body = tok.text.mid(1, tok.text.size() - (closed ? 2 : 1));
            body.replace(QLatin1String("\"\""), QLatin1String("\""));
            tok.text = sqlText(body);
            break;
        }
        case Tok::Op:
            // Jet's & joins texts, as || does in both engines.
            if (tok.text == QLatin1String("&"))
                tok.text = QStringLiteral("||");
            else if (server && tok.text == QLatin1String("=="))
                tok.text = QStringLiteral("=");
            break;
        case Tok::DateLit: {
            // tokenize makes a DateLit only when the literal parses, so the value is always
            // present.
            const JetDateTime d = *parseDateLiteral(tok.text.mid(1, tok.text.size() - 2));
            if (d.hasTime) {
                tok.text = sqlText(DateTimeText(QDateTime(d.date, d.time)));
                break;
            }
            // A day as an upper bound takes in the whole day, also on columns holding a time.
            const int prev = prevSig(i), next = nextSig(i);
            QDate day = d.date;
            QString suffix;
            // F_date <= #d# becomes F_date < the day after d, and #d# >= F_date likewise, so rows
            // with a time during day d still match.
            if (isOp(prev, "<=")) {
                t[prev].text = QStringLiteral("<");
                day = day.addDays(1);
            } else if (isOp(next, ">=")) {
                t[next].text = QStringLiteral(">");
                day = day.addDays(1);
            } else if (i == betweenUpper) {
                suffix = QStringLiteral(" 23:59:59.999");
            }
            tok.text = sqlText(DateText(day) + suffix);
            break;
        }
        case Tok::Word: {
            const int prev = prevSig(i), next = nextSig(i);
            if (tok.text.isEmpty())
                break; // rewritten already (iif)
            if (prev >= 0 && t[prev].kind == Tok::Dot)
                break; // a qualified column such as m.F_date
            const QString w = tok.text.toLower();
            // Only at the outer level of an UPDATE: SET starts the assignments and WHERE ends
            // them.
            if (w == QLatin1String("set") && isUpdate && depth == 0) {
                inSet = true;
            } else if (w == QLatin1String("where") && depth == 0) {
                inSet = false;
            } else if (w == QLatin1String("between")) {
                // The flag lives in the current frame, so the next AND at the same bracket level
                // is BETWEEN's and not a logical one.
                frames.back().betweenPending = true;
            } else if (w == QLatin1String("and") && frames.back().betweenPending) {
                frames.back().betweenPending = false;
                betweenUpper = next;
            } else if (w == QLatin1String("select")) {
                // TOP follows SELECT, DISTINCT or ALL; its count moves to the frame's LIMIT and
                // the words up to the count, with one blank after, are cleared: SELECT DISTINCT
                // TOP 5 a … becomes SELECT DISTINCT a … LIMIT 5. TOP n PERCENT stays as written.
                int top = next;
                if (isWord(top, "distinct") || isWord(top, "all"))
                    top = nextSig(top);
                const int count = isWord(top, "top") ? nextSig(top) : -1;
                if (count >= 0 && t[count].kind == Tok::Number && !isWord(nextSig(count), "percent")) {
                    frames.back().limit = t[count].text;
                    for (int k = top; k <= count; ++k)
                        t[k].text.clear();
                    if (count + 1 < n && t[count + 1].kind == Tok::Space)
                        t[count + 1].text.clear();
                }
            } else if (w == QLatin1String("true") || w == QLatin1String("false")) {
                // Yes/no columns hold 1 (or -1 from imports) for true: compare true as "<> 0".
                const bool yes = w == QLatin1String("true");
                tok.text = yes ? QStringLiteral("1") : QStringLiteral("0");
                const bool assigning = inSet && depth == 0;
                // Outside an assignment a comparison with true is turned around: F_IFzf = true
                // becomes F_IFzf <> 0 and x <> true becomes x = 0; in UPDATE's SET, F_IFzf = true
                // writes 1, and false always becomes 0.
                if (!assigning && yes) {
                    if (isOp(prev, "=") || isOp(prev, "<>") || isOp(prev, "!=")) {
                        t[prev].text = isOp(prev, "=") ? QStringLiteral("<>") : QStringLiteral("=");
                        tok.text = QStringLiteral("0");
                    } else if (isOp(next, "=") || isOp(next, "<>") || isOp(next, "!=")) {
                        t[next].text = isOp(next, "=") ? QStringLiteral("<>") : QStringLiteral("=");
                        tok.text = QStringLiteral("0");
                    }
                }
            } else if (w == QLatin1String("mod")) {
                // Jet's Mod operator becomes % in both engines.
                tok.text = QStringLiteral("%");
            } else if (server && w == QLatin1String("main") && next >= 0 && t[next].kind == Tok::Dot) {
                tok.text = QStringLiteral("public"); // the file's own tables behind a temporary one
            } else if (server && w == QLatin1String("by") && isWord(prev, "order")) {
                // From here to this level's end, commas and the last key get a null order.
                frames.back().inOrder = true;
            } else if (server && w == QLatin1String("like")) {
                tok.text = QStringLiteral("ILIKE"); // Jet's Like ignores case, also on computed texts
                // The file's Like has no escape character; the server's would read a backslash
                // in a searched text as one.
                if (const int end = patternEnd(i); end >= 0 && !isWord(nextSig(end), "escape"))
                    t[end].after += QStringLiteral(" ESCAPE ''");
                // A column and a plain prefix, as in drawing today's document number: a range
                // beside it lets the column's index find the rows (ILIKE alone reads them all).
                static const QRegularExpression prefixOnly(QStringLiteral("^'([A-Za-z0-9]+)%'$"));
                const QRegularExpressionMatch pm =
                    next >= 0 && t[next].kind == Tok::Str ? prefixOnly.match(t[next].text) : QRegularExpressionMatch();
                int from = prev;
                if (prev >= 0 && t[prev].kind == Tok::Word && prevSig(prev) >= 0 && t[prevSig(prev)].kind == Tok::Dot)
                    from = prevSig(prevSig(prev));
                // Only for a column, qualified or not, directly before LIKE (not NOT LIKE), with a
                // pattern of letters and digits and one trailing %.
                if (pm.hasMatch() && from >= 0 && t[from].kind == Tok::Word && t[prev].kind == Tok::Word &&
                    !isWord(prev, "not")) {
                    const QString low = pm.captured(1).toLower();
                    int last = int(low.size()) - 1;
                    auto steps = [](QChar c) {
                        return (c >= QLatin1Char('0') && c <= QLatin1Char('8')) ||
                               (c >= QLatin1Char('a') && c <= QLatin1Char('y'));
                    };
                    // The upper bound raises the last character that can step within 0-8 or a-y
                    // and drops what follows: F_code LIKE 'AB12%' adds F_code::citext >= 'ab12'
                    // AND F_code::citext < 'ab13', and 'A9%' gives >= 'a9' AND < 'b'. A prefix
                    // with no such character gets no range.
                    while (last >= 0 && !steps(low[last]))
                        --last;
                    if (last >= 0) {
                        QString column;
                        for (int k = from; k <= prev; ++k)
                            column += t[k].text;
                        const QString above = low.left(last) + QChar(low[last].unicode() + 1);
                        // The bracket opens before the column and closes after the pattern, so an
                        // OR around the LIKE keeps the range with it.
                        t[from].before += QLatin1Char('(');
                        t[next].after +=
                            QStringLiteral(" AND %1::citext >= '%2' AND %1::citext < '%3')").arg(column, low, above);
                    }
                }
            } else if (next >= 0 && t[next].kind == Tok::Open) {
                const auto it = jetFunctions().constFind(w);
                const int close = nextSig(next);
                // On the server, date() and now() with empty brackets become text literals of the
                // program's clock, cast to text.
                if (server && (w == QLatin1String("date") || w == QLatin1String("now")) && close >= 0 &&
                    t[close].kind == Tok::Close) {
                    // The program's clock, which tests replace, rather than the server's.
                    tok.text = sqlText(w == QLatin1String("date") ? DateText(Clock::today())
                                                                  : DateTimeText(Clock::now())) +
                               QStringLiteral("::text");
                    for (int k = next; k <= close; ++k)
                        t[k].text.clear();
                } else if (server && w == QLatin1String("ifnull")) {
                    tok.text = QStringLiteral("coalesce");
                } else if (server && w == QLatin1String("typeof")) {
                    throw DbError(QStringLiteral("不支持的函数：") + tok.text);
                } else if (it != jetFunctions().constEnd()) {
                    tok.text = it.value();
                } else if (!passesThrough(w) && !isWord(prev, "into") && !isWord(prev, "table")) {
                    // Another meaning, or none, in SQLite: refused rather than run.
                    throw DbError(QStringLiteral("不支持的函数：") + tok.text);
                }
            }
            break;
        }
        default: break;
        }
    }

    if (server && frames.front().inOrder) {
        // The outer ORDER BY never meets a closing bracket, so its last key gets its null order
        // here, before a final ";".
        int last = prevSig(n);
        if (last >= 0 && t[last].text == QLatin1String(";"))
            last = prevSig(last);
        if (last >= 0)
            t[last].text += nullsAfter(last);
    }
    // A TOP n of the outer query: LIMIT goes at the very end, before a closing ';'.
    if (!frames.front().limit.isEmpty()) {
        // Runs after the null order, so the statement ends ORDER BY a NULLS FIRST LIMIT 5.
        int last = prevSig(n);
        const QString limit = QStringLiteral(" LIMIT ") + frames.front().limit;
        if (last >= 0 && t[last].text == QLatin1String(";"))
            t[last].text.prepend(limit);
        else if (last >= 0)
            t[last].text.append(limit);
    }

    QString out;
    out.reserve(jetSql.size() + 16);
    // Joining each token's before, text and after gives the translated statement.
    for (const Token &tok : t)
        out += tok.before + tok.text + tok.after;
    return out;
}

} // namespace

QString JetToSqlite(const QString &jetSql, const QSet<QString> &dateColumns)
{
    // The SQLite path: no parameter renaming, no iif rewrite, no null order, no Like changes.
    return translate(jetSql, dateColumns, false, nullptr);
}

namespace {

// The non-empty texts of one indexed column (a log viewer's drop-down) read as a walk over
// the index, one step per value: the server has no skip scan and would read every row. Only
// that exact form is walked; the values come sorted.
QString looseDistinct(const QString &sql)
{
    static const QRegularExpression one(
        QStringLiteral("^\\s*select\\s+distinct\\s+(\\w+)\\s+from\\s+(\\w+)\\s+where\\s+(\\(\\s*)?(\\w+)\\s*<>\\s*''"
                       "\\s*(\\))?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // Both brackets or neither, and the selected column must be the one tested, in any letter
    // case; anything else comes back unchanged.
    const QRegularExpressionMatch m = one.match(sql);
    if (!m.hasMatch() || m.captured(3).isEmpty() != m.captured(5).isEmpty() ||
        m.captured(1).compare(m.captured(4), Qt::CaseInsensitive) != 0)
        return sql;
    // Each step takes the smallest value above the last and the walk stops when min finds none and
    // gives null: values a, b and c take three lookups and a final empty one.
    return QStringLiteral("WITH RECURSIVE jet_d(v) AS (SELECT min(%1) FROM %2 WHERE %1 <> '' UNION ALL "
                          "SELECT (SELECT min(%1) FROM %2 WHERE %1 > jet_d.v) FROM jet_d WHERE jet_d.v IS NOT NULL) "
                          "SELECT v AS %1 FROM jet_d WHERE v IS NOT NULL")
        .arg(m.captured(1), m.captured(2));
}

} // namespace

QString JetToPostgres(const QString &jetSql, const QSet<QString> &dateColumns, QStringList *paramNames)
{
    QStringList names;
    // translate writes parameter names on the server path, so a local list takes them when the
    // caller passes none.
    QString out = translate(jetSql, dateColumns, true, paramNames ? paramNames : &names);
    // looseDistinct sees the translated text.
    return looseDistinct(out);
}

void RegisterJetFunctions(sqlite3 *db)
{
    struct Fn {
        const char *name;
        int args;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    };
    // Not deterministic: date(), now() and "MM-dd" texts read the replaceable clock.
    static const Fn fns[] = {
        {"jet_format", -1, fnFormat},    {"jet_datediff", 3, fnDateDiff}, {"jet_date", 0, fnDate},
        {"jet_now", 0, fnNow},           {"jet_mid", -1, fnMid},          {"jet_day", 1, fnDatePart<0>},
        {"jet_month", 1, fnDatePart<1>}, {"jet_year", 1, fnDatePart<2>}, {"jet_dateadd", 2, fnDateAdd},
        {"jet_datesub", 2, fnDateSub},    {"jet_nz", -1, fnNz},            {"jet_len", 1, fnLen},
        {"jet_left", 2, fnSide<false>},   {"jet_right", 2, fnSide<true>},  {"jet_isnull", 1, fnIsNull},
    };
    // Arity -1 lets SQLite pass any count, which fnFormat, fnMid and fnNz check themselves.
    for (const Fn &f : fns)
        sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8, nullptr, f.fn, nullptr, nullptr, nullptr);
    // jet_money is marked deterministic, as it only rounds its argument.
    sqlite3_create_function_v2(db, "jet_money", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fnMoney, nullptr,
                               nullptr, nullptr);
    // In place of SQLite's own: a statement's sum(), and the column it names, stay as written.
    sqlite3_create_function_v2(db, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, fnSumStep,
                               fnSumFinal, nullptr);
}

QString SqliteScriptTypes(const QString &script)
{
    // Whole words only, outside single quotes and in any letter case: F_price currency becomes
    // F_price DOUBLE, currencyCode stays.
    static const QLatin1String word("currency");
    // A script without the word comes back as it is.
    if (!script.contains(word, Qt::CaseInsensitive))
        return script;
    auto wordChar = [&](qsizetype i) {
        return i >= 0 && i < script.size() && (script[i].isLetterOrNumber() || script[i] == QLatin1Char('_'));
    };
    QString out;
    out.reserve(script.size());
    bool quoted = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        // A doubled quote toggles twice, so the text stays quoted.
        if (script[i] == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && !wordChar(i - 1) &&
            QStringView(script).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0 &&
            !wordChar(i + word.size())) {
            out += QStringLiteral("DOUBLE");
            i += word.size() - 1;
            continue;
        }
        out += script[i];
    }
    return out;
}

namespace {
QString scriptToPostgres(const QString &script, QStringList *names);

// A trigger that refuses a write (the tests' way of making a save fail), in the server's form.
QString refusingTrigger(const QRegularExpressionMatch &m)
{
    // Builds a plpgsql function named jet_trigger_ plus the lower-cased trigger name that raises
    // the message when the condition holds, or always without one, and otherwise returns OLD for a
    // delete and NEW for the rest so the write goes on; then the trigger that runs it for each
    // row.
    const QString name = m.captured(1), when = m.captured(2).toUpper(), op = m.captured(3).toUpper();
    const QString table = m.captured(4), cond = m.captured(5).trimmed(), text = m.captured(6);
    const QString fn = QStringLiteral("jet_trigger_") + name.toLower();
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $jet$ BEGIN IF %2 THEN "
                          "RAISE EXCEPTION '%3'; END IF; RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END; "
                          "END $jet$;\nCREATE TRIGGER %4 %5 %6 ON %7 FOR EACH ROW EXECUTE FUNCTION %1();\n")
        .arg(fn, cond.isEmpty() ? QStringLiteral("true") : QLatin1Char('(') + cond + QLatin1Char(')'), text, name,
             when, op, table);
}
} // namespace

QString SqliteScriptToPostgres(const QString &script, QStringList *names)
{
    // Triggers: "create trigger … begin select raise(abort, '…'); end" and dropping one by name.
    static const QRegularExpression trigger(
        QStringLiteral("create\\s+trigger\\s+(\\w+)\\s+(before|after)\\s+(insert|update|delete)\\s+on\\s+(\\w+)"
                       "(?:\\s+for\\s+each\\s+row)?(?:\\s+when\\s+(.+?))?\\s+begin\\s+select\\s+raise\\s*\\(\\s*"
                       "(?:abort|fail|rollback)\\s*,\\s*'((?:[^']|'')*)'\\s*\\)\\s*;\\s*end\\s*;?"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression dropTrigger(QStringLiteral("^\\s*drop\\s+trigger\\s+(if\\s+exists\\s+)?(\\w+)\\s*;?\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption);
    // A script that is only a DROP TRIGGER becomes a block that finds the trigger's table, which
    // the server's DROP TRIGGER needs, and does nothing when no such trigger exists.
    if (const auto d = dropTrigger.match(script); d.hasMatch())
        return QStringLiteral("DO $jet$ DECLARE t text; BEGIN SELECT c.relname INTO t FROM pg_trigger g JOIN pg_class c "
                              "ON c.oid = g.tgrelid WHERE g.tgname = '%1'; IF t IS NOT NULL THEN EXECUTE 'DROP TRIGGER "
                              "%1 ON ' || quote_ident(t); END IF; END $jet$;\n")
            .arg(d.captured(2).toLower());
    QString out;
    int from = 0;
    // Each refusing trigger is cut out and rewritten; the text between them is translated as an
    // ordinary script.
    for (auto it = trigger.globalMatch(script); it.hasNext();) {
        const auto m = it.next();
        out += scriptToPostgres(script.mid(from, m.capturedStart() - from), names) + refusingTrigger(m);
        from = m.capturedEnd();
    }
    return out + scriptToPostgres(script.mid(from), names);
}

namespace {
// Drops "--" comments, splits the rest at ";" tokens and hands each statement to flush, which
// adapts it and adds it to the output.
QString scriptToPostgres(const QString &script, QStringList *names)
{
    static const QRegularExpression pragma(QStringLiteral("^pragma\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression begin(
        QStringLiteral("^begin(\\s+(immediate|deferred|exclusive))?(\\s+transaction)?$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createTable(QStringLiteral("^create\\s+(temp\\s+|temporary\\s+)?table\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createIndex(
        QStringLiteral(
            "^create\\s+(unique\\s+)?index\\s+(if\\s+not\\s+exists\\s+)?\\w+\\s+on\\s+\\w+\\s*\\(([^)]*)\\)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression descending(QStringLiteral("\\s+desc$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression upper(QStringLiteral("[A-Z]"));
    // Column types as the file declares them, and what the server stores.
    static const QList<QPair<QRegularExpression, QString>> types{
        {QRegularExpression(QStringLiteral("\\bINTEGER\\s+PRIMARY\\s+KEY\\s+AUTOINCREMENT\\b"),
                            QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("BIGSERIAL PRIMARY KEY")},
        {QRegularExpression(QStringLiteral("\\bTEXT\\s+COLLATE\\s+NOCASE\\b"),
                            QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("CITEXT")},
        {QRegularExpression(QStringLiteral("\\bTEXT\\s+COLLATE\\s+BINARY\\b"),
                            QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("TEXT")},
        {QRegularExpression(QStringLiteral("\\bBOOLEAN\\b"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("JET_BOOL")},
        {QRegularExpression(QStringLiteral("\\bDOUBLE\\b(?!\\s+PRECISION)"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("DOUBLE PRECISION")},
        {QRegularExpression(QStringLiteral("\\bCURRENCY\\b"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("NUMERIC(19,4)")},
        {QRegularExpression(QStringLiteral("\\bDATETIME\\b"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("JET_DATETIME")},
        {QRegularExpression(QStringLiteral("\\bDATE\\b"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("JET_DATE")},
        {QRegularExpression(QStringLiteral("\\bTIME\\b"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("JET_TIME")},
    };
    QString out;
    QString stmt;
    auto flush = [&]() {
        QString s = stmt.trimmed();
        stmt.clear();
        if (s.isEmpty() || pragma.match(s).hasMatch())
            return; // the file's own settings
        // BEGIN with any mode or TRANSACTION word becomes a plain BEGIN. In CREATE TABLE the types
        // are replaced in list order; DOUBLE skips DOUBLE PRECISION, and word bounds keep DATE
        // from matching inside DATETIME.
        if (begin.match(s).hasMatch())
            s = QStringLiteral("BEGIN");
        else if (createTable.match(s).hasMatch())
            for (const auto &[re, to] : types)
                s.replace(re, to);
        else if (const QRegularExpressionMatch m = createIndex.match(s); m.hasMatch()) {
            // Statements sort nulls first as the file does: indexes in that order serve
            // their ORDER BY both ways instead of a sort of every row.
            QStringList cols = m.captured(3).split(QLatin1Char(','));
            // Each index column sorts nulls first unless descending: (F_date, F_code desc) becomes
            // (F_date NULLS FIRST, F_code desc) INCLUDE (F_ID).
            for (QString &c : cols) {
                c = c.trimmed();
                if (!descending.match(c).hasMatch())
                    c += QStringLiteral(" NULLS FIRST");
            }
            // The file's indexes carry the row's number; here it is included, so a list that
            // reads its keys in index order reads the index alone.
            const bool hasId = m.captured(3).contains(QLatin1String("F_ID"), Qt::CaseInsensitive);
            // The replaced span takes one character past the column list, the closing bracket,
            // which the new text brings back.
            s.replace(m.capturedStart(3), m.capturedLength(3) + 1,
                      cols.join(QStringLiteral(", ")) +
                          (hasId ? QStringLiteral(")") : QStringLiteral(") INCLUDE (F_ID)")));
        }
        // Every kept statement ends with ";" and a line break.
        out += s + QStringLiteral(";\n");
    };
    // "--" comments out first (they may hold quotes), then statement by statement with
    // quoted texts kept whole.
    QString plain;
    plain.reserve(script.size());
    // A quote toggles the quoted state, so "--" inside a text stays; a comment is replaced by a
    // single line break.
    bool quoted = false;
    for (int i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (c == QLatin1Char('\'') )
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('-') && i + 1 < script.size() && script[i + 1] == QLatin1Char('-')) {
            while (i < script.size() && script[i] != QLatin1Char('\n'))
                ++i;
            plain += QLatin1Char('\n');
            continue;
        }
        plain += c;
    }
    // Quoted texts are single tokens, so only a ";" outside them ends a statement.
    for (const Token &tok : tokenize(plain)) {
        if (tok.kind == Tok::Other && tok.text == QLatin1String(";")) {
            flush();
        } else {
            // With names given, every word holding an upper-case ASCII letter is appended, repeats
            // included.
            if (names && tok.kind == Tok::Word && upper.match(tok.text).hasMatch())
                names->append(tok.text);
            stmt += tok.text;
        }
    }
    // A last statement without a closing ";" is still written.
    flush();
    return out;
}
} // namespace
