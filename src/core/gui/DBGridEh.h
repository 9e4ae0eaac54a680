#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <functional>
#include <memory>
#include <vector>

#include "Dataset.h"
class DBGridEh;
class QMenu;
class QAction;

enum class SortMarker { None, Ascending, Descending };

// One column of a grid: the field it shows and how. Setters refresh the grid at once.
class DBGridColumn {
public:
    QString fieldName() const { return m_field; }
    QString title() const { return m_title; }
    int width() const { return m_width; }
    bool visible() const { return m_visible; }
    bool readOnly() const { return m_readOnly; }
    QString displayFormat() const { return m_displayFormat; }
    QString footerDisplayFormat() const { return m_footerFormat; }
    int footerType() const { return m_footerType; } // 0 none, 1 fixed text, 2 sum
    QString footerValue() const { return m_footerValue; }
    // -1: the field's own default (numbers right, other values left); 0 left, 1 centre, 2 right.
    int alignment() const { return m_alignment; }
    int effectiveAlignment() const;
    SortMarker sortMarker() const { return m_marker; }
    int index() const; // position in the grid, from 0, hidden columns counted

    void setFieldName(const QString &f);
    void setTitle(const QString &t);
    void setWidth(int w);
    void setVisible(bool v);
    void setReadOnly(bool r);
    void setDisplayFormat(const QString &p);
    void setFooterDisplayFormat(const QString &p);
    void setFooterType(int kind);
    void setFooterValue(const QString &text);
    void setAlignment(int a);
    void setSortMarker(SortMarker m);

private:
    friend class DBGridEh;
    friend class DatasetGridModel;
    explicit DBGridColumn(DBGridEh *grid) : m_grid(grid) {}
    void changed(bool layout);

    DBGridEh *m_grid;
    QString m_field, m_title;
    int m_width = 64;
    bool m_visible = true;
    bool m_readOnly = false;
    QString m_displayFormat, m_footerFormat;
    int m_footerType = 0;
    QString m_footerValue;
    int m_alignment = -1;
    SortMarker m_marker = SortMarker::None;
    int m_fieldIndex = -1; // in the dataset, resolved on every reset
};

// Colours of one cell; invalid colours keep the grid's own.
struct GridCellColors {
    QColor text;
    QColor background;
};

// The model under the grid: one row per visible dataset row, one column per grid column.
class DatasetGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetGridModel(DBGridEh *grid);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setDataset(Dataset *ds);
    void columnsAboutToChange() { beginResetModel(); }
    void columnsChanged();
    void columnDataChanged(int column);
    void titleChanged(int column) { Q_EMIT headerDataChanged(Qt::Horizontal, column, column); }
    // Dataset row behind a model row (differs only while a removal is being announced).
    int datasetRow(int row) const;

private:
    void onAboutToReset();
    void onReset();
    void onRowChanged(int viewRow);
    void onRowInserted(int viewRow);
    void onRowRemoved(int viewRow);

    DBGridEh *m_grid;
    QPointer<Dataset> m_ds;
    int m_rows = 0;
    int m_removing = -1;
    bool m_resetting = false;
    std::vector<QMetaObject::Connection> m_conns;
};

// The data grid of every list screen: a table over a dataset with titled columns, a footer
// row, title-click sorting with markers, the layout popup menu, colour and text hooks, tick
// columns and multi-row selection. The current row follows the dataset's cursor both ways.
class DBGridEh : public QTableView {
    Q_OBJECT
public:
    using RowColorHook = std::function<void(int viewRow, GridCellColors &colors)>;
    using CellColorHook = std::function<void(int viewRow, const DBGridColumn &column, GridCellColors &colors)>;
    using CellTextHook = std::function<void(int viewRow, const DBGridColumn &column, QString &text)>;

    explicit DBGridEh(QWidget *parent = nullptr);
    ~DBGridEh() override;

    void setDataset(Dataset *ds);
    Dataset *dataset() const { return m_ds; }
    DatasetGridModel *gridModel() const { return m_model; }

    // Columns, left to right. Without any column the grid shows every field of the dataset.
    int columnCount() const { return int(m_columns.size()); }
    DBGridColumn *columnAt(int i) const;
    DBGridColumn *column(const QString &fieldName) const; // case-insensitive, null when absent
    DBGridColumn *addColumn(const QString &fieldName, const QString &title = QString(), int width = -1);
    void clearColumns();
    void moveColumn(int from, int to);
    QStringList fieldNames() const;
    QStringList visibleTitles() const;

