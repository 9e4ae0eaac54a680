#include "DemoShop.h"
#include "Clock.h"
#include "DataDm.h"
#include "Money.h"
#include "PubUnit.h"
#include "Schema.h"
#include "SupportLib.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

QElapsedTimer g_trace;
void trace(const char *what)
{
    if (qEnvironmentVariableIsSet("CORVANE_DEMO_TRACE"))
        std::fprintf(stderr, "%-10s %6lld ms\n", what, g_trace.restart());
}

// A generator of our own, so the same seed gives the same shop with any standard library.
class Rng {
public:
    explicit Rng(quint64 seed) : m_s(seed) {}
    quint64 next()
    {
        quint64 z = (m_s += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double uni() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    int range(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); } // both ends included
    bool chance(double p) { return uni() < p; }
    double gauss()
    {
        const double u = std::max(uni(), 1e-12);
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * uni());
    }
    int poisson(double mean)
    {
        if (mean > 30)
            return std::max(0, int(std::lround(mean + std::sqrt(mean) * gauss())));
        const double l = std::exp(-mean);
        int k = 0;
        for (double p = uni(); p > l; p *= uni())
            ++k;
        return k;
    }
    template <class T, size_t N> const T &pick(const T (&a)[N]) { return a[next() % N]; }
    // Index by weights.
    template <class W> int weighted(const W &weights, double total)
    {
        double r = uni() * total;
        for (size_t i = 0; i < weights.size(); ++i) {
            r -= weights[i];
            if (r < 0)
                return int(i);
        }
        return int(weights.size()) - 1;
    }

private:
    quint64 m_s;
};

// ---- the shop's catalogue -------------------------------------------------------------

struct Item {
    const char *type, *name, *unit;
    double price, rate;
    double weight;
    int season; // 0 all year, 1 winter clothes, 2 summer clothes
    const char *memo;
};

const Item Items[] = {
    {"水洗", "衬衫", "件", 12, 1, 14, 0, ""},
    {"干洗", "西裤", "条", 20, 1, 10, 0, ""},
    {"干洗", "西装上衣", "件", 35, 1, 9, 0, ""},
    {"干洗", "西服套装", "套", 60, 0.9, 5, 0, "上衣加西裤"},
    {"干洗", "羊毛大衣", "件", 55, 1, 6, 1, ""},
    {"干洗", "羊绒大衣", "件", 80, 1, 3, 1, ""},
    {"水洗", "羽绒服(短)", "件", 40, 1, 6, 1, ""},
    {"水洗", "羽绒服(长)", "件", 55, 1, 4, 1, ""},
    {"干洗", "羊绒衫", "件", 30, 1, 5, 1, ""},
    {"干洗", "毛衣", "件", 25, 1, 6, 1, ""},
    {"干洗", "风衣", "件", 45, 1, 3, 0, ""},
    {"干洗", "夹克", "件", 30, 1, 4, 0, ""},
    {"水洗", "棉服", "件", 35, 1, 4, 1, ""},
    {"干洗", "连衣裙", "件", 30, 1, 5, 2, ""},
    {"干洗", "真丝衬衫", "件", 25, 1, 3, 2, "真丝手洗"},
    {"干洗", "半身裙", "条", 20, 1, 3, 2, ""},
    {"干洗", "旗袍", "件", 45, 1, 1, 0, ""},
    {"水洗", "T恤", "件", 10, 1, 4, 2, ""},
    {"水洗", "牛仔裤", "条", 15, 1, 4, 0, ""},
    {"水洗", "休闲裤", "条", 15, 1, 4, 0, ""},
    {"水洗", "运动服", "套", 25, 1, 2, 0, ""},
    {"干洗", "领带", "条", 12, 1, 2, 0, ""},
    {"干洗", "围巾", "条", 15, 1, 2, 1, ""},
    {"干洗", "帽子", "件", 15, 1, 1, 1, ""},
    {"水洗", "被罩", "件", 25, 1, 3, 0, ""},
    {"水洗", "床单", "条", 20, 1, 3, 0, ""},
    {"水洗", "羽绒被", "条", 80, 0.9, 1, 1, ""},
    {"水洗", "毛毯", "条", 40, 1, 1, 1, ""},
    {"水洗", "窗帘", "条", 40, 0.85, 1, 0, "按幅计价"},
    {"水洗", "地毯", "件", 90, 0.85, 0.5, 0, "按块计价"},
    {"水洗", "运动鞋", "双", 25, 1, 4, 0, ""},
    {"皮衣护理", "皮鞋", "双", 30, 1, 2, 0, "含上油"},
    {"皮衣护理", "皮衣(短)", "件", 150, 0.9, 1, 1, ""},
    {"皮衣护理", "皮衣(长)", "件", 220, 0.9, 0.5, 1, ""},
    {"皮衣护理", "皮包", "件", 80, 1, 0.6, 0, ""},
    {"皮衣护理", "裘皮大衣", "件", 380, 0.8, 0.2, 1, ""},
    {"熨烫", "衬衫熨烫", "件", 6, 1, 3, 0, ""},
    {"熨烫", "西裤熨烫", "条", 8, 1, 2, 0, ""},
    {"熨烫", "西装熨烫", "件", 15, 1, 1.5, 0, ""},
    {"干洗", "婚纱", "件", 200, 0.8, 0.2, 0, "需提前预约"},
    {"水洗", "儿童羽绒服", "件", 30, 1, 1.5, 1, ""},
    {"水洗", "校服", "套", 20, 1, 2, 0, ""},
    {"干洗", "貂皮护理", "件", 300, 1, 0, 1, "已停止此项服务"},
};
constexpr int ItemCount = int(std::size(Items));

const char *const Accessories[] = {"腰带", "纽扣", "毛领", "帽子", "内胆", "肩垫", "挂件", "袖扣"};
const char *const Brands[] = {"雅戈尔", "海澜之家", "波司登", "杉杉", "七匹狼", "鄂尔多斯", "罗蒙",   "利郎",
                              "李宁",   "安踏",     "太平鸟", "森马", "报喜鸟", "恒源祥",   "九牧王", "艾莱依"};
