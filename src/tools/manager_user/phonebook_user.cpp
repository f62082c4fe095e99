/*
 * Plays a phonebook user against the manager window from text commands. run splits a line into
 * words, dispatches on the first, and prints "OK" or "ERR" followed by the trimmed command; show,
 * bar and strip first print ROW, BAR or STRIP lines. Steps act through the widgets with QTest
 * mouse clicks and key presses. A contact's row is clicked before a context-menu command, and the
 * menu and any text dialog that open inside their own modal loops are answered by KeepTrying
 * timers, which the step ends with Stop. run returns false only for quit, after rejecting the
 * window.
 */
#include "phonebook_user.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "frame/skin/filtered_edit.h"
#include "frame/skin/skin_button.h"
#include "frame/skin/skin_menu.h"
#include "frame/window/manager_dlg.h"
#include "pages/call_control_bar.h"
#include "pages/phonebook_page.h"
#include "pages/text_input_dlg.h"

namespace kolm::manager {

namespace {

constexpr int kPollMs = 20;
// How long a menu or a dialog may take to open: 5 s.
constexpr int kPolls = 250;

// Runs `attempt` from the event loop (also inside a modal loop) until it succeeds or the polls are
// used up. The caller ends the polling with Stop() once its step is over, so that a dialog of a
// later step is never answered with this step's text.
QPointer<QTimer> KeepTrying(std::function<bool()> attempt) {
    // The timer has no parent; Stop deletes it, so each KeepTrying needs a matching Stop.
    auto* timer = new QTimer;
    timer->setInterval(kPollMs);
    // The counter lives in shared storage because the lambda's captures are copies, and the count
    // must carry from one timeout to the next.
    auto polls = std::make_shared<int>(kPolls);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, attempt = std::move(attempt), polls] {
        // Short-circuiting skips the decrement on success. A success on the third timeout leaves
        // 248 and is answered; 250 failures reach 0 and are not.
        if (attempt() || --*polls == 0) {
            timer->stop();
            timer->setProperty("answered", *polls > 0);
        }
    });
    timer->start();
    return timer;
}

// Ends the polling; true when its attempt succeeded.
bool Stop(QPointer<QTimer> timer) {
    // A timer already deleted elsewhere counts as not answered.
    if (timer.isNull()) return false;
    const bool answered = timer->property("answered").toBool();
    delete timer.data();
    return answered;
}

// Picks the item of `command` in the open context menu as a user does with the keyboard.
bool PickMenuItem(int command) {
    // Only a CSkinMenu that is the active popup counts. Before the menu opens this returns false,
    // and KeepTrying polls again.
    auto* menu = dynamic_cast<CSkinMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return false;
    for (QAction* action : menu->actions()) {
        if (CSkinMenu::CommandOf(action) != command) continue;
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        return true;
    }
    menu->close();  // the item is not there: the user gives up, and the step fails
    return false;
}

// Types `text` key by key; a character without a key of its own on the keyboard (é) comes as
// its text, as an input method delivers it.
void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // ASCII characters are sent as ordinary key clicks. Others are sent as press and release
        // events with Key_unknown, carrying the character as their text.
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, static_cast<char>(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Types `text` into the open text input dialog, in place of what it shows, and clicks OK.
bool AnswerTextDialog(const QString& text) {
    // Only a CTextInputDlg that is the active modal widget counts; anything else makes KeepTrying
    // poll again.
    auto* dialog = dynamic_cast<CTextInputDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return false;
    // Selecting all and pressing Delete empties the edit, so the typed text replaces what the
    // dialog showed.
    dialog->edit()->selectAll();
    QTest::keyClick(dialog->edit(), Qt::Key_Delete);
    TypeText(dialog->edit(), text);
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QPushButton* ok = buttons != nullptr ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    // OK is clicked when the button box has one; otherwise Return in the edit is used.
    if (ok != nullptr) {
        QTest::mouseClick(ok, Qt::LeftButton);
    } else {
        QTest::keyClick(dialog->edit(), Qt::Key_Return);
    }
    // True once the answer is given, which ends the polling; the result does not depend on whether
    // the dialog took the text.
    return true;
}

}  // namespace

