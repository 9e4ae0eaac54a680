#pragma once
#include <QApplication>

// The program's application object. Its notify() is the last net: a fault that no handler
// caught is shown as an error (kind 3) and the program goes on.
// Qt's own texts in Chinese: the locale (calendars, sizes) and Qt's translations (file, font
// and print dialogs, standard buttons). Returns false when the translation files are
// missing; the dialogs' captions then stay in English.
bool InstallQtTranslations();

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
