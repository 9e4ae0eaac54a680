#pragma once
#include "PreparedReport.h"
#include <QHash>
#include <QString>
#include <QVariant>

class XmlNode;
class ReportSource;

// What a template may ask of the engine. A damaged or hostile template beyond these would
// overflow the stack, exhaust the memory or never finish; it is refused with its fault instead.
struct ReportLimits {
    double coordPx = 100000;   // |Left|, |Top|, |Width|, |Height| of bands and objects (26 m)
    double paperMm = 2000;     // paper width and height, and the length an endless page grows to
    double fontPx = 1000;      // |Font.Height|
    double spacingPx = 1000;   // |GapX|, |GapY|, |LineSpacing|
    double frameWidthPx = 100; // |Frame.Width|
    double zoom = 100;         // barcode Zoom
    int reportPages = 100;     // report pages in a template
    int bandsPerPage = 1000;   // bands of one report page
    int objectsPerPage = 5000; // objects of one report page, in its bands or on it
    int rowCount = 100000;     // RowCount of a band without data
    int subreportDepth = 8;    // sub-reports inside sub-reports
    int variableDepth = 16;    // variables whose value names another variable
    int pages = 10000;         // prepared pages
    int items = 500000;        // prepared objects
    int steps = 2000000;       // bands rendered plus rows walked
};

// Lays a template out into pages: bands ordered by Top, master rows with their details,
// headers, footers and groups, page bands repeated, texts evaluated and stretched.
class ReportEngine {
public:
    explicit ReportEngine(const XmlNode *root);
    void setLimits(const ReportLimits &limits) { m_limits = limits; }
    // Binds a dataset name ("frxDM", "frxDD"); a null source unbinds it.
    void setSource(const QString &alias, ReportSource *source);
    // Report variables, read by bare name in expressions ([ShopName]).
    void setVariable(const QString &name, const QVariant &value);
    // The pages; none when the template cannot be printed, and then fault() says why.
    PreparedReport prepare();
    QString fault() const { return m_fault; }

    // The dataset names a template's bands and fields may use for our two bindings.
    static QString canonicalAlias(const QString &alias);
    // The names a template gives its master and detail data, as written (empty when it has none):
    // the dataset of the first master band, and of the first detail band (else of the first other
    // data band) that runs over another dataset.
    struct DatasetNames {
        QString master, detail;
    };
    static DatasetNames templateDatasets(const XmlNode *root);

    // For the designer: element kinds, and an object drawn as designed (texts unevaluated).
    static bool isBandElement(const QString &element);
    static bool isObjectElement(const QString &element);
    static PreparedItem designItem(const XmlNode *object);
    // A text box's text under its current or an older attribute name.
    static QString memoText(const XmlNode *memo);

private:
    const XmlNode *m_root;
    QHash<QString, ReportSource *> m_sources; // by canonical alias, lower case
    QHash<QString, QVariant> m_variables;     // by lower-case name
    ReportLimits m_limits;
    QString m_fault;
};