bool IsHandleWord(const QString& text) {
    // Accepts 1 to 64 UTF-16 units, each an ASCII letter or digit or one of . _ - : +. For example
    // "live:bob_1" passes, while "bøb" fails on its non-ASCII letter.
    if (text.isEmpty() || text.size() > 64) return false;
    for (const QChar c : text) {
        const bool punctuation = c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-') ||
                                 c == QLatin1Char(':') || c == QLatin1Char('+');
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && !punctuation) return false;
    }
    return true;
}

PhonebookUser::PhonebookUser(CManagerDlg& window, std::ostream& out) : window_(window), out_(out) {}

CPhonebookPage* PhonebookUser::phonebook() const {
    // Null when the window has no page for this kind or the page is not a CPhonebookPage. run
    // checks this before dispatching every verb except quit.
    return dynamic_cast<CPhonebookPage*>(window_.page(PageKind::Phonebook));
}

bool PhonebookUser::run(const QString& line) {
    const QString command = line.trimmed();
    // Splitting on single spaces and dropping empty parts turns "rename  bob   New  Name" into
    // four words.
    const QStringList words = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A blank line prints nothing and reading goes on.
    if (words.isEmpty()) return true;
    const QString verb = words.front();
    // quit is handled before the phonebook check, so it works even when the window has no
    // phonebook page.
    if (verb == QLatin1String("quit")) {
        out_ << "OK quit" << std::endl;
        window_.reject();
        return false;
    }
    std::optional<QString> error;
    if (phonebook() == nullptr) {
        error = QStringLiteral("the window has no phonebook page");
    } else if (verb == QLatin1String("show")) {
        show();
    } else if (verb == QLatin1String("rename")) {
        error = rename(words);
    } else if (verb == QLatin1String("speeddial")) {
        error = speedDial(words);
    } else if (verb == QLatin1String("edit")) {
        error = editCell(words);
    } else if (verb == QLatin1String("block") || verb == QLatin1String("unblock")) {
        error = setBlocked(words, verb == QLatin1String("block"));
    } else if (verb == QLatin1String("call")) {
        error = call(words);
    } else if (verb == QLatin1String("menucall")) {
        error = menuCall(words);
    } else if (verb == QLatin1String("button")) {
        error = clickBarButton(words);
    } else if (verb == QLatin1String("bar")) {
        showBar();
    } else if (verb == QLatin1String("strip")) {
        showStrip();
    } else {
        error = QStringLiteral("unknown command");
    }
    if (error) {
        // The echoed command is the trimmed line itself, with its spacing kept, not the rejoined
        // words.
        out_ << "ERR " << command.toStdString() << ": " << error->toStdString() << std::endl;
    } else {
        out_ << "OK " << command.toStdString() << std::endl;
    }
    return true;
}

void PhonebookUser::show() {
    const PhonebookModel& model = *phonebook()->model();
    const auto cell = [&model](int row, PhonebookModel::Column column) {
        // Cells are looked up through columnOf and read as their display text, so the order of the
        // columns does not matter.
        return model.index(row, model.columnOf(column)).data().toString().toStdString();
    };
    for (int row = 0; row < model.rowCount(); ++row) {
        const Contact* contact = model.contactAt(row);
        // Each row prints as "ROW nickname | account | speeddial | blocked", with "-" in the last
        // place when the row has no contact or it is not blocked.
        out_ << "ROW " << cell(row, PhonebookModel::Column::Nickname) << " | "
             << cell(row, PhonebookModel::Column::Account) << " | " << cell(row, PhonebookModel::Column::SpeedDial)
             << " | " << (contact != nullptr && contact->blocked ? "blocked" : "-") << std::endl;
    }
}

std::optional<int> PhonebookUser::rowOf(const QString& handle) const {
    const PhonebookModel& model = *phonebook()->model();
    const int account = model.columnOf(PhonebookModel::Column::Account);
    for (int row = 0; row < model.rowCount(); ++row) {
        // The account cell must match exactly. The first matching row wins, and no match gives
        // nullopt.
        if (model.index(row, account).data().toString() == handle) return row;
    }
    return std::nullopt;
}

