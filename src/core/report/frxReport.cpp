/*
 * Holds one report template as an XmlNode tree and prints or designs it. The tree is loaded and
 * saved through TemplateFile. Callers may overwrite memo texts and hide objects, bind datasets or
 * sources under canonical aliases, and set variables. PrepareReport then runs a fresh ReportEngine
 * over the tree and keeps its output and fault for the preview and PDF export. The free functions
 * PrintReportFile and DesignReportFile follow a fixed order: load from the Qr folder, apply texts
 * and hidden objects, bind the shared dmData datasets, show, then clear those bindings.
 */
#include "frxReport.h"
#include "Barcode.h"
#include "DataDm.h"
#include "Dataset.h"
#include "DispFormPos.h"
#include "PubUnit.h"
#include "ReportDesigner.h"
#include "ReportEngine.h"
#include "ReportPreview.h"
#include "SupportLib.h"
#include "XmlNode.h"
#include "gui/Modal.h"
#include <QDir>
#include <QFileInfo>

TfrxReport::TfrxReport(QObject *parent) : QObject(parent), m_root(EmptyTemplate()) {}

TfrxReport::~TfrxReport() = default;

// The root carries only a Version attribute and no TfrxReportPage, so IsEmpty is true for it.
std::unique_ptr<XmlNode> TfrxReport::EmptyTemplate()
{
    auto root = std::make_unique<XmlNode>(QStringLiteral("TfrxReport"));
    root->setAttr(QStringLiteral("Version"), QStringLiteral("6.9"));
    return root;
}

// The path is stored before loading, even when loading fails, so PrepareErrorText can still name
// it.
bool TfrxReport::LoadFromFile(const QString &path)
{
    m_fileName = path;
    m_prepared.clear();
    m_loadError.clear();
    std::unique_ptr<XmlNode> root = TemplateFile::load(path, &m_loadError);
    // A well-formed XML file whose root is not TfrxReport is refused with its own message.
    if (root && root->name().compare(QLatin1String("TfrxReport"), Qt::CaseInsensitive) != 0) {
        m_loadError = QStringLiteral("不是报表模板");
        root.reset();
    }
    // On any failure the previous tree is dropped, not kept. A missing file leaves m_loadError
    // empty.
    if (!root) {
        m_root = EmptyTemplate();
        return false;
    }
    m_root = std::move(root);
    return true;
}

bool TfrxReport::SaveToFile(const QString &path, QString *error)
{
    if (!TemplateFile::save(*m_root, path, error))
        return false;
    // The stored path changes only after a successful commit.
    m_fileName = path;
    return true;
}

void TfrxReport::Clear()
{
    m_root = EmptyTemplate();
    m_prepared.clear();
}

// Only direct children of the root count as pages.
bool TfrxReport::IsEmpty() const { return !m_root || !m_root->firstElement(QStringLiteral("TfrxReportPage")); }

void TfrxReport::SetRoot(std::unique_ptr<XmlNode> root)
{
    // A null root becomes the empty template, so m_root stays non-null.
    m_root = root ? std::move(root) : EmptyTemplate();
    m_prepared.clear();
}

static bool isPage(const XmlNode *n)
{
    return n->name().compare(QLatin1String("TfrxReportPage"), Qt::CaseInsensitive) == 0;
}

// Text boxes live on report pages; the data page and the dataset list hold none.
static XmlNode *findMemo(XmlNode *root, const QString &name)
{
    if (!root)
        return nullptr;
    for (XmlNode *c : root->elements())
        if (isPage(c))
            if (XmlNode *m = c->findByName(name))
                if (m->name().compare(QLatin1String("TfrxMemoView"), Qt::CaseInsensitive) == 0 ||
                    m->name().compare(QLatin1String("TfrxSysMemoView"), Qt::CaseInsensitive) == 0)
                    return m;
    return nullptr;
}

// Returns false when no page holds a memo of that name. The caller then gets no text change.
bool TfrxReport::SetText(const QString &memoName, const QString &text)
{
    XmlNode *m = findMemo(m_root.get(), memoName);
    if (!m)
        return false;
    // The old spellings give way to the current one, so the new text is the one read.
    for (const char *old : {"Memo.Text", "Memo.UTF8W", "Memo.UTF8"})
        m->removeAttr(QLatin1String(old));
    m->setAttr(QStringLiteral("Text"), text);
    return true;
}

bool TfrxReport::SetVisible(const QString &objectName, bool visible)
{
    if (!m_root)
        return false;
    for (XmlNode *c : m_root->elements()) {
        if (!isPage(c))
            continue;
        if (XmlNode *n = c->findByName(objectName)) {
            // The attribute applies to the first element of that name on any page, whatever its
            // kind.
            n->setAttr(QStringLiteral("Visible"), visible ? QStringLiteral("True") : QStringLiteral("False"));
            return true;
        }
    }
    return false;
}

QString TfrxReport::Text(const QString &memoName) const
{
    XmlNode *m = findMemo(m_root.get(), memoName);
    return m ? ReportEngine::memoText(m) : QString();
}

