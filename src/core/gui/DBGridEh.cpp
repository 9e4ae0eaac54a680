/*
 * Shows a Dataset as an editable, sortable table with a footer strip of fixed texts or column
 * sums. DBGridColumn holds one column's settings and reports each change to DBGridEh,
 * DatasetGridModel turns the dataset's signals into Qt model updates, and GridHeader and
 * GridFooter draw the titles and footers from the grid's columns. Every cell's text passes through
 * cellText, which formats the raw value and then lets a hook change it. Changes to the column list
 * sit between the model's columnsAboutToChange and columnsChanged calls. The current row is kept
 * in step both ways, with m_syncing stopping each side from echoing the other.
 */
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "DateText.h"
#include "FormatFloat.h"
#include "GridOps.h"
#include "SupportLib.h"
#include <QAction>
#include <QBrush>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTimer>
#include <QToolTip>

namespace {

// Only Float and Integer count as numbers: these align right by default and are the only columns
// fitNumbers measures cell by cell.
bool isNumeric(FieldType t) { return t == FieldType::Float || t == FieldType::Integer; }
// Date, DateTime and Time fields are the ones whose display format is read as a date pattern in
// plainCellText.
bool isDateKind(FieldType t) { return t == FieldType::Date || t == FieldType::DateTime || t == FieldType::Time; }

// Null is false and a bool is used as is. A string is true when it reads "true" in any case or
// parses to a nonzero number, so " 1 " is true while "yes" is false, since a failed parse gives 0.
// Any other type is true when nonzero as a number.
bool truthy(const QVariant &v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s.toDouble() != 0;
    }
    return v.toDouble() != 0;
}

// A bare date becomes midnight of that day; any other type is parsed from its text by
// DateTimeFromText.
QDateTime toDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return DateTimeFromText(v.toString());
}

} // namespace

// Reads the pattern in runs of one repeated letter, case-insensitively, and writes one date or
// time part per run. For 9:07:05, "hh:nn:ss" and "hh:mm:ss" both give "09:07:05", and "h:n" gives
// "9:7".
QString FormatDateTimePattern(const QString &pattern, const QDateTime &dt)
{
    // An invalid or unparsable value shows as empty text.
    if (!dt.isValid())
        return {};
    QString out;
    // Only an h run sets this and only another letter run clears it. Literal characters leave it
    // alone, so in "hh:mm" the colon does not break the link and "mm" gives minutes.
    bool afterHour = false;
    const int n = pattern.size();
    for (int i = 0; i < n;) {
        const QChar c = pattern.at(i).toLower();
        // Counting ignores case, so "YYyy" is one run of four.
        int run = 1;
        while (i + run < n && pattern.at(i + run).toLower() == c)
            ++run;
        auto num = [&](int v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); };
        if (c == QLatin1Char('y')) {
            // One to three y's give the last two digits of the year, zero padded; four or more
            // give the year padded to four digits.
            out += run >= 4 ? num(dt.date().year(), 4) : num(dt.date().year() % 100, 2);
            afterHour = false;
        } else if (c == QLatin1Char('m')) {
            // "mm" right after an hour part means minutes.
            const int v = afterHour ? dt.time().minute() : dt.date().month();
            // A single letter gives no padding; two or more pad to two digits, so "mmm" reads like
            // "mm".
            out += num(v, run >= 2 ? 2 : 1);
            afterHour = false;
        } else if (c == QLatin1Char('d')) {
            out += num(dt.date().day(), run >= 2 ? 2 : 1);
            afterHour = false;
        } else if (c == QLatin1Char('h')) {
            out += num(dt.time().hour(), run >= 2 ? 2 : 1);
            afterHour = true;
        } else if (c == QLatin1Char('n')) {
            out += num(dt.time().minute(), run >= 2 ? 2 : 1);
            afterHour = false;
        } else if (c == QLatin1Char('s')) {
            out += num(dt.time().second(), run >= 2 ? 2 : 1);
            afterHour = false;
        } else {
            // Any other character run is copied verbatim.
            out += pattern.mid(i, run);
        }
        i += run;
    }
    return out;
}

// ---------------------------------------------------------------- column

int DBGridColumn::effectiveAlignment() const
{
    // An explicit 0, 1 or 2 (left, centre, right, as cellAlignment maps them) wins. Otherwise the
    // column is automatic: numeric fields go right and every other field goes left.
    if (m_alignment >= 0 && m_alignment <= 2)
        return m_alignment;
    const Dataset *ds = m_grid->dataset();
    if (ds && m_fieldIndex >= 0 && m_fieldIndex < ds->fieldCount() && isNumeric(ds->field(m_fieldIndex).type))
        return 2;
    return 0;
}

// Linear search by pointer. It returns -1 once the column is no longer in the grid's list, which
// makes columnChanged do nothing.
int DBGridColumn::index() const
{
    for (int i = 0; i < int(m_grid->m_columns.size()); ++i)
        if (m_grid->m_columns[i].get() == this)
            return i;
    return -1;
}

