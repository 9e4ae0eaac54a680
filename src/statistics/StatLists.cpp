/*
 * Configures nine statistics screens as variants of TStatScreen. Each builder in the anonymous
 * namespace fills a TStatScreen::Setup with the following: the window name and caption, the grid
 * layout names, which filter controls appear, the client-side filter, money formatting, row
 * colouring, the statement function and the fetch mode. Each class hands its Setup to the
 * TStatScreen constructor and overrides PrintJob and DesignJob to choose a report file for a
 * numbered request. The four screens with a second grid call AddMenus, so that menu items 1 and 2
 * reach those overrides. Every override builds its result with the job helper.
 */
#include "StatLists.h"
#include <QToolButton>

using Setup = TStatScreen::Setup;

namespace {

// kTaken is the client-side filter that hides rows whose F_IFqz is true; TStatScreen sets it on
// QryTable and switches it as the taken box changes.
const QString kTaken = QStringLiteral("F_IFqz = false");

// withDetail makes Print and Design pass QryDetail as the second dataset; a memo entry is added
// only when a memo name is given, so job("x.fr3") carries no texts.
StatPrintJob job(const char *file, bool detail = false, const QString &memo = QString(),
                 const QString &text = QString())
{
    StatPrintJob j;
    j.file = QString::fromLatin1(file);
    j.withDetail = detail;
    if (!memo.isEmpty())
        j.texts.insert(memo, text);
    return j;
}

// Garment-line screen: it shows the taken box and both flag groups, hides taken rows on the
// client, fetches rows on demand and colours rows by the taken rule.
Setup lineList()
{
    Setup s;
    s.name = QStringLiteral("frmSQYWdetailTJ");
    s.caption = QStringLiteral("收取衣物明细统计列表");
    s.layout1 = QStringLiteral("SQYWdetailTJ");
    s.exportTitle = s.caption;
    // Both fields are set to true by the chained assignment.
    s.takenBox = s.flags = true;
    s.clientFilter = kTaken;
    // money1 is passed to ApplyMoneyFormats for the first grid on first show; zero would skip that
    // step.
    s.money1 = 3;
    s.colours1 = TStatScreen::TakenRule;
    s.onDemand = true;
    // The lambda calls the one-argument form of GarmentLines, leaving its second argument to the
    // default that todaysIntake overrides.
    s.statement = [](const StatQueries::Filter &f) { return StatQueries::GarmentLines(f); };
    // This tells DoQuery that, with the box clear, the statement already omits taken rows, so the
    // client filter can be turned off and on-demand pages need not all be read to filter them.
    s.statementDropsTaken = true;
    return s;
}

Setup orderSummary()
{
    Setup s;
    s.name = QStringLiteral("frmSQYWtotalTJ");
    s.caption = QStringLiteral("收取衣物汇总统计列表");
    s.layout1 = QStringLiteral("SQYWtotalTJ");
    // A non-empty layout2 makes TStatScreen build QryDetail and the second grid under a splitter.
    s.layout2 = QStringLiteral("SQYWtotalTJ1");
    s.exportTitle = s.caption;
    s.takenBox = s.flags = true;
    s.clientFilter = kTaken;
    s.money1 = 2;
    s.colours1 = s.colours2 = TStatScreen::TakenRule;
    s.onDemand = true;
    s.statement = StatQueries::OrderSummary;
    // The statement keeps only open orders whatever the box says.
    s.statementDropsTaken = true;
    return s;
}

// Member recharge screen: a single date range with its own label, member text filters with the
// type combo and the disabled-member box, no service-type combo, and rows with F_flag set hidden
// on the client until that box is ticked.
Setup recharges()
{
    Setup s;
    s.name = QStringLiteral("frmHYCZdetailTJ");
    s.caption = QStringLiteral("会员充值记录统计列表");
    s.layout1 = QStringLiteral("HYCZdetailTJ");
    s.exportTitle = s.caption;
    s.rangeLabel = QStringLiteral("充值日期：自");
    // TStatScreen builds the second pair of pickers only when freeLabel is non-empty, so clearing
    // it removes the second range.
    s.freeLabel.clear();
    s.texts = TStatScreen::MemberTexts;
    s.serviceType = false;
    s.clientFilter = QStringLiteral("F_flag = false");
    s.money1 = 2;
    // DisabledMember colours whole rows by F_flag rather than by the taken field.
    s.colours1 = TStatScreen::DisabledMember;
    s.statement = StatQueries::Recharges;
    return s;
}

// Consumption screen: same filter controls and taken filtering as the garment lines, with its own
// statement and on-demand fetching.
Setup consumption()
{
    Setup s;
    s.name = QStringLiteral("frmHYXFdetailTJ");
    s.caption = QStringLiteral("会员消费记录汇总统计列表");
    s.layout1 = QStringLiteral("HYXFdetailTJ");
    s.exportTitle = s.caption;
    s.takenBox = s.flags = true;
    s.clientFilter = kTaken;
    s.money1 = 2;
    s.colours1 = TStatScreen::TakenRule;
    s.statement = StatQueries::Consumption;
    s.onDemand = true;
    return s;
}

// Compensation screen: no taken box and no client filter, so applyClientFilter does nothing here;
// only the detail grid is coloured.
Setup compensations()
{
    Setup s;
    s.name = QStringLiteral("frmSPYWdetailTJ");
    s.caption = QStringLiteral("索赔衣物记录汇总统计列表");
    s.layout1 = QStringLiteral("SPYWdetailTJ");
    s.layout2 = QStringLiteral("SPYWdetailTJ1");
    s.exportTitle = s.caption;
    s.money1 = 2;
    s.colours2 = TStatScreen::TakenRule;
    s.statement = StatQueries::Compensations;
    return s;
}

// Cancelled-order screen: flag groups only, no client filter and no money formatting.
Setup cancelled()
{
    Setup s;
    s.name = QStringLiteral("frmCXDDdetailTJ");
    s.caption = QStringLiteral("撤消订单查询统计列表");
    s.layout1 = QStringLiteral("CXDDdetailTJ");
    s.exportTitle = s.caption;
    s.flags = true;
    s.statement = StatQueries::Cancelled;
    return s;
}

// Re-washed screen: the master grid colours taken rows and F_IFqz cells only, while the detail
// grid also marks the compensation and re-wash columns.
Setup rewashed()
{
    Setup s;
    s.name = QStringLiteral("frmFHCXdetailTJ");
    s.caption = QStringLiteral("返回重洗查询统计列表");
    s.layout1 = QStringLiteral("FHCXdetailTJ");
    s.layout2 = QStringLiteral("FHCXdetailTJ1");
    s.exportTitle = s.caption;
    s.takenBox = true;
    s.clientFilter = kTaken;
    s.money1 = 2;
    s.colours1 = TStatScreen::TakenOnly;
    s.colours2 = TStatScreen::TakenRule;
    s.statement = StatQueries::Rewashed;
    return s;
}

// Overdue screen: two date ranges, one per label, with an export title that differs from the
// caption.
Setup overdue()
{
    Setup s;
    s.name = QStringLiteral("frmGQWQdetailTJ");
    s.caption = QStringLiteral("过期未取衣物查询统计列表");
    s.layout1 = QStringLiteral("GQWQdetailTJ");
    s.layout2 = QStringLiteral("GQWQdetailTJ1");
    s.exportTitle = QStringLiteral("过期未取衣物查询汇总统计列表");
    s.rangeLabel = QStringLiteral("取衣日期：自");
    s.freeLabel = QStringLiteral("登记日期：自");
    s.money1 = 2;
    s.colours1 = s.colours2 = TStatScreen::TakenRule;
    s.onDemand = true;
    s.statement = StatQueries::Overdue;
    return s;
}

// Starts from the garment-line setup and changes only what differs.
Setup todaysIntake()
{
    Setup s = lineList();
    s.name = QStringLiteral("frmDTSQdetailTJ");
    s.caption = QStringLiteral("当天收取衣物统计列表");
    s.exportTitle = s.caption;
    // Without the period choice, the range pickers are always visible, and showEvent presets them
    // to today and ticks them.
    s.periodChoice = false;
    s.rangeLabel = QStringLiteral("收取日期：自");
    // Clearing flags removes both flag groups, so CurrentFilter reports All for each.
    s.flags = false;
    // All rows are read at once.
    s.onDemand = false;
    // The box only switches the client filter here.
    s.statement = [](const StatQueries::Filter &f) { return StatQueries::GarmentLines(f, false); };
    // With statementDropsTaken false, the statement keeps taken rows and kTaken alone hides them
    // while the box is clear.
    s.statementDropsTaken = false;
    return s;
}

} // namespace

