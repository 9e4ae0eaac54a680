#pragma once
#include <QCheckBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QWidget>

// A date picker with a tick box: an unticked picker stands for an open bound.
class TDateTimePicker : public QWidget {
    Q_OBJECT
public:
    explicit TDateTimePicker(QWidget *parent = nullptr, bool withTickBox = true);

    QDateTime dateTime() const { return m_edit->dateTime(); }
    QDate date() const { return m_edit->date(); }
    void setDateTime(const QDateTime &dt) { m_edit->setDateTime(dt); }
    void setDate(const QDate &d) { m_edit->setDate(d); }
    bool checked() const { return !m_box || m_box->isChecked(); }
    void setChecked(bool on);
    // The bound as "yyyy-mm-dd": the date when ticked, else the given open bound.
    QString bound(const QString &openBound) const;

    QDateTimeEdit *editor() const { return m_edit; }
    QCheckBox *tickBox() const { return m_box; }

Q_SIGNALS:
    void changed();

private:
    QCheckBox *m_box = nullptr;
    QDateTimeEdit *m_edit;
};
