#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <type_traits>
#include <utility>

class QComboBox;
class QLineEdit;
class QWidget;
class TdmData;

// Creates a control whose objectName is the given name.
template <class W, class... Args> W *MakeNamed(const char *name, Args &&...args)
{
    auto *w = new W(std::forward<Args>(args)...);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// NAMED(edtKHcode, parent) creates the member's control with the member's own name as its
// objectName, so the two can never differ: tests find controls by the names the code uses.
#define NAMED(member, ...) (member = MakeNamed<std::remove_pointer_t<decltype(member)>>(#member, __VA_ARGS__))

// Refills the combo's items each time the clerk enters it. Its value survives: typed text, a
// stored value the list lacks, and an item clicked or chosen by Enter in the drop-down.
void RefillOnFocus(QComboBox *combo, std::function<QStringList()> items);
// The same from the first column of a query (failures reported as FillComboItems does).
void RefillOnFocus(QComboBox *combo, TdmData &dm, const QString &sql);

// The width a box or label needs to show a member or document number (13 characters) whole
// in its own font, frame and margins included.
int CodeTextWidth(const QWidget *w);

// A password box: hides what is typed and shows one "*" per character.
void SetPasswordEcho(QLineEdit *edit);