TfrmSQYWdetailTJ::TfrmSQYWdetailTJ(QWidget *parent) : TStatScreen(lineList(), parent) {}
// The index is ignored because this screen has no print menu; the MemoDate memo receives the range
// text.
StatPrintJob TfrmSQYWdetailTJ::PrintJob(int) const
{
    return job("frSQYWdetailTJ.fr3", false, QStringLiteral("MemoDate"), RangeText(QStringLiteral("登记日期：")));
}
StatPrintJob TfrmSQYWdetailTJ::DesignJob(int) const { return job("frSQYWdetailTJ.fr3"); }

TfrmSQYWtotalTJ::TfrmSQYWtotalTJ(QWidget *parent) : TStatScreen(orderSummary(), parent)
{
    AddMenus(QStringLiteral("打印收取衣物汇总列表"), QStringLiteral("打印收取衣物单据详单"),
             QStringLiteral("设置收取衣物汇总列表"), QStringLiteral("设置收取衣物单据详单"));
}
StatPrintJob TfrmSQYWtotalTJ::PrintJob(int which) const
{
    // Index 2 prints the detail report with QryDetail; index 1 fills memDate with a different
    // lead; any other index prints the summary report with MemoDate.
    if (which == 2)
        return job("frSQYWtotalTJ1.fr3", true);
    if (which == 1)
        return job("frSQYWtotalTJ.fr3", false, QStringLiteral("memDate"), RangeText(QStringLiteral("统计日期：")));
    return job("frSQYWtotalTJ.fr3", false, QStringLiteral("MemoDate"), RangeText(QStringLiteral("登记日期：")));
}
StatPrintJob TfrmSQYWtotalTJ::DesignJob(int which) const
{
    // Only index 2 designs the detail report; any other index designs the summary report without
    // detail.
    return which == 2 ? job("frSQYWtotalTJ1.fr3", true) : job("frSQYWtotalTJ.fr3");
}