const char *const Defects[] = {"污渍", "起球", "破损", "褪色", "油渍", "缺扣", "开线", "霉斑", "染色", "磨损"};
const char *const Colours[] = {"黑色",   "白色", "灰色", "藏青", "红色", "蓝色", "米色",
                               "咖啡色", "绿色", "黄色", "粉色", "紫色", "驼色", "花色"};

struct Level {
    const char *code, *name, *type;
    double rate, begin, end;
};
const Level Levels[] = {{"0001", "普通卡", "普通会员", 0.95, 0, 999},
                        {"0002", "银卡", "普通会员", 0.9, 1000, 4999},
                        {"0003", "金卡", "金卡会员", 0.85, 5000, 19999},
                        {"0004", "钻石卡", "VIP会员", 0.8, 20000, 99999}};

// Staff: the clerks work the counter in two shifts; the manager is on the staff list only.
const char *const Clerks[] = {"李娜", "王芳", "张敏", "陈静"};
const char *const Manager = "刘建国";

const char *const Surnames[] = {
    "王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马", "朱", "胡", "郭", "何",
    "高", "林", "罗", "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯", "邓", "曹", "彭", "曾", "肖", "田",
    "董", "袁", "潘", "于", "蒋", "蔡", "余", "杜", "叶", "程", "苏", "魏", "吕", "丁", "任", "沈", "姚",
    "卢", "姜", "崔", "钟", "谭", "陆", "汪", "范", "金", "石", "廖", "贾", "夏", "韦", "方", "白", "邹",
    "孟", "熊", "秦", "邱", "江", "尹", "薛", "段", "雷", "侯", "龙", "史", "陶", "黎", "贺", "顾", "毛"};
const char *const GivenMale[] = {"伟", "强", "磊", "军", "勇", "杰", "涛", "斌", "超", "明", "刚", "平", "辉",
                                 "鹏", "华", "飞", "鑫", "波", "宇", "浩", "凯", "健", "俊", "帆", "帅", "旭",
                                 "宁", "龙", "林", "峰", "建", "国", "志", "文", "海", "东", "晨", "阳", "博"};
const char *const GivenFemale[] = {"芳", "娜", "敏", "静", "丽", "艳", "娟", "霞", "燕", "玲", "婷", "雪", "慧",
                                   "莹", "倩", "琳", "颖", "洁", "红", "梅", "兰", "萍", "晶", "欣", "悦", "月",
                                   "佳", "怡", "璐", "蕾", "薇", "楠", "丹", "瑶", "琪", "媛", "岚", "青", "秀"};

const char *const OrderMemos[] = {"加急",     "顾客要求轻柔洗涤", "口袋物品已取出", "送货上门",
                                  "下午来取", "衣领重点清洗",     "不要熨烫"};
const char *const LineMemos[] = {"袖口磨损", "领口发黄", "顾客自述有油渍", "扣子松动", "拉链不顺"};
const char *const PickupMemos[] = {"顾客已验收", "衣物完好", "代取"};
const char *const RewashReasons[] = {"污渍未洗净", "衣领发黄未处理", "有异味", "熨烫不平整", "顾客要求重洗"};
const char *const CancelReasons[] = {"顾客取消", "重复开单", "录入错误，重新开单", "顾客要求退回衣物", "价格有异议"};
const char *const CompensationMemos[] = {"洗后褪色，按洗涤费赔偿", "衣物丢失，协商赔偿", "洗后缩水，顾客认可",
                                         "熨烫损坏，协商赔偿"};

const char *const PaidText = "已付款";
const char *const UnpaidText = "未付款";
const char *const NoRewash = "无重洗";
const char *const Rewashed = "有重洗";
const char *const NoComp = "无赔付";
const char *const Compensated = "有赔付";
const char *const CompensatedLine = "对该衣物已经赔付，已退赔";

// ---- simulated state ------------------------------------------------------------------

struct Member {
    std::string code, name, phone, pass;
    int regDay = 0, leaveDay = 0, level = 0, birth = -1; // birth: days since 1900-01-01, -1 unknown
    bool male = false, cardUser = false, disabled = false;
    double balance = 0, xfPrice = 0, jifen = 0, xj = 0, k = 0;
    int xfNum = 0;
    std::string memo;
};

struct Line {
    int item = 0;
    double price = 0, rate = 1, amount = 1;
    int guahao = 0, memo = -1;
    signed char colour = 0, brand = -1, accessory = -1, defect1 = -1, defect2 = -1;
    bool taken = false, rewash = false, comp = false;
};

struct Order {
    int day = 0, secs = 0, serial = 0;
    int member = -1; // -1 the walk-in member
    std::string khName, khPhone;
    double ys = 0, yh = 0, ss = 0, xj = 0, k = 0;
    int ywnum = 0, jifen = 0, jfRate = 1;
    bool paid = false, closed = false, cancelled = false, bfzf = false, rewash = false, comp = false;
    bool noDiscount = false;
    int endDay = 0, emp = 0, oper = 0;
    int cxDay = -1, cxEmp = 0, cxMem = 0, memo1 = -1, memo2 = -1, memo3 = -1;
    int lineStart = 0, lineCount = 0;
};

// ---- statements -------------------------------------------------------------------------

class Stmt {
public:
    Stmt(sqlite3 *db, const char *sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr) != SQLITE_OK)
            fail();
    }
    ~Stmt() { sqlite3_finalize(m_st); }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    Stmt &text(int i, const char *s)
    {
        sqlite3_bind_text(m_st, i, s, -1, SQLITE_TRANSIENT);
        return *this;
    }
    Stmt &text(int i, const std::string &s)
    {
        sqlite3_bind_text(m_st, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt &num(int i, double v)
    {
        sqlite3_bind_double(m_st, i, v);
        return *this;
    }
    // An amount of money as a money column keeps it: four decimals, without the noise of the
    // simulation's sums and products.
    Stmt &money(int i, double v) { return num(i, RoundMoney(v)); }
    Stmt &integer(int i, qint64 v)
    {
        sqlite3_bind_int64(m_st, i, v);
        return *this;
    }
    Stmt &null(int i)
    {
        sqlite3_bind_null(m_st, i);
        return *this;
    }
    void run()
    {
        if (sqlite3_step(m_st) != SQLITE_DONE)
            fail();
        sqlite3_reset(m_st);
    }

private:
    [[noreturn]] void fail() { throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db))); }
    sqlite3 *m_db;
    sqlite3_stmt *m_st = nullptr;
};

