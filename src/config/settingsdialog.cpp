#include "settingsdialog.h"

SettingsDialog::SettingsDialog() {}

void SettingsDialog::okButtonClicked() { accept(); }
