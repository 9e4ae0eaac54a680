/*
 * Keeps the main window's actions in one static list and looks them up by code with a linear scan.
 * Finish writes an action's log line, if it has one, through the data module; then, for codes 111
 * and 112, it deletes rows whose code and name are both empty.
 */
#include "ActionTable.h"
#include "DataDm.h"

namespace ActionTable {

const QList<ActionDef> &All()
{
    // Built once on the first call; the pointers that Find returns point into this list and stay
    // valid for the rest of the program.
    static const QList<ActionDef> actions = {
        {"101", "公司信息资料", -1, "公司信息资料设置！"},
        {"102", "更改用户密码", -1, "操作员更改密码设置！"},
        {"103", "用户权限管理", -1, "操作员权限管理！"},
        {"104", "系统当前配置", -1, "自定义项目设置！"},
        {"105", "操作日志管理", 0, "操作员日志管理！"},
        {"106", "数据备份恢复", -1, "数据备份与恢复管理！"},
        {"107", "系统数据清理", -1, "系统数据清理！"},
        {"108", "压缩修复数据", -1, "压缩数据库管理！"},
        {"109", "交班管理", 1, nullptr},
        {"111", "衣物服务价格", -1, nullptr},
        {"112", "会员档案资料", -1, nullptr},
        {"201", "衣物特征资料", 0, "衣物特征资料设置！"},
        {"202", "洗衣服务价格", 0, "衣物洗涤价格设置！"},
        {"203", "会员资料管理", 0, "会员档案管理！"},
        {"204", "会员级别设置", 1, "会员拆扣设置！"},
        {"205", "选项...", -1, "更改选项资料设置！"},
        {"301", "收取衣物", 1, "收取衣物管理！"},
        {"302", "取衣结单", 1, "取衣结单管理！"},
        {"303", "未取衣物提醒", 1, nullptr},
        {"304", "会员生日提醒", 1, nullptr},
        {"305", "添加会员", 1, nullptr},
        {"306", "会员充值", 1, "会员充值！"},
        {"307", "返回重洗", 1, "返回重洗管理！"},
        {"308", "退赔衣物", 1, "退赔衣物管理！"},
        {"309", "撤消订单", 1, "撤消订单管理！"},
        {"401", "收入信息分析图表", 0, nullptr},
        {"402", "收取衣物明细统计", 0, nullptr},
        {"403", "收取衣物汇总统计", 0, nullptr},
        {"404", "会员充值记录统计", 0, nullptr},
        {"405", "会员消费记录统计", 0, nullptr},
        {"406", "索赔衣物记录统计", 0, nullptr},
        {"407", "撤消订单记录统计", 0, nullptr},
        {"408", "返回重洗记录统计", 0, nullptr},
        {"409", "过期未取衣物统计", 0, nullptr},
    };
    return actions;
}

const ActionDef *Find(const QString &code)
{
    // An unknown code gives null; Finish then writes no log line but still runs its code checks.
    for (const ActionDef &d : All())
        if (code == QLatin1String(d.code))
            return &d;
    return nullptr;
}

void Finish(TdmData &dm, const QString &code)
{
    const ActionDef *def = Find(code);
    if (def && def->log)
        dm.WriteLog(QString::fromUtf8(def->log));
    if (code == QLatin1String("111"))
        dm.Exec(QStringLiteral("delete from t_FWprice where F_code = '' and F_name = '' "));
    else if (code == QLatin1String("112"))
        dm.Exec(QStringLiteral("delete from t_Client where F_code = '' and F_name = '' "));
}

} // namespace ActionTable