// layout is true only for width and visibility, the settings that need the header sections
// resized.
void DBGridColumn::changed(bool layout) { m_grid->columnChanged(this, layout); }

void DBGridColumn::setFieldName(const QString &f)
{
    m_field = f;
    // The index is bound right away against the current dataset, or -1 without one; resolveFields
    // binds it again after each reset.
    m_fieldIndex = m_grid->dataset() ? m_grid->dataset()->fieldIndex(f) : -1;
    changed(false);
}
void DBGridColumn::setTitle(const QString &t)
{
    m_title = t;
    changed(false);
}
void DBGridColumn::setWidth(int w)
{
    m_width = w;
    changed(true);
}
void DBGridColumn::setVisible(bool v)
{
    m_visible = v;
    changed(true);
}
void DBGridColumn::setReadOnly(bool r)
{
    m_readOnly = r;
    changed(false);
}
void DBGridColumn::setDisplayFormat(const QString &p)
{
    m_displayFormat = p;
    changed(false);
}
void DBGridColumn::setFooterDisplayFormat(const QString &p)
{
    m_footerFormat = p;
    changed(false);
}
void DBGridColumn::setFooterType(int kind)
{
    // Kind 1 shows a fixed text and kind 2 a sum; any other value turns the footer off.
    m_footerType = kind == 1 || kind == 2 ? kind : 0;
    changed(false);
}
void DBGridColumn::setFooterValue(const QString &text)
{
    m_footerValue = text;
    changed(false);
}
void DBGridColumn::setAlignment(int a)
{
    // An out-of-range value is stored as -1, which means automatic alignment.
    m_alignment = a >= 0 && a <= 2 ? a : -1;
    changed(false);
}
void DBGridColumn::setSortMarker(SortMarker m)
{
    m_marker = m;
    changed(false);
}

// ---------------------------------------------------------------- model

DatasetGridModel::DatasetGridModel(DBGridEh *grid) : QAbstractTableModel(grid), m_grid(grid) {}

// A flat table: no index has child rows.
int DatasetGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }

int DatasetGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_grid->m_columns.size());
}

// Example with m_removing = 3: rows 0 to 2 map to themselves, row 3 maps to -1 (gone), and row 5
// maps to record 4.
int DatasetGridModel::datasetRow(int row) const
{
    // While a removal is announced the rows below it still answer for their old places.
    if (m_removing < 0 || row < m_removing)
        return row;
    return row == m_removing ? -1 : row - 1;
}

QVariant DatasetGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_ds || index.row() >= m_rows || index.column() >= int(m_grid->m_columns.size()))
        return {};
    // Going through datasetRow means that views asking for data while a removal is announced never
    // read a record that has already gone.
    const int r = datasetRow(index.row());
    if (r < 0 || r >= m_ds->recordCount())
        return {};
    const DBGridColumn *col = m_grid->m_columns[index.column()].get();
    switch (role) {
    case Qt::DisplayRole:
        // Check columns show only the box, never text.
        if (m_grid->isCheckField(col->m_field))
            return {};
        return m_grid->cellText(r, index.column());
    // Edit role gives the stored value, not the formatted text, so editors start from the raw
    // value.
    case Qt::EditRole: return m_ds->valueAt(r, col->m_fieldIndex);
    case Qt::CheckStateRole:
        if (!m_grid->isCheckField(col->m_field) || col->m_fieldIndex < 0)
            return {};
        return int(truthy(m_ds->valueAt(r, col->m_fieldIndex)) ? Qt::Checked : Qt::Unchecked);
    case Qt::TextAlignmentRole: return int(m_grid->cellAlignment(index.column()));
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        // The hooks run again for each role; an invalid colour leaves the style's default in
        // place.
        const GridCellColors c = m_grid->cellColors(r, index.column());
        const QColor &color = role == Qt::ForegroundRole ? c.text : c.background;
        if (color.isValid())
            return QBrush(color);
        return {};
    }
    default: return {};
    }
}

bool DatasetGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only editable or checkable cells are written. A check role writes a bool to a check field
    // and an edit role writes to any other field; every other mix is refused.
    if (!index.isValid() || !m_ds || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const DBGridColumn *col = m_grid->m_columns[index.column()].get();
    if (col->m_fieldIndex < 0)
        return false;
    QVariant v;
    if (role == Qt::CheckStateRole && m_grid->isCheckField(col->m_field))
        v = value.toInt() == Qt::Checked;
    else if (role == Qt::EditRole && !m_grid->isCheckField(col->m_field))
        v = value;
    else
        return false;
    // The record must be made current before setValue writes into it, and post commits the change.
    m_ds->setRecNo(index.row());
    m_ds->setValue(col->m_fieldIndex, v);
    m_ds->post();
    return true;
}