std::optional<int> PhonebookUser::clickRow(const QString& handle) {
    const std::optional<int> row = rowOf(handle);
    if (!row) return std::nullopt;
    CPhonebookPage& page = *phonebook();
    const QModelIndex cell = page.model()->index(*row, page.model()->columnOf(PhonebookModel::Column::Account));
    QTableView& list = *page.list();
    // Scrolling first puts the cell inside the viewport, so the click at its visualRect centre
    // lands on it.
    list.scrollTo(cell);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(cell).center());
    // The click counts only if the page then reports that very row as selected.
    if (page.selectedRow() != *row) return std::nullopt;
    return row;
}

std::optional<QString> PhonebookUser::pickFromMenu(int command, const std::optional<QString>& thenAnswer) {
    CPhonebookPage& page = *phonebook();
    QTableView& list = *page.list();
    // The menu is opened over column 1 of the currently selected row, which callers set by
    // clickRow.
    const QPoint at = list.visualRect(page.model()->index(page.selectedRow(), 1)).center();
    // Both pollers start before the event is sent, because sendEvent does not return until the
    // menu has closed; the pollers then run inside the menu's and dialog's modal loops.
    const QPointer<QTimer> menu = KeepTrying([command] { return PickMenuItem(command); });
    const QPointer<QTimer> dialog =
        thenAnswer ? KeepTrying([text = *thenAnswer] { return AnswerTextDialog(text); }) : QPointer<QTimer>();
    // The right button's context menu; it returns once the menu and the dialog it led to are closed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &event);
    const bool menuAnswered = Stop(menu);
    // Without thenAnswer no dialog poller exists, and the dialog counts as answered.
    const bool dialogAnswered = !thenAnswer || Stop(dialog);
    if (!menuAnswered) return QStringLiteral("the context menu did not open");
    if (!dialogAnswered) return QStringLiteral("the dialog did not open");
    return std::nullopt;
}

namespace {
// count includes the verb, so 3 means verb, handle and at least one more word. words[1] is checked
// only after the count is met, and every caller asks for at least 2.
std::optional<QString> NeedWords(const QStringList& words, qsizetype count) {
    if (words.size() < count) return QStringLiteral("too few words");
    if (!IsHandleWord(words[1])) return QStringLiteral("not a handle");
    return std::nullopt;
}
}  // namespace

std::optional<QString> PhonebookUser::rename(const QStringList& words) {
    if (auto error = NeedWords(words, 3)) return error;
    if (!clickRow(words[1])) return QStringLiteral("no such contact");
    // The new name is every word after the handle, rejoined with single spaces, so runs of spaces
    // in the line collapse to one.
    return pickFromMenu(CPhonebookPage::kRename, words.mid(2).join(QLatin1Char(' ')));
}

std::optional<QString> PhonebookUser::speedDial(const QStringList& words) {
    if (auto error = NeedWords(words, 3)) return error;
    if (!clickRow(words[1])) return QStringLiteral("no such contact");
    // Only words[2] is typed; any further words are ignored.
    return pickFromMenu(CPhonebookPage::kAssignSpeedDial, words[2]);
}

std::optional<QString> PhonebookUser::editCell(const QStringList& words) {
    if (auto error = NeedWords(words, 4)) return error;
    PhonebookModel::Column column;
    if (words[2] == QLatin1String("nickname")) {
        column = PhonebookModel::Column::Nickname;
    } else if (words[2] == QLatin1String("speeddial")) {
        column = PhonebookModel::Column::SpeedDial;
    } else {
        return QStringLiteral("no such column");
    }
    // Unlike the menu commands, this one does not call clickRow; the chosen cell itself is clicked
    // below.
    const std::optional<int> row = rowOf(words[1]);
    if (!row) return QStringLiteral("no such contact");
    CPhonebookPage& page = *phonebook();
    QTableView& list = *page.list();
    const QModelIndex index = page.model()->index(*row, page.model()->columnOf(column));
    list.scrollTo(index);
    // The cell becomes current with a click, and the edit key opens it. (A click on a cell of the
    // row already selected would start the view's slow-click editing instead, which the edit key
    // then leaves alone.)
    list.clearSelection();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(index).center());
    // F2 opens the current cell's editor.
    QTest::keyClick(&list, Qt::Key_F2);
    // The cell's editor opens over it, inside the list.
    QLineEdit* editor = nullptr;
    // Events keep running for up to 2000 ms while the viewport is searched for a visible line
    // editor; the last one found is used.
    const bool opened = QTest::qWaitFor([&] {
        for (QLineEdit* open : list.viewport()->findChildren<QLineEdit*>()) {
            if (open->isVisible()) editor = open;
        }
        return editor != nullptr;
    }, 2000);
    if (!opened) return QStringLiteral("the cell did not open for editing");
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    TypeText(editor, words.mid(3).join(QLatin1Char(' ')));
    // Return ends the edit. The step reports OK once the editor opened and the keys were sent,
    // whatever the model then does with the text.
    QTest::keyClick(editor, Qt::Key_Return);
    return std::nullopt;
}

