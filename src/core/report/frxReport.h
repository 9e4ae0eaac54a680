#pragma once
#include "PreparedReport.h"
#include "ReportData.h"
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <memory>

class Dataset;
class QWidget;
class XmlNode;

// The report a screen prints: one template at a time, the two bindings "frxDM" and "frxDD",
// named text boxes filled before printing, prepared pages, preview, exports and designer.
class TfrxReport : public QObject {
    Q_OBJECT
public:
    explicit TfrxReport(QObject *parent = nullptr);
    ~TfrxReport() override;

    // Loads a template, replacing what the report held. A missing, unreadable or encrypted
    // file leaves an empty report and returns false; nothing is shown.
    bool LoadFromFile(const QString &path);
    // Why the last load failed; empty when it succeeded or the file was missing.
    QString LoadError() const { return m_loadError; }
    bool SaveToFile(const QString &path, QString *error = nullptr);
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &path) { m_fileName = path; }
    // An empty report (no pages) as the designer starts it.
    void Clear();
    bool IsEmpty() const; // no report page in the template

    // Replaces the whole text of the named text box; false (and nothing written) when the
    // template has no box of that name.
    bool SetText(const QString &memoName, const QString &text);
    QString Text(const QString &memoName) const;
    // Shows or hides the named band or object; false when the template has none of that name.
    bool SetVisible(const QString &objectName, bool visible);

    // Binds a dataset under "frxDM" or "frxDD"; null unbinds.
    void SetDataset(const QString &alias, Dataset *ds, ReportRange range = ReportRange::AllRows);
    // Binds any source (not owned). "frxDM" and "frxDD" are also known by the names the
    // template gives its master and detail data.
    void SetSource(const QString &alias, ReportSource *source);
    ReportSource *Source(const QString &alias) const;
    // A report variable, read by bare name; it wins over the template's value of that name.
    void SetVariable(const QString &name, const QVariant &value);
    bool HasVariable(const QString &name) const; // declared in the template
    // The shop's particulars from the database as [ShopName], [ShopAddress], [ShopPhone].
    void LoadShopInfo();

    // Lays the report out afresh; pages of an earlier run are discarded. A template that cannot
    // be printed (child bands in a loop, sizes out of range, endless output) leaves no pages and
    // PrepareError() names the fault.
    void PrepareReport();
    QString PrepareError() const { return m_prepareError; }
    // "The template cannot be printed: file, fault", as the clerk is told it.
    QString PrepareErrorText() const;
    const PreparedReport &Prepared() const { return m_prepared; }
    int PageCount() const { return m_prepared.pageCount(); }

    // Prepares and shows the preview (modal, through ExecModal); a template that cannot be
    // printed shows its fault instead and returns 0.
    int ShowReport(QWidget *parent = nullptr);
    // Prepares and writes a PDF; nothing is written when the template cannot be printed.
    bool ExportPdf(const QString &path, QString *error = nullptr);
    // Opens the designer (modal, through ExecModal) on this template; it saves to FileName().
    // Barcodes of kinds the engine does not draw are named first.
    int DesignReport(QWidget *parent = nullptr);
    QStringList UnsupportedBarcodes() const;

    XmlNode *Root() const { return m_root.get(); }
    void SetRoot(std::unique_ptr<XmlNode> root);
    // Field names of a bound dataset, for the designer's field list.
    QStringList FieldNames(const QString &alias) const;
    // The bound datasets under the names the template uses for them.
    QStringList BoundAliases() const;

    static std::unique_ptr<XmlNode> EmptyTemplate();

private:
    QHash<QString, ReportSource *> effectiveSources() const;

    std::unique_ptr<XmlNode> m_root;
    QString m_fileName;
    QString m_loadError;
    QString m_prepareError;
    QHash<QString, ReportSource *> m_sources;              // by lower-case alias
    QHash<QString, std::shared_ptr<ReportSource>> m_owned; // sources made for datasets
    QHash<QString, QVariant> m_variables;
    PreparedReport m_prepared;
};

// The print and design operations every screen calls: the template AppDir() + "Qr/" + fileName,
// "frxDM" = master, "frxDD" = detail (either may be null), the named text boxes filled (a box
// the template lacks is skipped). A template that exists but cannot be read is reported and nothing
// opens. Receipts pass ReportRange::CurrentRow so only the order under
// the cursor prints and its detail dataset is read as it stands.
void PrintReportFile(const QString &fileName, Dataset *master, Dataset *detail = nullptr,
                     const QMap<QString, QString> &texts = {}, ReportRange masterRange = ReportRange::AllRows,
                     QWidget *parent = nullptr, const QStringList &hidden = {});
void DesignReportFile(const QString &fileName, Dataset *master, Dataset *detail = nullptr,
                      ReportRange masterRange = ReportRange::AllRows, QWidget *parent = nullptr);
// The full path of a template file name.
QString ReportFilePath(const QString &fileName);
