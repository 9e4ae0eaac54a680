/*
 * Parses the bracketed expressions of report texts into ExprNode trees, evaluates them, and turns
 * their values into display text. The Lexer cuts a string into tokens, reading '<' as the start of
 * a reference only where an operand is expected. The Parser builds trees by recursive descent from
 * or/xor down to single operands, and refuses any tree taller than ReportExpr::MaxDepth. eval
 * walks a tree and asks an ExprContext for fields, names and aggregate results. splitText cuts a
 * memo's text into literal and expression parts, each with an optional " #n", " #d" or " #b"
 * suffix, which DisplayFormat::fromSuffix and ReportFormat::format apply when the value is
 * printed.
 */
#include "ReportExpr.h"
#include "Connection.h"
#include "Dataset.h"
#include "FormatFloat.h"
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace {

// For Num tokens num holds the parsed value; for Str tokens it holds the quote kind instead. A
// default Tok is End, and the lexer hands out End once the input is used up.
struct Tok {
    enum Type { End, Num, Str, Ident, Op, Ref } type = End;
    QString text;
    double num = 0;
};

// Tokens of one expression. '<' where an operand is expected opens a <...> reference.
class Lexer {
public:
    explicit Lexer(const QString &s) : m_s(s) {}

    // Reads one token into t. It returns false on a malformed token: an unterminated quote or
    // reference, an unparsable number, or a character no rule accepts. At the end of input it
    // returns true with an End token. The caller says whether an operand is expected, which
    // decides between a <...> reference and the '<' comparison.
    bool next(Tok &t, bool operandExpected)
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
        t = Tok();
        if (m_i >= m_s.size())
            return true;
        const QChar c = m_s[m_i];
        // A number may start with a dot when a digit follows, so ".5" reads as 0.5.
        if (c.isDigit() || (c == QLatin1Char('.') && m_i + 1 < m_s.size() && m_s[m_i + 1].isDigit())) {
            int st = m_i;
            while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == QLatin1Char('.')))
                ++m_i;
            // An exponent is taken only when digits follow it, with an optional sign. "1e+5" reads
            // as 100000, while "3east" rewinds to give the number 3 followed by the identifier
            // "east".
            if (m_i < m_s.size() && (m_s[m_i] == QLatin1Char('e') || m_s[m_i] == QLatin1Char('E'))) {
                int save = m_i++;
                if (m_i < m_s.size() && (m_s[m_i] == QLatin1Char('+') || m_s[m_i] == QLatin1Char('-')))
                    ++m_i;
                if (m_i < m_s.size() && m_s[m_i].isDigit()) {
                    while (m_i < m_s.size() && m_s[m_i].isDigit())
                        ++m_i;
                } else {
                    m_i = save;
                }
            }
            bool ok;
            t.type = Tok::Num;
            t.text = m_s.mid(st, m_i - st);
            t.num = t.text.toDouble(&ok);
            return ok;
        }
        // Either quote kind opens a string, and a doubled quote inside stands for one: 'it''s'
        // gives it's. Input that ends before the closing quote fails the token.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar q = c;
            QString out;
            ++m_i;
            while (true) {
                if (m_i >= m_s.size())
                    return false;
                if (m_s[m_i] == q) {
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == q) {
                        out += q;
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                out += m_s[m_i++];
            }
            t.type = Tok::Str;
            t.text = out;
            t.num = q == QLatin1Char('"') ? 1 : 0; // remembers the quote kind for field names
            return true;
        }
        // A '#' followed by digits gives a one-character string with that code, so "#13" yields
        // the single character 13.
        if (c == QLatin1Char('#') && m_i + 1 < m_s.size() && m_s[m_i + 1].isDigit()) { // #13 character code
            int st = ++m_i;
            while (m_i < m_s.size() && m_s[m_i].isDigit())
                ++m_i;
            t.type = Tok::Str;
            t.text = QString(QChar(m_s.mid(st, m_i - st).toInt()));
            return true;
        }
        // One trailing '#' is kept in the identifier, so "Line#" is a single name.
        if (c.isLetter() || c == QLatin1Char('_')) {
            int st = m_i;
            while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == QLatin1Char('_')))
                ++m_i;
            if (m_i < m_s.size() && m_s[m_i] == QLatin1Char('#'))
                ++m_i;
            t.type = Tok::Ident;
            t.text = m_s.mid(st, m_i - st);
            return true;
        }
        // Scans to the '>' that closes this reference. It counts nested '<' and skips anything
        // inside quotes, so <frxDM."a>b"> keeps the whole field name. The token text excludes the
        // brackets. A reference that is never closed fails the token.
        if (c == QLatin1Char('<') && operandExpected) {
            int depth = 0;
            int st = ++m_i;
            QChar quote;
            while (m_i < m_s.size()) {
                const QChar d = m_s[m_i];
                if (!quote.isNull()) {
                    if (d == quote)
                        quote = QChar();
                } else if (d == QLatin1Char('"') || d == QLatin1Char('\'')) {
                    quote = d;
                } else if (d == QLatin1Char('<')) {
                    ++depth;
                } else if (d == QLatin1Char('>')) {
                    if (depth == 0)
                        break;
                    --depth;
                }
                ++m_i;
            }
            if (m_i >= m_s.size())
                return false;
            t.type = Tok::Ref;
            t.text = m_s.mid(st, m_i - st);
            ++m_i;
            return true;
        }
        // Two-character operators are tried first so "<=" is not split into "<" and "=". A '<' in
        // operand position never gets here, because it was read as a reference above.
        static const QStringList two = {"<>", "<=", ">="};
        for (const QString &op : two)
            if (QStringView(m_s).mid(m_i, 2) == op) {
                t.type = Tok::Op;
                t.text = op;
                m_i += 2;
                return true;
            }
        // The remaining characters here are single-character operators. Any other character makes
        // next return false.
        if (QStringLiteral("+-*/=<>(),.").contains(c)) {
            t.type = Tok::Op;
            t.text = c;
            ++m_i;
            return true;
        }
        return false;
    }