void execRaw(sqlite3 *db, const char *sql)
{
    char *msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        const QString e = QString::fromUtf8(msg ? msg : sql);
        sqlite3_free(msg);
        throw DbError(e);
    }
}

std::string numText(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.10g", v);
    return b;
}

std::string timeText(int secs)
{
    char b[16];
    std::snprintf(b, sizeof b, "%02d:%02d:%02d", secs / 3600, secs / 60 % 60, secs % 60);
    return b;
}

constexpr int Open = 8 * 3600 + 30 * 60; // 08:30
constexpr int Close = 21 * 3600;         // 21:00
constexpr int ShiftChange = 14 * 3600 + 30 * 60;
constexpr int EveningHandover = 21 * 3600 + 5 * 60;

class Shop {
public:
    Shop(TdmData &dm, double years, quint64 seed) : m_dm(dm), m_db(dm.ADOcnn.handle()), m_rng(seed)
    {
        const QDateTime now = Clock::now();
        m_endDate = now.date();
        m_nowSecs = now.time().msecsSinceStartOfDay() / 1000;
        m_days = std::max(1, int(std::lround(years * 365.25)));
        m_start = m_endDate.addDays(1 - m_days);
        // Promised and re-wash dates run a few weeks past today.
        for (int d = 0; d < m_days + 60; ++d) {
            const QDate day = m_start.addDays(d);
            m_dayText.push_back(day.toString(QStringLiteral("yyyy-MM-dd")).toStdString());
            m_dayCompact.push_back(day.toString(QStringLiteral("yyyyMMdd")).toStdString());
        }
        m_pickups.resize(m_days);
        m_cancels.resize(m_days);
    }

    DemoCounts run()
    {
        m_memberBase = m_dm.ScalarInt(QStringLiteral("select max(F_ID) from t_client")) + 1;
        catalogue();
        staff();
        for (int d = 0; d < m_days; ++d)
            day(d);
        trace("days");
        writeMembers();
        writeOrders();
        return m_counts;
    }

private:
    // ---- fixed rows ----

    void catalogue()
    {
        Stmt price(m_db, "insert into t_FWprice(F_type,F_code,F_name,F_unit,F_price,F_rate,F_memo1,F_flag) "
                         "values(?,?,?,?,?,?,?,?)");
        for (int i = 0; i < ItemCount; ++i) {
            char code[16];
            std::snprintf(code, sizeof code, "%06d", i + 1);
            const Item &it = Items[i];
            price.text(1, it.type).text(2, code).text(3, it.name).text(4, it.unit).money(5, it.price).num(6, it.rate);
            price.text(7, it.memo).integer(8, it.weight == 0 ? 1 : 0).run();
        }
        Stmt ch(m_db, "insert into t_YWcode(F_code,F_name,F_flag) values(?,?,?)");
        auto kind = [&](const char *const *names, size_t n, int flag) {
            for (size_t i = 0; i < n; ++i) {
                char code[16];
                std::snprintf(code, sizeof code, "%03d", int(i + 1));
                ch.text(1, code).text(2, names[i]).integer(3, flag).run();
            }
        };
        kind(Accessories, std::size(Accessories), 1);
        kind(Brands, std::size(Brands), 2);
        kind(Defects, std::size(Defects), 3);
        kind(Colours, std::size(Colours), 4);
        Stmt lv(m_db, "insert into t_zheKou(F_code,F_name,F_rate,F_begin,F_end) values(?,?,?,?,?)");
        for (const Level &l : Levels)
            lv.text(1, l.code).text(2, l.name).num(3, l.rate).num(4, l.begin).num(5, l.end).run();
        Stmt opt(m_db, "insert into t_code(F_Name,F_type,F_LinkName,F_rate) values(?,?,'',0)");
        for (const char *c : Clerks)
            opt.text(1, c).text(2, "empname").run();
        opt.text(1, Manager).text(2, "empname").run();
        for (const char *rack : {"A架", "B架", "C架", "D架"})
            opt.text(1, rack).text(2, "YWguahao").run();
        execRaw(m_db, "update SysInfo set F_Code = 'Corvane洗衣店', F_Name = '清河路店', F_Manager = '刘建国', "
                      "F_Phone = '010-82716655', F_HandPhone = '13801126655'");
    }

    void staff()
    {
        Stmt op(m_db, "insert into OperList(F_Name,F_PassWord,F_Mem,F_Flag,F_xtFlag) values(?,?,?,0,0)");
        Stmt lim(m_db, "insert into OperLimit(F_OperName,F_lmtName) select ?, F_name from Limits where F_code in "
                       "('109','203','301','302','303','304','305','306','307','308','309','402','403','404','405',"
                       "'406','407','408','409')");
        const std::string pass = SavePass(QStringLiteral("123456")).toStdString();
        for (const char *c : Clerks) {
            op.text(1, c).text(2, pass).text(3, "前台营业员").run();
            lim.text(1, c).run();
        }
    }

    // ---- one day of business ----

    enum Kind { Login, Register, NewOrder, Pickup, Cancel, Handover, Admin };
    struct Event {
        int secs, kind, idx;
        bool operator<(const Event &o) const
        {
            return secs != o.secs ? secs < o.secs : kind != o.kind ? kind < o.kind : idx < o.idx;
        }
    };
    struct LogRow {
        int secs;
        int who; // clerk index, -1 admin
        const char *text;
    };
    struct Recharge {
        int secs, member;
        double sk, sj;
        int oper;
    };

    int openSecs() { return m_rng.range(Open, Close - 1); }