QVariant DatasetGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= int(m_grid->m_columns.size()))
            return {};
        if (role == Qt::DisplayRole)
            return m_grid->m_columns[section]->m_title;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    // Rows are numbered from 1, although the grid hides the vertical header.
    if (role == Qt::DisplayRole && section >= 0 && section < m_rows)
        return section + 1;
    return {};
}

Qt::ItemFlags DatasetGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A read-only grid or column, or a column with no bound field, stays selectable but cannot be
    // edited or checked.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const DBGridColumn *col = m_grid->m_columns[index.column()].get();
    if (m_grid->m_readOnly || col->m_readOnly || col->m_fieldIndex < 0)
        return f;
    if (m_grid->isCheckField(col->m_field))
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

// Old connections are dropped so a replaced dataset no longer drives this model. resolveFields
// runs inside the reset so the columns are bound to the new fields before views ask for data
// again.
void DatasetGridModel::setDataset(Dataset *ds)
{
    beginResetModel();
    for (auto &c : m_conns)
        disconnect(c);
    m_conns.clear();
    m_ds = ds;
    if (ds) {
        m_conns.push_back(connect(ds, &Dataset::aboutToReset, this, &DatasetGridModel::onAboutToReset));
        m_conns.push_back(connect(ds, &Dataset::reset, this, &DatasetGridModel::onReset));
        m_conns.push_back(connect(ds, &Dataset::rowChanged, this, &DatasetGridModel::onRowChanged));
        m_conns.push_back(connect(ds, &Dataset::rowInserted, this, &DatasetGridModel::onRowInserted));
        m_conns.push_back(connect(ds, &Dataset::rowRemoved, this, &DatasetGridModel::onRowRemoved));
    }
    // No dataset, or an inactive one, gives no rows.
    m_rows = ds && ds->active() ? ds->recordCount() : 0;
    m_grid->resolveFields();
    endResetModel();
}

// Ends the model reset, so views ask again for the column count and every cell.
void DatasetGridModel::columnsChanged() { endResetModel(); }

// Repaints one column's cells and its title, for example after a format or title change.
void DatasetGridModel::columnDataChanged(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    if (m_rows > 0)
        Q_EMIT dataChanged(index(0, column), index(m_rows - 1, column));
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

// The flag keeps a second aboutToReset from beginning a second reset; onReset begins one itself
// when no aboutToReset came, so begin and end always pair.
void DatasetGridModel::onAboutToReset()
{
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void DatasetGridModel::onReset()
{
    if (!m_resetting)
        beginResetModel();
    m_rows = m_ds && m_ds->active() ? m_ds->recordCount() : 0;
    m_grid->resolveFields();
    endResetModel();
    m_resetting = false;
    // After a reset the cached sums are stale, and the header is applied again because auto
    // columns may have changed the column count.
    m_grid->invalidateFooter();
    m_grid->applyHeader();
}

void DatasetGridModel::onRowChanged(int viewRow)
{
    // Cells repaint only for a row in range, but the footer is invalidated either way because sums
    // may have changed.
    if (viewRow >= 0 && viewRow < m_rows && columnCount() > 0)
        Q_EMIT dataChanged(index(viewRow, 0), index(viewRow, columnCount() - 1));
    m_grid->invalidateFooter();
}

void DatasetGridModel::onRowInserted(int viewRow)
{
    // The position is clamped into 0..m_rows, so a negative index inserts at the top and a
    // too-large one appends at the end.
    const int at = std::clamp(viewRow, 0, m_rows);
    beginInsertRows(QModelIndex(), at, at);
    ++m_rows;
    endInsertRows();
    m_grid->invalidateFooter();
}

void DatasetGridModel::onRowRemoved(int viewRow)
{
    if (viewRow < 0 || viewRow >= m_rows)
        return;
    // Set before beginRemoveRows so views that read data while handling its signal already get the
    // shifted mapping.
    m_removing = viewRow;
    beginRemoveRows(QModelIndex(), viewRow, viewRow);
    --m_rows;
    m_removing = -1;
    endRemoveRows();
    m_grid->invalidateFooter();
}

// ---------------------------------------------------------------- header and footer

class GridHeader : public QHeaderView {
public:
    GridHeader(DBGridEh *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {}

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // Titles are always centred, whatever the column's cell alignment.
        option->textAlignment = Qt::AlignCenter;
        const DBGridColumn *c =
            logicalIndex < int(m_grid->m_columns.size()) ? m_grid->m_columns[logicalIndex].get() : nullptr;
        // Sections past the column list, and columns without a marker, show no arrow.
        option->sortIndicator = QStyleOptionHeader::None;
        if (c && c->sortMarker() == SortMarker::Ascending)
            option->sortIndicator = QStyleOptionHeader::SortDown;
        else if (c && c->sortMarker() == SortMarker::Descending)
            option->sortIndicator = QStyleOptionHeader::SortUp;
    }

private:
    friend class DBGridEh;
    DBGridEh *m_grid;
};

// A strip under the viewport whose cells line up with the header sections and show each column's
// footerText.
class GridFooter : public QWidget {
public:
    explicit GridFooter(DBGridEh *grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("GridFooter"));
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        const QHeaderView *h = m_grid->horizontalHeader();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        // Walks sections in visual order at their viewport positions, so dragged and scrolled
        // columns keep their footers under them; this is why scrollContentsBy repaints the footer.
        for (int v = 0; v < h->count(); ++v) {
            const int logical = h->logicalIndex(v);
            if (h->isSectionHidden(logical))
                continue;
            const int x = h->sectionViewportPosition(logical);
            const int w = h->sectionSize(logical);
            // Sections wholly outside the strip are skipped.
            if (x + w < 0 || x > width())
                continue;
            const QRect cell(x, 0, w, height());
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(cell.topRight(), cell.bottomRight());
            const QString text = m_grid->footerText(logical);
            if (text.isEmpty())
                continue;
            p.setPen(palette().color(QPalette::ButtonText));
            // Never a cut number: what does not fit ends in "…" and shows whole as tooltip.
            const QRect inner = cell.adjusted(3, 0, -3, 0);
            // Footer text uses the same alignment as the column's cells.
            p.drawText(inner, int(m_grid->cellAlignment(logical)),
                       fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
        }
    }

    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::ToolTip)
            return QWidget::event(e);
        const auto *help = static_cast<QHelpEvent *>(e);
        // Past the last section logicalIndexAt gives -1, and footerText then returns empty, which
        // hides the tooltip.
        const int logical = m_grid->horizontalHeader()->logicalIndexAt(help->pos().x());
        const QString text = m_grid->footerText(logical);
        if (logical >= 0 && m_grid->textWidth(text) > m_grid->horizontalHeader()->sectionSize(logical))
            QToolTip::showText(help->globalPos(), text, this);
        else
            QToolTip::hideText();
        // The event counts as handled in both cases, so no default tooltip follows.
        return true;
    }

private:
    DBGridEh *m_grid;
};

