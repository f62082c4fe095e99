/*
 * Shared fixture and fakes for the manager page tests. PageTest owns a temporary program folder, a
 * ProfileStore over it and a host with settable texts and folders. It also owns a notifier that
 * records every code, dialogs that answer from prepared values, and a contact directory, all
 * bundled as the PageServices each page takes. Tests write the settings file, build a page over
 * services_ and act on it. They then inspect sent(), codes(), settingsBytes() or the dialogs'
 * records.
 */
#pragma once

#include <gtest/gtest.h>

#include <QMap>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../qt_test_application.h"
#include "pages/page_services.h"
#include "temp_folder.h"

namespace kolm::manager::testing {

using shared::ChangeCode;

class FakeHost final : public MainWindowHost {
public:
    // A key with no text set returns itself, so tests that set no texts still see the key names.
    QString uiString(const QString& key) const override { return texts.value(key, key); }
    // Skin folders point nowhere, so no skin files are found.
    SkinFolders skinFolders() const override { return {"/nonexistent/Skin/", "/nonexistent/Skin/"}; }
    std::filesystem::path installFolder() const override { return install; }
    // help and install are public so a test can change them; clearing help is how the dial test
    // reaches its no-help path.
    QString helpFolder() const override { return help; }
    bool settingsOnly() const override { return false; }
    void stopPlayback() override {}
    void refreshPlaybackDevice() override {}
    bool openAddress(const QString&) override { return true; }
    int runSettingsSheet(SheetStart) override { return 1; }
    void showHelp(const QString&, const QString&) override {}

    QMap<QString, QString> texts;
    QString help = "/opt/kolm/Help/ENU/";
    std::filesystem::path install = "/opt/kolm";
};

// The middleware's side as the pages see it: every code rung, in order.
class RecordingNotifier final : public MiddlewareNotifier {
public:
    void NotifyMiddleware(ChangeCode code, platform::LParam value) override { sent.emplace_back(code, value); }
    std::vector<std::pair<ChangeCode, platform::LParam>> sent;
};

// Answers the pages' boxes from queued answers and remembers what was asked.
class ScriptedDialogs final : public PageDialogs {
public:
    // Records each confirmation and returns the same confirmAnswer every time, false by default.
    bool confirm(QWidget*, const QString& title, const QString& text) override {
        confirms.emplace_back(title, text);
        return confirmAnswer;
    }
    // Answers are consumed front first. An empty queue returns nullopt just as a null answer does,
    // so unscripted boxes are cancelled.
    std::optional<QString> askText(QWidget*, const TextRequest& request) override {
        textRequests.push_back(request);
        if (textAnswers.empty()) return std::nullopt;
        const QString answer = textAnswers.front();
        textAnswers.pop_front();
        if (answer.isNull()) return std::nullopt;
        return std::make_optional(answer);
    }
    // Records the offered rows and returns heldAnswer for every call, nullopt by default.
    std::optional<int> chooseHeldCall(QWidget*, const std::vector<HeldCallRow>& calls) override {
        heldLists.push_back(calls);
        return heldAnswer;
    }
    void showHelp(QWidget*, const QString& file, const QString& title, int sizeMode) override {
        helps.push_back({file, title, sizeMode});
    }
    void question(QWidget*, const QString& title, const QString& text) override { questions.emplace_back(title, text); }
    // Records the folder, names and proposal and returns nameAnswer each time.
    std::optional<QString> askMessageName(QWidget*, const QString& folder, const QStringList& names,
                                          const QString& proposed) override {
        nameRequests.push_back({folder, names, proposed});
        return nameAnswer;
    }

    bool confirmAnswer = false;
    std::vector<std::pair<QString, QString>> confirms;
    // A null text cancels the box; an empty one is typed.
    std::deque<QString> textAnswers;
    std::vector<TextRequest> textRequests;
    std::optional<int> heldAnswer;
    std::vector<std::vector<HeldCallRow>> heldLists;
    struct Help {
        QString file;
        QString title;
        int sizeMode;
    };
    std::vector<Help> helps;
    std::vector<std::pair<QString, QString>> questions;
    struct NameRequest {
        QString folder;
        QStringList names;
        QString proposed;
    };
    std::vector<NameRequest> nameRequests;
    std::optional<QString> nameAnswer;
};

// A program folder with a settings file written by the test, a store over it and the stand-ins.
class PageTest : public ::testing::Test {
protected:
    // Creates the shared Qt application before any widget the test builds.
    PageTest() { kolm::testing::TestApplication(); }

    std::filesystem::path settingsFile() const { return folder_ / "KolmSkype.ini"; }
    // A new file each time (a new inode), as the middleware writes it.
    void writeSettings(std::string_view bytes) const {
        // next.ini sits in the same folder, so the rename replaces the settings file in one step
        // on the same file system.
        const std::filesystem::path next = folder_ / "next.ini";
        shared::testing::WriteBytes(next, bytes);
        std::filesystem::rename(next, settingsFile());
    }
    std::string settingsBytes() const { return shared::testing::ReadBytes(settingsFile()); }
    // Returns a copy, so a test keeps a snapshot even as pages keep ringing.
    std::vector<std::pair<ChangeCode, platform::LParam>> sent() const { return notifier_.sent; }
    // Codes only, values dropped, for tests that check which codes were rung and in what order.
    std::vector<ChangeCode> codes() const {
        std::vector<ChangeCode> result;
        for (const auto& [code, value] : notifier_.sent) result.push_back(code);
        return result;
    }

    // Members are built in declaration order: the folder before the store over its path, and
    // services_ last since it refers to all the others.
    shared::testing::TempFolder folder_;
    ProfileStore store_{folder_.path()};
    FakeHost host_;
    RecordingNotifier notifier_;
    ScriptedDialogs dialogs_;
    ContactDirectory contacts_;
    PageServices services_{host_, store_, notifier_, dialogs_, contacts_, false};
};

}  // namespace kolm::manager::testing
