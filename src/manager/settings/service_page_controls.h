#pragma once

#include <QString>

#include "settings/settings_services.h"

class QLabel;
class QWidget;

namespace kolm::manager {

class CSkinButton;
class CSkinCheckBox;
class CFilteredEdit;

// How far an option group's rows are indented, and the rings before PC voicemail answers when the
// settings file has no number.
inline constexpr int kServiceGroupIndent = 22;
inline constexpr int kRingsWhenUnset = 5;

// The controls the service pages and panels are made of, named "control<id>" so that the sheet's
// tests and shots can find them.

// An option box of the settings skin with the language text of `key`; style 0 radio, 1 check.
CSkinCheckBox* MakeOptionBox(const SettingsServices& services, QWidget* parent, int id, int style, const char* key);
// A word-wrapped label with the language text of `key`.
QLabel* MakeTextLabel(const SettingsServices& services, QWidget* parent, const char* key);
// The number edit of the forwarding targets: "+" and digits only.
CFilteredEdit* MakeNumberEdit(QWidget* parent, int id);
// The round help button of the settings ("help hint" on white).
CSkinButton* MakeHelpButton(const SettingsServices& services, QWidget* parent, int id);
// Opens the help page `file` of the current language titled with the text of `titleKey`.
void OpenServiceHelp(SettingsServices& services, QWidget* parent, const char* file, const char* titleKey);
// The help file path the text input dialog opens: empty when there is no help folder (the dialog
// then says so).
QString ServiceHelpPath(const SettingsServices& services, const char* file);
// The settings pages are white.
void PaintWhite(QWidget* widget);

}  // namespace kolm::manager