// ---------------------------------------------------------------- grid

DBGridEh::DBGridEh(QWidget *parent) : QTableView(parent)
{
    auto *header = new GridHeader(this);
    // Clicks on titles sort (clickTitle) and drags reorder the columns (onSectionMoved).
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    setHorizontalHeader(header);
    m_model = new DatasetGridModel(this);
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on the platform's edit key or on typing, not on a double click.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    // Uniform fixed rows keep 200 000 rows cheap to lay out.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font height plus 6 px.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();

    connect(header, &QHeaderView::sectionClicked, this, &DBGridEh::clickTitle);
    connect(header, &QHeaderView::sectionResized, this, &DBGridEh::onSectionResized);
    connect(header, &QHeaderView::sectionMoved, this, &DBGridEh::onSectionMoved);

    // Created after the header and model; updateGeometries checks for a null footer because it can
    // run before this line.
    m_footer = new GridFooter(this);

    m_popup = new QMenu(this);
    m_actShowFields = m_popup->addAction(QStringLiteral("显示字段列表"));
    m_actShowFields->setObjectName(QStringLiteral("N1"));
    m_actSaveLayout = m_popup->addAction(QStringLiteral("保存当前设置"));
    m_actSaveLayout->setObjectName(QStringLiteral("N2"));
    // Opens the field chooser for this grid.
    connect(m_actShowFields, &QAction::triggered, this, [this] { ChooseGridColumns(this); });
    connect(m_actSaveLayout, &QAction::triggered, this, &DBGridEh::saveLayoutFromMenu);
}

DBGridEh::~DBGridEh() = default;

// Only the current-record connection is kept here; the model holds the others. The grid then jumps
// to the dataset's current record, if it has one.
void DBGridEh::setDataset(Dataset *ds)
{
    if (m_ds) {
        disconnect(m_curConn);
    }
    m_ds = ds;
    m_model->setDataset(ds);
    if (ds)
        m_curConn = connect(ds, &Dataset::currentChanged, this, &DBGridEh::onDatasetCurrent);
    invalidateFooter();
    applyHeader();
    if (ds && ds->recNo() >= 0)
        onDatasetCurrent(ds->recNo());
}

// Builds auto columns again, binds each column's field by name (-1 when missing or inactive) and
// drops cached sums. The model calls it inside its reset.
void DBGridEh::resolveFields()
{
    if (m_autoColumns)
        autoColumns();
    for (auto &c : m_columns)
        c->m_fieldIndex = m_ds && m_ds->active() ? m_ds->fieldIndex(c->m_field) : -1;
    m_sums.clear();
}

