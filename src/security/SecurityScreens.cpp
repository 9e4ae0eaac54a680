/*
 * Binds each of the three security dialog classes to its screen code through RegisterDialogScreen.
 */
#include "SecurityScreens.h"
#include "Screens.h"
#include "ufrmModPass.h"
#include "ufrmOperGl.h"
#include "ufrmRZlistGL.h"

void RegisterSecurityScreens()
{
    RegisterDialogScreen<TfrmModPass>(QStringLiteral("102"));
    RegisterDialogScreen<TfrmOperGl>(QStringLiteral("103"));
    RegisterDialogScreen<TfrmRZlistGL>(QStringLiteral("105"));
}