TfrmHYCZdetailTJ::TfrmHYCZdetailTJ(QWidget *parent) : TStatScreen(recharges(), parent) {}
StatPrintJob TfrmHYCZdetailTJ::PrintJob(int) const
{
    return job("frHYCZdetailTJ.fr3", false, QStringLiteral("MemoDate"), RangeText(QStringLiteral("充值日期：")));
}
StatPrintJob TfrmHYCZdetailTJ::DesignJob(int) const { return job("frHYCZdetailTJ.fr3"); }

TfrmHYXFdetailTJ::TfrmHYXFdetailTJ(QWidget *parent) : TStatScreen(consumption(), parent) {}
StatPrintJob TfrmHYXFdetailTJ::PrintJob(int) const
{
    return job("frHYXFdetailTJ.fr3", false, QStringLiteral("MemoDate"), RangeText(QStringLiteral("登记日期：")));
}
StatPrintJob TfrmHYXFdetailTJ::DesignJob(int) const { return job("frHYXFdetailTJ.fr3"); }

TfrmSPYWdetailTJ::TfrmSPYWdetailTJ(QWidget *parent) : TStatScreen(compensations(), parent)
{
    AddMenus(QStringLiteral("打印索赔衣物汇总列表"), QStringLiteral("打印索赔衣物单据表单"),
             QStringLiteral("设置索赔衣物汇总列表"), QStringLiteral("设置索赔衣物记录表单"));
}
StatPrintJob TfrmSPYWdetailTJ::PrintJob(int which) const
{
    // Index 2 is the detail report; every other index prints the summary report with the range in
    // memoDate.
    if (which == 2)
        return job("frSPYWdetailTJ1.fr3", true);
    return job("frSPYWdetailTJ.fr3", false, QStringLiteral("memoDate"), RangeText(QStringLiteral("统计日期：")));
}
StatPrintJob TfrmSPYWdetailTJ::DesignJob(int which) const
{
    return which == 2 ? job("frSPYWdetailTJ1.fr3", true) : job("frSPYWdetailTJ.fr3");
}