// One column per dataset field, titled with the field name and using the default width; an
// inactive dataset leaves the grid with none.
void DBGridEh::autoColumns()
{
    m_columns.clear();
    if (!m_ds || !m_ds->active())
        return;
    for (const FieldDef &f : m_ds->fields()) {
        auto c = std::unique_ptr<DBGridColumn>(new DBGridColumn(this));
        c->m_field = f.name;
        c->m_title = f.name;
        m_columns.push_back(std::move(c));
    }
}

// The order is synced first so that i counts shown positions, left to right.
DBGridColumn *DBGridEh::columnAt(int i) const
{
    syncColumnOrder();
    return i >= 0 && i < int(m_columns.size()) ? m_columns[i].get() : nullptr;
}

// The first column whose field matches in any case is returned; without a match the result is
// null.
DBGridColumn *DBGridEh::column(const QString &fieldName) const
{
    syncColumnOrder();
    for (const auto &c : m_columns)
        if (c->m_field.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

// The first explicit column drops the automatic ones and turns auto mode off for good. A null
// title falls back to the field name, while an empty one stays empty; a width of 0 or less keeps
// the default.
DBGridColumn *DBGridEh::addColumn(const QString &fieldName, const QString &title, int width)
{
    syncColumnOrder();
    m_model->columnsAboutToChange();
    if (m_autoColumns) {
        m_columns.clear();
        m_autoColumns = false;
    }
    auto c = std::unique_ptr<DBGridColumn>(new DBGridColumn(this));
    c->m_field = fieldName;
    c->m_title = title.isNull() ? fieldName : title;
    if (width > 0)
        c->m_width = width;
    c->m_fieldIndex = m_ds && m_ds->active() ? m_ds->fieldIndex(fieldName) : -1;
    DBGridColumn *raw = c.get();
    m_columns.push_back(std::move(c));
    m_sums.clear();
    m_model->columnsChanged();
    applyHeader();
    Q_EMIT columnsReset();
    return raw;
}

// Auto mode is also turned off, so the grid stays empty until columns are added, even across
// dataset resets.
void DBGridEh::clearColumns()
{
    m_model->columnsAboutToChange();
    m_columns.clear();
    m_autoColumns = false;
    m_sums.clear();
    m_model->columnsChanged();
    applyHeader();
    Q_EMIT columnsReset();
}

// Positions count after the sync; an invalid or equal pair does nothing. Example: [A,B,C,D] with
// from 0 and to 2 becomes [B,C,D] after the erase, then [B,C,A,D].
void DBGridEh::moveColumn(int from, int to)
{
    syncColumnOrder();
    const int n = int(m_columns.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    m_model->columnsAboutToChange();
    auto c = std::move(m_columns[from]);
    m_columns.erase(m_columns.begin() + from);
    m_columns.insert(m_columns.begin() + to, std::move(c));
    m_sums.clear();
    m_model->columnsChanged();
    applyHeader();
    Q_EMIT columnsReset();
}

void DBGridEh::syncColumnOrder() const
{
    // A title dragged by the user moves only the header's visual order; bring the columns
    // (and so the saved order) in line with what is shown.
    const QHeaderView *h = horizontalHeader();
    const int n = int(m_columns.size());
    // A count mismatch means the header has not yet caught up with the columns; nothing is
    // reordered until it has.
    if (h->count() != n)
        return;
    bool moved = false;
    for (int i = 0; i < n && !moved; ++i)
        moved = h->logicalIndex(i) != i;
    if (!moved)
        return;
    auto *self = const_cast<DBGridEh *>(this);
    std::vector<std::unique_ptr<DBGridColumn>> ordered;
    ordered.reserve(n);
    // Each shown position takes the column under it. Example: the header shows logical sections 2,
    // 0, 1, so columns [A,B,C] become [C,A,B].
    for (int v = 0; v < n; ++v)
        ordered.push_back(std::move(m_columns[h->logicalIndex(v)]));
    self->m_model->columnsAboutToChange();
    m_columns = std::move(ordered);
    m_sums.clear();
    self->m_model->columnsChanged();
    // The header keeps its moved sections across a model reset; now that the columns carry
    // the order, put the sections back in place or the next call would reorder once more.
    QHeaderView *hv = self->horizontalHeader();
    // The flag keeps onSectionResized and onSectionMoved from taking these moves for user actions.
    self->m_applyingHeader = true;
    for (int v = 0; v < n; ++v)
        if (hv->logicalIndex(v) != v)
            hv->moveSection(hv->visualIndex(v), v);
    self->m_applyingHeader = false;
    self->applyHeader();
}

QStringList DBGridEh::fieldNames() const
{
    syncColumnOrder();
    QStringList l;
    for (const auto &c : m_columns)
        l << c->m_field;
    return l;
}

QStringList DBGridEh::visibleTitles() const
{
    syncColumnOrder();
    QStringList l;
    for (const auto &c : m_columns)
        if (c->m_visible)
            l << c->m_title;
    return l;
}

void DBGridEh::applyHeader()
{
    QHeaderView *h = horizontalHeader();
    // Skipped while the header's section count differs from the column list; the next model reset
    // brings them back in line.
    if (h->count() != int(m_columns.size()))
        return;
    m_applyingHeader = true;
    for (int i = 0; i < int(m_columns.size()); ++i) {
        const DBGridColumn *c = m_columns[i].get();
        h->setSectionHidden(i, !c->m_visible);
        if (c->m_visible)
            h->resizeSection(i, c->m_width > 0 ? c->m_width : 64);
    }
    m_applyingHeader = false;
    h->viewport()->update();
    m_footer->update();
}

void DBGridEh::columnChanged(DBGridColumn *c, bool layout)
{
    // Only this column's cached sum is dropped; other columns keep theirs.
    const int i = c->index();
    if (i < 0)
        return;
    m_sums.remove(i);
    if (layout)
        applyHeader();
    m_model->columnDataChanged(i);
    m_footer->update();
}

void DBGridEh::onSectionResized(int logical, int, int newSize)
{
    // Hiding a section reports size 0: the column keeps its width.
    if (m_applyingHeader || newSize <= 0 || logical < 0 || logical >= int(m_columns.size()))
        return;
    // The user's width is written back into the column, so a saved layout keeps it.
    m_columns[logical]->m_width = newSize;
    m_footer->update();
}

void DBGridEh::onSectionMoved(int, int, int)
{
    m_footer->update();
    if (m_applyingHeader)
        return;
    // Runs on the next event-loop pass, after the header has finished the move.
    QTimer::singleShot(0, this, [this] { syncColumnOrder(); });
}

void DBGridEh::setReadOnly(bool ro)
{
    m_readOnly = ro;
    viewport()->update();
}

void DBGridEh::setMultiSelect(bool on)
{
    m_multiSelect = on;
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// View rows in ascending order. With no selection the dataset's current record is used; without
// that too the list stays empty.
QList<int> DBGridEh::selectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && m_ds && m_ds->recNo() >= 0)
        rows << m_ds->recNo();
    return rows;
}

void DBGridEh::clickTitle(int column)
{
    syncColumnOrder();
    if (column < 0 || column >= int(m_columns.size()))
        return;
    // Sorting needs title sorting on and an active dataset; titleClicked is emitted for any valid
    // column either way.
    if (m_titleSort && m_ds && m_ds->active()) {
        DBGridColumn *c = m_columns[column].get();
        // None or descending becomes ascending; ascending becomes descending.
        c->m_marker = c->m_marker == SortMarker::Ascending ? SortMarker::Descending : SortMarker::Ascending;
        horizontalHeader()->viewport()->update();
        // Fields whose name contains "mem" in any case are not sorted unless m_sortAll is set,
        // though their marker still flips.
        if (m_sortAll || !c->m_field.toLower().contains(QLatin1String("mem")))
            m_ds->sortBy(c->m_field, c->m_marker == SortMarker::Ascending);
    }
    Q_EMIT titleClicked(column);
}

void DBGridEh::setFooterRowCount(int n)
{
    // A negative count becomes 0; updateGeometries then resizes the bottom margin and the footer.
    m_footerRows = std::max(0, n);
    updateGeometries();
}

// Sums are cached per column, and a miss fetches every uncached sum column in one sumsOf call.
// Example: columns 1 and 4 both sum, none cached, footerSum(4) asks for fields [f4, f1] and stores
// sums[0] for column 4 and sums[1] for column 1. A missing entry counts as 0.
double DBGridEh::footerSum(int column) const
{
    // Without an active dataset every sum is 0 and nothing is cached.
    if (column < 0 || column >= int(m_columns.size()) || !m_ds || !m_ds->active())
        return 0;
    auto it = m_sums.constFind(column);
    if (it != m_sums.constEnd())
        return *it;
    // Every summed column at once: a long list fetched on demand sums them in one statement.
    QList<int> columns{column}, fields{m_columns[column]->m_fieldIndex};
    for (int i = 0; i < int(m_columns.size()); ++i) {
        if (i != column && m_columns[i]->m_footerType == 2 && !m_sums.contains(i)) {
            columns << i;
            fields << m_columns[i]->m_fieldIndex;
        }
    }
    const QVector<double> sums = m_ds->sumsOf(fields);
    for (int i = 0; i < columns.size(); ++i)
        m_sums.insert(columns[i], sums.value(i));
    return sums.value(0);
}

QString DBGridEh::footerText(int column) const
{
    if (column < 0 || column >= int(m_columns.size()))
        return {};
    const DBGridColumn *c = m_columns[column].get();
    if (c->m_footerType == 1)
        return c->m_footerValue;
    if (c->m_footerType == 2)
        return FormatFloat(c->m_footerFormat, footerSum(column));
    return {};
}

// Runs on each dataset change: the sums go stale, and numbers may have grown too wide for their
// columns.
void DBGridEh::invalidateFooter()
{
    m_sums.clear();
    m_footer->update();
    scheduleFitNumbers();
}

// Empty text measures 0, so an empty footer never widens a column.
int DBGridEh::textWidth(const QString &text) const
{
    // The cell's margins on both sides, as the footer and the item delegate leave them.
    return text.isEmpty() ? 0 : fontMetrics().horizontalAdvance(text) + 10;
}

// At most one fit waits at a time, and a hidden grid is skipped; showEvent schedules it again when
// the grid is shown.
void DBGridEh::scheduleFitNumbers()
{
    if (m_fitPending || !isVisible())
        return;
    m_fitPending = true;
    QTimer::singleShot(0, this, [this] { fitNumbers(); });
}

// Widens a column whose footer, or a shown number in it, does not fit. Texts of other columns
// are elided by the delegate and shown whole as tooltip.
void DBGridEh::fitNumbers()
{
    // The flag is cleared first so later changes can schedule another pass.
    m_fitPending = false;
    QHeaderView *h = horizontalHeader();
    // rowAt gives -1 when there are no rows, so the scan starts at row 0.
    const int firstRow = std::max(0, rowAt(0));
    int lastRow = rowAt(viewport()->height() - 1);
    // Below the last row, or not laid out yet: only the rows a screen can show, never all of
    // a long list (each row read would be fetched).
    if (lastRow < 0)
        lastRow = std::min(model()->rowCount() - 1,
                           firstRow + viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) + 1);
    for (int i = 0; i < int(m_columns.size()); ++i) {
        const DBGridColumn *c = m_columns[i].get();
        if (!c->m_visible || h->isSectionHidden(i))
            continue;
        // The footer counts only while footer rows are shown.
        int needed = m_footerRows > 0 ? textWidth(footerText(i)) : 0;
        const bool number = m_ds && c->m_fieldIndex >= 0 && c->m_fieldIndex < m_ds->fieldCount() &&
                            isNumeric(m_ds->field(c->m_fieldIndex).type);
        if (number)
            for (int r = firstRow; r <= lastRow; ++r)
                needed = std::max(needed, textWidth(cellText(r, i)));
        // Columns only ever widen here; a column is never narrowed.
        if (needed > h->sectionSize(i))
            h->resizeSection(i, needed);
    }
}

void DBGridEh::showEvent(QShowEvent *e)
{
    QTableView::showEvent(e);
    scheduleFitNumbers();
}

bool DBGridEh::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(e);
        const QModelIndex idx = indexAt(help->pos());
        const QString text = idx.isValid() ? cellText(idx.row(), idx.column()) : QString();
        // Same rule as the footer: a cell's tooltip appears only when its full text is wider than
        // the column.
        if (idx.isValid() && textWidth(text) > columnWidth(idx.column()))
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(idx));
        else
            QToolTip::hideText();
        return true;
    }
    return QTableView::viewportEvent(e);
}

