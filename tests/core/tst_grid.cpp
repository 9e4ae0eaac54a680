/*
 * Qt Test cases for the grid widget and the layout, format, sort, menu and print operations that
 * act on it, each run against a fresh temporary database. init builds the same fixture each time:
 * four bill lines, two cfg_Grid layouts, a query over the lines and a shown grid with five
 * designed columns bound to that query. The cases then drive the grid through the public
 * operations, the popup menu, header clicks and dialogs answered by ModalScript. They check the
 * result both on the widget and in the cfg_Grid rows. Messages are caught by MessageRecorder, so a
 * case can assert exactly which reports were raised.
 */
#include "GridOps.h"
// The grid widget and the data module's grid operations: layouts in cfg_Grid, the field
// list, money formats, footers, title sorting, the popup menu and printing.
#include "Clock.h"
#include "DBGridEh.h"
#include "GridPrint.h"
#include "PubUnit.h"
#include "TestSupport.h"
#include "ufrmDispFieldXZ.h"
#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QToolTip>
#include <QtTest>

// Owns the fixture objects and tears them down between cases, so no case sees the widths, filters
// or formats another case left behind.
class TestGrid : public QObject {
    Q_OBJECT
private:
    // Temporary database that holds XYbillD and cfg_Grid; both m_qry and every layout operation
    // reach it through its connection.
    std::unique_ptr<TempDb> m_db;
    // Query the grid shows, named QryMain, over all bill lines ordered by F_ID, so row 0 is B001
    // and row 3 is B004.
    std::unique_ptr<Dataset> m_qry;
    // Grid under test; it keeps a pointer to m_qry, so it must be destroyed before the query is.
    std::unique_ptr<DBGridEh> m_grid;
    // Scratch directory for the printed PDF; it is removed together with the test object.
    QTemporaryDir m_out;

    // The designed columns of the screen, before any layout.
    static const QStringList &designed()
    {
        // The titles init gives these columns are the names without the leading "F_", for example
        // "YWname".
        static const QStringList f{"F_code", "F_YWname", "F_amount", "F_totalprice", "F_memo1"};
        return f;
    }

    // Reads the displayed text of one column for every record of the query, so the result shows
    // formatting and row order as the user sees them.
    QStringList columnTexts(int column) const
    {
        QStringList l;
        for (int r = 0; r < m_qry->recordCount(); ++r)
            l << m_grid->cellText(r, column);
        return l;
    }

    // The where text is pasted into the SQL as it stands; the default "1=1" counts every cfg_Grid
    // row of every layout.
    int cfgRows(const QString &where = QStringLiteral("1=1"))
    {
        return m_db->dm().QueryInt(QStringLiteral("select count(*) from cfg_Grid where ") + where);
    }

    // cfg_Grid rows of the test layouts, one text per row, to see that nothing changed.
    QStringList layoutSnapshot()
    {
        // Opens its own dataset on the same connection, so the snapshot does not move the grid's
        // current record.
        Dataset q(&m_db->cnn(), QStringLiteral("snap"));
        // Ordering by F_ID keeps the row order fixed, so two snapshots compare equal exactly when
        // no stored value changed.
        q.setSql(QStringLiteral("select * from cfg_Grid where F_name in ('TstLines','Other') order by F_ID"));
        q.open();
        QStringList l;
        for (int r = 0; r < q.recordCount(); ++r) {
            QStringList cols;
            for (int c = 0; c < q.fieldCount(); ++c)
                cols << q.textAt(r, c);
            l << cols.join(QLatin1Char('|'));
        }
        return l;
    }

    // Returns one stored column of the TstLines row for the given field, as text; SaveGridLayout
    // results are read back through this.
    QString cfgText(const QString &field, const QString &column)
    {
        return m_db->dm().QueryString(QStringLiteral("select ") + column +
                                      QStringLiteral(" from cfg_Grid where F_name = 'TstLines' and F_FieldName = '") +
                                      field + QStringLiteral("'"));
    }

    // Clicks the middle of the section, in header viewport coordinates, so the press lands on the
    // section itself and not on a resize handle at its edge.
    void clickHeader(DBGridEh *g, int column)
    {
        QHeaderView *h = g->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2));
    }