    void day(int d)
    {
        m_d = d;
        const QDate date = m_start.addDays(d);
        const int limit = d == m_days - 1 ? m_nowSecs : 24 * 3600;
        m_clerk[0] = d % 4;
        m_clerk[1] = (d + 2) % 4;
        m_orderSerial = m_memberSerial = m_tpSerial = 0;
        m_logs.clear();
        m_recharges.clear();

        std::vector<Event> ev;
        ev.push_back({Open - 10 * 60, Login, 0});
        ev.push_back({ShiftChange, Handover, 0});
        ev.push_back({EveningHandover, Handover, 1});
        if (date.dayOfWeek() == 7)
            ev.push_back({21 * 3600 + 20 * 60, Admin, 0});
        const int members = m_rng.poisson(d < 30 ? 25 : 5.3);
        for (int i = 0; i < members; ++i)
            ev.push_back({openSecs(), Register, i});
        // A busy week end, more coats in winter.
        const double season = 1 + 0.15 * std::cos(6.283185307179586 * (date.dayOfYear() - 15) / 365.25);
        const double week = date.dayOfWeek() >= 6 ? 1.3 : 0.88;
        const int orders = std::min(900, m_rng.poisson(150.6 * season * week));
        for (int i = 0; i < orders; ++i)
            ev.push_back({openSecs(), NewOrder, i});
        for (int o : m_pickups[d])
            ev.push_back({openSecs(), Pickup, o});
        for (int o : m_cancels[d])
            ev.push_back({std::max(m_orders[o].day == d ? m_orders[o].secs + 600 : Open, openSecs()), Cancel, o});
        std::sort(ev.begin(), ev.end());
        m_season = season;

        for (const Event &e : ev) {
            if (e.secs >= limit)
                break;
            m_now = e.secs;
            m_shift = e.secs < ShiftChange ? 0 : 1;
            switch (e.kind) {
            case Login: log(e.secs + 5, m_clerk[0], "操作员登录成功！"); break;
            case Register: registerMember(); break;
            case NewOrder: receive(); break;
            case Pickup: pickup(e.idx); break;
            case Cancel: cancel(e.idx); break;
            case Handover: handover(e.idx, e.secs); break;
            case Admin:
                log(e.secs, -1, "操作员登录成功！");
                log(e.secs + 240, -1, "数据备份与恢复管理！");
                if (date.day() <= 7)
                    log(e.secs + 420, -1, "操作员日志管理！");
                break;
            }
        }
        flushDay();
    }

    void log(int secs, int who, const char *text) { m_logs.push_back({secs, who, text}); }
    const char *clerkName(int c) const { return c < 0 ? "admin" : Clerks[c]; }
    int clerkNow() const { return m_clerk[m_shift]; }

    void flushDay()
    {
        std::stable_sort(m_recharges.begin(), m_recharges.end(),
                         [](const Recharge &a, const Recharge &b) { return a.secs < b.secs; });
        for (const Recharge &r : m_recharges) {
            const Member &m = m_members[size_t(r.member)];
            const std::string when = m_dayText[size_t(m_d)] + ' ' + timeText(r.secs);
            m_czIns->text(1, m.code).text(2, m.name).integer(3, m_memberBase + r.member).text(4, when);
            m_czIns->money(5, r.sk).money(6, r.sj).text(7, r.sj > r.sk ? "充值赠送" : "").text(8, clerkName(r.oper));
            m_czIns->run();
            ++m_counts.recharges;
        }
        std::stable_sort(m_logs.begin(), m_logs.end(),
                         [](const LogRow &a, const LogRow &b) { return a.secs < b.secs; });
        for (const LogRow &l : m_logs) {
            m_logIns->text(1, clerkName(l.who)).text(2, l.text).text(3, m_dayText[size_t(m_d)]);
            m_logIns->text(4, timeText(std::min(l.secs, 24 * 3600 - 1))).run();
            ++m_counts.logRows;
        }
    }

    std::string personName(bool male)
    {
        std::string n = m_rng.pick(Surnames);
        n += male ? m_rng.pick(GivenMale) : m_rng.pick(GivenFemale);
        if (m_rng.chance(0.6))
            n += male ? m_rng.pick(GivenMale) : m_rng.pick(GivenFemale);
        return n;
    }

    std::string phone()
    {
        static const char *const heads[] = {"13", "13", "15", "18", "17", "19"};
        char b[16];
        std::snprintf(b, sizeof b, "%s%d%08d", m_rng.pick(heads), m_rng.range(0, 9), m_rng.range(0, 99999999));
        return b;
    }

    void recharge(int member, double sk, int secs)
    {
        Member &m = m_members[size_t(member)];
        double sj = sk;
        if (sk >= 2000)
            sj = sk + 400;
        else if (sk >= 1000)
            sj = sk + 150;
        else if (sk >= 500)
            sj = sk + 50;
        m.balance += sj;
        m_recharges.push_back({secs, member, sk, sj, clerkNow()});
        m_shiftCash[secs < ShiftChange ? 0 : 1] += sj;
        log(secs + 30, clerkNow(), "会员充值！");
    }

    double rechargeAmount()
    {
        static const double amounts[] = {100, 200, 300, 500, 1000, 2000};
        static const std::array<double, 6> weights{0.22, 0.38, 0.22, 0.12, 0.04, 0.02};
        return amounts[m_rng.weighted(weights, 1.0)];
    }

    void registerMember()
    {
        Member m;
        m.regDay = m_d;
        // Members stay a few years on average; some never come back.
        m.leaveDay = m_d + int(-std::log(std::max(m_rng.uni(), 1e-9)) * 365.25 * 6);
        char code[24];
        std::snprintf(code, sizeof code, "HY%s%03d", m_dayCompact[size_t(m_d)].c_str(), ++m_memberSerial);
        m.code = code;
        m.male = m_rng.chance(0.35);
        m.name = personName(m.male);
        m.phone = phone();
        m.cardUser = m_rng.chance(0.88);
        m.disabled = m_rng.chance(0.01);
        m.pass = m_rng.chance(0.3) ? numText(m_rng.range(100000, 999999)) : std::string();
        if (m_rng.chance(0.7))
            m.birth = int(QDate(1900, 1, 1).daysTo(m_start.addDays(m_d)) - m_rng.range(18 * 365, 70 * 365));
        if (m_rng.chance(0.05))
            m.memo = m_rng.chance(0.5) ? "老顾客介绍" : "单位团购卡";
        const int idx = int(m_members.size());
        double first = 0;
        if (m.cardUser)
            first = rechargeAmount();
        m.level = first >= 2000 ? 3 : first >= 1000 ? 2 : first >= 500 ? 1 : 0;
        m_members.push_back(m);
        const double weight = std::exp(0.9 * m_rng.gauss());
        m_cumWeight.push_back((m_cumWeight.empty() ? 0 : m_cumWeight.back()) + weight);
        // Entered from the member list (logged) or with the quick "添加会员" (not logged).
        if (m_rng.chance(0.5))
            log(m_now + 90, clerkNow(), "会员档案管理！");
        if (first > 0)
            recharge(idx, first, m_now + 150);
    }

