#pragma once

// The catalogue's screens: garment characteristics "201", the price list "202", the
// options "205".
void RegisterCatalogueScreens();
