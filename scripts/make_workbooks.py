#!/usr/bin/python3
"""Writes the import's example workbook and the workbooks the import tests read.

  make_workbooks.py sample FILE.xls   the example beside the executable
  make_workbooks.py tests FOLDER      prices.xls, members.xls, badprice.xls, far.xls in FOLDER

Needs xlwt (Debian: python3-xlwt).
"""
import datetime
import os
import sys

import xlwt

PRICE_HEAD = ["类型", "编号", "名称", "单位", "单价", "最低折扣", "备注"]
MEMBER_HEAD = ["会员卡号", "会员名称", "会员类型", "联系电话", "性别", "出生日期", "注册日期",
               "会员级别", "会员折扣", "会员积分", "卡上余额", "备注"]
DATE_STYLE = xlwt.easyxf(num_format_str="yyyy-mm-dd")


def write_sheet(book, name, head, rows):
    sheet = book.add_sheet(name)
    for col, text in enumerate(head):
        sheet.write(0, col, text)
    for r, row in enumerate(rows, start=1):
        if row is None:  # a blank row stays blank
            continue
        for col, value in enumerate(row):
            if value is None:
                continue
            if isinstance(value, datetime.date):
                sheet.write(r, col, value, DATE_STYLE)
            else:
                sheet.write(r, col, value)
    return sheet


def sample(path):
    book = xlwt.Workbook(encoding="utf-8")
    write_sheet(book, "衣物服务价格", PRICE_HEAD, [
        ["干洗", "000101", "西服上衣", "件", 25, 0.8, ""],
        ["干洗", "000102", "西裤", "条", 15, 0.8, ""],
        ["水洗", "000201", "衬衫", "件", 8, 0.9, "熨烫另计"],
        ["皮衣", "000301", "皮夹克", "件", 120, 1, "需三天"],
    ])
    write_sheet(book, "会员档案资料", MEMBER_HEAD, [
        ["HY20260101001", "王芳", "折扣卡", "13900001111", "女", datetime.date(1985, 3, 8),
         datetime.date(2026, 1, 1), "普通会员", 9.5, 0, 200, ""],
        ["HY20260101002", "张伟", "折扣卡", "13911112222", "男", datetime.date(1990, 11, 20),
         datetime.date(2026, 1, 1), "普通会员", 9.5, 0, 0, "常客"],
    ])
    book.save(path)


def tests(folder):
    os.makedirs(folder, exist_ok=True)
    book = xlwt.Workbook(encoding="utf-8")
    write_sheet(book, "价格", PRICE_HEAD, [
        ["干洗", "000101", "西服上衣", "件", 25, 0.8, "首行"],
        None,
        ["水洗", "000201", "衬衫", "件", " 1,200.50 ", "0.9", None],
        ["皮衣", "000301", "皮夹克", "件", 120, 1, "末行"],
    ])
    write_sheet(book, "说明", ["说明"], [["第二张表"]])
    book.save(os.path.join(folder, "prices.xls"))

    book = xlwt.Workbook(encoding="utf-8")
    write_sheet(book, "会员", MEMBER_HEAD, [
        ["HY001", "王芳", "折扣卡", "13900001111", "女", datetime.date(1985, 3, 8),
         "2026/12/9", "普通会员", 9.5, 10, 200, ""],
        ["HY002", "张伟", "折扣卡", "13911112222", "男", " 1990 - 11 - 20 ",
         46000, "普通会员", "9.5", None, " 50 ", "常客"],
    ])
    book.save(os.path.join(folder, "members.xls"))

    book = xlwt.Workbook(encoding="utf-8")
    write_sheet(book, "价格", PRICE_HEAD, [
        ["干洗", "000101", "西服上衣", "件", 25, 0.8, ""],
        ["干洗", "000102", "西裤", "条", "面议", 0.8, ""],
        ["干洗", "000103", "大衣", "件", 40, 0.8, ""],
    ])
    book.save(os.path.join(folder, "badprice.xls"))

    # One stray value in the last row and column an .xls has.
    book = xlwt.Workbook(encoding="utf-8")
    sheet = write_sheet(book, "价格", PRICE_HEAD, [["干洗", "000101", "西服上衣", "件", 25, 0.8, ""]])
    sheet.write(65535, 255, "远")
    book.save(os.path.join(folder, "far.xls"))


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("sample", "tests"):
        sys.exit(__doc__)
    if sys.argv[1] == "sample":
        os.makedirs(os.path.dirname(os.path.abspath(sys.argv[2])), exist_ok=True)
        sample(sys.argv[2])
    else:
        tests(sys.argv[2])