    int pickMember()
    {
        if (m_members.empty())
            return -1;
        for (int tries = 0; tries < 8; ++tries) {
            const double r = m_rng.uni() * m_cumWeight.back();
            const int i = int(std::upper_bound(m_cumWeight.begin(), m_cumWeight.end(), r) - m_cumWeight.begin());
            const Member &m = m_members[size_t(std::min(i, int(m_members.size()) - 1))];
            if (m.leaveDay >= m_d)
                return std::min(i, int(m_members.size()) - 1);
        }
        return -1;
    }

    int pickItem()
    {
        if (m_itemWeights.empty()) {
            m_itemWeights.resize(ItemCount);
        }
        double total = 0;
        for (int i = 0; i < ItemCount; ++i) {
            const Item &it = Items[i];
            const double f = it.season == 1 ? m_season * m_season * m_season : it.season == 2 ? 2.2 - m_season : 1;
            m_itemWeights[size_t(i)] = it.weight * f;
            total += m_itemWeights[size_t(i)];
        }
        return m_rng.weighted(m_itemWeights, total);
    }

    // Prices rose a little every year up to today's list.
    double priceOn(const Item &it)
    {
        const double yearsAgo = (m_days - 1 - m_d) / 365.25;
        const double p = it.price / std::pow(1.03, yearsAgo);
        return p >= 20 ? std::round(p) : std::round(p * 2) / 2;
    }

    // The payment window: the card when its balance covers the amount, else cash.
    void pay(Order &o, bool atReceipt)
    {
        Member *m = o.member >= 0 ? &m_members[size_t(o.member)] : nullptr;
        // A card running low is topped up at the counter before paying.
        if (m && m->cardUser && m->balance <= o.ys * 2 && m_rng.chance(0.85)) {
            double sk = rechargeAmount();
            while (m->balance + sk <= o.ys)
                sk += 500;
            recharge(o.member, sk, std::max(Open - 1800, m_now - m_rng.range(60, 300)));
        }
        o.paid = true;
        const bool card = m && m->cardUser && m->balance > o.ys;
        if (!card && !o.noDiscount && m_rng.chance(0.1))
            o.yh = std::fmod(o.ys, 5.0) < o.ys ? std::fmod(o.ys, 5.0) : 0;
        o.ss = o.ys - o.yh;
        if (card) {
            o.k = o.ss;
            m->balance -= o.k;
        } else {
            o.xj = o.ss;
        }
        double &xfPrice = m ? m->xfPrice : m_walkIn.xfPrice;
        xfPrice += o.ys;
        (m ? m->jifen : m_walkIn.jifen) += o.jifen;
        (m ? m->xfNum : m_walkIn.xfNum) += 1;
        (m ? m->xj : m_walkIn.xj) = o.xj;
        (m ? m->k : m_walkIn.k) = o.k;
        if (atReceipt) {
            m_shiftCash[m_shift] += o.xj;
            m_shiftCard[m_shift] += o.k;
        }
    }

    void receive()
    {
        Order o;
        o.day = m_d;
        o.secs = m_now;
        o.serial = ++m_orderSerial;
        o.member = m_rng.chance(1.0 / 3) ? -1 : pickMember();
        if (o.member < 0) {
            // A walk-in customer gives a name, sometimes a telephone.
            const int r = m_rng.range(0, 9);
            o.khName = r < 5 ? "散客" : std::string(m_rng.pick(Surnames)) + (r < 8 ? "女士" : "先生");
            if (m_rng.chance(0.3))
                o.khPhone = phone();
        }
        o.lineStart = int(m_lines.size());
        static const std::array<double, 8> counts{0.25, 0.25, 0.2, 0.12, 0.08, 0.05, 0.03, 0.02};
        o.lineCount = m_rng.weighted(counts, 1.0) + 1;
        double amount = 0;
        for (int i = 0; i < o.lineCount; ++i) {
            Line l;
            l.item = pickItem();
            const Item &it = Items[l.item];
            l.price = priceOn(it);
            l.rate = it.rate;
            l.amount = m_rng.chance(0.06) ? 2 : 1;
            l.guahao = m_hanger = m_hanger % 1999 + 1;
            l.colour = (signed char)m_rng.range(0, int(std::size(Colours)) - 1);
            if (m_rng.chance(0.3))
                l.brand = (signed char)m_rng.range(0, int(std::size(Brands)) - 1);
            if (m_rng.chance(0.1))
                l.accessory = (signed char)m_rng.range(0, int(std::size(Accessories)) - 1);
            if (m_rng.chance(0.15)) {
                l.defect1 = (signed char)m_rng.range(0, int(std::size(Defects)) - 1);
                if (m_rng.chance(0.3))
                    l.defect2 = (signed char)((l.defect1 + m_rng.range(1, 4)) % int(std::size(Defects)));
            }
            if (m_rng.chance(0.04))
                l.memo = m_rng.range(0, int(std::size(LineMemos)) - 1);
            o.ys += l.price * l.amount * l.rate;
            amount += l.amount;
            m_lines.push_back(l);
        }
        o.ywnum = int(std::lround(amount));
        o.jfRate = m_rng.chance(0.9) ? 1 : 10;
        o.jifen = int(std::lround(o.ys / o.jfRate));
        static const std::array<double, 5> promise{0.15, 0.45, 0.15, 0.1, 0.15};
        static const int promiseDays[] = {2, 3, 4, 5, 7};
        o.endDay = m_d + promiseDays[m_rng.weighted(promise, 1.0)];
        o.oper = clerkNow();
        o.emp = m_rng.chance(0.92) ? clerkNow() : -2; // -2 the manager
        if (m_rng.chance(0.08))
            o.memo1 = m_rng.range(0, int(std::size(OrderMemos)) - 1);
        const bool willCancel = m_rng.chance(0.005);
        o.noDiscount = willCancel;
        const int idx = int(m_orders.size());
        m_orders.push_back(std::move(o));
        Order &ord = m_orders.back();
        if (m_rng.chance(0.72))
            pay(ord, true);
        log(m_now + m_rng.range(20, 90), clerkNow(), "收取衣物管理！");

        if (willCancel) {
            const int cd = m_d + (m_rng.chance(0.6) ? 0 : 1);
            if (cd < m_days)
                m_cancels[size_t(cd)].push_back(idx);
        }
        if (m_rng.chance(0.0008))
            return; // never collected
        schedulePickup(idx, ord.endDay + lag());
    }

