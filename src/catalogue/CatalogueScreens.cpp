/*
 * Registers the catalogue's three dialog screens with RegisterDialogScreen, each under its own
 * screen id.
 */
#include "CatalogueScreens.h"
#include "Screens.h"
#include "uFrmCodeMan.h"
#include "ufrmYiWuJGset.h"
#include "ufrmYiWuTZset.h"

void RegisterCatalogueScreens()
{
    RegisterDialogScreen<TfrmYiWuTZset>(QStringLiteral("201"));
    RegisterDialogScreen<TfrmYiWuJGset>(QStringLiteral("202"));
    RegisterDialogScreen<TFrmCodeMan>(QStringLiteral("205"));
}
