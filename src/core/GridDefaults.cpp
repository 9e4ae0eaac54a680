/*
 * Holds the designed column lists of every named grid layout and answers lookups on them. Small
 * helpers build one GridDefaultColumn per column kind, fixing its width, alignment, footer and
 * display pattern; buildLayouts strings them into lists and files each list under its layout name.
 * The table is built once, on the first lookup, into a function-local static and is only read
 * after that, so the references DefaultGridColumns hands out stay valid for the rest of the run.
 * Names keep their spelling for DefaultGridLayoutNames and are lower-cased for lookups, which is
 * how a name matches in any letter case.
 */
#include "GridDefaults.h"
#include "Connection.h"
#include <QHash>
#include <QVariantMap>

namespace {

using Columns = QList<GridDefaultColumn>;

// Alignment codes as GridDefaultColumn::alignment reads them; each helper below picks one per
// column kind.
constexpr int Left = 0, Centre = 1, Right = 2;
// Money shown as is on screens that do not apply the shop's money formats.
constexpr const char *Money = ",0.00;-,0.00";
// Line prices keep at least two and at most four decimals, grouped by thousands, with a leading
// minus in the negative section: 12.5 shows as 12.50 and 1234.125 as 1,234.125.
constexpr const char *LinePrice = ",0.00##;-,0.00##";
// Quantities and discounts drop trailing zeros and show at most two decimals, so 2 reads as 2 and
// 1.5 as 1.5.
constexpr const char *LineQuantity = ",0.##;-,0.##";
// As LinePrice, with a currency sign before the digits in both sections.
constexpr const char *Yuan = "￥,0.00##;-￥,0.00##";
// Points and rates of members show up to six decimals and no trailing zeros.
constexpr const char *MemberNumber = ",0.######;-,0.######";

// The base of every text-like helper: visible, read-only, no display pattern, no footer, left
// aligned, width 80 unless given. The braces follow GridDefaultColumn's field order, so a field
// added to the struct before wholeCode must be added here and in flag and number as well.
GridDefaultColumn text(const char *field, const char *caption, int width = 80)
{
    return {field, caption, width, true, true, "", 0, "", Left};
}
// Member and document numbers (13 characters) are shown whole.
GridDefaultColumn code(const char *field, const char *caption)
{
    // Width 120 is the width WholeCodeWidth later reports for this column, and so the narrowest a
    // stored layout may leave it.
    GridDefaultColumn c = text(field, caption, 120);
    c.wholeCode = true;
    return c;
}
// Remarks get the room of a sentence.
GridDefaultColumn memo(const char *field, const char *caption) { return text(field, caption, 160); }
// Yes/no columns: narrow and centred.
GridDefaultColumn flag(const char *field, const char *caption)
{
    return {field, caption, 60, true, true, "", 0, "", Centre};
}
// Right aligned. An empty format leaves the pattern to the screen, which applies the shop's money
// formats; a given format fixes the pattern whatever the shop's settings.
GridDefaultColumn number(const char *field, const char *caption, int width = 80, const char *format = "")
{
    return {field, caption, width, true, true, format, 0, "", Right};
}
// Takes the column by value and returns the changed copy with footer type 2, so the footer shows
// the column's sum.
GridDefaultColumn summed(GridDefaultColumn c)
{
    c.footerType = 2;
    return c;
}
// Footer type 1 shows footerValue as fixed text; on a layout's first column it labels the row of
// sums beside it.
GridDefaultColumn totalLabel(GridDefaultColumn c)
{
    c.footerType = 1;
    c.footerValue = "合  计";
    return c;
}

// Order headers of the statistics lists; the titles that differ between lists are passed in.
Columns orderSummary(const char *countTitle, bool withCxPf, bool withQzMemo3)
{
    // The fourteen shared columns; the flags follow in a set order, so a list is 15 to 19 columns
    // long. FHCXdetailTJ passes false and true and gets 17: these fourteen, then F_IFzf, F_IFqz
    // and F_memo3.
    Columns c = {code("F_code", "交易单号"),
                 text("F_beginDate", "登记日期", 140),
                 text("F_endDate", "取衣日期", 90),
                 code("F_KHcode", "会员编号"),
                 text("F_KHname", "会员姓名"),
                 number("F_YSprice", "应收金额"),
                 number("F_YWnum", countTitle, 70),
                 number("F_Jifen", "累计积分", 70),
                 number("F_XJ", "现金消费", 80, Money),
                 number("F_K", "储值卡消费", 80, Money),
                 number("F_SSprice", "实际消费金额", 90),
                 number("F_YHprice", "优惠金额"),
                 memo("F_memo1", "收衣备注"),
                 memo("F_memo2", "结单备注")};
    // When asked for, these two flags sit before F_IFzf, which every variant has.
    if (withCxPf)
        c << flag("F_IFcx", "重洗否") << flag("F_IFpf", "赔付否");
    c << flag("F_IFzf", "付款否");
    if (withQzMemo3)
        c << flag("F_IFqz", "取走否") << memo("F_memo3", "重洗备注");
    return c;
}

// Garment lines of an order, up to the amount; each list adds its own trailing columns.
Columns garmentLines()
{
    // Twelve columns from F_YWcode to F_totalprice, returned as a fresh list on each call so
    // callers can append or insert without touching each other's lists.
    return {text("F_YWcode", "编号"),
            text("F_YWname", "名称", 100),
            text("F_YWguahao", "洗衣挂号"),
            text("F_FWtype", "类型", 70),
            text("F_pinPai", "品牌", 70),
            text("F_fujian", "附件", 100),
            text("F_xiaci", "瑕疵", 100),
            text("F_yanse", "颜色", 60),
            number("F_price", "单价", 70, LinePrice),
            number("F_rate", "折扣", 60, LineQuantity),
            number("F_amount", "数量", 60, LineQuantity),
            number("F_totalprice", "金额", 80, LinePrice)};
}

// The two birthday reminder layouts share these thirteen columns; each call builds its own copy.
Columns birthdayList()
{
    return {text("F_CSdate", "出生日期", 90),    code("F_code", "会员编号"),
            text("F_name", "会员姓名"),          flag("F_sex", "性别"),
            text("F_phone", "联系电话", 100),    text("F_HYjibie", "会员级别"),
            number("F_HYjifen", "会员积分", 70), number("F_XFprice", "消费金额", 80, Money),
            number("F_XFnum", "消费次数", 70),   number("F_YEprice", "卡内余额", 80, Money),
            text("F_type", "会员类型"),          memo("F_memo1", "备注"),
            number("F_num", "天数", 60)};
}

// names lists layouts in the order they were added; byKey serves lookups. Adding a name a second
// time would list it twice and replace its earlier columns, since QHash::insert overwrites.
struct Layouts {
    QStringList names;             // as the screens spell them
    QHash<QString, Columns> byKey; // lower-case name
    void add(const char *name, const Columns &columns)
    {
        names << QString::fromLatin1(name);
        byKey.insert(QString::fromLatin1(name).toLower(), columns);
    }
};

// Files every layout under its name; the names must be the ones the screens load and save, in any
// letter case.
Layouts buildLayouts()
{
    Layouts l;
    // Front-desk board.
    l.add("sqmain",
          {code("F_code", "交易单号"), text("F_beginDate", "登记日期", 140), text("F_endDate", "取衣日期", 90),
           code("F_KHcode", "会员编号"), text("F_KHname", "会员名称"), text("F_KHphone", "联系电话", 100),
           number("F_YSprice", "应收金额"), number("F_YWnum", "衣物件数", 70), number("F_SSprice", "实收金额"),
           number("F_YHprice", "优惠金额"), flag("F_IFzf", "收费否"), text("F_empName", "经手人", 70),
           memo("F_memo1", "备注")});
    // Front-desk garment lines: the shared columns, then a remark and the taken-away flag.
    l.add("sqdetail", garmentLines() << memo("F_memo1", "备注") << flag("F_IFqz", "取走否"));
    // The pick-up grids get no money formats applied, so their patterns are fixed here.
    l.add("lqmain",
          {code("F_code", "交易单号"), text("F_beginDate", "登记日期", 140), text("F_endDate", "取衣日期", 90),
           code("F_KHcode", "会员编号"), text("F_KHname", "会员名称"), text("F_KHphone", "联系电话", 100),
           number("F_YSprice", "应收金额", 80, Money), number("F_YWnum", "衣物件数", 70), number("F_Jifen", "积分", 60),
           number("F_SSprice", "实收金额", 80, Money), number("F_YHprice", "优惠金额", 80, Money),
           flag("F_IFzf", "收费否"), memo("F_memo1", "备注"), text("F_empName", "经手人", 70)});
    {
        Columns c = garmentLines();
        // Index 3 puts the taken-away flag after F_YWguahao and before F_FWtype, so the pick-up
        // lines show it near the front.
        c.insert(3, flag("F_IFqz", "取走否"));
        c << flag("F_IFpf", "赔付否") << flag("F_IFcx", "重洗否") << memo("F_memo1", "备注");
        l.add("lqdetail", c);
    }
    // Operation log.
    l.add("rzlistgl", {text("F_EmpName", "操作员", 100),
                       text("F_OperType", "操作类型", 160),
                       text("F_OperDate", "操作日期", 100),
                       {"F_OperTime", "操作时间", 90, true, true, "hh:nn:ss", 0, "", Left}});
    // Member list and its recharges.
    l.add("HYcltGL",
          {totalLabel(code("F_code", "编号")), text("F_name", "姓名"), flag("F_sex", "性别"),
           text("F_phone", "电话", 100), text("F_HYjibie", "会员级别"),
           number("F_HYzhekou", "会员折扣", 70, MemberNumber),
           summed(number("F_HYjifen", "会员积分", 70, MemberNumber)), summed(number("F_XFprice", "消费金额")),
           summed(number("F_XFnum", "消费次数", 70)), summed(number("F_YEprice", "卡上余额")),
           text("F_CSdate", "生日", 90), text("F_type", "类型"), text("F_beginDate", "注册日期", 90),
           text("F_endDate", "最后消费日期", 100), memo("F_memo1", "备注"), text("F_OperName", "操作员", 70)});
    // The recharges list labels its footer on the date column and sums both amounts.
    l.add("HYcltGL1",
          {totalLabel(text("F_date", "冲值日期", 140)), summed(number("F_SKprice", "收款金额")),
           summed(number("F_SJprice", "实充金额")), memo("F_memo1", "备注"), text("F_operName", "操作员", 70)});
    // Garment picker and price list.
    l.add("dlgyiwuxz",
          {text("F_code", "编号", 70), text("F_name", "名称", 100), text("F_type", "类型", 70),
           number("F_price", "价格", 80, Yuan), number("F_rate", "最低折扣", 70), memo("F_memo1", "备注")});
    // The same columns as the garment picker, except that the minimum discount shows up to four
    // decimals here.
    l.add("yiWuJGset", {text("F_code", "编号", 70), text("F_name", "名称", 100), text("F_type", "类型", 70),
                        number("F_price", "价格", 80, Yuan), number("F_rate", "最低折扣", 70, ",0.####;-,0.####"),
                        memo("F_memo1", "备注")});
    l.add("HYzhekouSET", {text("F_code", "编号", 70), text("F_name", "会员卡级别", 100), number("F_rate", "折扣率", 70),
                          number("F_begin", "积分区间(上)", 100), number("F_end", "积分区间(下)", 100)});
    // Statistics lists.
    l.add("SQYWdetailTJ", {code("F_code", "交易单号"),
                           text("F_beginDate", "登记日期", 140),
                           text("F_endDate", "取衣日期", 90),
                           code("F_KHcode", "会员编号"),
                           text("F_KHname", "会员姓名"),
                           text("F_KHphone", "联系电话", 100),
                           text("F_YWcode", "衣物编号"),
                           text("F_YWname", "衣物名称", 100),
                           text("F_YWguahao", "洗衣挂号"),
                           text("F_FWtype", "洗衣类型", 70),
                           text("F_pinPai", "品牌", 70),
                           text("F_fuJian", "附件", 100),
                           text("F_XiaCi", "瑕疵", 100),
                           text("F_yanSE", "颜色", 60),
                           number("F_amount", "数量", 60),
                           number("F_price", "单价", 70),
                           number("F_rate", "折扣", 60, LineQuantity),
                           number("F_totalPrice", "金额"),
                           memo("F_memo1", "备注"),
                           flag("F_IFqz", "取走否"),
                           flag("F_IFpf", "赔付否"),
                           flag("F_IFcx", "重洗否")});
    // Built once and added twice, to SQYWtotalTJ1 and GQWQdetailTJ1; each add stores its own copy
    // of the list.
    const Columns statLines = garmentLines() << memo("F_memo1", "备注") << flag("F_IFqz", "取走否");
    // The two flags of orderSummary choose the extra columns: both sets here and for HYXFdetailTJ,
    // only F_IFqz and F_memo3 for FHCXdetailTJ, only F_IFcx and F_IFpf for GQWQdetailTJ.
    l.add("SQYWtotalTJ", orderSummary("衣物数量", true, true));
    l.add("SQYWtotalTJ1", statLines);
    l.add("HYCZdetailTJ",
          {code("F_code", "会员编号"), text("F_name", "会员名称"), text("F_type", "会员类型"),
           text("F_phone", "联系电话", 100), text("F_date", "充值日期", 140), number("F_SKprice", "收款金额"),
           number("F_SJprice", "实际金额"), memo("F_memo1", "备注"), text("F_operName", "操作员", 70)});
    l.add("HYXFdetailTJ", orderSummary("消费次数", true, true));
    l.add("SPYWdetailTJ",
          {code("F_TPcode", "退赔单号"), text("F_TPdate", "退赔日期", 90), number("F_TPprice", "退赔金额"),
           memo("F_memo1", "索赔原因"), text("F_TPemp", "经手人", 70)});
    l.add("SPYWdetailTJ1", garmentLines() << memo("F_memo1", "备注") << flag("F_IFpf", "赔付否")
                                          << flag("F_IFqz", "取走否") << flag("F_IFcx", "重洗否"));
    l.add("CXDDdetailTJ",
          {text("F_CXdate", "撤消日期", 90), code("F_code", "交易单号"), text("F_beginDate", "登记日期", 140),
           text("F_endDate", "取衣日期", 90), code("F_KHcode", "会员编号"), text("F_KHname", "会员姓名"),
           memo("F_CXmem", "撤消原因"), text("F_CXemp", "经手人", 70)});
    l.add("FHCXdetailTJ", orderSummary("消费次数", false, true));
    l.add("FHCXdetailTJ1", garmentLines()
                               << flag("F_IFcx", "重洗否") << flag("F_IFqz", "取走否") << memo("F_memo1", "备注"));
    l.add("GQWQdetailTJ", orderSummary("消费次数", true, false));
    l.add("GQWQdetailTJ1", statLines);
    // Reminders and shift handover.
    l.add("wqywawoke",
          {code("F_code", "交易单号"), text("F_beginDate", "登记日期", 140), text("F_endDate", "取衣日期", 90),
           code("F_KHcode", "会员编号"), text("F_KHname", "会员姓名"), number("F_YSprice", "应收金额"),
           number("F_YWnum", "消费次数", 70), number("F_XJ", "现金消费", 80, Money),
           number("F_K", "储值卡消费", 80, Money), number("F_SSprice", "实际消费金额", 90), memo("F_memo1", "收衣备注"),
           memo("F_memo2", "结单备注"), flag("F_IFcx", "重洗否"), flag("F_IFzf", "付款否"),
           number("f_num", "天数", 60)});
    // Two layout names with the same columns; each gets its own list.
    l.add("HYSRawoke1", birthdayList());
    l.add("HYSRawoke2", birthdayList());
    // Every amount of the handover list has a fixed pattern, so its grid shows two decimals
    // whatever the shop's money formats are.
    l.add("EmpJBgl", {text("F_editdate", "交班时间", 140), number("F_begin", "前班结余", 80, Money),
                      number("F_XJ", "现金收入", 80, Money), number("F_K", "储值卡收入", 90, Money),
                      number("F_YY", "营业款总额", 90, Money), number("F_enter", "补充营业款", 90, Money),
                      number("F_out", "上交营业款", 90, Money), number("F_end", "交班金额", 80, Money),
                      text("F_beginEmp", "当班营业员", 90), text("F_endEmp", "接班营业员", 90)});
    return l;
}

// A function-local static is built on the first call and, under the language's rules, only once
// even when two threads ask at the same time.
const Layouts &layouts()
{
    static const Layouts l = buildLayouts();
    return l;
}

} // namespace

// Lower-cases the name to match byKey's keys; an unknown name gets the static empty list, so the
// caller may always keep the returned reference.
const QList<GridDefaultColumn> &DefaultGridColumns(const QString &layoutName)
{
    static const Columns none;
    const auto &by = layouts().byKey;
    const auto it = by.constFind(layoutName.toLower());
    return it == by.cend() ? none : *it;
}

// A copy of the names as buildLayouts spelled them, in the order it added them.
QStringList DefaultGridLayoutNames() { return layouts().names; }

// Walks the layout's columns for one built with code() whose field matches without regard to case,
// and returns its width. WholeCodeWidth("SQMAIN", "f_code") gives 120; a text column, an unknown
// field or an unknown layout gives 0.
int WholeCodeWidth(const QString &layoutName, const QString &field)
{
    for (const GridDefaultColumn &c : DefaultGridColumns(layoutName))
        if (c.wholeCode && field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            return c.width;
    return 0;
}