    int lag()
    {
        const double r = m_rng.uni();
        if (r < 0.05)
            return -1;
        if (r < 0.42)
            return 0;
        if (r < 0.67)
            return m_rng.range(1, 2);
        if (r < 0.87)
            return m_rng.range(3, 7);
        if (r < 0.97)
            return m_rng.range(8, 30);
        return m_rng.range(31, 120);
    }

    void schedulePickup(int order, int day)
    {
        day = std::max(day, m_d + 1);
        if (day < m_days)
            m_pickups[size_t(day)].push_back(order);
    }

    std::vector<int> remaining(const Order &o)
    {
        std::vector<int> r;
        for (int i = 0; i < o.lineCount; ++i)
            if (!m_lines[size_t(o.lineStart + i)].taken)
                r.push_back(o.lineStart + i);
        return r;
    }

    void pickup(int idx)
    {
        Order &o = m_orders[size_t(idx)];
        if (o.cancelled || o.closed)
            return;
        std::vector<int> left = remaining(o);
        if (!o.rewash && m_rng.chance(0.012)) {
            // Not clean enough: back to the wash, a new pick-up date.
            Line &l = m_lines[size_t(left[m_rng.next() % left.size()])];
            l.rewash = true;
            o.rewash = true;
            o.memo3 = m_rng.range(0, int(std::size(RewashReasons)) - 1);
            o.endDay = m_d + m_rng.range(2, 4);
            log(m_now + 120, clerkNow(), "返回重洗管理！");
            schedulePickup(idx, o.endDay + (m_rng.chance(0.7) ? 0 : m_rng.range(1, 3)));
            return;
        }
        if (m_rng.chance(0.002)) {
            // A lost or damaged garment is paid for.
            const int li = left[m_rng.next() % left.size()];
            Line &l = m_lines[size_t(li)];
            l.comp = l.taken = true;
            o.comp = true;
            char code[24];
            std::snprintf(code, sizeof code, "TP%s%03d", m_dayCompact[size_t(m_d)].c_str(), ++m_tpSerial);
            const double price = std::max(20.0, std::round(l.price * l.amount * l.rate * m_rng.range(3, 8) / 10) * 10);
            m_tpIns->text(1, tpOrderCode(o)).text(2, code).money(3, price).text(4, m_dayText[size_t(m_d)]);
            m_tpIns->text(5, clerkName(clerkNow())).text(6, m_rng.pick(CompensationMemos)).run();
            ++m_counts.compensations;
            log(m_now + 180, clerkNow(), "退赔衣物管理！");
            left = remaining(o);
            if (left.empty()) {
                o.closed = true;
                return;
            }
            m_now += 200;
        }
        o.endDay = m_d;
        o.emp = clerkNow();
        o.memo2 = m_rng.chance(0.03) ? m_rng.range(0, int(std::size(PickupMemos)) - 1) : -1;
        if (left.size() >= 2 && m_rng.chance(0.06)) {
            // Some garments now, the rest later.
            const size_t take = size_t(m_rng.range(1, int(left.size()) - 1));
            for (size_t i = 0; i < take; ++i)
                m_lines[size_t(left[i])].taken = true;
            if (!o.paid) {
                if (m_rng.chance(0.5))
                    o.bfzf = true;
                else
                    pay(o, false);
            }
            schedulePickup(idx, m_d + m_rng.range(1, 10));
        } else {
            for (int li : left)
                m_lines[size_t(li)].taken = true;
            o.closed = true;
            o.bfzf = false;
            if (!o.paid)
                pay(o, false);
        }
        log(m_now + m_rng.range(30, 120), clerkNow(), "取衣结单管理！");
    }

    void cancel(int idx)
    {
        Order &o = m_orders[size_t(idx)];
        if (o.cancelled || o.closed)
            return;
        for (int i = 0; i < o.lineCount; ++i)
            if (m_lines[size_t(o.lineStart + i)].taken)
                return;
        o.cancelled = true;
        o.cxDay = m_d;
        o.cxEmp = m_rng.chance(0.8) ? clerkNow() : -2;
        o.cxMem = m_rng.range(0, int(std::size(CancelReasons)) - 1);
        // A paid order leaves the member's figures; nothing goes back to the card.
        if (o.paid) {
            Member &m = o.member >= 0 ? m_members[size_t(o.member)] : m_walkIn;
            m.xfNum -= 1;
            m.xfPrice -= o.ss;
            m.jifen -= o.jifen;
        }
        log(m_now + 120, clerkNow(), "撤消订单管理！");
    }

    void handover(int shift, int secs)
    {
        const std::string at = m_dayText[size_t(m_d)] + ' ' + timeText(secs);
        if (m_lastHandover.empty())
            m_lastHandover = m_dayText[0] + ' ' + timeText(Open - 10 * 60);
        const double xj = m_shiftCash[shift], k = m_shiftCard[shift];
        const double begin = m_till;
        const double yy = begin + xj;
        const double enter = m_rng.chance(0.05) ? 100 : 0;
        const double out = yy + enter > 500 ? std::floor((yy + enter - 300) / 100) * 100 : 0;
        const double end = yy + enter - out;
        const int next = shift == 0 ? m_clerk[1] : (m_d + 1) % 4;
        m_jbIns->text(1, m_dayText[size_t(m_d)] + ' ' + timeText(secs + m_rng.range(20, 90)));
        m_jbIns->text(2, m_lastHandover).text(3, at).money(4, begin).money(5, enter).money(6, out).money(7, end);
        m_jbIns->money(8, xj).money(9, k).money(10, yy).text(11, Clerks[m_clerk[shift]]).text(12, Clerks[next]).run();
        ++m_counts.handovers;
        log(secs + 60, next, "操作员登录成功！");
        m_lastHandover = at;
        m_till = end;
        m_shiftCash[shift] = m_shiftCard[shift] = 0;
    }

