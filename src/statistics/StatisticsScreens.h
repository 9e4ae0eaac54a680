#pragma once

// The statistics lists, today's intake list and the overdue reminder (menu and start-up).
void RegisterStatisticsScreens();
