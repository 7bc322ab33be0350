#pragma once

// Shows the switches and the exit statuses (switches "/?" and "/help").
void ShowSwitchHelp();
