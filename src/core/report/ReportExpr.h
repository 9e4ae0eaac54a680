#pragma once
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

// Expressions inside the [...] parts of a text: fields (frxDM."F_code" or <frxDM."F_code">),
// numbers, 'texts', + - * /, comparisons, and/or/not, IIF, FormatFloat and a few text
// functions, system values (Date, Time, Page#, TotalPages#, Line#) and the aggregates
// SUM/MIN/MAX/AVG/COUNT over a data band.

// A value with the type of the field it came from (-1 when computed), so that a bare field
// shows as the screens show it.
struct ExprValue {
    QVariant v;
    int fieldType = -1;
};

struct ExprNode {
    enum Kind { Const, Field, Name, Unary, Binary, Call, Aggregate };
    Kind kind = Const;
    QVariant value;   // Const
    QString dataset;  // Field
    QString name;     // Field name, Name, operator, function, aggregate function
    QString band;     // Aggregate: the data band it runs over
    int flags = 0;    // Aggregate: 1 count invisible bands, 2 running total (not reset)
    int height = 1;   // levels of the tree below and including this node
    QVector<std::shared_ptr<ExprNode>> args;
};
using ExprPtr = std::shared_ptr<ExprNode>;

class ExprContext {
public:
    virtual ~ExprContext() = default;
    // A field of a bound dataset at its current row; false when there is no such dataset/field.
    virtual bool field(const QString &dataset, const QString &name, ExprValue *out) = 0;
    // A bare name: Date, Time, Page, Page#, TotalPages#, Line, Line#, report variables.
    virtual bool name(const QString &name, ExprValue *out) = 0;
    // The running value of an aggregate node.
    virtual QVariant aggregate(const ExprNode *node) = 0;
};

namespace ReportExpr {
// Nesting levels an expression may have. Parsing and evaluating recurse once per level, so a
// damaged template with thousands of brackets would otherwise overflow the stack.
constexpr int MaxDepth = 64;
// Parses one expression; null when it is not one this engine reads. tooDeep tells the case
// where it was refused for nesting deeper than MaxDepth.
ExprPtr parse(const QString &text, bool *tooDeep = nullptr);
// Evaluates; false when something in it cannot be evaluated (it then prints as empty).
bool eval(const ExprNode *node, ExprContext &ctx, ExprValue *out);
// Every aggregate node in the tree.
void collectAggregates(const ExprPtr &node, QVector<ExprNode *> &out);

// One part of a text: literal, or an expression with an optional " #" format.
struct TextPart {
    bool isExpr = false;
    QString text;    // literal text, or the expression's source
    QString format;  // after " #": kind letter and pattern, e.g. "n%2.2f", "dyyyy-mm-dd"
    ExprPtr expr;    // null when the source does not parse
    bool tooDeep = false; // refused for nesting deeper than MaxDepth
};
QVector<TextPart> splitText(const QString &text);

double toDouble(const QVariant &v, bool *ok = nullptr);
bool isNumber(const QVariant &v);
bool isTrue(const QVariant &v);
} // namespace ReportExpr

// Display formats of memos and of " #" parts.
struct DisplayFormat {
    enum Kind { Text, Numeric, DateTime, Boolean };
    Kind kind = Text;
    QString format;
    // Separators numbers print with (Russian and Portuguese layouts write "," and " ").
    QString decimalSeparator = QStringLiteral(".");
    QString thousandSeparator = QStringLiteral(",");
    bool isSet() const { return kind != Text && !format.isEmpty(); }
    // From a " #" suffix: first letter the kind (n, d, b), the rest the pattern.
    static DisplayFormat fromSuffix(const QString &suffix);
};

namespace ReportFormat {
// Default text of a value (fields as the screens show them, dates yyyy-MM-dd, numbers short).
QString text(const ExprValue &v);
// Text of a value under a display format; values that do not fit the format keep their default text.
QString format(const ExprValue &v, const DisplayFormat &f);
// printf-like number patterns: %2.2f, %2.2n (grouped), %d, %g, %e, %m.
QString printfNumber(const QString &pattern, double v, bool *ok = nullptr);
// Date/time pictures: yyyy yy mm m dd d hh h nn n ss s zzz, mm right after an hour means minutes.
QString dateTime(const QString &pattern, const QDateTime &dt);
} // namespace ReportFormat