TfrmCXDDdetailTJ::TfrmCXDDdetailTJ(QWidget *parent) : TStatScreen(cancelled(), parent) {}
StatPrintJob TfrmCXDDdetailTJ::PrintJob(int) const
{
    return job("frCXDDdetailTJ.fr3", false, QStringLiteral("MemoDate"), RangeText(QStringLiteral("登记日期：")));
}
StatPrintJob TfrmCXDDdetailTJ::DesignJob(int) const { return job("frCXDDdetailTJ.fr3"); }

TfrmFHCXdetailTJ::TfrmFHCXdetailTJ(QWidget *parent) : TStatScreen(rewashed(), parent)
{
    AddMenus(QStringLiteral("打印返回重洗汇总列表"), QStringLiteral("打印返回重洗记录表单"),
             QStringLiteral("设置返回重洗汇总列表"), QStringLiteral("设置返回重洗记录表单"));
}
StatPrintJob TfrmFHCXdetailTJ::PrintJob(int which) const
{
    // Both reports carry the MemoDate text; only index 2 adds the detail dataset.
    return job(which == 2 ? "frFHCXdetailTJ1.fr3" : "frFHCXdetailTJ.fr3", which == 2, QStringLiteral("MemoDate"),
               RangeText(QStringLiteral("统计日期：")));
}
StatPrintJob TfrmFHCXdetailTJ::DesignJob(int which) const
{
    return which == 2 ? job("frFHCXdetailTJ1.fr3", true) : job("frFHCXdetailTJ.fr3");
}

TfrmGQWQdetailTJ::TfrmGQWQdetailTJ(QWidget *parent) : TStatScreen(overdue(), parent)
{
    AddMenus(QStringLiteral("打印过期未取衣物汇总列表"), QStringLiteral("打印过期未取衣物记录表单"),
             QStringLiteral("设置过期未取衣物汇总列表"), QStringLiteral("设置过期未取衣物记录表单"), true);
}
StatPrintJob TfrmGQWQdetailTJ::PrintJob(int which) const
{
    // Print and Design both return at once on a job with no file, so index 0 does nothing.
    if (which == 0)
        return {}; // the face only opens the menu
    return job(which == 2 ? "frGQWQdetailTJ1.fr3" : "frGQWQdetailTJ.fr3", which == 2, QStringLiteral("MemoDate"),
               RangeText(QStringLiteral("统计日期：")));
}
StatPrintJob TfrmGQWQdetailTJ::DesignJob(int which) const
{
    if (which == 0)
        return {};
    return which == 2 ? job("frGQWQdetailTJ1.fr3", true) : job("frGQWQdetailTJ.fr3");
}

TfrmDTSQdetailTJ::TfrmDTSQdetailTJ(QWidget *parent) : TStatScreen(todaysIntake(), parent) {}
StatPrintJob TfrmDTSQdetailTJ::PrintJob(int) const
{
    return job("frDTSQdetailTJ.fr3", false, QStringLiteral("MemoDate"), RangeText(QStringLiteral("登记日期：")));
}
StatPrintJob TfrmDTSQdetailTJ::DesignJob(int) const { return job("frDTSQdetailTJ.fr3"); }
