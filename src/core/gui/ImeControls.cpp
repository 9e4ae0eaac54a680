/*
 * Keeps an input-method mode and a chosen input-method name on each control as dynamic properties.
 * ApplyImeToControls walks a window's children depth first, reading the global ImeName. A control
 * that asks for Chinese is given that name when the name is not blank, and every other edit-like
 * control is set to don't-care. InstalledImeNames gathers candidate input-method names from
 * environment settings and from the programs it finds.
 */
#include "ImeControls.h"
#include "PubUnit.h"
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTableView>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

namespace {
const char *const ModeProperty = "imeMode";
const char *const NameProperty = "imeName";

void applyTo(QWidget *container)
{
    // Only direct children are taken, so the recursion itself decides where the walk stops.
    const auto children = container->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *w : children) {
        if (w->isWindow())
            continue; // dialogs and popups owned by the window are windows of their own
        if (IsImeEditControl(w)) {
            // A control that asks for Chinese while ImeName is blank falls through to don't-care,
            // which also clears its mode.
            if (!ImeName.trimmed().isEmpty() && ImeModeOf(w) == ImeMode::Chinese) {
                SetImeName(w, ImeName);
            } else {
                SetImeMode(w, ImeMode::DontCare);
            }
            continue; // its line edit, viewport and popup are its own business
        }
        // A spin box is not edit-like, so it is skipped as a whole, together with its inner line
        // edit.
        if (qobject_cast<QAbstractSpinBox *>(w))
            continue;
        applyTo(w);
    }
}

void addName(QStringList &names, const QString &name)
{
    const QString n = name.trimmed();
    // Blank entries and "none" are dropped, and a name already present in any letter case is not
    // added twice.
    if (n.isEmpty() || n.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return;
    if (!names.contains(n, Qt::CaseInsensitive))
        names << n;
}
} // namespace

void SetImeMode(QWidget *w, ImeMode mode)
{
    if (!w)
        return;
    w->setProperty(ModeProperty, int(mode));
    if (mode == ImeMode::Chinese) {
        w->setAttribute(Qt::WA_InputMethodEnabled, true);
        // Only Chinese changes the widget itself, enabling input and removing any Latin-only
        // preference. Every other mode just records the mode and clears the name.
        w->setInputMethodHints(w->inputMethodHints() & ~(Qt::ImhPreferLatin | Qt::ImhLatinOnly));
    } else {
        // Don't-care leaves the widget's own input-method settings (password fields turn
        // input methods off themselves) and forgets the chosen name.
        w->setProperty(NameProperty, QVariant());
    }
}

ImeMode ImeModeOf(const QWidget *w)
{
    const QVariant v = w ? w->property(ModeProperty) : QVariant();
    // Any stored value other than Chinese, including Off, reads back as DontCare.
    return v.isValid() && v.toInt() == int(ImeMode::Chinese) ? ImeMode::Chinese : ImeMode::DontCare;
}

void SetImeName(QWidget *w, const QString &name)
{
    if (w)
        w->setProperty(NameProperty, name);
}

QString ImeNameOf(const QWidget *w) { return w ? w->property(NameProperty).toString() : QString(); }

bool IsImeEditControl(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QTableView *>(w);
}

void ApplyImeToControls(QWidget *window)
{
    if (window)
        applyTo(window);
}

QStringList InstalledImeNames()
{
    QStringList names;
    addName(names, qEnvironmentVariable("QT_IM_MODULE"));
    addName(names, qEnvironmentVariable("GTK_IM_MODULE"));
    QString xmod = qEnvironmentVariable("XMODIFIERS");
    // For example, "@im=fcitx" becomes "fcitx".
    if (xmod.startsWith(QLatin1String("@im="), Qt::CaseInsensitive))
        xmod = xmod.mid(4);
    addName(names, xmod);
    // The programs come after the environment settings, so a name already taken from the
    // environment is not repeated.
    for (const char *program : {"fcitx5", "fcitx", "ibus"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            addName(names, QString::fromLatin1(program));
    return names;
}
