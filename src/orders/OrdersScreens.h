#pragma once

// Registers the order screens: "301" receiving garments.
void RegisterOrdersScreens();