// The hook sees the formatted text and may replace it; painting, measuring and tooltips all use
// this result.
QString DBGridEh::cellText(int viewRow, int column) const
{
    if (column < 0 || column >= int(m_columns.size()) || !m_ds)
        return {};
    QString s = plainCellText(viewRow, column);
    if (m_textHook)
        m_textHook(viewRow, *m_columns[column], s);
    return s;
}

// A null value, or a column whose field is missing, gives empty text. Boolean fields with
// registered texts use them, and a display format applies to numbers through FormatFloat and to
// date kinds as a pattern; anything else uses the dataset's default text.
QString DBGridEh::plainCellText(int viewRow, int column) const
{
    if (column < 0 || column >= int(m_columns.size()) || !m_ds)
        return {};
    const DBGridColumn *c = m_columns[column].get();
    QString s;
    if (c->m_fieldIndex >= 0 && c->m_fieldIndex < m_ds->fieldCount()) {
        const QVariant v = m_ds->valueAt(viewRow, c->m_fieldIndex);
        const FieldType t = m_ds->field(c->m_fieldIndex).type;
        if (v.isNull()) {
        } else if (t == FieldType::Boolean && m_boolTexts.contains(c->m_field.toLower())) {
            const auto &texts = m_boolTexts[c->m_field.toLower()];
            s = truthy(v) ? texts.first : texts.second;
        } else if (isNumeric(t) && !c->m_displayFormat.isEmpty()) {
            s = FormatFloat(c->m_displayFormat, v.toDouble());
        } else if (isDateKind(t) && !c->m_displayFormat.isEmpty()) {
            s = FormatDateTimePattern(c->m_displayFormat, toDateTime(v));
        } else {
            s = Dataset::displayText(v, t);
        }
    }
    return s;
}