private Q_SLOTS:
    // Runs before every case, so each one starts with four unsorted lines, the designed columns
    // and the three money formats below.
    void init()
    {
        m_db = std::make_unique<TempDb>();
        // A fixed clock makes the date written by the print footer the same on every run.
        Clock::setFixed(QDateTime(QDate(2024, 1, 20), QTime(10, 0)));
        // Totals by design: F_totalprice sums to 25+30+80+33 = 168 and F_amount to 2+1+1+4 = 8;
        // B002 is the only line with F_IFqz set.
        m_db->exec(QStringLiteral(
            "insert into XYbillD(F_code,F_YWname,F_price,F_amount,F_totalprice,F_memo1,F_IFqz) values"
            "('B001','衬衫',12.5,2,25,'b',0),('B002','西裤',30,1,30,'a',1),"
            "('B003','大衣',80,1,80,'c',0),('B004','领带',8.25,4,33,'d',0);"
            // Rows in another order than F_Order; the empty field name is no column.
            "insert into cfg_Grid(F_name,F_FieldName,F_Caption,F_Width,F_Visible,F_ReadOnly,F_DisplayFormat,"
            "F_FooterValue,F_FooterType,F_Alignment,F_Order) values"
            "('TstLines','F_totalprice','金额',90,1,1,'0.00','',2,5,2),"
            "('TstLines','F_code','单号',70,1,0,'','合计',1,1,0),"
            "('TstLines','','空',50,1,0,'','',0,0,1),"
            "('TstLines','F_YWname','衣物',120,0,0,'','',0,0,1),"
            "('TstLines','F_memo1','备注',60,1,0,'','x',9,2,3),"
            "('Other','F_price','单价',80,1,0,'','',0,0,0)"));
        // The name QryMain is the dataset's name within the grid's owner; the tests never look it
        // up by that name.
        m_qry = std::make_unique<Dataset>(&m_db->cnn(), QStringLiteral("QryMain"));
        m_qry->setSql(QStringLiteral("select * from XYbillD order by F_ID"));
        m_qry->open();
        // The grid is created after the query is open, so setDataset sees the fields at once.
        m_grid = std::make_unique<DBGridEh>();
        m_grid->setObjectName(QStringLiteral("DBGridEh1"));
        m_grid->setDataset(m_qry.get());
        // Adds the columns in the designed order, each 80 wide; LoadGridLayout starts from this
        // set.
        for (const QString &f : designed())
            m_grid->addColumn(f, f.mid(2), 80);
        m_grid->resize(700, 300);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        // The tester is parented to the grid, so it is destroyed with it and checks every model
        // change the cases cause.
        new QAbstractItemModelTester(m_grid->gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     m_grid.get());
        // ApplyMoneyFormats reads these globals; moneyFormats compares columns against the same
        // globals instead of against literal patterns.
        QuantityFormat = TdmData::NumberFormat(1, 1);
        PriceFormat = TdmData::NumberFormat(3, 2);
        AmountFormat = TdmData::NumberFormat(0, 3);
    }

    // The reset order follows ownership: the grid points to the query and the query points to the
    // database connection.
    void cleanup()
    {
        m_grid.reset();
        m_qry.reset();
        m_db.reset();
    }

    // A layout name with no cfg_Grid rows is expected to leave the designed columns, their order
    // and titles as they were, without any message.
    void layoutWithoutRowsKeepsDesign()
    {
        MessageRecorder rec;
        // An unknown name is not an error: rec stays empty.
        LoadGridLayout(m_db->dm(), m_grid.get(), QStringLiteral("nosuchlayout"));
        QCOMPARE(m_grid->fieldNames(), designed());
        QCOMPARE(m_grid->columnAt(1)->title(), QStringLiteral("YWname"));
        QCOMPARE(rec.count(), 0);
    }

    // The three rows differ only in case, so the lookup of F_name must ignore case.
    void loadLayout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("as stored") << "TstLines";
        QTest::newRow("lower case") << "tstlines";
        QTest::newRow("upper case") << "TSTLINES";
    }
    // Loading TstLines keeps four of its five rows: the row whose F_FieldName is empty makes no
    // column.
    void loadLayout()
    {
        QFETCH(QString, name);
        MessageRecorder rec;
        LoadGridLayout(m_db->dm(), m_grid.get(), name);
        QCOMPARE(rec.count(), 0);
        // The order follows F_Order (0, 1, 2, 3) and not the order of insertion; F_price, which is
        // missing from the layout, is dropped.
        QCOMPARE(m_grid->fieldNames(), (QStringList{"F_code", "F_YWname", "F_totalprice", "F_memo1"}));

        struct Want {
            QString title;
            int width;
            bool visible, readOnly;
            QString pattern;
            int footerType;
            QString footerValue;
            int alignment;
            Qt::Alignment shown;
        };
        // alignment is the stored value as the column keeps it; shown is where the cell text is
        // drawn (0 left, 1 centre, 2 right).
        const QList<Want> want{
            {"单号", 70, true, false, "", 1, "合计", 1, Qt::AlignHCenter},
            {"衣物", 120, false, false, "", 0, "", 0, Qt::AlignLeft},
            // 5 is no alignment: the number keeps its default place on the right.
            {"金额", 90, true, true, "0.00", 2, "", -1, Qt::AlignRight},
            // A footer kind other than 1 or 2 is none.
            {"备注", 60, true, false, "", 0, "x", 2, Qt::AlignRight},
        };
        for (int i = 0; i < want.size(); ++i) {
            const DBGridColumn *c = m_grid->columnAt(i);
            const Want &w = want[i];
            QCOMPARE(c->title(), w.title);
            QCOMPARE(c->width(), w.width);
            QCOMPARE(c->visible(), w.visible);
            QCOMPARE(c->readOnly(), w.readOnly);
            QCOMPARE(c->displayFormat(), w.pattern);
            QCOMPARE(c->footerDisplayFormat(), w.pattern);
            QCOMPARE(c->footerType(), w.footerType);
            QCOMPARE(c->footerValue(), w.footerValue);
            QCOMPARE(c->alignment(), w.alignment);
            // Only the horizontal bits are compared, because the cell may also carry a vertical
            // alignment.
            QCOMPARE(m_grid->cellAlignment(i) & Qt::AlignHorizontal_Mask, w.shown);
            QCOMPARE(m_grid->horizontalHeader()->isSectionHidden(i), !w.visible);
            // A hidden section is not given a width to check, so only visible columns are compared
            // with the stored width.
            if (w.visible)
                QCOMPARE(m_grid->horizontalHeader()->sectionSize(i), w.width);
            // Header titles come from the layout, but they are always centred, whatever the
            // column's own alignment is.
            QCOMPARE(m_grid->gridModel()->headerData(i, Qt::Horizontal).toString(), w.title);
            QCOMPARE(m_grid->gridModel()->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                     int(Qt::AlignCenter));
        }
        // The pattern reaches the cells and the footer; the fixed text stands in its footer.
        QCOMPARE(columnTexts(2), (QStringList{"25.00", "30.00", "80.00", "33.00"}));
        // The footer of type 2 sums the column, 25+30+80+33 = 168, and shows it with the cell
        // pattern "0.00"; type 1 shows the stored value, and memo1's type 9 shows nothing.
        QCOMPARE(m_grid->footerText(2), QStringLiteral("168.00"));
        QCOMPARE(m_grid->footerText(0), QStringLiteral("合计"));
        QCOMPARE(m_grid->footerText(3), QString());
        // Read-only comes from the layout.
        QVERIFY(!(m_grid->gridModel()->flags(m_grid->gridModel()->index(0, 2)) & Qt::ItemIsEditable));
        // F_memo1 is stored with F_ReadOnly 0, so its cells stay editable.
        QVERIFY(m_grid->gridModel()->flags(m_grid->gridModel()->index(0, 3)) & Qt::ItemIsEditable);
    }

    void loadFailureReports()
    {
        // Without the table, the layout query fails instead of returning no rows.
        m_db->exec(QStringLiteral("alter table cfg_Grid rename to cfg_Grid_gone"));
        MessageRecorder rec;
        LoadGridLayout(m_db->dm(), m_grid.get(), QStringLiteral("TstLines"));
        // The failure is reported exactly once as an error, and the designed columns survive
        // untouched.
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{DmText::OperFailed, MessError}}));
        QCOMPARE(m_grid->fieldNames(), designed());
    }

    // The order saved to cfg_Grid is the order shown on screen, not the order in which columns
    // were added, and a reload must rebuild it.
    void saveRestoresOrder()
    {
        TdmData &dm = m_db->dm();
        LoadGridLayout(dm, m_grid.get(), QStringLiteral("TstLines"));
        // The user drags "备注" to the front and widens "单号".
        QHeaderView *h = m_grid->horizontalHeader();
        // Moves F_memo1, visual index 3 after loading, to the front; this changes the visual order
        // only, not the logical indexes.
        h->moveSection(h->visualIndex(3), 0);
        // After the move, visual position 1 holds F_code, so this widens F_code from 70 to 110.
        h->resizeSection(h->logicalIndex(1), 110);
        QCoreApplication::processEvents();
        const QStringList order{"F_memo1", "F_code", "F_YWname", "F_totalprice"};
        QCOMPARE(m_grid->fieldNames(), order);
        QCOMPARE(m_grid->fieldNames(), order); // reading the order again does not move anything
        m_grid->column(QStringLiteral("F_YWname"))->setVisible(true);
        m_grid->column(QStringLiteral("F_totalprice"))->setTitle(QStringLiteral("总金额"));
        MessageRecorder rec;
        // Saves over the existing TstLines rows with this grid's widths, order, visibility and
        // titles.
        SaveGridLayout(dm, m_grid.get(), QStringLiteral("TstLines"));
        QCOMPARE(rec.count(), 0);

        // Each F_Order is the field's visual position: F_memo1 0, F_code 1, F_YWname 2,
        // F_totalprice 3.
        for (int i = 0; i < order.size(); ++i)
            QCOMPARE(cfgText(order[i], QStringLiteral("F_Order")), QString::number(i));
        QCOMPARE(cfgText(QStringLiteral("F_code"), QStringLiteral("F_Width")), QStringLiteral("110"));
        QCOMPARE(cfgText(QStringLiteral("F_YWname"), QStringLiteral("F_Visible")), QStringLiteral("True"));
        // The column without an alignment of its own stores where it shows: right.
        QCOMPARE(cfgText(QStringLiteral("F_totalprice"), QStringLiteral("F_Alignment")), QStringLiteral("2"));
        // The footer kind 9, loaded as none, is written back as 0.
        QCOMPARE(cfgText(QStringLiteral("F_memo1"), QStringLiteral("F_FooterType")), QStringLiteral("0"));

        // A second grid with no designed columns shows that the layout alone rebuilds the order,
        // width, title, visibility, pattern and footer.
        DBGridEh again;
        again.setDataset(m_qry.get());
        LoadGridLayout(dm, &again, QStringLiteral("tstlines"));
        QCOMPARE(again.fieldNames(), order);
        QCOMPARE(again.column(QStringLiteral("F_code"))->width(), 110);
        QCOMPARE(again.column(QStringLiteral("F_totalprice"))->title(), QStringLiteral("总金额"));
        QVERIFY(again.column(QStringLiteral("F_YWname"))->visible());
        QCOMPARE(again.column(QStringLiteral("F_totalprice"))->displayFormat(), QStringLiteral("0.00"));
        QCOMPARE(again.column(QStringLiteral("F_totalprice"))->footerType(), 2);
    }

    // Saving writes only to the rows the layout already has; a grid column without a row gets no
    // new row.
    void saveLeavesUnknownColumns()
    {
        TdmData &dm = m_db->dm();
        LoadGridLayout(dm, m_grid.get(), QStringLiteral("TstLines"));
        // F_price is present in the Other layout only, which makes it easy to see whether save
        // mixes up layouts.
        m_grid->addColumn(QStringLiteral("F_price"), QStringLiteral("单价"), 75);
        const int before = cfgRows();
        MessageRecorder rec;
        SaveGridLayout(dm, m_grid.get(), QStringLiteral("TstLines"));
        QCOMPARE(rec.count(), 0);
        // The row count of cfg_Grid as a whole is unchanged, so no insert took place.
        QCOMPARE(cfgRows(), before);
        QCOMPARE(cfgRows(QStringLiteral("F_name = 'TstLines' and F_FieldName = 'F_price'")), 0);
        // The row of the same field in another layout is not touched.
        QCOMPARE(m_db->dm().QueryInt(QStringLiteral("select F_Width from cfg_Grid where F_name = 'Other'")), 80);
    }

    // Each column is updated on its own, and a failing update neither stops the loop nor raises
    // more than one message.
    void saveFailureReportsOnce()
    {
        TdmData &dm = m_db->dm();
        LoadGridLayout(dm, m_grid.get(), QStringLiteral("TstLines"));
        // The trigger aborts updates of the F_code and F_totalprice rows only; updates of the
        // other two rows go through.
        m_db->exec(QStringLiteral("create trigger lockrows before update on cfg_Grid "
                                  "when old.F_FieldName in ('F_code','F_totalprice') "
                                  "begin select raise(abort, 'locked'); end"));
        // Every column gets a new width, so every row needs an update.
        for (int i = 0; i < m_grid->columnCount(); ++i)
            m_grid->columnAt(i)->setWidth(33);
        MessageRecorder rec;
        SaveGridLayout(dm, m_grid.get(), QStringLiteral("TstLines"));
        // One message for the save, not one per failing column.
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{DmText::OperFailed, MessError}}));
        // The columns after a failing one are still saved.
        QCOMPARE(cfgText(QStringLiteral("F_YWname"), QStringLiteral("F_Width")), QStringLiteral("33"));
        // F_memo1 comes after the second failing column, F_totalprice, in the saved order, and is
        // still written.
        QCOMPARE(cfgText(QStringLiteral("F_memo1"), QStringLiteral("F_Width")), QStringLiteral("33"));
        // The locked row keeps its loaded width of 70.
        QCOMPARE(cfgText(QStringLiteral("F_code"), QStringLiteral("F_Width")), QStringLiteral("70"));
    }

    void chooseColumns_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("确定 applies the ticks") << true;
        QTest::newRow("取消 changes nothing") << false;
    }
    // The first popup action opens the field chooser; ticks map to column visibility, and neither
    // answer writes to cfg_Grid.
    void chooseColumns()
    {
        QFETCH(bool, ok);
        LoadGridLayout(m_db->dm(), m_grid.get(), QStringLiteral("TstLines"));
        // Taken after loading, so the comparison at the end catches any write made by the chooser.
        const QStringList before = layoutSnapshot();
        QStringList lines;
        QList<bool> ticked;
        ModalScript modal;
        // The script answers the modal chooser: it records the lines and ticks, then flips the
        // first two and closes with the button this row chooses.
        modal.then([&](QDialog *d) {
            auto *dlg = qobject_cast<TFrmDispFieldXZ *>(d);
            // Any other dialog is rejected, so an unexpected modal shows up as a failed count
            // instead of hanging the case.
            if (!dlg || d->windowTitle() != QStringLiteral("字段列表"))
                return int(QDialog::Rejected);
            auto *list = d->findChild<QListWidget *>(QStringLiteral("CheckListBox1"));
            // The list shows one line per column, in column order, with the title as text and the
            // tick as visibility.
            for (int i = 0; i < list->count(); ++i) {
                lines << list->item(i)->text();
                ticked << (list->item(i)->checkState() == Qt::Checked);
            }
            list->item(0)->setCheckState(Qt::Unchecked); // 单号 off
            list->item(1)->setCheckState(Qt::Checked);   // 衣物 on
            (ok ? dlg->btnOK : dlg->btnCancel)->click();
            // The dialog's result after the click is returned, so the chooser sees the same
            // outcome a user's click would give.
            return d->result();
        });
        // The popup menu is read from the grid and not shown; the action is triggered directly.
        QMenu *menu = m_grid->popupMenu();
        QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("显示字段列表"));
        menu->actions().value(0)->trigger();
        // Exactly one modal dialog is opened by the action.
        QCOMPARE(modal.seen.size(), 1);
        QCOMPARE(lines, (QStringList{"单号", "衣物", "金额", "备注"}));
        QCOMPARE(ticked, (QList<bool>{true, false, true, true}));
        QList<bool> visible;
        for (int i = 0; i < m_grid->columnCount(); ++i)
            visible << m_grid->columnAt(i)->visible();
        // With OK the ticks apply, so F_code is hidden and F_YWname shown; with Cancel the loaded
        // visibility stays.
        QCOMPARE(visible, ok ? (QList<bool>{false, true, true, true}) : (QList<bool>{true, false, true, true}));
        QCOMPARE(m_grid->horizontalHeader()->isSectionHidden(0), ok);
        // Changing visibility here is not saved; only the save action writes the layout.
        QCOMPARE(layoutSnapshot(), before);
    }

    // Each row gives the kind passed to ApplyMoneyFormats, a field name, the expected pattern and
    // the expected footer type.
    void moneyFormats_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("pattern"); // "Q", "P", "A" or "old" (unchanged)
        QTest::addColumn<int>("footerType");
        QTest::newRow("1 unit price") << 1 << "F_price"
                                      << "P" << 1;
        QTest::newRow("1 rate") << 1 << "F_rate"
                                << "Q" << 1;
        QTest::newRow("1 rate overrides price") << 1 << "F_price_rate"
                                                << "Q" << 1;
        QTest::newRow("1 no underscore before price") << 1 << "F_totalprice"
                                                      << "old" << 1;
        QTest::newRow("2 price") << 2 << "F_price"
                                 << "A" << 2;
        QTest::newRow("2 amount of money") << 2 << "F_totalprice"
                                           << "A" << 2;
        QTest::newRow("2 quantity untouched") << 2 << "F_amount"
                                              << "old" << 1;
        QTest::newRow("3 unit price") << 3 << "F_price"
                                      << "P" << 1;
        QTest::newRow("3 quantity") << 3 << "F_amount"
                                    << "Q" << 2;
        QTest::newRow("3 totalprice overrides price") << 3 << "F_totalprice"
                                                      << "A" << 2;
        QTest::newRow("3 upper-case name") << 3 << "F_TOTALPRICE"
                                           << "A" << 2;
        QTest::newRow("3 other field") << 3 << "F_code"
                                       << "old" << 1;
    }
    // A single column starts with the pattern "old" and footer type 1, so any change
    // ApplyMoneyFormats makes is visible.
    void moneyFormats()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(QString, pattern);
        QFETCH(int, footerType);
        // Clearing first makes the column under test the only one, whatever name the row gives.
        m_grid->clearColumns();
        DBGridColumn *c = m_grid->addColumn(field);
        c->setDisplayFormat(QStringLiteral("old"));
        c->setFooterDisplayFormat(QStringLiteral("old"));
        c->setFooterType(1);
        // The rows expect kind 1 to give price-like names the price format and rate-like names the
        // quantity format, with rate taking precedence; kind 2 gives money columns the amount
        // format and a sum footer; kind 3 sets all three, matching names without regard to case.
        ApplyMoneyFormats(m_grid.get(), kind);
        // Maps the row's letter to the global format that init set.
        const QString want = pattern == QLatin1String("Q")   ? QuantityFormat
                             : pattern == QLatin1String("P") ? PriceFormat
                             : pattern == QLatin1String("A") ? AmountFormat
                                                             : QStringLiteral("old");
        QCOMPARE(c->displayFormat(), want);
        QCOMPARE(c->footerDisplayFormat(), want);
        QCOMPARE(c->footerType(), footerType);
    }

    // Kind 3 formats the real data, and the footers track the query's filter and any posted edit.
    void garmentLinesAndFilteredFooter()
    {
        m_grid->addColumn(QStringLiteral("F_price"));
        // F_price is added first so that kind 3 can give it the price format.
        ApplyMoneyFormats(m_grid.get(), 3);
        const int price = m_grid->column(QStringLiteral("F_price"))->index();
        const int amount = m_grid->column(QStringLiteral("F_amount"))->index();
        const int total = m_grid->column(QStringLiteral("F_totalprice"))->index();
        // The price format keeps two decimals, so 8.25 shows as "￥8.25".
        QCOMPARE(columnTexts(price), (QStringList{"￥12.50", "￥30.00", "￥80.00", "￥8.25"}));
        QCOMPARE(m_grid->footerText(price), QString());
        QCOMPARE(m_grid->footerText(amount), QStringLiteral("8"));
        // The price footer stays empty because kind 3 leaves its footer type at 1; quantity and
        // money are summed: 8 and 168.
        QCOMPARE(m_grid->footerText(total), QStringLiteral("￥168"));

        // Only the rows that pass the filter count.
        m_qry->setFilter(QStringLiteral("F_IFqz = false"));
        // Filtering on F_IFqz drops B002 only, which leaves three rows.
        m_qry->setFiltered(true);
        QCOMPARE(m_grid->gridModel()->rowCount(), 3);
        // The sums of the remaining rows are 2+1+4 = 7 and 25+80+33 = 138.
        QCOMPARE(m_grid->footerText(amount), QStringLiteral("7"));
        QCOMPARE(m_grid->footerText(total), QStringLiteral("￥138"));
        // An edited cell changes the sum at once.
        m_qry->setRecNo(0);
        // Row 0 of the filtered view is B001, so the edit replaces 25 with 125.4.
        m_qry->setValue(QStringLiteral("F_totalprice"), 125.4);
        m_qry->post();
        // 138 - 25 + 125.4 = 238.4, and the amount format shows no decimals: "￥238".
        QCOMPARE(m_grid->footerText(total), QStringLiteral("￥238"));
        m_qry->setFiltered(false);
        // Without the filter, B002's 30 counts again: 238.4 + 30 = 268.4, shown as "￥268".
        QCOMPARE(m_grid->footerText(total), QStringLiteral("￥268"));
    }

    // A footer of seven million and a money cell that do not fit widen their column; narrowed
    // by hand, they end in "…" and show whole as tooltip.
    void amountsAreNeverCut()
    {
        // The new value makes the column sum 25 + 30 + 7199912 + 33 = 7200000.
        m_db->exec(QStringLiteral("update XYbillD set F_totalprice = 7199912 where F_code = 'B003'"));
        DBGridColumn *c = m_grid->column(QStringLiteral("F_totalprice"));
        c->setDisplayFormat(QStringLiteral("￥,0.00;-￥,0.00"));
        c->setFooterDisplayFormat(QStringLiteral("￥,0.00;-￥,0.00"));
        c->setFooterType(2);
        // 40 pixels is too narrow for either amount, so any widening that follows comes from the
        // grid.
        c->setWidth(40);
        // The refresh reloads the changed value through the query, which triggers the width check
        // on new data.
        m_qry->refresh();
        const int i = c->index();
        const QString footer = m_grid->footerText(i);
        // The thousands separator and two decimals come from the pattern set above.
        QCOMPARE(footer, QStringLiteral("￥7,200,000.00"));
        const QFontMetrics fm = m_grid->fontMetrics();
        // The column must come to fit the footer with some margin; QTRY waits, because the
        // widening may happen on a later event.
        QTRY_VERIFY(m_grid->columnWidth(i) > fm.horizontalAdvance(footer) + 6);
        QVERIFY(m_grid->columnWidth(i) > fm.horizontalAdvance(QStringLiteral("￥7,199,912.00")));

        // A width set by the user is kept, even when it cuts the text.
        m_grid->horizontalHeader()->resizeSection(i, 40);
        QCoreApplication::processEvents();
        QCOMPARE(m_grid->columnWidth(i), 40);
        // The footer is its own child widget and is found by object name, so tooltip events are
        // sent to it directly.
        auto *footerBar = m_grid->findChild<QWidget *>(QStringLiteral("GridFooter"));
        const int x = m_grid->horizontalHeader()->sectionViewportPosition(i) + 20;
        // The event's position is in footer coordinates, halfway into the narrowed column.
        QHelpEvent onFooter(QEvent::ToolTip, QPoint(x, 5), footerBar->mapToGlobal(QPoint(x, 5)));
        QApplication::sendEvent(footerBar, &onFooter);
        QTRY_COMPARE(QToolTip::text(), footer);
        // Row 2 is B003, the line holding the large amount.
        const QRect cell = m_grid->visualRect(m_grid->gridModel()->index(2, i));
        QHelpEvent onCell(QEvent::ToolTip, cell.center(), m_grid->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(m_grid->viewport(), &onCell);
        // The cell tooltip shows the full formatted value and not the text cut to the column.
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("￥7,199,912.00"));
    }

    // Each row gives the clicked field, whether every column sorts, and the expected column texts
    // after one click and after two.
    void titleClickSorts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("sortAll");
        QTest::addColumn<QStringList>("ascending");
        QTest::addColumn<QStringList>("descending");
        const QStringList unsorted{"b", "a", "c", "d"};
        // Without a format, the money cells show plain numbers, sorted by value: 25, 30, 33, 80.
        QTest::newRow("money column") << "F_totalprice" << false << QStringList{"25", "30", "33", "80"}
                                      << QStringList{"80", "33", "30", "25"};
        // With sortAll off, clicking the remark column leaves the rows in their original order, b
        // a c d.
        QTest::newRow("remark column keeps the rows") << "F_memo1" << false << unsorted << unsorted;
        QTest::newRow("remark column where every column sorts")
            << "F_memo1" << true << QStringList{"a", "b", "c", "d"} << QStringList{"d", "c", "b", "a"};
    }
    // Each header click emits titleClicked once and switches the marker between ascending and
    // descending.
    void titleClickSorts()
    {
        QFETCH(QString, field);
        QFETCH(bool, sortAll);
        QFETCH(QStringList, ascending);
        QFETCH(QStringList, descending);
        // Set before the clicks, because it decides which columns react to a title click.
        m_grid->setSortAllColumns(sortAll);
        const int c = m_grid->column(field)->index();
        // The spy shows that the signal fires even for a column that does not sort.
        QSignalSpy clicked(m_grid.get(), &DBGridEh::titleClicked);
        clickHeader(m_grid.get(), c);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(m_grid->columnAt(c)->sortMarker(), SortMarker::Ascending);
        QCOMPARE(columnTexts(c), ascending);
        clickHeader(m_grid.get(), c);
        QCOMPARE(m_grid->columnAt(c)->sortMarker(), SortMarker::Descending);
        QCOMPARE(columnTexts(c), descending);
        clickHeader(m_grid.get(), c); // descending turns back to ascending
        QCOMPARE(m_grid->columnAt(c)->sortMarker(), SortMarker::Ascending);
        QCOMPARE(columnTexts(c), ascending);
    }

    // clickTitle on a closed query must neither set a marker nor give the query a sort field.
    void titleClickNeedsOpenQuery()
    {
        // Closing leaves the grid bound to the query, with no rows.
        m_qry->close();
        m_grid->clickTitle(m_grid->column(QStringLiteral("F_totalprice"))->index());
        QCOMPARE(m_grid->column(QStringLiteral("F_totalprice"))->sortMarker(), SortMarker::None);
        QVERIFY(m_qry->sortField().isEmpty());
    }

    // The row names pair each recorded answer with its outcome: the width found afterwards is
    // either the old 70 or the new 44.
    void popupSaveAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("width");
        QTest::newRow("no") << 2 << "70";
        QTest::newRow("yes") << 1 << "44";
    }
    // The save action asks first, and only a yes writes the grid to the layout named on the grid.
    void popupSaveAsks()
    {
        QFETCH(int, answer);
        QFETCH(QString, width);
        // The popup save uses the grid's own layout name, so it must be set before the action is
        // triggered.
        m_grid->setLayoutName(QStringLiteral("TstLines"));
        LoadGridLayout(m_db->dm(), m_grid.get(), QStringLiteral("TstLines"));
        m_grid->column(QStringLiteral("F_code"))->setWidth(44);
        MessageRecorder rec;
        // The recorder answers the confirmation question with the value from the row.
        rec.answer(answer);
        QAction *save = m_grid->popupMenu()->actions().value(1);
        QCOMPARE(save->text(), QStringLiteral("保存当前设置"));
        save->trigger();
        // The question is the first message and the only one; a successful save adds no report.
        QCOMPARE(rec.messages.value(0),
                 (QPair<QString, int>{QStringLiteral("真的要保存当前网格设置吗？"), MessQuestion}));
        QCOMPARE(rec.count(), 1);
        // Read from cfg_Grid, so this shows whether the save really happened.
        QCOMPARE(cfgText(QStringLiteral("F_code"), QStringLiteral("F_Width")), width);
    }

    // With multi-select on, selectedRows falls back to the current row, and a tick column writes
    // through the model into the query.
    void multiSelectAndTicks()
    {
        DatasetGridModel *model = m_grid->gridModel();
        m_grid->setMultiSelect(true);
        // Sets the current record to row 2, B003, before clearing the selection.
        m_qry->setRecNo(2);
        m_grid->clearSelection();
        QCOMPARE(m_grid->selectedRows(), QList<int>{2}); // none selected: the current row
        // Rows are selected in the order 3, then 1.
        m_grid->selectionModel()->select(model->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_grid->selectionModel()->select(model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The result is sorted by row, not kept in selection order.
        QCOMPARE(m_grid->selectedRows(), (QList<int>{1, 3}));

        // The yes/no field as a tick column.
        const int tick = m_grid->addColumn(QStringLiteral("F_IFqz"), QStringLiteral("选中"))->index();
        // The field name is given in lower case; the check column still matches F_IFqz.
        m_grid->setCheckField(QStringLiteral("f_ifqz"));
        QVERIFY(model->flags(model->index(0, tick)) & Qt::ItemIsUserCheckable);
        // Row 1 is B002, the only line stored with F_IFqz 1.
        QCOMPARE(model->data(model->index(1, tick), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model->data(model->index(0, tick), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // The tick writes true into the query's field and leaves the change pending, not posted.
        QVERIFY(model->setData(model->index(0, tick), int(Qt::Checked), Qt::CheckStateRole));
        QCOMPARE(m_qry->valueAt(0, m_qry->fieldIndex(QStringLiteral("F_IFqz"))).toBool(), true);
        QVERIFY(m_qry->hasPendingChanges());
        // A read-only column or grid takes no edits.
        m_grid->column(QStringLiteral("F_code"))->setReadOnly(true);
        // A read-only column refuses setData, and the cell text stays the same.
        QVERIFY(!model->setData(model->index(0, 0), QStringLiteral("X"), Qt::EditRole));
        QCOMPARE(m_grid->cellText(0, 0), QStringLiteral("B001"));
        m_grid->setReadOnly(true);
        // With the whole grid read-only, even the tick column refuses a change.
        QVERIFY(!model->setData(model->index(0, tick), int(Qt::Unchecked), Qt::CheckStateRole));
    }

    // Only the exact lower-case text "date" becomes the print date from the fixed clock; every
    // other text prints as given.
    void printFooterText_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("printed");
        QTest::newRow("date") << "date"
                              << "打印日期：2024年01月20日";
        QTest::newRow("only exactly date") << "Date"
                                           << "Date";
        QTest::newRow("other text") << "第一页"
                                    << "第一页";
    }
    // PrintFooterText is a pure function of its text and the clock, so no grid is needed.
    void printFooterText()
    {
        QFETCH(QString, given);
        QFETCH(QString, printed);
        QCOMPARE(PrintFooterText(given), printed);
    }

    // Prints through the preview dialog into a PDF, then checks the extracted text for title,
    // footer, shop line, cells and sum.
    void printGridToPdf()
    {
        // Without the tool the PDF could not be read back, so the case is skipped instead of
        // failed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        ApplyMoneyFormats(m_grid.get(), 3);
        // Hiding F_YWname must keep its cells off the page.
        m_grid->column(QStringLiteral("F_YWname"))->setVisible(false);
        const QString pdf = m_out.filePath(QStringLiteral("grid.pdf"));
        ModalScript modal;
        // The script points the preview's printer to a PDF file and prints from the preview
        // widget, which stands in for the user pressing print.
        modal.then([&](QDialog *d) {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
            if (!preview)
                return int(QDialog::Rejected);
            // Output format and file are set on the preview's own printer, the one that print()
            // uses.
            preview->printer()->setOutputFormat(QPrinter::PdfFormat);
            preview->printer()->setOutputFileName(pdf);
            d->findChild<QPrintPreviewWidget *>()->print();
            return int(QDialog::Accepted);
        });
        // The footer text "date" goes through PrintFooterText, so the page should carry the fixed
        // date line.
        PrintGrid(m_grid.get(), QStringLiteral("衣物明细列表"), 1, QStringLiteral("date"), QStringLiteral("一号店"));
        QCOMPARE(modal.seen.size(), 1);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(20000));
        // Spaces are removed because the extracted text may split the CJK words and the numbers
        // with spaces.
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).remove(QLatin1Char(' '));
        for (const char *want :
             {"衣物明细列表", "打印日期：2024年01月20日", "一号店", "code", "totalprice", "B004", "￥33", "￥168"})
            QVERIFY2(text.contains(want), qPrintable(want + QStringLiteral(" missing in:\n") + text));
        // "衬衫" appears only in the F_YWname column, so its absence shows that the hidden column
        // was left out.
        QVERIFY(!text.contains(QStringLiteral("衬衫"))); // hidden column
    }
};

// Creates the application that the shown widgets, the dialogs and QTest need, and runs every
// private slot as a case.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
