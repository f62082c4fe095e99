#pragma once

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "page_test_support.h"
#include "settings/settings_services.h"

namespace kolm::manager::testing {

// Answers the settings pages' boxes at once and remembers what they said.
class ScriptedSettingsDialogs final : public SettingsDialogs {
public:
    void warning(QWidget*, const QString& caption, const QString& text) override { warnings.emplace_back(caption, text); }
    void notice(QWidget*, const QString& text) override { notices.push_back(text); }
    bool askYesNo(QWidget*, const QString& caption, const QString& text) override {
        questions.emplace_back(caption, text);
        return yesAnswer;
    }
    std::optional<QString> browseForFolder(QWidget*, const QString& title) override {
        browseTitles.push_back(title);
        return folderAnswer;
    }
    std::optional<QString> openFile(QWidget*, const QString& filter) override {
        fileFilters.push_back(filter);
        return fileAnswer;
    }
    std::optional<int> askPassword(QWidget*, int current) override {
        passwordRequests.push_back(current);
        if (passwordAnswers.empty()) return std::nullopt;
        const std::optional<int> answer = passwordAnswers.front();
        passwordAnswers.pop_front();
        return answer;
    }

    // Every message shown, warnings and notices alike, in order of kind.
    QStringList messages() const {
        QStringList all;
        for (const auto& [caption, text] : warnings) all.push_back(text);
        for (const QString& text : notices) all.push_back(text);
        return all;
    }

    std::vector<std::pair<QString, QString>> warnings;
    QStringList notices;
    bool yesAnswer = true;
    std::vector<std::pair<QString, QString>> questions;
    std::optional<QString> folderAnswer;
    QStringList browseTitles;
    std::optional<QString> fileAnswer;
    QStringList fileFilters;
    // Each password box takes the next answer (nothing: cancelled); none left cancels.
    std::deque<std::optional<int>> passwordAnswers;
    std::vector<int> passwordRequests;
};

// A settings-file fixture with the page stand-ins and the settings pages' own.
class SettingsTest : public PageTest {
protected:
    ScriptedSettingsDialogs settingsDialogs_;
    SettingsServices settings_{services_, settingsDialogs_, {}};
};

}  // namespace kolm::manager::testing