Qt::Alignment DBGridEh::cellAlignment(int column) const
{
    if (column < 0 || column >= int(m_columns.size()))
        return Qt::AlignLeft | Qt::AlignVCenter;
    switch (m_columns[column]->effectiveAlignment()) {
    case 1: return Qt::AlignHCenter | Qt::AlignVCenter;
    case 2: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// The row hook runs first and the cell hook second, so a cell hook can override a row's colours
// column by column.
GridCellColors DBGridEh::cellColors(int viewRow, int column) const
{
    GridCellColors c;
    if (m_rowHook)
        m_rowHook(viewRow, c);
    if (m_cellHook && column >= 0 && column < int(m_columns.size()))
        m_cellHook(viewRow, *m_columns[column], c);
    return c;
}

QVariant DBGridEh::fieldValue(int viewRow, const QString &fieldName) const
{
    if (!m_ds || !m_ds->active())
        return {};
    return m_ds->valueAt(viewRow, m_ds->fieldIndex(fieldName));
}

void DBGridEh::setRowColorHook(RowColorHook hook)
{
    m_rowHook = std::move(hook);
    viewport()->update();
}

void DBGridEh::setCellColorHook(CellColorHook hook)
{
    m_cellHook = std::move(hook);
    viewport()->update();
}

void DBGridEh::setCellTextHook(CellTextHook hook)
{
    m_textHook = std::move(hook);
    viewport()->update();
}

void DBGridEh::setBoolTexts(const QString &fieldName, const QString &trueText, const QString &falseText)
{
    // A second call for the same field replaces the earlier pair.
    m_boolTexts.insert(fieldName.toLower(), {trueText, falseText});
    viewport()->update();
}

void DBGridEh::setCheckField(const QString &fieldName, bool on)
{
    if (on)
        m_checkFields.insert(fieldName.toLower());
    else
        m_checkFields.remove(fieldName.toLower());
    viewport()->update();
}

bool DBGridEh::isCheckField(const QString &fieldName) const { return m_checkFields.contains(fieldName.toLower()); }

void DBGridEh::saveLayoutFromMenu()
{
    // Saves only when the question is answered with 1 and dmData exists, under this grid's
    // m_layoutName.
    if (ShowMess(QStringLiteral("真的要保存当前网格设置吗？"), MessQuestion) == 1 && dmData)
        SaveGridLayout(*dmData, this, m_layoutName);
}

void DBGridEh::contextMenuEvent(QContextMenuEvent *e) { m_popup->exec(e->globalPos()); }

void DBGridEh::updateGeometries()
{
    QTableView::updateGeometries();
    // Each footer row takes the font height plus 8 px: with a 16 px font, two rows take 48 px,
    // reserved as the viewport's bottom margin.
    const int fh = m_footerRows > 0 ? (fontMetrics().height() + 8) * m_footerRows : 0;
    const QMargins m = viewportMargins();
    // The margin is set only when it differs, so the call does not repeat on every layout pass.
    if (m.bottom() != fh)
        setViewportMargins(m.left(), m.top(), m.right(), fh);
    // Null while the constructor runs, before the footer exists.
    if (!m_footer)
        return;
    m_footer->setVisible(fh > 0);
    if (fh > 0) {
        const QRect vp = viewport()->geometry();
        // The footer sits directly under the viewport and matches its width.
        m_footer->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), fh);
        m_footer->update();
    }
}