// A null dataset unbinds the alias. Otherwise a new DatasetSource is owned in m_owned, and a raw
// pointer goes in m_sources. Rebinding an alias releases the source it owned before.
void TfrxReport::SetDataset(const QString &alias, Dataset *ds, ReportRange range)
{
    const QString key = ReportEngine::canonicalAlias(alias);
    if (!ds) {
        m_sources.remove(key);
        m_owned.remove(key);
        return;
    }
    auto src = std::make_shared<DatasetSource>(ds, range);
    m_owned.insert(key, src);
    m_sources.insert(key, src.get());
}

void TfrxReport::SetSource(const QString &alias, ReportSource *source)
{
    const QString key = ReportEngine::canonicalAlias(alias);
    // The caller keeps ownership of the source. Any source this report owned under the same key is
    // released.
    m_owned.remove(key);
    if (source)
        m_sources.insert(key, source);
    else
        m_sources.remove(key);
}

ReportSource *TfrxReport::Source(const QString &alias) const
{
    return effectiveSources().value(ReportEngine::canonicalAlias(alias));
}

// Shops name their datasets as they like: the bindings are also known by the template's names.
QHash<QString, ReportSource *> TfrxReport::effectiveSources() const
{
    QHash<QString, ReportSource *> out = m_sources;
    const ReportEngine::DatasetNames names = ReportEngine::templateDatasets(m_root.get());
    auto alias = [&](const QString &name, const QString &role) {
        const QString key = ReportEngine::canonicalAlias(name);
        if (!key.isEmpty() && !out.contains(key) && m_sources.contains(role))
            out.insert(key, m_sources.value(role));
    };
    alias(names.master, QStringLiteral("frxdm"));
    alias(names.detail, QStringLiteral("frxdd"));
    return out;
}

void TfrxReport::SetVariable(const QString &name, const QVariant &value) { m_variables.insert(name, value); }

void TfrxReport::PrepareReport()
{
    // Output and fault from the last run are cleared first, so a failed prepare never leaves stale
    // pages.
    m_prepared.clear();
    m_prepareError.clear();
    ReportEngine engine(m_root.get());
    const QHash<QString, ReportSource *> sources = effectiveSources();
    for (auto it = sources.constBegin(); it != sources.constEnd(); ++it)
        engine.setSource(it.key(), it.value());
    for (auto it = m_variables.constBegin(); it != m_variables.constEnd(); ++it)
        engine.setVariable(it.key(), it.value());
    m_prepared = engine.prepare();
    // An empty fault means success; ShowReport and ExportPdf test exactly this.
    m_prepareError = engine.fault();
}

QString TfrxReport::PrepareErrorText() const
{
    if (m_prepareError.isEmpty())
        return QString();
    // Without a stored path the message omits the file line.
    if (m_fileName.isEmpty())
        return QStringLiteral("报表模板有误，无法打印：\n%1").arg(m_prepareError);
    return QStringLiteral("报表模板有误，无法打印：%1\n%2").arg(QDir::toNativeSeparators(m_fileName), m_prepareError);
}

// Returns 0 without opening the preview when preparing fails. Otherwise it returns the modal
// result.
int TfrxReport::ShowReport(QWidget *parent)
{
    PrepareReport();
    if (!m_prepareError.isEmpty()) {
        ShowMess(PrepareErrorText(), MessError);
        return 0;
    }
    ReportPreview preview(this, parent);
    return ExecModal(&preview);
}

bool TfrxReport::ExportPdf(const QString &path, QString *error)
{
    PrepareReport();
    if (!m_prepareError.isEmpty()) {
        if (error)
            *error = PrepareErrorText();
        return false;
    }
    return m_prepared.exportPdf(path, error);
}

// Barcode objects of kinds this engine does not draw, as "name（kind）".
static void unsupportedBarcodes(const XmlNode *n, QStringList &out)
{
    if (n->isElement() && (n->name().compare(QLatin1String("TfrxBarCodeView"), Qt::CaseInsensitive) == 0 ||
                           n->name().compare(QLatin1String("Tfrx2DBarCodeView"), Qt::CaseInsensitive) == 0)) {
        const bool twoD = n->name().compare(QLatin1String("Tfrx2DBarCodeView"), Qt::CaseInsensitive) == 0;
        const QString type =
            n->attr(QStringLiteral("BarType"), twoD ? QStringLiteral("bcCodeQR") : QStringLiteral("bcCode128"));
        if (!Barcode::isSupported(type))
            out.append(QStringLiteral("%1（%2）").arg(n->attr(QStringLiteral("Name")), type));
    }
    for (int i = 0; i < n->childCount(); ++i)
        unsupportedBarcodes(n->child(i), out);
}

QStringList TfrxReport::UnsupportedBarcodes() const
{
    QStringList out;
    if (m_root)
        unsupportedBarcodes(m_root.get(), out);
    return out;
}