private:
    QString m_s;
    int m_i = 0;
};

// Precedence from loosest to tightest: or/xor, and, not, one comparison, + and -, * / div mod,
// unary sign, then primary. All binary chains associate to the left.
class Parser {
public:
    explicit Parser(const QString &s) : m_lex(s) {}

    // Returns null on a lexer error, a syntax error or leftover tokens. For example "1 2" fails,
    // because after 1 the token is a number rather than End.
    ExprPtr parseAll()
    {
        if (!advance(true))
            return nullptr;
        ExprPtr e = orExpr();
        if (!e || m_tok.type != Tok::End)
            return nullptr;
        return e;
    }
    bool tooDeep() const { return m_tooDeep; }

private:
    // On a lexer failure it sets m_failed and replaces the token with End, so every loop stops.
    // primary then refuses to go on because m_failed is set.
    bool advance(bool operandExpected)
    {
        if (!m_lex.next(m_tok, operandExpected)) {
            m_failed = true;
            m_tok = Tok();
            return false;
        }
        return true;
    }
    bool isOp(const char *op) const { return m_tok.type == Tok::Op && m_tok.text == QLatin1String(op); }
    // Keywords match in any case: AND, And and and are the same.
    bool isWord(const char *w) const
    {
        return m_tok.type == Tok::Ident && m_tok.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    // Counts one level of parser recursion; past MaxDepth the parse gives up.
    class Level {
    public:
        // An RAII counter for recursion. orExpr, notExpr and unary each open one level, so nested
        // brackets, chains of not and chains of signs all count. The destructor restores the depth
        // on every return path.
        explicit Level(Parser &p) : m_p(p)
        {
            if (++m_p.m_depth > ReportExpr::MaxDepth)
                m_p.m_tooDeep = true;
        }
        ~Level() { --m_p.m_depth; }
        Level(const Level &) = delete;
        Level &operator=(const Level &) = delete;

    private:
        Parser &m_p;
    };

    // A node over its operands, refused when the tree would grow deeper than evaluation may
    // recurse (a long chain a+a+a+... nests without brackets).
    ExprPtr node(ExprNode::Kind kind, const QString &name, const QVector<ExprPtr> &args)
    {
        // A node is one level taller than its tallest operand. A chain like a+a+a grows by one
        // level per operator even without brackets, so it is limited here rather than by Level.
        int h = 0;
        for (const ExprPtr &a : args)
            h = std::max(h, a->height);
        if (h + 1 > ReportExpr::MaxDepth) {
            m_tooDeep = true;
            return nullptr;
        }
        auto n = std::make_shared<ExprNode>();
        n->kind = kind;
        n->name = name;
        n->args = args;
        n->height = h + 1;
        return n;
    }

    ExprPtr binary(const QString &op, ExprPtr a, ExprPtr b)
    {
        // A null operand means the parse already failed below, and the null is passed up.
        if (!a || !b)
            return nullptr;
        return node(ExprNode::Binary, op, {a, b});
    }

    // The operator is lower-cased because eval compares the lowercase names "or" and "xor".
    ExprPtr orExpr()
    {
        Level level(*this);
        if (m_tooDeep)
            return nullptr;
        ExprPtr a = andExpr();
        while (a && (isWord("or") || isWord("xor"))) {
            QString op = m_tok.text.toLower();
            advance(true);
            a = binary(op, a, andExpr());
        }
        return a;
    }
    ExprPtr andExpr()
    {
        ExprPtr a = notExpr();
        while (a && isWord("and")) {
            advance(true);
            a = binary(QStringLiteral("and"), a, notExpr());
        }
        return a;
    }
    // not binds looser than comparison, so "not a = b" means not (a = b). Each nested not opens a
    // Level.
    ExprPtr notExpr()
    {
        if (isWord("not")) {
            Level level(*this);
            if (m_tooDeep)
                return nullptr;
            advance(true);
            ExprPtr a = notExpr();
            if (!a)
                return nullptr;
            return node(ExprNode::Unary, QStringLiteral("not"), {a});
        }
        return compare();
    }
    // Only one comparison is taken. In "a < b < c" the second "<" is left over, and parseAll fails
    // because the token is not End.
    ExprPtr compare()
    {
        ExprPtr a = additive();
        if (a && m_tok.type == Tok::Op &&
            (m_tok.text == QLatin1String("=") || m_tok.text == QLatin1String("<>") || m_tok.text == QLatin1String("<") ||
             m_tok.text == QLatin1String(">") || m_tok.text == QLatin1String("<=") ||
             m_tok.text == QLatin1String(">="))) {
            QString op = m_tok.text;
            // An operand follows, so a '<' here opens a reference, as in a = <Total>.
            advance(true);
            a = binary(op, a, additive());
        }
        return a;
    }
    // Left association means "8-3-2" builds (8-3)-2 and evaluates to 3.
    ExprPtr additive()
    {
        ExprPtr a = term();
        while (a && (isOp("+") || isOp("-"))) {
            QString op = m_tok.text;
            advance(true);
            a = binary(op, a, term());
        }
        return a;
    }
    ExprPtr term()
    {
        ExprPtr a = unary();
        while (a && (isOp("*") || isOp("/") || isWord("div") || isWord("mod"))) {
            // The operator is lower-cased so "DIV" and "Mod" reach eval as "div" and "mod".
            QString op = m_tok.text.toLower();
            advance(true);
            a = binary(op, a, unary());
        }
        return a;
    }
    ExprPtr unary()
    {
        // A leading '+' is dropped and leaves no node. "--5" becomes a negation of a negation of
        // 5.
        if (isOp("-") || isOp("+")) {
            Level level(*this);
            if (m_tooDeep)
                return nullptr;
            QString op = m_tok.text;
            advance(true);
            ExprPtr a = unary();
            if (!a)
                return nullptr;
            if (op == QLatin1String("+"))
                return a;
            return node(ExprNode::Unary, op, {a});
        }
        return primary();
    }

    // A field or a name written inside <...>.
    static ExprPtr reference(const QString &inside)
    {
        // The inside text is parsed by its own Parser with no operand expected, so a '<' in it is
        // not a new reference. Calls are not allowed there.
        Parser p(inside);
        ExprPtr e;
        if (p.advance(false))
            e = p.nameOrField(false);
        // Text that is not one name or field becomes a Name of the whole trimmed text, as with
        // <Report Date>. Blank text, or text containing a quote, is refused.
        if (!e || p.m_tok.type != Tok::End) {
            // A variable whose name is not one word: <Report Date>.
            if (inside.trimmed().isEmpty() || inside.contains(QLatin1Char('"')) || inside.contains(QLatin1Char('\'')))
                return nullptr;
            e = std::make_shared<ExprNode>();
            e->kind = ExprNode::Name;
            e->name = inside.trimmed();
        }
        return e;
    }

    // ident, ident(args), ident."field", ident.field
    ExprPtr nameOrField(bool allowCall)
    {
        if (m_tok.type != Tok::Ident)
            return nullptr;
        const QString id = m_tok.text;
        // Reading on with no operand expected makes a '<' after a name a comparison.
        advance(false);
        if (isOp(".")) {
            advance(false);
            QString field;
            if (m_tok.type == Tok::Str || m_tok.type == Tok::Ident)
                field = m_tok.text;
            else
                return nullptr;
            advance(false);
            auto n = std::make_shared<ExprNode>();
            n->kind = ExprNode::Field;
            n->dataset = id;
            n->name = field;
            return n;
        }
        if (allowCall && isOp("("))
            return call(id);
        auto n = std::make_shared<ExprNode>();
        n->kind = ExprNode::Name;
        n->name = id;
        return n;
    }

    // Arguments are full expressions separated by commas, and "f()" has none. The function name is
    // upper-cased so that evaluation does not depend on case.
    ExprPtr call(const QString &fn)
    {
        advance(true); // past '('
        QVector<ExprPtr> args;
        QVector<QString> rawIdents; // band names of aggregates are bare identifiers
        if (!isOp(")")) {
            while (true) {
                ExprPtr a = orExpr();
                if (!a)
                    return nullptr;
                args.append(a);
                if (isOp(",")) {
                    advance(true);
                    continue;
                }
                if (isOp(")"))
                    break;
                return nullptr;
            }
        }
        advance(false); // past ')'
        const QString up = fn.toUpper();
        // The node is built before the aggregate checks, so aggregates are also held to the height
        // limit.
        ExprPtr n = node(ExprNode::Call, up, args);
        if (!n)
            return nullptr;
        // SUM, MIN, MAX and AVG take a value, then an optional bare band name, then an optional
        // constant for flags. COUNT starts with the band name. For example, SUM(<frxDM."Qty">,
        // MasterData1, 1) sets band "MasterData1" and flags 1.
        if (up == QLatin1String("SUM") || up == QLatin1String("MIN") || up == QLatin1String("MAX") ||
            up == QLatin1String("AVG") || up == QLatin1String("COUNT")) {
            n->kind = ExprNode::Aggregate;
            n->name = up;
            int bandArg = up == QLatin1String("COUNT") ? 0 : 1;
            if (bandArg == 1 && args.isEmpty())
                return nullptr;
            // Without a band the aggregate runs over the data band its footer belongs to.
            if (args.size() > bandArg && args[bandArg]->kind != ExprNode::Name)
                return nullptr;
            if (args.size() > bandArg)
                n->band = args[bandArg]->name;
            if (args.size() > bandArg + 1) {
                if (args[bandArg + 1]->kind != ExprNode::Const)
                    return nullptr;
                n->flags = args[bandArg + 1]->value.toInt();
            }
            // Only the value operand is kept, so the band name and flags are never evaluated as
            // expressions.
            if (bandArg == 1)
                n->args = {args[0]};
            return n;
        }
        return n;
    }

    // Checks m_failed first, so a lexer error cannot pass for an ordinary End token.
    ExprPtr primary()
    {
        if (m_failed)
            return nullptr;
        switch (m_tok.type) {
        case Tok::Num: {
            auto n = std::make_shared<ExprNode>();
            n->value = m_tok.num;
            advance(false);
            return n;
        }
        case Tok::Str: {
            auto n = std::make_shared<ExprNode>();
            n->value = m_tok.text;
            advance(false);
            return n;
        }
        case Tok::Ref: {
            ExprPtr e = reference(m_tok.text);
            advance(false);
            return e;
        }
        case Tok::Ident: {
            // true and false are recognised in any case and become Bool constants.
            if (isWord("true") || isWord("false")) {
                auto n = std::make_shared<ExprNode>();
                n->value = isWord("true");
                advance(false);
                return n;
            }
            return nameOrField(true);
        }
        case Tok::Op:
            // Brackets add no node. Their nesting is counted by the Level that orExpr opens.
            if (isOp("(")) {
                advance(true);
                ExprPtr e = orExpr();
                if (!e || !isOp(")"))
                    return nullptr;
                advance(false);
                return e;
            }
            return nullptr;
        case Tok::End:
            return nullptr;
        }
        return nullptr;
    }

    Lexer m_lex;
    Tok m_tok;
    bool m_failed = false;
    // The current recursion nesting, raised and lowered by Level.
    int m_depth = 0;
    // Once set it stays set, and parse reports the failure as too deep rather than as a syntax
    // error.
    bool m_tooDeep = false;
};

} // namespace

