#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <iosfwd>
#include <optional>

namespace kolm::manager {

class CManagerDlg;
class CPhonebookPage;

// Plays a user at the manager's real main window, one line command at a time, with the mouse and
// the keyboard (QTest): it clicks a contact's row, picks from the row's context menu, types into
// the dialog that opens and clicks its OK button, or clicks the call button under the list.
// Each command ends with "OK <command>" or "ERR <command>: <why>" on `out`.
//
//   show                      the phonebook's rows: "ROW <nickname> | <account> | <speed dial> | blocked|-"
//   rename <handle> <name...> context menu "Rename", the new name typed
//   speeddial <handle> <digits> context menu "Assign speed dial number", the digits typed
//   edit <handle> nickname|speeddial <text...>  clicks the cell, opens it with the edit key (F2),
//                             types over it and commits with Return
//   block <handle>            context menu "Block contact"
//   unblock <handle>          context menu "Unblock contact"
//   call <handle>             the row clicked, then the call button of the call-control bar
//   menucall <handle>         context menu "Call contact"
//   button hangup|conference|mute|hold  clicks that button of the call-control bar
//   bar                       the bar's state: "BAR mute=on|off active=mute,hold,resume" (the enabled ones)
//   strip                     the window's balance text: "STRIP <text>"
//   quit                      closes the window (the middleware hears the goodbye)
class PhonebookUser final {
public:
    static constexpr int kMaxLine = 256;

    PhonebookUser(CManagerDlg& window, std::ostream& out);

    // Runs one command line; false when it asked to quit.
    bool run(const QString& line);

private:
    std::optional<QString> rename(const QStringList& words);
    std::optional<QString> speedDial(const QStringList& words);
    std::optional<QString> editCell(const QStringList& words);
    std::optional<QString> setBlocked(const QStringList& words, bool blocked);
    std::optional<QString> call(const QStringList& words);
    std::optional<QString> menuCall(const QStringList& words);
    std::optional<QString> clickBarButton(const QStringList& words);
    void show();
    void showBar();
    void showStrip();

    CPhonebookPage* phonebook() const;
    // The row of `handle`, or nothing when the list has none.
    std::optional<int> rowOf(const QString& handle) const;
    // Clicks the row of `handle`; its row, or nothing when the list has none.
    std::optional<int> clickRow(const QString& handle);
    // Opens the selected row's context menu and picks `command` with the keyboard; `thenAnswer`
    // types into the dialog the command opens (none: it opens none). An error text when a step
    // did not happen.
    std::optional<QString> pickFromMenu(int command, const std::optional<QString>& thenAnswer = std::nullopt);

    CManagerDlg& window_;
    std::ostream& out_;
};

// Whether `text` may stand in a command as a contact's handle or a speed-dial number: one word of
// letters, digits and Skype's handle punctuation, at most 64 characters.
bool IsHandleWord(const QString& text);

}  // namespace kolm::manager