    // The layout name "保存当前设置" saves under.
    void setLayoutName(const QString &name) { m_layoutName = name; }
    QString layoutName() const { return m_layoutName; }

    void setReadOnly(bool ro);
    bool isReadOnly() const { return m_readOnly; }
    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }
    // Dataset rows (view order) of the selected rows, ascending; the current row when none.
    QList<int> selectedRows() const;

    // Title clicks sort the dataset; remark columns ("mem") only flip their marker unless
    // every column is to sort.
    void setTitleSort(bool on) { m_titleSort = on; }
    bool titleSort() const { return m_titleSort; }
    void setSortAllColumns(bool on) { m_sortAll = on; }
    bool sortAllColumns() const { return m_sortAll; }
    void clickTitle(int column);

    // Footer row under the rows.
    void setFooterRowCount(int n);
    int footerRowCount() const { return m_footerRows; }
    QString footerText(int column) const;
    double footerSum(int column) const;

    // Cell text as the grid shows it (pattern, hooks, yes/no texts).
    QString cellText(int viewRow, int column) const;
    // The same before the text hook, so an export can tell a hooked cell from its value.
    QString plainCellText(int viewRow, int column) const;
    bool hasCellTextHook() const { return bool(m_textHook); }
    Qt::Alignment cellAlignment(int column) const;
    GridCellColors cellColors(int viewRow, int column) const;
    QVariant fieldValue(int viewRow, const QString &fieldName) const;

    void setRowColorHook(RowColorHook hook);
    void setCellColorHook(CellColorHook hook);
    void setCellTextHook(CellTextHook hook);
    // A yes/no field shown with texts instead of True/False ("已取走" / "未取走").
    void setBoolTexts(const QString &fieldName, const QString &trueText, const QString &falseText);
    // A yes/no field shown and edited as a check box (the "选中" column).
    void setCheckField(const QString &fieldName, bool on = true);
    bool isCheckField(const QString &fieldName) const;

    QMenu *popupMenu() const { return m_popup; }
    QAction *showFieldsAction() const { return m_actShowFields; }
    QAction *saveLayoutAction() const { return m_actSaveLayout; }

Q_SIGNALS:
    void titleClicked(int column);
    void columnsReset();

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void showEvent(QShowEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    friend class DBGridColumn;
    friend class DatasetGridModel;
    friend class GridFooter;
    friend class GridHeader;
    void columnChanged(DBGridColumn *c, bool layout);
    void applyHeader();
    void resolveFields();
    void autoColumns();
    void onDatasetCurrent(int viewRow);
    void onSectionResized(int logical, int oldSize, int newSize);
    void onSectionMoved(int logical, int oldVisual, int newVisual);
    void syncColumnOrder() const;
    void invalidateFooter();
    void saveLayoutFromMenu();
    void scheduleFitNumbers();
    void fitNumbers();
    int textWidth(const QString &text) const;

    QPointer<Dataset> m_ds;
    DatasetGridModel *m_model = nullptr;
    QWidget *m_footer = nullptr;
    mutable std::vector<std::unique_ptr<DBGridColumn>> m_columns;
    bool m_autoColumns = true;
    QString m_layoutName;
    bool m_readOnly = false;
    bool m_multiSelect = false;
    bool m_titleSort = true;
    bool m_sortAll = false;
    int m_footerRows = 1;
    bool m_syncing = false;
    bool m_applyingHeader = false;
    bool m_fitPending = false;
    mutable QHash<int, double> m_sums;
    RowColorHook m_rowHook;
    CellColorHook m_cellHook;
    CellTextHook m_textHook;
    QHash<QString, QPair<QString, QString>> m_boolTexts; // lower-case field
    QSet<QString> m_checkFields;                         // lower-case field
    QMenu *m_popup = nullptr;
    QAction *m_actShowFields = nullptr;
    QAction *m_actSaveLayout = nullptr;
    QMetaObject::Connection m_curConn, m_resetConn, m_changeConn, m_insConn, m_remConn;
};

// Date display pattern: yyyy, yy, mm/m (minutes right after an hour part), dd/d, hh/h,
// nn/n, ss/s; other characters literal.
QString FormatDateTimePattern(const QString &pattern, const QDateTime &dt);
