/*
 * Helpers the settings tests share. Entries turns a simple settings file into a map keyed
 * "SECTION/KEY", Changed diffs two such files, and With fills "{name}" placeholders in text. Ui
 * drives a widget tree held by reference, so the root must outlive it. It finds controls by the
 * object name "control<id>". A missing control records a non-fatal gtest failure and yields null,
 * and a control of the wrong type also yields null. Each action below checks for that null before
 * touching the widget.
 */
#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <map>
#include <string>
#include <string_view>

#include "settings/skin_check_box.h"
#include "settings_test_support.h"

namespace kolm::manager::testing {

// "SECTION/KEY" → value of every key line of a settings file (the simple files the tests write).
inline std::map<std::string, std::string> Entries(std::string_view bytes) {
    std::map<std::string, std::string> entries;
    std::string section;
    // start walks line by line; a last line without a trailing newline is still read because end
    // falls back to the size.
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string line(bytes.substr(start, end - start));
        start = end + 1;
        // Empty lines and lines starting with ';' are skipped.
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // "[VM]" gives "VM"; with no ']' find returns npos, npos - 1 is huge, and substr takes
            // the rest of the line.
            section = line.substr(1, line.find(']') - 1);
        } else if (const auto equals = line.find('='); equals != std::string::npos) {
            // A repeated key keeps its last value.
            entries[section + "/" + line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return entries;
}

// The keys whose value `after` holds anew: changed or added.
inline std::map<std::string, std::string> Changed(std::string_view before, std::string_view after) {
    // Keys present only in before are not reported. Example: before "K=1", after "K=2" and "N=3"
    // gives K=2 and N=3.
    const auto old = Entries(before);
    std::map<std::string, std::string> changed;
    for (const auto& [key, value] : Entries(after)) {
        const auto it = old.find(key);
        if (it == old.end() || it->second != value) changed[key] = value;
    }
    return changed;
}

// Replaces every "{name}" in `text`.
inline std::string With(std::string text, std::string_view name, std::string_view value) {
    const std::string mark = "{" + std::string(name) + "}";
    // The search resumes after the inserted value, so a value containing the mark is not expanded
    // again. With("{n}-{n}", "n", "7") gives "7-7".
    for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
    }
    return text;
}

// Works a page or panel as a user does, finding its controls by id ("control<id>").
class Ui {
public:
    explicit Ui(QWidget& root) : root_(root) {}

    QWidget* control(int id) const {
        QWidget* widget = root_.findChild<QWidget*>(QStringLiteral("control%1").arg(id));
        // EXPECT_NE only records the failure; the null still returns to the caller.
        EXPECT_NE(widget, nullptr) << "no control " << id;
        return widget;
    }
    // dynamic_cast of a null pointer is null, so these getters are null both for a missing control
    // and for one of another type.
    CSkinCheckBox* box(int id) const { return dynamic_cast<CSkinCheckBox*>(control(id)); }
    QLineEdit* edit(int id) const { return dynamic_cast<QLineEdit*>(control(id)); }
    QListWidget* list(int id) const { return dynamic_cast<QListWidget*>(control(id)); }

    // An option box is clicked with the space bar (its click); a button with its click.
    void click(int id) const {
        QWidget* widget = control(id);
        // The option box is tested before QAbstractButton so that it gets the key path rather than
        // the generic click.
        if (auto* option = dynamic_cast<CSkinCheckBox*>(widget)) {
            QTest::keyClick(option, Qt::Key_Space);
        } else if (auto* button = dynamic_cast<QAbstractButton*>(widget)) {
            button->click();
        } else {
            ADD_FAILURE() << "control " << id << " cannot be clicked";
        }
    }
    // Replaces the edit's text by typing.
    void type(int id, const QString& text) const {
        QLineEdit* field = edit(id);
        if (field == nullptr) return;
        // The selection is replaced by the typed keys; for empty text one Backspace deletes the
        // selection instead.
        field->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(field, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(field, text);
        }
    }
    void select(int listId, const QStringList& names) const {
        QListWidget* view = list(listId);
        if (view == nullptr) return;
        // The selection is cleared first so that only the named items stay selected; names absent
        // from the list are ignored.
        view->clearSelection();
        for (int i = 0; i < view->count(); ++i) {
            if (names.contains(view->item(i)->text())) view->item(i)->setSelected(true);
        }
    }
    QStringList items(int listId) const {
        QStringList names;
        QListWidget* view = list(listId);
        // Yields an empty list when the control is missing.
        for (int i = 0; view != nullptr && i < view->count(); ++i) names.push_back(view->item(i)->text());
        return names;
    }
    bool enabled(int id) const {
        QWidget* widget = control(id);
        // Option boxes report enabling through their own IsEnabled flag rather than QWidget's.
        if (auto* option = dynamic_cast<CSkinCheckBox*>(widget)) return option->IsEnabled() != 0;
        return widget != nullptr && widget->isEnabled();
    }
    int checked(int id) const {
        CSkinCheckBox* option = box(id);
        // -1 marks a missing control or one that is not an option box; otherwise the box's own
        // check state is returned.
        return option != nullptr ? option->GetCheck() : -1;
    }

private:
    QWidget& root_;
};

}  // namespace kolm::manager::testing
