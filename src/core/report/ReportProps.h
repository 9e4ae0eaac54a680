#pragma once
#include <QColor>
#include <QFont>
#include <QString>

class XmlNode;

// Reading and writing the template's typed attributes (pixels at 96 dpi, colours as
// 0x00BBGGRR, fonts as negative pixel heights, enumerations by name or number).
namespace ReportProps {

constexpr double PxPerMm = 3.77953;

double num(const XmlNode *n, const QString &attr, double def = 0);
bool flag(const XmlNode *n, const QString &attr, bool def);
int integer(const XmlNode *n, const QString &attr, int def = 0);
QString numText(double v); // "." decimal separator, no trailing zeros
void setNum(XmlNode *n, const QString &attr, double v);
// Writes the boolean, or leaves it out when it equals the default.
void setFlag(XmlNode *n, const QString &attr, bool v, bool def);

// Colour of a template value; invalid for "none" (536870911).
QColor color(const QString &value, const QColor &def = QColor());
QColor color(const XmlNode *n, const QString &attr, const QColor &def = QColor());
QString colorText(const QColor &c); // decimal 0x00BBGGRR, "536870911" for none

enum HAlign { haLeft = 0, haRight = 1, haCenter = 2, haBlock = 3 };
enum VAlign { vaTop = 0, vaBottom = 1, vaCenter = 2 };
int hAlign(const XmlNode *n);
int vAlign(const XmlNode *n);
QString hAlignName(int a);
QString vAlignName(int a);

// The families a report font is drawn with, first the one for its letters: the named family when
// installed, else fontconfig's metric-compatible substitute (Liberation Sans for Arial), else the
// font fontconfig draws the name with; the CJK family for Chinese font names. The CJK family comes
// last for the Chinese characters the first one lacks.
QStringList resolveFamilies(const QString &name);
QString resolveFamily(const QString &name);
QString cjkFamily();
// Font of an object (Font.Name, Font.Height, Font.Style) with pixel size in 96-dpi pixels.
QFont font(const XmlNode *n);
QColor fontColor(const XmlNode *n);

struct Frame {
    int typ = 0; // 1 left, 2 right, 4 top, 8 bottom
    double width = 1;
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;
    bool dbl = false;
};
Frame frame(const XmlNode *n);

} // namespace ReportProps