namespace ReportExpr {

// Blank text gives null without setting tooDeep. Both failure kinds return null, so tooDeep is the
// only way to tell them apart.
ExprPtr parse(const QString &text, bool *tooDeep)
{
    if (tooDeep)
        *tooDeep = false;
    if (text.trimmed().isEmpty())
        return nullptr;
    Parser p(text);
    ExprPtr e = p.parseAll();
    if (p.tooDeep()) {
        if (tooDeep)
            *tooDeep = true;
        return nullptr;
    }
    return e;
}

// Bool is not counted as a number, and neither is text, even text that reads as a number.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::Long:
        return true;
    default:
        return false;
    }
}

double toDouble(const QVariant &v, bool *ok)
{
    if (ok)
        *ok = true;
    if (isNumber(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    if (v.isNull() || !v.isValid())
        return 0;
    bool k;
    double d = v.toString().trimmed().toDouble(&k);
    if (ok)
        *ok = k;
    return k ? d : 0;
}

// Text counts as true only for "true" in any case, "1" or "-1". So "yes" and "2" as text are
// false, while the number 2 is true.
bool isTrue(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return v.toDouble() != 0;
    const QString s = v.toString().trimmed();
    return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1") ||
           s == QLatin1String("-1");
}

static bool isDate(const QVariant &v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QTime;
}

// Cases are tried in order. Two numbers or bools compare as numbers. Two date or time values
// compare as date-times, with a QDate taken at the start of its day. A number against readable
// text also compares numerically, so 10 is greater than "9". Everything else compares the plain
// texts with QString::compare.
static int compareValues(const QVariant &a, const QVariant &b)
{
    if ((isNumber(a) || a.typeId() == QMetaType::Bool) && (isNumber(b) || b.typeId() == QMetaType::Bool)) {
        double x = toDouble(a), y = toDouble(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isDate(a) && isDate(b)) {
        QDateTime x = a.toDateTime(), y = b.toDateTime();
        if (a.typeId() == QMetaType::QDate)
            x = a.toDate().startOfDay();
        if (b.typeId() == QMetaType::QDate)
            y = b.toDate().startOfDay();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isNumber(a) || isNumber(b)) {
        bool k1, k2;
        double x = toDouble(a, &k1), y = toDouble(b, &k2);
        if (k1 && k2)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(ReportFormat::text({a, -1}), ReportFormat::text({b, -1}));
}

static QVariant number(double d)
{
    return QVariant(d);
}

// Returns false when a value cannot be had: the context refuses a field or name, a div or mod has
// a zero divisor, a function is unknown or has the wrong argument count, or an operator is not
// known. fieldType is reset so that only a field lookup can mark the value with a field type.
bool eval(const ExprNode *n, ExprContext &ctx, ExprValue *out)
{
    out->fieldType = -1;
    switch (n->kind) {
    case ExprNode::Const:
        out->v = n->value;
        return true;
    case ExprNode::Field:
        return ctx.field(n->dataset, n->name, out);
    case ExprNode::Name:
        return ctx.name(n->name, out);
    case ExprNode::Aggregate:
        // Aggregates always succeed here, with whatever value the context reports for the node.
        out->v = ctx.aggregate(n);
        return true;
    case ExprNode::Unary: {
        ExprValue a;
        if (!eval(n->args[0].get(), ctx, &a))
            return false;
        if (n->name == QLatin1String("not"))
            out->v = !isTrue(a.v);
        else
            out->v = number(-toDouble(a.v));
        return true;
    }
    case ExprNode::Binary: {
        ExprValue a, b;
        if (!eval(n->args[0].get(), ctx, &a))
            return false;
        const QString &op = n->name;
        // and and or stop after the left side when it decides the result. The right side is then
        // never evaluated, so "false and 1 div 0" is false rather than a failure.
        if (op == QLatin1String("and") && !isTrue(a.v)) {
            out->v = false;
            return true;
        }
        if (op == QLatin1String("or") && isTrue(a.v)) {
            out->v = true;
            return true;
        }
        if (!eval(n->args[1].get(), ctx, &b))
            return false;
        // When the right side decides, the result is its truth value as a bool.
        if (op == QLatin1String("and") || op == QLatin1String("or")) {
            out->v = isTrue(b.v);
            return true;
        }
        if (op == QLatin1String("xor")) {
            out->v = isTrue(a.v) != isTrue(b.v);
            return true;
        }
        if (op == QLatin1String("+")) {
            // + joins text when either side is a non-null value that is neither a number nor a
            // bool. So "a" + 1 gives "a1" and "2" + 3 gives "23". Null counts as 0 in a sum, so
            // null + 5 gives 5.
            const bool textual = (!isNumber(a.v) && a.v.typeId() != QMetaType::Bool && !a.v.isNull()) ||
                                 (!isNumber(b.v) && b.v.typeId() != QMetaType::Bool && !b.v.isNull());
            if (textual)
                out->v = ReportFormat::text(a) + ReportFormat::text(b);
            else
                out->v = number(toDouble(a.v) + toDouble(b.v));
            return true;
        }
        if (op == QLatin1String("-")) {
            out->v = number(toDouble(a.v) - toDouble(b.v));
            return true;
        }
        if (op == QLatin1String("*")) {
            out->v = number(toDouble(a.v) * toDouble(b.v));
            return true;
        }
        if (op == QLatin1String("/")) {
            double d = toDouble(b.v);
            // Division by zero gives 0.0 rather than a failure; 7/2 gives 3.5.
            out->v = d == 0 ? QVariant(0.0) : number(toDouble(a.v) / d);
            return true;
        }
        if (op == QLatin1String("div") || op == QLatin1String("mod")) {
            // Both operands are truncated to integers first: 7.9 div 2 gives 3, and -7 mod 2 gives
            // -1 because C++ integer division truncates.
            qint64 x = qint64(toDouble(a.v)), y = qint64(toDouble(b.v));
            if (y == 0)
                return false;
            out->v = op == QLatin1String("div") ? QVariant(x / y) : QVariant(x % y);
            return true;
        }
        // The operators left are comparisons, all decided by compareValues.
        int c = compareValues(a.v, b.v);
        if (op == QLatin1String("="))
            out->v = c == 0;
        else if (op == QLatin1String("<>"))
            out->v = c != 0;
        else if (op == QLatin1String("<"))
            out->v = c < 0;
        else if (op == QLatin1String(">"))
            out->v = c > 0;
        else if (op == QLatin1String("<="))
            out->v = c <= 0;
        else if (op == QLatin1String(">="))
            out->v = c >= 0;
        else
            return false;
        return true;
    }
    case ExprNode::Call: {
        const QString &fn = n->name;
        const int argc = int(n->args.size());
        // IIF evaluates only the branch its condition picks, so a failing expression in the other
        // branch has no effect.
        if (fn == QLatin1String("IIF")) {
            if (argc != 3)
                return false;
            ExprValue c;
            if (!eval(n->args[0].get(), ctx, &c))
                return false;
            return eval(n->args[isTrue(c.v) ? 1 : 2].get(), ctx, out);
        }
        // Every other function evaluates all of its arguments first, and any failing argument
        // fails the call.
        QVector<ExprValue> a(argc);
        for (int i = 0; i < argc; ++i)
            if (!eval(n->args[i].get(), ctx, &a[i]))
                return false;
        // str formats by field type when the argument came from a field.
        auto str = [&](int i) { return ReportFormat::text(a[i]); };
        auto dbl = [&](int i) { return toDouble(a[i].v); };
        if (fn == QLatin1String("FORMATFLOAT") && argc == 2) {
            out->v = FormatFloat(str(0), dbl(1));
        } else if (fn == QLatin1String("FORMATDATETIME") && argc == 2) {
            // The value may be a date, a date-time, text in "yyyy-MM-dd hh:mm:ss" form, or text
            // whose first ten characters are a "yyyy-MM-dd" date. An unreadable value gives an
            // empty string.
            QDateTime dt = a[1].v.typeId() == QMetaType::QDate ? a[1].v.toDate().startOfDay() : a[1].v.toDateTime();
            if (!dt.isValid())
                dt = QDateTime::fromString(str(1), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            if (!dt.isValid())
                dt = QDate::fromString(str(1).left(10), QStringLiteral("yyyy-MM-dd")).startOfDay();
            out->v = dt.isValid() ? ReportFormat::dateTime(str(0), dt) : QString();
        } else if (fn == QLatin1String("COPY") && argc == 3) {
            // The start is one-based: COPY('abcdef', 2, 3) gives "bcd".
            out->v = str(0).mid(int(dbl(1)) - 1, int(dbl(2)));
        } else if (fn == QLatin1String("LENGTH") && argc == 1) {
            out->v = qint64(str(0).size());
        } else if (fn == QLatin1String("TRIM") && argc == 1) {
            out->v = str(0).trimmed();
        } else if (fn == QLatin1String("UPPERCASE") && argc == 1) {
            out->v = str(0).toUpper();
        } else if (fn == QLatin1String("LOWERCASE") && argc == 1) {
            out->v = str(0).toLower();
        } else if ((fn == QLatin1String("INTTOSTR") || fn == QLatin1String("FLOATTOSTR")) && argc == 1) {
            out->v = FloatToText(dbl(0));
        } else if ((fn == QLatin1String("STRTOFLOAT") || fn == QLatin1String("STRTOINT")) && argc == 1) {
            out->v = number(dbl(0));
        } else if (fn == QLatin1String("ROUND") && argc == 1) {
            // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. TRUNC below
            // cuts toward zero.
            out->v = qint64(std::llround(dbl(0)));
        } else if (fn == QLatin1String("TRUNC") && argc == 1) {
            out->v = qint64(std::trunc(dbl(0)));
        } else if (fn == QLatin1String("ABS") && argc == 1) {
            out->v = number(std::fabs(dbl(0)));
        } else if (fn == QLatin1String("DATETOSTR") && argc == 1) {
            // Keeps the first ten characters of the text. A date-time in the "yyyy-MM-dd hh:mm:ss"
            // form loses its time this way.
            out->v = str(0).left(10);
        } else {
            return false;
        }
        return true;
    }
    }
    return false;
}

// Collects parents before their operands. The raw pointers stay valid only while the tree's shared
// pointers keep the nodes alive.
void collectAggregates(const ExprPtr &node, QVector<ExprNode *> &out)
{
    if (!node)
        return;
    if (node->kind == ExprNode::Aggregate)
        out.append(node.get());
    for (const ExprPtr &a : node->args)
        collectAggregates(a, out);
}

// The position of " #x" that starts a format, outside quotes; -1 when there is none.
static int formatStart(const QString &src)
{
    // The last match outside quotes wins. A match needs whitespace before the '#' and n, d or b
    // after it, in any case. For "<Total> #n%2.2f" the format starts at the '#'.
    QChar quote;
    int found = -1;
    for (int i = 0; i < src.size(); ++i) {
        const QChar c = src[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('#') && i > 0 && src[i - 1].isSpace() && i + 1 < src.size()) {
            const QChar k = src[i + 1].toLower();
            if (k == QLatin1Char('n') || k == QLatin1Char('d') || k == QLatin1Char('b'))
                found = i;
        }
    }
    return found;
}

// Text outside square brackets stays literal, and each bracketed span becomes an expression part.
// Nested brackets are counted, and brackets inside quotes do not count, so ['a]b'] is one
// expression.
QVector<TextPart> splitText(const QString &text)
{
    QVector<TextPart> parts;
    QString lit;
    int i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('[')) {
            lit += text[i++];
            continue;
        }
        // Find the matching bracket, minding nesting and quotes.
        int depth = 0;
        int j = i;
        QChar quote;
        for (; j < text.size(); ++j) {
            const QChar c = text[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == QLatin1Char('\'') || (c == QLatin1Char('"') && depth > 0)) {
                quote = c;
            } else if (c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char(']')) {
                if (--depth == 0)
                    break;
            }
        }
        // An unclosed bracket, or a quote left open inside one, makes the rest of the text
        // literal.
        if (j >= text.size()) { // no closing bracket: the rest is literal
            lit += text.mid(i);
            break;
        }
        // Pending literal text is stored before the expression, which keeps the parts in text
        // order.
        if (!lit.isEmpty()) {
            parts.append({false, lit, {}, nullptr, false});
            lit.clear();
        }
        QString src = text.mid(i + 1, j - i - 1);
        TextPart p;
        p.isExpr = true;
        int f = formatStart(src);
        // The format keeps its kind letter without the '#', for example "n%2.2f". Only the
        // expression source before it is trimmed.
        if (f >= 0) {
            p.format = src.mid(f + 1);
            src = src.left(f).trimmed();
        }
        p.text = src;
        // A parse failure leaves expr null while text keeps the source, and tooDeep records
        // whether the cause was depth.
        p.expr = parse(src, &p.tooDeep);
        parts.append(p);
        i = j + 1;
    }
    if (!lit.isEmpty())
        parts.append({false, lit, {}, nullptr, false});
    return parts;
}

} // namespace ReportExpr

// The first letter picks the kind and the rest is the pattern, so "n%2.2f" gives Numeric with
// "%2.2f". An unknown letter still stores the pattern but leaves the kind as it was
// default-constructed.
DisplayFormat DisplayFormat::fromSuffix(const QString &suffix)
{
    DisplayFormat f;
    if (suffix.isEmpty())
        return f;
    const QChar k = suffix[0].toLower();
    f.format = suffix.mid(1);
    if (k == QLatin1Char('n'))
        f.kind = Numeric;
    else if (k == QLatin1Char('d'))
        f.kind = DateTime;
    else if (k == QLatin1Char('b'))
        f.kind = Boolean;
    return f;
}

namespace ReportFormat {

// A value from a field is shown as its field type says. Otherwise null gives empty text, a double
// goes through FloatToText, a bool gives True or False, and a QDate uses yyyy-MM-dd. A date-time
// at midnight shows only its date.
QString text(const ExprValue &v)
{
    if (v.fieldType >= 0)
        return Dataset::displayText(v.v, FieldType(v.fieldType));
    const QVariant &x = v.v;
    if (x.isNull() || !x.isValid())
        return QString();
    switch (x.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToText(x.toDouble());
    case QMetaType::Bool:
        return x.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return x.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return x.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = x.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    default:
        return x.toString();
    }
}

// Inserts a comma before each group of three digits counted from the right: "1234567" gives
// "1,234,567" and "123" stays unchanged.
static QString group(const QString &digits)
{
    QString out;
    int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

// Reads the first '%', then an optional '-', a width, a '.precision' and a conversion letter, and
// keeps the text before and after. For example, "Total: %-6d!" with 42.6 gives "Total: 43    !". A
// missing or unknown conversion letter gives empty text with ok false.
QString printfNumber(const QString &pattern, double v, bool *ok)
{
    if (ok)
        *ok = false;
    int pct = int(pattern.indexOf(QLatin1Char('%')));
    if (pct < 0)
        return QString();
    int i = pct + 1;
    bool left = false;
    if (i < pattern.size() && pattern[i] == QLatin1Char('-')) {
        left = true;
        ++i;
    }
    int width = 0, prec = -1;
    while (i < pattern.size() && pattern[i].isDigit())
        width = width * 10 + pattern[i++].digitValue();
    if (i < pattern.size() && pattern[i] == QLatin1Char('.')) {
        ++i;
        prec = 0;
        while (i < pattern.size() && pattern[i].isDigit())
            prec = prec * 10 + pattern[i++].digitValue();
    }
    if (i >= pattern.size())
        return QString();
    const QChar conv = pattern[i].toLower();
    QString body;
    switch (conv.unicode()) {
    case 'f':
        body = QString::number(v, 'f', prec < 0 ? 2 : prec);
        break;
    case 'n':
    // n and m group the integer digits: "%.2n" with 1234.5 gives "1,234.50".
    case 'm': {
        QString s = QString::number(std::fabs(v), 'f', prec < 0 ? 2 : prec);
        QString intPart = s.section(QLatin1Char('.'), 0, 0), frac = s.section(QLatin1Char('.'), 1);
        body = group(intPart) + (frac.isEmpty() ? QString() : QLatin1Char('.') + frac);
        // The sign is added only when the rounded text is not zero, so -0.001 under "%.2n" prints
        // "0.00".
        if (v < 0 && s.toDouble() != 0)
            body.prepend(QLatin1Char('-'));
        break;
    }
    case 'd':
        body = QString::number(qint64(std::llround(v)));
        // The precision pads with leading zeros: "%.3d" with 7 gives "007".
        if (prec > 0 && body.size() < prec)
            body = body.rightJustified(prec, QLatin1Char('0'));
        break;
    case 'e':
        body = QString::number(v, 'e', prec < 0 ? 6 : prec);
        break;
    case 'g':
        // g defaults to 15 significant digits, and a precision of 0 is raised to 1.
        body = QString::number(v, 'g', prec < 0 ? 15 : std::max(prec, 1));
        break;
    case 's':
        body = FloatToText(v);
        break;
    default:
        return QString();
    }
    // The width only pads with spaces; a longer body is never cut.
    if (body.size() < width)
        body = left ? body.leftJustified(width) : body.rightJustified(width);
    if (ok)
        *ok = true;
    return pattern.left(pct) + body + pattern.mid(i + 1);
}

// Pattern letters work in any case: y, m, d, h, n, s and z. A run of one letter is read as one
// field, and two or more letters give zero padding; "yy" is a two-digit year, while three or more
// give the full year. Quoted text is copied as written, and an unterminated quote runs to the end
// of the pattern.
QString dateTime(const QString &p, const QDateTime &dt)
{
    QString out;
    const QDate d = dt.date();
    const QTime t = dt.time();
    bool afterHour = false;
    int i = 0;
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < p.size() && p[i + n].toLower() == c)
            ++n;
        return n;
    };
    while (i < p.size()) {
        const QChar c = p[i];
        const QChar l = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = int(p.indexOf(c, i + 1));
            if (j < 0)
                j = int(p.size());
            out += p.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        int n = run(l);
        if (l == QLatin1Char('y')) {
            out += n <= 2 ? d.toString(QStringLiteral("yy")) : QString::number(d.year());
        } else if (l == QLatin1Char('m')) {
            // m means minutes right after an h run, even across literal characters. So "hh:mm"
            // shows the minutes, while in "hh dd mm" the d run resets this and mm shows the month.
            if (afterHour)
                out += n >= 2 ? QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0')) : QString::number(t.minute());
            else
                out += n >= 2 ? QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0')) : QString::number(d.month());
            afterHour = false;
        } else if (l == QLatin1Char('d')) {
            out += n >= 2 ? QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0')) : QString::number(d.day());
        } else if (l == QLatin1Char('h')) {
            out += n >= 2 ? QStringLiteral("%1").arg(t.hour(), 2, 10, QLatin1Char('0')) : QString::number(t.hour());
            afterHour = true;
            i += n;
            continue;
        } else if (l == QLatin1Char('n')) {
            out += n >= 2 ? QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0')) : QString::number(t.minute());
        } else if (l == QLatin1Char('s')) {
            out += n >= 2 ? QStringLiteral("%1").arg(t.second(), 2, 10, QLatin1Char('0')) : QString::number(t.second());
        } else if (l == QLatin1Char('z')) {
            // z always gives three-digit milliseconds, whatever the length of its run.
            out += QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
        } else {
            // Any other character is copied one at a time and does not reset afterHour.
            out += c;
            i += 1;
            continue;
        }
        if (l != QLatin1Char('m'))
            afterHour = false;
        i += n;
    }
    return out;
}

// Numbers come out with "." and ","; the separators between two digits become the format's,
// while dots and commas of the surrounding text stay.
static QString withSeparators(const QString &s, const DisplayFormat &f)
{
    // With the default separators the text is returned unchanged. With decimal "," and thousands
    // ".", "1,234.50" becomes "1.234,50". A dot that ends a sentence stays, because no digit
    // follows it.
    if (f.decimalSeparator == QLatin1String(".") && f.thousandSeparator == QLatin1String(","))
        return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const bool between = i > 0 && i + 1 < s.size() && s[i - 1].isDigit() && s[i + 1].isDigit();
        if (between && c == QLatin1Char('.'))
            out += f.decimalSeparator;
        else if (between && c == QLatin1Char(','))
            out += f.thousandSeparator;
        else
            out += c;
    }
    return out;
}

// Dates, date-times and times convert directly. A time is placed on a fixed date so that only its
// time fields matter. Text is tried as "yyyy-MM-dd hh:mm:ss", then with a 'T' separator, then as a
// date in its first ten characters. Anything else gives an invalid date-time.
static QDateTime asDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-ddThh:mm:ss"));
    if (!dt.isValid()) {
        QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = d.startOfDay();
    }
    return dt;
}

