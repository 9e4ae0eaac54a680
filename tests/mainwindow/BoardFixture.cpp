#include "BoardFixture.h"
#include "BoardStore.h"
#include "Dataset.h"
#include "SqlQuote.h"
#include "ufrmMain.h"

namespace Fixture {

void addMember(TempDb &db, const QString &code, const QString &name, const QString &phone, const QString &extra)
{
    db.exec(QStringLiteral("insert into t_client(F_code,F_name,F_type,F_phone,F_beginDate,F_flag,F_HYjibie,"
                           "F_HYzhekou,F_HYjifen,F_XFprice,F_XFnum,F_YEprice,F_memo1) values('%1','%2','普通会员','%3',"
                           "'2023-03-08',0,'金卡',9.5,120,1234.5,7,300,'')")
                .arg(QuoteSql(code), QuoteSql(name), QuoteSql(phone)));
    if (!extra.isEmpty())
        db.exec(QStringLiteral("update t_client set %1 where F_code = '%2'").arg(extra, code));
}

void addOrder(TempDb &db, const QString &code, const QString &member, const QString &lines, bool paid, bool closed,
              bool cancelled, const QString &beginDate)
{
    db.exec(QStringLiteral("insert into XYbillM(F_code,F_beginDate,F_endDate,F_KHcode,F_KHname,F_KHphone,F_YSprice,"
                           "F_YWnum,F_SSprice,F_YHprice,F_IFzf,F_IFqz,F_useFlag,F_IFcx,F_IFpf,F_flag) "
                           "select '%1','%2','2024-01-08',F_code,F_name,F_phone,%3,%4,%5,0,'%6',%7,%8,'无重洗','无赔付',1 "
                           "from t_client where F_code = '%9'")
                .arg(code, beginDate)
                .arg(24.0 * lines.size())
                .arg(lines.size())
                .arg(paid ? 24.0 * lines.size() : 0.0)
                .arg(paid ? QStringLiteral("已付款") : QStringLiteral("未付款"))
                .arg(closed ? 1 : 0)
                .arg(cancelled ? 1 : 0)
                .arg(member));
    for (int i = 0; i < lines.size(); ++i)
        db.exec(QStringLiteral("insert into XYbillD(F_code,F_YWcode,F_YWname,F_price,F_rate,F_amount,F_totalprice,"
                               "F_IFqz,F_IFpf,F_IFcx) values('%1','%2','衬衫',30,0.8,1,24,%3,'无赔付','无重洗')")
                    .arg(code, code.right(3) + QLatin1Char('-') + QString::number(i + 1))
                    .arg(lines[i] == QLatin1Char('t') ? 1 : 0));
}

void addOperator(TempDb &db, const QString &name, const QStringList &codes)
{
    db.exec(QStringLiteral("insert into OperList(F_Name,F_PassWord,F_Flag) values('%1','',0)").arg(name));
    for (const QString &c : codes)
        db.exec(QStringLiteral("insert into OperLimit(F_OperName,F_lmtName) select '%1', F_name from Limits "
                               "where F_code = '%2'")
                    .arg(name, c));
}

QStringList logTexts(TempDb &db)
{
    QStringList l;
    for (const Row &r : db.cnn().select(QStringLiteral("select F_OperType from LogRec order by F_ID")).rows)
        l << r[0].toString();
    return l;
}

} // namespace Fixture

FakeScreens::FakeScreens(const QStringList &keys) : m_keys(keys)
{
    for (const QString &key : keys) {
        m_previous.append(FindScreen(key));
        RegisterScreen(key, [this, key](const ScreenCall &call) {
            Opening o{key, call, {}, true, {}};
            if (BoardHost *board = call.board) {
                o.memberCode = board->MemberCode();
                Dataset *lines = key == QLatin1String("301") ? board->ReceivingLines() : board->OpenOrderLines();
                for (int r = 0; lines->active() && r < lines->recordCount(); ++r)
                    o.linesSeen << lines->textAt(r, lines->fieldIndex(QStringLiteral("F_YWcode")));
                if (auto *main = dynamic_cast<TfrmMain *>(board))
                    o.receivingLinked = main->Board()->OrderLinesLinked();
            }
            openings << o;
            if (during)
                during(call);
        });
    }
}

FakeScreens::~FakeScreens()
{
    // The real screens come back for the next test.
    for (int i = 0; i < m_keys.size(); ++i) {
        if (m_previous[i])
            RegisterScreen(m_keys[i], m_previous[i]);
        else
            UnregisterScreen(m_keys[i]);
    }
}

QStringList FakeScreens::keys() const
{
    QStringList l;
    for (const Opening &o : openings)
        l << o.key;
    return l;
}