void DBGridEh::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only horizontal scrolling moves the sections, so only then does the footer need a repaint.
    if (dx != 0 && m_footer)
        m_footer->update();
}

void DBGridEh::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Only a change of row moves the dataset; m_syncing stops the dataset's currentChanged echo
    // from moving the view back.
    if (m_syncing || !m_ds || !current.isValid() || current.row() == previous.row())
        return;
    if (current.row() == m_ds->recNo())
        return;
    m_syncing = true;
    // The view row is mapped through datasetRow, as during a removal the two differ.
    m_ds->setRecNo(m_model->datasetRow(current.row()));
    m_syncing = false;
}

void DBGridEh::onDatasetCurrent(int viewRow)
{
    if (m_syncing || !selectionModel())
        return;
    m_syncing = true;
    // A record outside the view's rows clears the current cell.
    if (viewRow < 0 || viewRow >= m_model->rowCount()) {
        selectionModel()->clearCurrentIndex();
    } else {
        // The current column is kept when moving to another row, falling back to 0 when it no
        // longer exists.
        int col = currentIndex().isValid() ? currentIndex().column() : 0;
        if (col >= m_model->columnCount())
            col = 0;
        const QModelIndex idx = m_model->index(viewRow, col);
        if (idx.isValid()) {
            // With multi-select only the current cell moves and the selection stays; otherwise the
            // whole new row becomes the selection.
            selectionModel()->setCurrentIndex(idx, m_multiSelect ? QItemSelectionModel::NoUpdate
                                                                 : QItemSelectionModel::ClearAndSelect |
                                                                       QItemSelectionModel::Rows);
            scrollTo(idx);
        }
    }
    m_syncing = false;
}