int TfrxReport::DesignReport(QWidget *parent)
{
    // The shop learns here, not from a misprinted label, which barcodes will print as text.
    const QStringList unsupported = UnsupportedBarcodes();
    if (!unsupported.isEmpty())
        ShowMess(QStringLiteral("以下条码的类型本系统不能打印，打印时只印出条码的文字，请改用其他条码类型：\n") +
                     unsupported.join(QLatin1Char('\n')),
                 MessWarning);
    ReportDesigner designer(this, parent);
    // The whole screen, whatever its size: its designed size is more than a small counter
    // screen holds.
    DispFormPos(&designer, 0);
    return ExecModal(&designer);
}

QStringList TfrxReport::FieldNames(const QString &alias) const
{
    ReportSource *s = Source(alias);
    return s ? s->fieldNames() : QStringList();
}

// Each role bound to a source yields one entry. The template's name is used when it resolves to
// that same source, else the role name: a template master named Main bound through frxDM gives
// Main.
QStringList TfrxReport::BoundAliases() const
{
    // Under the template's own names, so that inserted fields match the rest of its texts.
    const ReportEngine::DatasetNames names = ReportEngine::templateDatasets(m_root.get());
    QStringList out;
    for (const auto &[role, name] :
         {std::pair{QStringLiteral("frxDM"), names.master}, std::pair{QStringLiteral("frxDD"), names.detail}}) {
        ReportSource *s = Source(role);
        if (s)
            out.append(!name.isEmpty() && Source(name) == s ? name : role);
    }
    return out;
}

// Only direct children of the Variables element are checked. Both names are trimmed and compared
// case-insensitively.
bool TfrxReport::HasVariable(const QString &name) const
{
    if (const XmlNode *vars = m_root ? m_root->firstElement(QStringLiteral("Variables")) : nullptr)
        for (const XmlNode *item : vars->elements())
            if (item->attr(QStringLiteral("Name")).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

// AppDir is followed directly by Qr/ and the file name.
QString ReportFilePath(const QString &fileName) { return AppDir() + QStringLiteral("Qr/") + fileName; }

// The shop's particulars, for the titles of receipts ([ShopName], [ShopAddress], [ShopPhone]).
void TfrxReport::LoadShopInfo()
{
    TfrxReport &r = *this;
    if (!dmData || !dmData->ADOcnn.isOpen())
        return;
    try {
        ResultSet rs = dmData->ADOcnn.select(QStringLiteral("select * from SysInfo"));
        if (rs.rows.empty())
            return;
        auto col = [&](const char *name) -> QString {
            for (int i = 0; i < rs.fields.size(); ++i)
                if (rs.fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return rs.rows[0].value(i).toString().trimmed();
            return QString();
        };
        r.SetVariable(QStringLiteral("ShopName"), col("F_Code"));
        r.SetVariable(QStringLiteral("ShopAddress"), col("F_Name"));
        r.SetVariable(QStringLiteral("ShopPhone"), col("F_Phone"));
    } catch (const DbError &) {
        // A shop without its particulars still prints its receipts.
    }
}

// Only the master gets a range. The dmData globals are set first, so they point at the same
// datasets the report binds.
static void bind(TfrxReport &r, Dataset *master, Dataset *detail, ReportRange masterRange)
{
    if (dmData) {
        dmData->frxDBDataSet1 = master;
        dmData->frxDBDataset2 = detail;
    }
    r.SetDataset(QStringLiteral("frxDM"), master, masterRange);
    r.SetDataset(QStringLiteral("frxDD"), detail);
    r.LoadShopInfo();
}

// The screen's queries die with the screen: the shared bindings must not outlive the print.
static void unbind()
{
    if (dmData) {
        dmData->frxDBDataSet1 = nullptr;
        dmData->frxDBDataset2 = nullptr;
    }
}

// A template that is there but cannot be read is named with the reason; a missing one is not.
static bool loadOrTell(TfrxReport &report, const QString &path)
{
    if (report.LoadFromFile(path) || report.LoadError().isEmpty())
        return true;
    ShowMess(QStringLiteral("报表模板无法读取：%1\n%2").arg(QDir::toNativeSeparators(path), report.LoadError()),
             MessError);
    return false;
}

// Texts and hidden objects are applied before binding. A name that matches nothing is skipped
// silently.
void PrintReportFile(const QString &fileName, Dataset *master, Dataset *detail, const QMap<QString, QString> &texts,
                     ReportRange masterRange, QWidget *parent, const QStringList &hidden)
{
    TfrxReport report;
    if (!loadOrTell(report, ReportFilePath(fileName)))
        return;
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
        report.SetText(it.key(), it.value());
    for (const QString &name : hidden)
        report.SetVisible(name, false);
    bind(report, master, detail, masterRange);
    report.ShowReport(parent);
    // Runs only after the modal preview returns, since the bound datasets belong to the calling
    // screen.
    unbind();
}

void DesignReportFile(const QString &fileName, Dataset *master, Dataset *detail, ReportRange masterRange,
                      QWidget *parent)
{
    TfrxReport report;
    // Designing an unreadable file would save an empty report over it.
    if (!loadOrTell(report, ReportFilePath(fileName)))
        return;
    // Binding happens after loading, so effectiveSources sees the loaded template's dataset names.
    bind(report, master, detail, masterRange);
    report.DesignReport(parent);
    unbind();
}