std::optional<QString> PhonebookUser::setBlocked(const QStringList& words, bool blocked) {
    if (auto error = NeedWords(words, 2)) return error;
    if (!clickRow(words[1])) return QStringLiteral("no such contact");
    // Blocking and unblocking open no dialog, so no answer is passed.
    return pickFromMenu(blocked ? CPhonebookPage::kBlockContact : CPhonebookPage::kUnblockContact);
}

std::optional<QString> PhonebookUser::call(const QStringList& words) {
    if (auto error = NeedWords(words, 2)) return error;
    if (!clickRow(words[1])) return QStringLiteral("no such contact");
    QAbstractButton* button = phonebook()->callBar()->button(CCallControlBar::kCallId);
    // The button must be visible and enabled, as it must be for a user to click it; otherwise the
    // step fails instead of clicking.
    if (button == nullptr || !button->isVisible() || !button->isEnabled()) {
        return QStringLiteral("the call button cannot be clicked");
    }
    QTest::mouseClick(button, Qt::LeftButton);
    return std::nullopt;
}

std::optional<QString> PhonebookUser::menuCall(const QStringList& words) {
    if (auto error = NeedWords(words, 2)) return error;
    if (!clickRow(words[1])) return QStringLiteral("no such contact");
    return pickFromMenu(CPhonebookPage::kCallContact);
}

std::optional<QString> PhonebookUser::clickBarButton(const QStringList& words) {
    static constexpr struct {
        const char* name;
        int id;
    } kButtons[] = {{"hangup", CCallControlBar::kHangUpId},
                    {"conference", CCallControlBar::kConferenceId},
                    {"mute", CCallControlBar::kMuteId},
                    {"hold", CCallControlBar::kHoldId}};
    // Exactly one button name must follow, as in "button hangup".
    if (words.size() != 2) return QStringLiteral("which button?");
    for (const auto& known : kButtons) {
        if (words[1] != QLatin1String(known.name)) continue;
        QAbstractButton* button = phonebook()->callBar()->button(known.id);
        if (button == nullptr || !button->isVisible() || !button->isEnabled()) {
            return QStringLiteral("the button cannot be clicked");
        }
        QTest::mouseClick(button, Qt::LeftButton);
        return std::nullopt;
    }
    return QStringLiteral("no such button");
}

void PhonebookUser::showStrip() {
    const QLabel* balance = window_.balanceLabel();
    // A missing balance label prints a STRIP line with nothing after it.
    out_ << "STRIP " << (balance != nullptr ? balance->text().toStdString() : std::string()) << std::endl;
}

void PhonebookUser::showBar() {
    const CCallControlBar& bar = *phonebook()->callBar();
    std::string active;
    for (const auto& [id, name] : {std::pair{CCallControlBar::kMuteId, "mute"},
                                   std::pair{CCallControlBar::kHoldId, "hold"},
                                   std::pair{CCallControlBar::kResumeId, "resume"}}) {
        // Enabled buttons are listed in the order mute, hold, resume, separated by commas. With
        // mute and hold enabled the line shows active=mute,hold; with none enabled it shows
        // active=none.
        if (!bar.button(id)->isEnabled()) continue;
        active += active.empty() ? name : std::string(",") + name;
    }
    // mute=on follows the mute button's selectedFlag, whether or not the button is enabled.
    out_ << "BAR mute=" << (bar.button(CCallControlBar::kMuteId)->selectedFlag() ? "on" : "off")
         << " active=" << (active.empty() ? "none" : active) << std::endl;
}

}  // namespace kolm::manager
