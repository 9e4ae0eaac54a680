#pragma once
#include <QString>

// What a login needs from the window that carries the actions. The main window implements
// it; the login knows nothing else of that window.
class LoginHost {
public:
    virtual ~LoginHost() = default;
    // Shows or hides every action for the operator now in CurOperName.
    virtual void ApplyPermissions() = 0;
    // Status panel of the current operator.
    virtual void ShowOperator(const QString &panelText) = 0;
};
