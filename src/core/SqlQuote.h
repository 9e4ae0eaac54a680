#pragma once
#include <QString>

// Every value pasted into SQL text goes through here: doubled single quotes keep a typed
// text (O'Brien, a filter with a quote) from ending the literal or changing the statement.
inline QString QuoteSql(const QString &value)
{
    QString s = value;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return s;
}

// The value with its surrounding quotes: 'O''Brien'.
inline QString QuotedSql(const QString &value) { return QLatin1Char('\'') + QuoteSql(value) + QLatin1Char('\''); }
