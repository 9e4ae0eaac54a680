#pragma once

// The income chart ("401"), the birthday reminder ("304" and "awoke304" at start) and the
// shift handover ("109").
void RegisterAnalysisScreens();
