#pragma once
#include <QApplication>

// The program's application object. Its notify() is the last net: a fault that no handler
// caught is shown as an error (kind 3) and the program goes on.
// Loads Qt's own Chinese texts (file dialogs, print dialogs, standard buttons). Returns
// false when the translation files are missing; the dialogs then stay in English.
bool InstallQtTranslations();

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