    std::string orderCode(const Order &o) const
    {
        char code[24];
        std::snprintf(code, sizeof code, "XY%s%03d", m_dayCompact[size_t(o.day)].c_str(), o.serial);
        return code;
    }
    std::string tpOrderCode(const Order &o) const { return orderCode(o); }

    // ---- rows written at the end ----

    void writeMembers()
    {
        Stmt ins(m_db,
                 "insert into t_client(F_ID,F_code,F_name,F_type,F_phone,F_CSdate,F_sex,F_beginDate,F_memo1,"
                 "F_flag,F_editDate,F_HYjibie,F_HYpass,F_HYzhekou,F_HYjifen,F_XFprice,F_XFnum,F_YEprice,F_XJ,F_K) "
                 "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        const QDate base(1900, 1, 1);
        for (size_t i = 0; i < m_members.size(); ++i) {
            const Member &m = m_members[i];
            const Level &l = Levels[m.level];
            const std::string birth = m.birth < 0
                                          ? std::string("1900-08-14")
                                          : base.addDays(m.birth).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
            ins.integer(1, m_memberBase + qint64(i)).text(2, m.code).text(3, m.name).text(4, l.type).text(5, m.phone);
            ins.text(6, birth).text(7, m.male ? "男" : "女").text(8, m_dayText[size_t(m.regDay)]).text(9, m.memo);
            ins.integer(10, m.disabled ? 1 : 0).text(11, m_dayText[size_t(m.regDay)]).text(12, l.name).text(13, m.pass);
            ins.num(14, l.rate).num(15, m.jifen).money(16, m.xfPrice).integer(17, m.xfNum).money(18, m.balance);
            ins.money(19, m.xj).money(20, m.k).run();
        }
        m_counts.members = qint64(m_members.size());
        Stmt walk(m_db, "update t_client set F_HYjifen = ?, F_XFprice = ?, F_XFnum = ?, F_XJ = ?, F_K = ? "
                        "where F_code = '000000'");
        walk.num(1, m_walkIn.jifen).money(2, m_walkIn.xfPrice).integer(3, m_walkIn.xfNum).money(4, m_walkIn.xj);
        walk.money(5, m_walkIn.k).run();
    }

    void writeOrders()
    {
        Stmt head(m_db,
                  "insert into XYbillM(F_code,F_beginDate,F_endDate,F_KHcode,F_KHname,F_KHphone,F_KHjibie,F_KHzhekou,"
                  "F_JFtype,F_empName,F_YSprice,F_YHprice,F_XJ,F_K,F_SSprice,F_YWnum,F_Jifen,F_IFzf,F_IFqz,F_IFpf,"
                  "F_IFcx,F_memo1,F_flag,F_operName,F_BFzfFlag,F_memo2,F_memo3,F_CXmem,F_CXemp,F_CXdate,F_useFlag) "
                  "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1,?,?,?,?,?,?,?,?)");
        Stmt line(m_db, "insert into XYbillD(F_code,F_YWcode,F_YWname,F_YWguahao,F_FWtype,F_pinPai,F_fujian,F_xiaci,"
                        "F_yanse,F_price,F_rate,F_amount,F_totalprice,F_memo1,F_IFpf,F_IFcx,F_IFqz) "
                        "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        const std::string walkLevel = "无卡用户等级";
        for (const Order &o : m_orders) {
            const std::string code = orderCode(o);
            const Member *m = o.member >= 0 ? &m_members[size_t(o.member)] : nullptr;
            head.text(1, code).text(2, m_dayText[size_t(o.day)] + ' ' + timeText(o.secs));
            head.text(3, m_dayText[size_t(o.endDay)]);
            if (m) {
                const Level &l = Levels[m->level];
                head.text(4, m->code).text(5, m->name).text(6, m->phone).text(7, l.name).text(8, numText(l.rate));
            } else {
                head.text(4, "000000").text(5, o.khName).text(6, o.khPhone).text(7, walkLevel).text(8, "0");
            }
            head.text(9, numText(o.jfRate)).text(10, o.emp == -2 ? Manager : Clerks[o.emp]);
            head.money(11, o.ys).money(12, o.yh).money(13, o.xj).money(14, o.k).money(15, o.ss).integer(16, o.ywnum);
            head.integer(17, o.jifen).text(18, o.paid ? PaidText : UnpaidText).integer(19, o.closed ? 1 : 0);
            head.text(20, o.comp ? Compensated : NoComp).text(21, o.rewash ? Rewashed : NoRewash);
            head.text(22, o.memo1 < 0 ? "" : OrderMemos[o.memo1]).text(23, Clerks[o.oper]);
            head.integer(24, o.bfzf ? 1 : 0).text(25, o.memo2 < 0 ? "" : PickupMemos[o.memo2]);
            head.text(26, o.memo3 < 0 ? "" : RewashReasons[o.memo3]);
            if (o.cancelled) {
                head.text(27, CancelReasons[o.cxMem]).text(28, o.cxEmp == -2 ? Manager : Clerks[o.cxEmp]);
                head.text(29, m_dayText[size_t(o.cxDay)]).integer(30, 1);
            } else {
                head.null(27).null(28).null(29).integer(30, 0);
            }
            head.run();
            ++m_counts.orders;
            for (int i = 0; i < o.lineCount; ++i) {
                const Line &l = m_lines[size_t(o.lineStart + i)];
                const Item &it = Items[l.item];
                char ywcode[16], guahao[16];
                std::snprintf(ywcode, sizeof ywcode, "%06d", l.item + 1);
                std::snprintf(guahao, sizeof guahao, "%04d", l.guahao);
                std::string defects;
                if (l.defect1 >= 0)
                    defects = Defects[l.defect1];
                if (l.defect2 >= 0)
                    defects += std::string(",") + Defects[l.defect2];
                std::string memo = l.memo < 0 ? std::string() : LineMemos[l.memo];
                if (l.comp)
                    memo += CompensatedLine;
                line.text(1, code).text(2, ywcode).text(3, it.name).text(4, guahao).text(5, it.type);
                line.text(6, l.brand < 0 ? "" : Brands[l.brand])
                    .text(7, l.accessory < 0 ? "" : Accessories[l.accessory]);
                line.text(8, defects).text(9, Colours[l.colour]).money(10, l.price).num(11, l.rate).num(12, l.amount);
                line.money(13, l.price * l.amount * l.rate).text(14, memo).text(15, l.comp ? Compensated : NoComp);
                line.text(16, l.rewash ? Rewashed : NoRewash).integer(17, l.taken ? 1 : 0).run();
                ++m_counts.lines;
            }
        }
    }

public:
    // Statements written while the days run.
    void prepare()
    {
        m_czIns = std::make_unique<Stmt>(m_db, "insert into t_CZrec(F_code,F_name,F_mainID,F_date,F_SKprice,F_SJprice,"
                                               "F_memo1,F_operName) values(?,?,?,?,?,?,?,?)");
        m_logIns = std::make_unique<Stmt>(
            m_db, "insert into LogRec(F_EmpName,F_OperType,F_OperDate,F_OperTime) values(?,?,?,?)");
        m_tpIns = std::make_unique<Stmt>(
            m_db, "insert into t_TPrec(F_Mcode,F_TPcode,F_TPprice,F_TPdate,F_TPemp,F_memo1) values(?,?,?,?,?,?)");
        m_jbIns = std::make_unique<Stmt>(m_db, "insert into t_JBrec(F_editdate,F_beginDate,F_endDate,F_begin,F_enter,"
                                               "F_out,F_end,F_XJ,F_K,F_YY,F_beginEmp,F_endEmp) "
                                               "values(?,?,?,?,?,?,?,?,?,?,?,?)");
    }

private:
    TdmData &m_dm;
    sqlite3 *m_db;
    Rng m_rng;
    QDate m_start, m_endDate;
    int m_days = 0, m_nowSecs = 0, m_d = 0, m_now = 0, m_shift = 0;
    qint64 m_memberBase = 2;
    std::vector<std::string> m_dayText, m_dayCompact;
    std::vector<Member> m_members;
    Member m_walkIn;
    std::vector<double> m_cumWeight, m_itemWeights;
    std::vector<Order> m_orders;
    std::vector<Line> m_lines;
    std::vector<std::vector<int>> m_pickups, m_cancels;
    std::vector<LogRow> m_logs;
    std::vector<Recharge> m_recharges;
    int m_clerk[2] = {0, 2};
    int m_orderSerial = 0, m_memberSerial = 0, m_tpSerial = 0, m_hanger = 0;
    double m_season = 1;
    double m_shiftCash[2] = {0, 0}, m_shiftCard[2] = {0, 0}, m_till = 0;
    std::string m_lastHandover;
    std::unique_ptr<Stmt> m_czIns, m_logIns, m_tpIns, m_jbIns;
    DemoCounts m_counts;
};

// The tables the demo fills: their indexes are built once after the rows are in.
const char *const FilledTables = "('XYbillM','XYbillD','LogRec','t_client','t_CZrec','t_TPrec','t_JBrec')";

} // namespace

DemoCounts MakeDemoShop(TdmData &dm, double years, quint64 seed)
{
    if (dm.ADOcnn.isServer())
        throw DbError(QStringLiteral("演示数据只能直接写入数据库文件（服务器上的演示数据由文件复制过去）"));
    sqlite3 *db = dm.ADOcnn.handle();
    if (!db)
        throw DbError(QStringLiteral("数据库未连接"));
    if (dm.ScalarInt(QStringLiteral("select count(*) from XYbillM")) > 0 ||
        dm.ScalarInt(QStringLiteral("select count(*) from t_client where F_code <> '000000'")) > 0)
        throw DbError(QStringLiteral("演示数据只能写入新建的空数据库"));

    // A fresh file: no journal is worth its cost while it is filled in one go.
    const bool wal = dm.ADOcnn.walMode();
    g_trace.start();
    execRaw(db, "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144; "
                "PRAGMA temp_store=MEMORY; PRAGMA threads=2");
    DemoCounts counts;
    try {
        TransactionGuard tx(dm.ADOcnn);
        std::vector<std::string> indexes;
        {
            sqlite3_stmt *st = nullptr;
            const std::string q = std::string("select name, sql from sqlite_master where type = 'index' and sql is "
                                              "not null and tbl_name in ") +
                                  FilledTables;
            sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr);
            std::vector<std::string> names;
            while (sqlite3_step(st) == SQLITE_ROW) {
                names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
                indexes.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            }
            sqlite3_finalize(st);
            for (const std::string &n : names)
                execRaw(db, ("DROP INDEX \"" + n + "\"").c_str());
        }
        Shop shop(dm, years, seed);
        shop.prepare();
        counts = shop.run();
        trace("rows");
        for (const std::string &sql : indexes)
            execRaw(db, sql.c_str());
        tx.commit();
    } catch (...) {
        execRaw(db, wal ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-2000"
                        : "PRAGMA journal_mode=DELETE; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-2000");
        throw;
    }
    trace("indexes");
    execRaw(db, "ANALYZE");
    trace("analyze");
    execRaw(db, wal ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-2000"
                    : "PRAGMA journal_mode=DELETE; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-2000");
    return counts;
}

bool MakeDemoShop(const QString &folder, double years, quint64 seed, QString *error, DemoCounts *counts)
{
    const QString file = QDir(folder).filePath(DbFileName);
    if (!CreateDefaultDatabase(file, error))
        return false;
    bool ok = false;
    {
        TdmData dm;
        if (dm.ConnectTo(file, error)) {
            try {
                const DemoCounts c = MakeDemoShop(dm, years, seed);
                if (counts)
                    *counts = c;
                ok = true;
            } catch (const DbError &e) {
                if (error)
                    *error = e.text();
            }
        }
    }
    if (!ok) {
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(suffix));
    }
    return ok;
}