// An unset format, or a null or invalid value, gives plain text, and so does every case below
// whose conversion fails. A numeric format needs a value that reads as a number and is not a date.
// A '%' pattern goes through printfNumber and any other through FormatFloat, before the separators
// are swapped.
QString format(const ExprValue &v, const DisplayFormat &f)
{
    if (!f.isSet() || v.v.isNull() || !v.v.isValid())
        return text(v);
    switch (f.kind) {
    case DisplayFormat::Numeric: {
        bool ok;
        double d = ReportExpr::toDouble(v.v, &ok);
        if (!ok || v.v.typeId() == QMetaType::QDate || v.v.typeId() == QMetaType::QDateTime)
            return text(v);
        QString s;
        if (f.format.contains(QLatin1Char('%'))) {
            s = printfNumber(f.format, d, &ok);
            if (!ok)
                return text(v);
        } else {
            s = FormatFloat(f.format, d);
        }
        return withSeparators(s, f);
    }
    case DisplayFormat::DateTime: {
        QDateTime dt = asDateTime(v.v);
        return dt.isValid() ? dateTime(f.format, dt) : text(v);
    }
    case DisplayFormat::Boolean: {
        // The pattern is "false text,true text": "No,Yes" shows Yes for a true value, and any
        // parts after the second are ignored.
        const QStringList parts = f.format.split(QLatin1Char(','));
        if (parts.size() < 2)
            return text(v);
        return ReportExpr::isTrue(v.v) ? parts[1] : parts[0];
    }
    case DisplayFormat::Text:
        break;
    }
    return text(v);
}

} // namespace ReportFormat
