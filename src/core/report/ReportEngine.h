#pragma once
#include "PreparedReport.h"
#include <QHash>
#include <QString>
#include <QVariant>

class XmlNode;
class ReportSource;

// Lays a template out into pages: bands ordered by Top, master rows with their details,
// headers, footers and groups, page bands repeated, texts evaluated and stretched.
class ReportEngine {
public:
    explicit ReportEngine(const XmlNode *root);
    // Binds a dataset name ("frxDM", "frxDD"); a null source unbinds it.
    void setSource(const QString &alias, ReportSource *source);
    // Report variables, read by bare name in expressions ([ShopName]).
    void setVariable(const QString &name, const QVariant &value);
    PreparedReport prepare();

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
};
